// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/set_sums.h"

#include "engine/engine_texts.h"
#include "engine/piece_header.h"

#include <memory>

#include <vector>

namespace fettarola {

namespace {

// Reads from a file in parts of this size when it hashes it: few calls, and
// memory that does not grow with the file.
constexpr std::size_t HashPart = 1 << 20;

std::string ProblemText(SumsProblem Problem)
{
    switch (Problem) {
    case SumsProblem::Empty:
        return std::string(texts::SumsEmpty);
    case SumsProblem::TooLarge:
        return std::string(texts::SumsTooLarge);
    case SumsProblem::NotText:
        return std::string(texts::SumsNotText);
    case SumsProblem::Malformed:
        return std::string(texts::SumsMalformed);
    case SumsProblem::TwiceNamed:
        return std::string(texts::SumsTwiceNamed);
    case SumsProblem::None:
        break;
    }
    return {};
}

} // namespace

std::optional<Digest> SetSums::ForPiece(const std::string& Name) const
{
    const auto Found = Pieces.find(Name);
    if (Found == Pieces.end()) return std::nullopt;
    return Found->second;
}

std::string FolderPart(const std::string& Path)
{
    return Path.substr(0, Path.size() - FileNamePart(Path).size());
}

std::string SumsPathFor(const std::string& FirstPiece, const std::string& Joined)
{
    return FolderPart(FirstPiece) + std::string(FileNamePart(Joined)) + std::string(SumsExtension);
}

SetSums ReadSetSums(
    FileServices& Files, const std::string& FirstPiece, const std::string& Joined, int PieceCount)
{
    SetSums Sums;
    Sums.Path = SumsPathFor(FirstPiece, Joined);
    std::string Text;
    try {
        // A link at the name that leads nowhere, or round in a loop, is a
        // sums file that cannot be read, never a set without one: opening
        // it below tells why.
        if (!Files.Identify(Sums.Path) && !Files.NameTaken(Sums.Path)) return Sums;
        const std::unique_ptr<ReadFile> File = Files.OpenRead(Sums.Path);
        if (File->Length() > std::int64_t(LargestSumsFile)) {
            Sums.State = SumsState::Damaged;
            Sums.Detail = ProblemText(SumsProblem::TooLarge);
            return Sums;
        }
        Text = File->Read(LargestSumsFile + 1);
    } catch (const HostFailure& Failure) {
        Sums.State = SumsState::Unreadable;
        Sums.Detail = Failure.Description;
        return Sums;
    }
    const SumsReading Reading = ParseSums(Text);
    if (Reading.Problem != SumsProblem::None) {
        Sums.State = SumsState::Damaged;
        Sums.Detail = ProblemText(Reading.Problem);
        if (Reading.Line > 0)
            Sums.Detail += texts::SumsLineBefore + std::to_string(Reading.Line) + ")";
        return Sums;
    }
    const NameCharacters Units = Files.CharactersOfNames();
    const std::string JoinedName(FileNamePart(Joined));
    std::map<std::string, int> PieceNames;
    for (int Number = 0; Number <= PieceCount && Number <= MaxPieceCount; ++Number)
        PieceNames.emplace(std::string(FileNamePart(PieceName(FirstPiece, Number, Units))), Number);
    for (const SumsLine& Line : Reading.Lines) {
        if (Line.Name == JoinedName) {
            Sums.Joined = Line.Sum;
        } else if (PieceNames.count(Line.Name) != 0) {
            Sums.Pieces[Line.Name] = Line.Sum;
        } else {
            Sums.State = SumsState::Foreign;
            Sums.Detail = texts::SumsNamesOtherBefore + Line.Name + texts::SumsNamesOtherAfter;
            return Sums;
        }
    }
    if (!Sums.Joined) {
        Sums.State = SumsState::Foreign;
        Sums.Detail = texts::SumsLacksJoined + JoinedName;
        return Sums;
    }
    Sums.State = SumsState::Usable;
    return Sums;
}

void ReadRest(ReadFile& File, ByteWatcher& Watcher)
{
    // One buffer for the whole file.
    std::vector<char> Buffer(HashPart);
    for (;;) {
        const std::size_t Got = File.ReadInto(Buffer.data(), Buffer.size());
        Watcher.See(std::string_view(Buffer.data(), Got));
        if (Got < Buffer.size()) return;
    }
}

void HashRest(ReadFile& File, Hasher& Hash)
{
    PieceAndWholeHashes Into;
    Into.Piece = &Hash;
    ReadRest(File, Into);
}

} // namespace fettarola
