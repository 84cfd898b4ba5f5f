// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Checking a set's input files against their description and rebuilding
// the lost ones from the recovery slices.

#include "recovery/par2_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::recovery {

enum class RepairStatus {
    Whole, // every file as the set describes it: nothing to rebuild
    Repaired, // the files in Rebuilt, rebuilt and checked against their MD5
    TooFewSlices, // more slices lost than the recovery slices can rebuild
    Failed, // rebuilt files that do not match their MD5: nothing to trust
};

struct RebuiltFile {
    std::size_t File; // its place in the set's Files
    std::string Bytes;
};

struct RepairOutcome {
    RepairStatus Status = RepairStatus::Failed;
    std::size_t LostSlices = 0; // input slices missing or damaged
    std::size_t RecoverySlices = 0; // whole recovery slices found
    std::vector<RebuiltFile> Rebuilt; // the files to write again, when Repaired
};

// Checks the set's files, Current in the order of Found.Set.Files (nothing
// for a file that is missing), slice by slice against their MD5s, and
// rebuilds those that differ from their description. A slice counts only
// when it is whole at its place; a file with bytes beyond its length is
// rebuilt to its length.
RepairOutcome RepairFiles(
    const FoundRecoverySet& Found, const std::vector<std::optional<std::string_view>>& Current);

} // namespace fettarola::recovery
