// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reads a set, writing nothing, and tells piece by piece what a join would
// find: the headers always, and every byte when the set has a sums file. A
// join and this check judge every piece by the same rules, so they give the
// same verdict on every set.

#include "engine/intent_record.h"
#include "engine/piece_header.h"
#include "engine/set_rules.h"
#include "engine/set_sums.h"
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
    FirstDamaged, // its number or count field holds more than digits and blanks
    CannotBeJoined, // no pieces counted, or a name tail that leaves the folder
    TailNotSpelled, // a name tail the platform cannot spell as a name
    OutputLeadsToPiece, // the joined file would take a piece's place
    Busy, // another run is changing the set now: nothing was read
    NotPutRight, // what a stopped run left could not all be put right
};

struct PieceReport {
    int Number = 0;
    std::string Path;
    std::int64_t Length = -1; // -1 when it could not be read
    PieceHeader Header;
    PieceProblem Problem = PieceProblem::None;
    std::string Detail; // the failure's description, for an unreadable piece
};

struct TemporaryReport {
    std::string Path;
    PieceHeader Header; // its first 16 bytes read as a header: a piece when it has the magic
    bool Sums = false; // it begins as a sums file does
};

struct SetReport {
    SetProblem Problem = SetProblem::None;
    std::string Detail;
    PieceHeader First;
    std::string Output;
    // The counted pieces; the join stops at the first that has a problem.
    std::vector<PieceReport> Pieces;
    // The header-only piece numbered with the count, when there is one: the
    // join never reads it.
    std::optional<PieceReport> Extra;
    // Other pieces numbered at or past the count, left by an earlier set:
    // the join never reads them either.
    std::vector<PieceReport> Beyond;
    // The sums file beside the set, as found.
    SetSums Sums;
    // Every piece matched its line, but the pieces' data together differ
    // from the joined file's line: the sums file is damaged.
    bool JoinedMismatch = false;
    // What the check first put right of a run that was stopped on this set.
    Recovery Recovered = Recovery::None;
    // Temporaries in the pieces' folder that no record accounts for (left
    // by a join that was killed, or by a run going on now): what each holds.
    std::vector<TemporaryReport> Temporaries;

    // A join would copy every counted piece.
    bool JoinWouldSucceed() const;
};

// First puts right what a stopped split left on the set, as the join does;
// then opens FirstPiece and every piece its header counts, one at a time,
// and the pieces numbered past the count; when the set has a sums file,
// reads every piece whole and checks it against its line. Writes nothing
// else and shows nothing. A piece that cannot be read is reported, not
// thrown.
SetReport CheckSet(FileServices& Files, const std::string& FirstPiece);

} // namespace fettarola
