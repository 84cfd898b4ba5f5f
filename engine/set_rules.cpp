// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/set_rules.h"

namespace fettarola {

namespace {

bool StaysInFolder(std::string_view Tail)
{
    return Tail.find_first_of(FolderSeparators) == std::string_view::npos
        && Tail.find('\0') == std::string_view::npos;
}

} // namespace

bool FirstPieceCanBeJoined(const PieceHeader& First)
{
    return First.PieceCount >= 1 && StaysInFolder(First.NameTail);
}

std::optional<std::string> JoinedTail(const FileServices& Files, const PieceHeader& First)
{
    std::optional<std::string> Tail = Files.TailFromHeader(First.NameTail);
    if (Tail && !StaysInFolder(*Tail)) Tail.reset();
    return Tail;
}

PieceProblem JudgePiece(const PieceHeader& Piece, std::int64_t Length, int Number,
    const PieceHeader& First, std::int64_t FirstLength)
{
    if (!Piece.HasMagic) return PieceProblem::NotSplit;
    if (Piece.PieceNumber != Number) return PieceProblem::OutOfSequence;
    if (!Piece.FieldsWellFormed) return PieceProblem::DamagedHeader;
    if (Piece.PieceCount != First.PieceCount || Piece.NameTail != First.NameTail)
        return PieceProblem::OtherSet;
    const bool Last = Number == First.PieceCount - 1;
    if (Last ? Length > FirstLength : Length != FirstLength) return PieceProblem::WrongLength;
    return PieceProblem::None;
}

bool OutputLeadsToPiece(
    FileServices& Files, const std::string& FirstPiece, const std::string& Output, int PieceCount)
{
    // Only an output that exists already can be a link to a piece.
    const auto OutputFile = Files.Identify(Output);
    for (int Number = 0; Number < PieceCount; ++Number) {
        const std::string Piece = PieceName(FirstPiece, Number, Files.CharactersOfNames());
        if (Piece == Output || (OutputFile && Files.Identify(Piece) == OutputFile)) return true;
    }
    return false;
}

} // namespace fettarola
