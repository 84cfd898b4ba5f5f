// SPDX-License-Identifier: GPL-3.0-or-later

// The split of a file: its length is known before the first byte is
// copied, so the names are looked at, and every header and sum made, as
// the pieces are written.

#include "engine/split_file.h"

#include "engine/engine_texts.h"
#include "engine/piece_header.h"
#include "engine/set_sums.h"
#include "engine/split_cursor.h"
#include "engine/split_set.h"
#include "host/failures.h"

#include <memory>

namespace fettarola {

namespace {

// Bytes wait in the source until this many are due, so that a large split
// costs few system calls. Small enough that on a slow stick (5 MB/s) the
// caption and the window still move several times a second.
constexpr std::int64_t MoveThreshold = 512 * 1024;

class FileSplit final : public SplitSet {
public:
    using SplitSet::SplitSet;

    bool Run(std::int64_t PieceSize, const std::string& Folder, SumsChoice Sums)
    {
        if (!NameLongEnough()) return false;
        PlaceIn(Folder);
        if (!OpenSource(PieceSize)) return false;
        SplitCursor Cursor(m_Total, PieceSize);
        const std::string NameTail = NameTailOf(m_Filename, m_Units);
        if (SourceIsAPiece(NameTail, Cursor)) return RefusePieceAtSource();
        const std::string HeaderTail = HeaderTailFor(NameTail);

        const FileStamp StampAtStart = m_Source->Stamp();
        if (!HoldSet(HeaderTail)) return false;
        const int PieceFiles = Cursor.PieceFiles();
        if (!MayTakePieceNames(PieceFiles)) return false;
        const std::uint32_t Permissions = m_Source->Permissions();
        if (!StartSums(Sums, Permissions)) return false;
        const int PieceCount = int(m_Total / PieceSize) + 1;
        if (!CopyPieces(Cursor, PieceCount, HeaderTail, Permissions)) return false;
        // A source written to while it was read gives pieces of no one
        // version of it: they never take their names.
        if (m_Source->Stamp() != StampAtStart || m_Files.Identify(m_Filename) != m_SourceIdentity)
            return Refuse(texts::SourceChanged, MessageKind::WarningMessage);
        if (!m_Names->MayReplaceSameNamedSet(Folder, m_SourceHash.Result())) return false;
        return Complete(PieceFiles);
    }

private:
    // Opens the source and refuses, with nothing written, one that is not
    // larger than one piece, one that is a piece already and one that would
    // need more than 999 pieces. The source is opened again after its first
    // bytes are read, and that handle is the one copied from.
    bool OpenSource(std::int64_t PieceSize)
    {
        m_Source = m_Files.OpenRead(m_Filename);
        std::int64_t SourceLength = m_Source->Length();
        if (PieceSize < BlockSize || PieceSize > LargestPieceSize)
            throw MakeFailure(FailureKind::InvalidArgument);
        if (!(SourceLength > PieceSize))
            return Refuse(texts::TooSmall, MessageKind::WarningMessage, texts::SizeTitle);

        const PieceHeader Earlier = ReadPieceHeader(m_Source->Read(PieceHeaderSize));
        m_Source.reset();
        if (Earlier.HasMagic) return Refuse(texts::AlreadySplit, MessageKind::PlainMessage);

        m_Source = m_Files.OpenRead(m_Filename);
        SourceLength = m_Source->Length();
        if (SourceLength >= std::int64_t(MaxPieceCount) * PieceSize)
            return Refuse(texts::TooManyPieces, MessageKind::WarningMessage, texts::SizeTitle);
        m_Total = SourceLength;
        m_SourceIdentity = m_Source->Identity();
        return true;
    }

    // The source's own name is one of the pieces' when it ends in the digits
    // of one of them (always "000") and the pieces go into its folder:
    // refused before anything is written. Links to the source at other
    // pieces' names are found as each piece is started.
    // Only a name that ends in digits needs the count of piece files, which
    // walks the whole split.
    bool SourceIsAPiece(const std::string& NameTail, const SplitCursor& Cursor)
    {
        int Number = 0;
        for (const char Digit : NameTail) {
            if (Digit < '0' || Digit > '9') return false;
            Number = Number * 10 + (Digit - '0');
        }
        return Number < Cursor.PieceFiles()
            && m_Files.Identify(PieceName(m_PieceBase, Number, m_Units)) == m_SourceIdentity;
    }

    // Looks at what bears each of the new set's names before anything is
    // written. One that leads to the source (a link) is refused, as a piece
    // would take the source's place there, whatever the others hold; the
    // rest are taken as the names' rule says. False after a refusal or a No.
    bool MayTakePieceNames(int PieceFiles)
    {
        std::vector<std::string> Taken;
        for (int Number = 0; Number < PieceFiles; ++Number) {
            std::string Name = PieceName(m_PieceBase, Number, m_Units);
            const std::optional<FileIdentity> There = m_Files.Identify(Name);
            if (!There) continue;
            if (There == m_SourceIdentity) return RefusePieceAtSource();
            Taken.push_back(std::move(Name));
        }
        for (const std::string& Name : Taken) {
            if (!m_Names->MayTakePieceName(Name)) return false;
        }
        return true;
    }

    // Copies the source block after block into the pieces Cursor cuts, in
    // moves of several blocks. False, after refusing, when a piece's name
    // came to lead to the source meanwhile.
    bool CopyPieces(SplitCursor& Cursor, int PieceCount, const std::string& HeaderTail,
        std::uint32_t Permissions)
    {
        m_Watcher.Whole = &m_SourceHash;
        if (!StartPiece(0, PieceCount, HeaderTail, Permissions)) return RefusePieceAtSource();
        std::int64_t Pending = 0;
        while (!Cursor.AtEnd()) {
            const SplitStep Step = Cursor.Next();
            BlockRead(Step);
            Pending += Step.IntoCurrent;
            if (Step.ClosesPiece) {
                MoveBytes(Pending);
                FinishPiece();
                if (!StartPiece(Step.PieceNumber + 1, PieceCount, HeaderTail, Permissions))
                    return RefusePieceAtSource();
                Pending = Step.BlockLength - Step.IntoCurrent;
            } else if (Pending >= MoveThreshold) {
                MoveBytes(Pending);
                Pending = 0;
            }
        }
        MoveBytes(Pending);
        FinishPiece();
        return true;
    }

    // False, with nothing written into it, when the piece's name leads to
    // the source (a link): the piece would take the source's place there.
    bool StartPiece(
        int Number, int PieceCount, const std::string& HeaderTail, std::uint32_t Permissions)
    {
        WrittenFile& Piece = MakePiece(Number, Permissions);
        if (Piece.Replaces() == m_SourceIdentity) return false;
        m_Headers.push_back(BuildPieceHeader(Number, PieceCount, HeaderTail));
        LeaveRoomForHeader(Piece);
        // A piece's sum covers its header, which is known now and written
        // last.
        m_PieceHash = std::make_unique<Hasher>();
        m_PieceHash->Add(m_Headers.back());
        m_Watcher.Piece = m_PieceHash.get();
        return true;
    }

    // Moves the bytes that wait into the current piece; only then are the
    // captions of the blocks read meanwhile shown.
    void MoveBytes(std::int64_t Count)
    {
        ByteWatcher* Watcher = m_Written.Sums ? &m_Watcher : nullptr;
        if (Count > 0 && m_Written.Pieces.back()->CopyFrom(*m_Source, Count, Watcher) != Count)
            throw MakeFailure(FailureKind::UnexpectedEnd, m_Source->Path());
        BytesPlaced(Count, m_Total);
    }

    // A piece's data is complete: its header waits until every piece's
    // data is on the device.
    void FinishPiece()
    {
        WrittenFile& Piece = *m_Written.Pieces.back();
        Piece.Close();
        AddPieceSum(Piece, m_PieceHash->Result());
    }

    std::unique_ptr<ReadFile> m_Source;
    std::int64_t m_Total = 0; // the source's length
    FileIdentity m_SourceIdentity;
    std::unique_ptr<Hasher> m_PieceHash;
    PieceAndWholeHashes m_Watcher; // the piece's hash and the source's
};

} // namespace

bool SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize)
{
    return SplitFileInto(Host, Filename, std::int64_t(FileSize) * 1024, {});
}

bool SplitFileInto(HostServices& Host, const std::string& Filename, std::int64_t PieceSize,
    const std::string& Folder, SumsChoice Sums)
{
    FileSplit Split(Host, Filename);
    return RunSplit(Host, Split, [&] { return Split.Run(PieceSize, Folder, Sums); });
}

} // namespace fettarola
