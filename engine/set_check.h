#pragma once

// Reads the headers of a set, writing nothing, and tells piece by piece what
// a join would find.

#include "engine/piece_header.h"
#include "host/host_services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fettarola {

enum class SetProblem {
    None,
    FirstUnreadable, // the first piece cannot be opened or read
    FirstNotSplit, // no "SPLITIT" at its start
    NotFirstPiece, // its number is not 0
    CannotBeJoined, // no pieces counted, or a name tail that leaves the folder
    OutputLeadsToPiece, // the joined file would take a piece's place
};

enum class PieceProblem {
    None,
    Unreadable, // missing, or cannot be opened or read: the join fails here
    NotSplit, // shorter than a header, or no "SPLITIT": the join stops here
    OutOfSequence, // its number is not the expected one: the join stops here
    OtherSet, // its count or name tail differ from the first piece's: joined all the same
    SizeMisfit, // its length does not fit the set: joined all the same
};

struct PieceReport {
    int Number = 0;
    std::string Path;
    std::int64_t Length = -1; // -1 when it could not be read
    PieceHeader Header;
    PieceProblem Problem = PieceProblem::None;
    std::string Detail; // the failure's description, for an unreadable piece
};

struct SetReport {
    SetProblem Problem = SetProblem::None;
    std::string Detail;
    PieceHeader First;
    std::string Output;
    std::vector<PieceReport> Pieces;
    // The header-only piece numbered with the count, when there is one: the
    // join never reads it.
    std::optional<PieceReport> Extra;

    // A join would copy every counted piece.
    bool JoinWouldSucceed() const;
    // ... and every piece also fits the set.
    bool Sound() const;
};

// Opens FirstPiece and every piece its header counts, one at a time, and the
// piece numbered with the count when there is one; writes nothing and shows
// nothing. A piece that cannot be read is reported, not thrown.
SetReport CheckSet(FileServices& Files, const std::string& FirstPiece);

} // namespace fettarola
