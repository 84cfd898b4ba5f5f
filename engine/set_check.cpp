#include "engine/set_check.h"

namespace fettarola {

namespace {

PieceReport ReadPiece(FileServices& Files, int Number, const std::string& Path)
{
    PieceReport Report;
    Report.Number = Number;
    Report.Path = Path;
    try {
        const std::unique_ptr<ReadFile> Piece = Files.OpenRead(Path);
        Report.Header = ReadPieceHeader(Piece->Read(PieceHeaderSize));
        Report.Length = Piece->Length();
    } catch (const HostFailure& Failure) {
        Report.Length = -1;
        Report.Problem = PieceProblem::Unreadable;
        Report.Detail = Failure.Description;
    }
    return Report;
}

} // namespace

bool SetReport::JoinWouldSucceed() const
{
    if (Problem != SetProblem::None) return false;
    for (const PieceReport& Piece : Pieces) {
        if (Piece.Problem != PieceProblem::None) return false;
    }
    return true;
}

SetReport CheckSet(FileServices& Files, const std::string& FirstPiece)
{
    SetReport Report;
    const NameCharacters Units = Files.CharactersOfNames();
    if (CharacterCount(FirstPiece, Units) < NameTailSize) {
        Report.Problem = SetProblem::FirstUnreadable;
        return Report;
    }
    const PieceReport First = ReadPiece(Files, 0, FirstPiece);
    Report.First = First.Header;
    if (First.Problem == PieceProblem::Unreadable) {
        Report.Problem = SetProblem::FirstUnreadable;
        Report.Detail = First.Detail;
        return Report;
    }
    if (!First.Header.HasMagic) {
        Report.Problem = SetProblem::FirstNotSplit;
        return Report;
    }
    if (First.Header.PieceNumber != 0) {
        Report.Problem = SetProblem::NotFirstPiece;
        return Report;
    }
    if (!First.Header.FieldsWellFormed) {
        Report.Problem = SetProblem::FirstDamaged;
        return Report;
    }
    if (!FirstPieceCanBeJoined(First.Header)) {
        Report.Problem = SetProblem::CannotBeJoined;
        return Report;
    }
    const std::optional<std::string> Tail = JoinedTail(Files, First.Header);
    if (!Tail) {
        Report.Problem = SetProblem::TailNotSpelled;
        return Report;
    }
    Report.Output = JoinedName(FirstPiece, *Tail, Units);
    if (OutputLeadsToPiece(Files, FirstPiece, Report.Output, First.Header.PieceCount))
        Report.Problem = SetProblem::OutputLeadsToPiece;

    const int Count = First.Header.PieceCount;
    for (int Number = 0; Number < Count; ++Number) {
        PieceReport Piece = ReadPiece(Files, Number, PieceName(FirstPiece, Number, Units));
        if (Piece.Problem == PieceProblem::None)
            Piece.Problem
                = JudgePiece(Piece.Header, Piece.Length, Number, First.Header, First.Length);
        Report.Pieces.push_back(std::move(Piece));
    }
    for (int Number = Count; Number <= MaxPieceCount; ++Number) {
        const std::string Path = PieceName(FirstPiece, Number, Units);
        if (!Files.Identify(Path)) continue;
        PieceReport Piece = ReadPiece(Files, Number, Path);
        if (Number == Count && Piece.Header.HasMagic && Piece.Header.PieceNumber == Count
            && Piece.Length == std::int64_t(PieceHeaderSize)) {
            Report.Extra = std::move(Piece);
            continue;
        }
        Piece.Problem = PieceProblem::BeyondCount;
        Report.Beyond.push_back(std::move(Piece));
    }
    return Report;
}

} // namespace fettarola
