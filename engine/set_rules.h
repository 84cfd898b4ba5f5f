// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The checks a join makes on a set, piece by piece; the set check of the
// command-line companion makes the same ones, so that both give the same
// verdict on every set.

#include "engine/piece_header.h"
#include "host/host_services.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fettarola {

enum class PieceProblem {
    None,
    Unreadable, // missing, not a regular file, or cannot be opened or read
    NotSplit, // shorter than a header, or no "SPLITIT"
    OutOfSequence, // its number is not the expected one
    DamagedHeader, // a number or count field holds more than digits and blanks
    OtherSet, // its count or name tail differ from the first piece's
    WrongLength, // not as long as the first piece, or the last one longer
    BeyondCount, // numbered at or past the count, and not the header-only piece
    NotInSums, // the set's sums file has no line for it
    Damaged, // its bytes differ from its line in the set's sums file
};

// A first piece names a file that can be joined: at least one piece, and a
// name tail that keeps the joined file in the folder of the pieces and
// whole (no folder separator, no NUL byte).
bool FirstPieceCanBeJoined(const PieceHeader& First);

// The characters of the joined file's name that First's name tail gives, as
// Files spell names; nothing when one of them cannot be spelled there (the
// tail holds the code page's stand-in for a character it lacks, or a byte it
// does not read) or would lead out of the folder. Such a name is refused
// rather than guessed.
std::optional<std::string> JoinedTail(const FileServices& Files, const PieceHeader& First);

// What stops a join at piece Number of the set that First and FirstLength
// (the first piece's length in bytes) describe: a piece of Length bytes whose
// header is Piece. Every piece but the last holds as many bytes as the first;
// the last holds no more (the last of an exact multiple holds its header
// alone).
PieceProblem JudgePiece(const PieceHeader& Piece, std::int64_t Length, int Number,
    const PieceHeader& First, std::int64_t FirstLength);

// The joined file's name is the name of one of the pieces to be read, or
// leads to the same file as one of them.
bool OutputLeadsToPiece(
    FileServices& Files, const std::string& FirstPiece, const std::string& Output, int PieceCount);

} // namespace fettarola
