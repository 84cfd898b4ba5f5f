// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a split holds while it writes a set, whichever way the bytes come
// (a file, or a stream read once): the hold on the set and its record, the
// files written, the pieces' headers and sums, the captions, and the steps
// both ways start and end with. The file split and the stream split build
// on it; the names' rule is SetNames, the commit SetCommit.

#include "engine/split_commit.h"
#include "engine/split_cursor.h"
#include "engine/split_file.h"
#include "engine/split_names.h"
#include "engine/sums_file.h"
#include "host/host_services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola {

// The caption's texts in the user's language, looked up once for a split
// rather than for each of its blocks.
struct CaptionTexts {
    std::string Start;
    std::string End;
    CaptionTexts();
};

class SplitSet {
public:
    // Splits Filename: the source's path, or the name a stream is split as.
    SplitSet(HostServices& Host, const std::string& Filename);
    SplitSet(const SplitSet&) = delete;
    SplitSet& operator=(const SplitSet&) = delete;

    // Removes every piece this split wrote, under whichever name it bears,
    // puts an earlier set back under its names, lets go of the set and
    // returns the failures of that clean-up; while there are any, the intent
    // record stays for the next run to finish it. Once the new set stands
    // (its names taken and on the device), nothing is removed: a stop that
    // comes while the earlier set's leftovers are cleared leaves the new
    // set, whole.
    std::vector<HostFailure> Abandon() noexcept;

protected:
    ~SplitSet();

    // False, after saying so, when the source's file name has fewer
    // characters than the pieces' numbers take from it.
    bool NameLongEnough();
    // Pieces are named after the source, in its folder or in Folder.
    void PlaceIn(const std::string& Folder);
    // The header holds the tail as the platform stores names there: one
    // byte a character, whatever the characters take in a path.
    std::string HeaderTailFor(const std::string& NameTail) const;
    // Takes the set for this run alone, first putting right what a stopped
    // run left, and says what that was. False, after saying so, when another
    // run holds the set.
    bool HoldSet(const std::string& HeaderTail);
    // The sums file is made first, so that a name it cannot take stops the
    // split before anything is copied; it is filled last. False after the
    // user kept what bears its name.
    bool StartSums(SumsChoice Sums, std::uint32_t Permissions);
    // A new piece, the current one from now on. A piece whose name is free
    // is made under it at once (no rename to pay for), one whose name is
    // taken under a temporary name.
    WrittenFile& MakePiece(int Number, std::uint32_t Permissions);
    // Zeros where the header will stand: until all its bytes are in, a
    // piece starts with zeros and nothing takes it for a piece.
    static void LeaveRoomForHeader(WrittenFile& Piece);
    // A piece's data is complete, with the sum of its bytes.
    void AddPieceSum(const WrittenFile& Piece, const Digest& Sum);
    // A block read, whose caption waits until its bytes are in place.
    void BlockRead(const SplitStep& Step) { m_Waiting.push_back(Step); }
    // Bytes more are in place, of Total (0 while unknown): the captions of
    // the blocks read meanwhile, then the progress.
    void BytesPlaced(std::int64_t Bytes, std::int64_t Total);
    // The headers, the sums, the commit, the end: the set of PieceFiles
    // piece files takes its names.
    bool Complete(int PieceFiles);
    bool Refuse(std::string_view Text, MessageKind Kind, std::string_view Title = {});
    bool RefusePieceAtSource();

    HostServices& m_Host;
    FileServices& m_Files;
    const std::string& m_Filename;
    const NameCharacters m_Units;
    std::string m_PieceBase; // the path the pieces' names are made from
    std::optional<SetNames> m_Names; // once the set is held
    WrittenSet m_Written;
    std::vector<std::string> m_Headers; // each piece's, written once all are complete
    Hasher m_SourceHash;
    std::int64_t m_Done = 0; // bytes of the source in place

private:
    std::unique_ptr<WrittenFile> MakeFile(
        const std::string& Target, std::uint32_t Permissions, Placement Where);
    void KeepEarlierSums();
    void WriteSums();
    void WriteHeaders();
    bool Finish();
    void LetGo(std::vector<HostFailure>& Failures) noexcept;

    std::unique_ptr<IntentRecord> m_Record; // the hold on the set, and its record
    SetCommit m_Commit;
    std::vector<SumsLine> m_PieceSums;
    std::vector<SplitStep> m_Waiting; // blocks read whose captions are not shown yet
    CaptionTexts m_CaptionTexts;
    std::string m_Caption;
};

// Runs a split: a refusal, a failure or an interruption leaves nothing of
// Split's behind; a failure is shown, an interruption let through.
bool RunSplit(HostServices& Host, SplitSet& Split, const std::function<bool()>& Run);

} // namespace fettarola
