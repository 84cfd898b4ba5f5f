#include "engine/set_check.h"

#include "engine/set_rules.h"

namespace fettarola {

namespace {

PieceReport ReadPiece(FileServices& Files, int Number, const std::string& Path)
{
    PieceReport Report;
    Report.Number = Number;
    Report.Path = Path;
    try {
        Files.Open(FileNumber::Read, Path);
        Report.Length = Files.Length(FileNumber::Read);
        Report.Header = ReadPieceHeader(Files.Read(FileNumber::Read, PieceHeaderSize));
        Files.Close(FileNumber::Read);
    } catch (const HostFailure& Failure) {
        Files.Release(FileNumber::Read);
        Report.Length = -1;
        Report.Problem = PieceProblem::Unreadable;
        Report.Detail = Failure.Description;
    }
    return Report;
}

bool Blocks(PieceProblem Problem)
{
    return Problem == PieceProblem::Unreadable || Problem == PieceProblem::NotSplit
        || Problem == PieceProblem::OutOfSequence;
}

void JudgePiece(PieceReport& Piece, const PieceHeader& First, std::int64_t PieceData, bool Last)
{
    if (Piece.Problem != PieceProblem::None) return;
    if (!Piece.Header.HasMagic)
        Piece.Problem = PieceProblem::NotSplit;
    else if (Piece.Header.PieceNumber != Piece.Number)
        Piece.Problem = PieceProblem::OutOfSequence;
    else if (Piece.Header.PieceCount != First.PieceCount || Piece.Header.NameTail != First.NameTail)
        Piece.Problem = PieceProblem::OtherSet;
    else if (const std::int64_t Data = Piece.Length - std::int64_t(PieceHeaderSize);
             Last ? Data > PieceData : Data != PieceData)
        Piece.Problem = PieceProblem::SizeMisfit;
}

} // namespace

bool SetReport::JoinWouldSucceed() const
{
    if (Problem != SetProblem::None) return false;
    for (const PieceReport& Piece : Pieces) {
        if (Blocks(Piece.Problem)) return false;
    }
    return true;
}

bool SetReport::Sound() const
{
    if (!JoinWouldSucceed()) return false;
    for (const PieceReport& Piece : Pieces) {
        if (Piece.Problem != PieceProblem::None) return false;
    }
    return true;
}

SetReport CheckSet(FileServices& Files, const std::string& FirstPiece)
{
    SetReport Report;
    if (FirstPiece.size() < NameTailSize) {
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
    if (!FirstPieceCanBeJoined(First.Header)) {
        Report.Problem = SetProblem::CannotBeJoined;
        return Report;
    }
    Report.Output = JoinedName(FirstPiece, First.Header.NameTail);
    if (OutputLeadsToPiece(Files, FirstPiece, Report.Output, First.Header.PieceCount))
        Report.Problem = SetProblem::OutputLeadsToPiece;

    // Every piece but the last carries as many data bytes as the first.
    const std::int64_t PieceData = First.Length - std::int64_t(PieceHeaderSize);
    const int Count = First.Header.PieceCount;
    for (int Number = 0; Number < Count; ++Number) {
        PieceReport Piece = ReadPiece(Files, Number, PieceName(FirstPiece, Number));
        JudgePiece(Piece, First.Header, PieceData, Number == Count - 1);
        Report.Pieces.push_back(std::move(Piece));
    }
    const std::string ExtraPath = PieceName(FirstPiece, Count);
    if (Files.Identify(ExtraPath)) {
        PieceReport Extra = ReadPiece(Files, Count, ExtraPath);
        if (Extra.Header.HasMagic && Extra.Header.PieceNumber == Count
            && Extra.Length == std::int64_t(PieceHeaderSize))
            Report.Extra = std::move(Extra);
    }
    return Report;
}

} // namespace fettarola
