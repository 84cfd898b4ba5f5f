// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading a recovery set back from the bytes of its files, damaged or not.
// Only packets whose MD5 holds are read, wherever they start (bytes lost or
// added before them do not hide them); of the sets whose description is
// whole, the one with the most such packets is taken, so that a packet of
// another set is passed over. Packets that contradict the set's Main packet
// are passed over too.

#include "recovery/par2_set.h"
#include "recovery/recovery_slices.h"

#include <optional>
#include <string_view>
#include <vector>

namespace fettarola::recovery {

struct FoundRecoverySet {
    RecoverySet Set;
    // Its recovery slices that were whole, each exponent once; their bytes
    // lie in the files given to ReadRecoverySet.
    std::vector<GivenRecoverySlice> RecoverySlices;
};

// The set in Files, the bytes of its .par2 files in any order: nothing when
// no set's description (its Main packet, and every input file's description
// and slice checksums) is found whole, when it names a file outside the
// set's folder, or when its slices are longer than its longest file
// (rounded up to a multiple of 4). Never throws on any bytes.
std::optional<FoundRecoverySet> ReadRecoverySet(const std::vector<std::string_view>& Files);

} // namespace fettarola::recovery
