#include "engine/set_rules.h"

namespace fettarola {

bool FirstPieceCanBeJoined(const PieceHeader& First)
{
    return First.PieceCount >= 1 && First.NameTail.find('/') == std::string::npos
        && First.NameTail.find('\0') == std::string::npos;
}

bool OutputLeadsToPiece(
    FileServices& Files, const std::string& FirstPiece, const std::string& Output, int PieceCount)
{
    // Only an output that exists already can be a link to a piece.
    const auto OutputFile = Files.Identify(Output);
    for (int Number = 0; Number < PieceCount; ++Number) {
        const std::string Piece = PieceName(FirstPiece, Number);
        if (Piece == Output || (OutputFile && Files.Identify(Piece) == OutputFile)) return true;
    }
    return false;
}

} // namespace fettarola
