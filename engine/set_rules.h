#pragma once

// The checks a join makes on a set before it writes anything; the set check
// of the command-line companion makes the same ones.

#include "engine/piece_header.h"
#include "host/host_services.h"

#include <string>

namespace fettarola {

// A first piece names a file that can be joined: at least one piece, and a
// name tail that keeps the joined file in the folder of the pieces and
// whole (no "/", no NUL byte).
bool FirstPieceCanBeJoined(const PieceHeader& First);

// The joined file's name is the name of one of the pieces to be read, or
// leads to the same file as one of them.
bool OutputLeadsToPiece(
    FileServices& Files, const std::string& FirstPiece, const std::string& Output, int PieceCount);

} // namespace fettarola
