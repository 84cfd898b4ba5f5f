// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The files a recovery set is written to, beside the files it protects:
// the index file "<base>.par2", with the set's description and no recovery
// data, and one volume file for each recovery slice,
// "<base>.volEE+01.par2" for exponent EE, each with its slice and the
// description again, so that any one of them lost costs only its slice.
// Numbers take two digits, more when the slices need them, as PAR2 users
// are used to.

#include "recovery/par2_set.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::recovery {

struct NamedBytes {
    std::string Name;
    std::string Bytes;
};

struct NamedInput {
    std::string Name; // as the set will record it
    std::string_view Bytes;
};

std::string IndexFileName(std::string_view Base);
std::string VolumeFileName(std::string_view Base, std::uint32_t Exponent, std::size_t SliceCount);

// The recovery files of Set with the recovery slices Slices (exponents
// 0, 1, ... in order), the index file first. Nothing is written: the caller
// writes them.
std::vector<NamedBytes> RecoveryFiles(
    std::string_view Base, const RecoverySet& Set, const std::vector<std::string>& Slices);

// The recovery files for Inputs with RecoveryCount recovery slices of
// SliceSize bytes (a multiple of 4; OneSlicePerFile makes each input one
// slice). Inputs hold at most MostInputSlices slices in all.
std::vector<NamedBytes> MakeRecoveryFiles(std::string_view Base,
    const std::vector<NamedInput>& Inputs, std::uint64_t SliceSize, std::size_t RecoveryCount);

} // namespace fettarola::recovery
