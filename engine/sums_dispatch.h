// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The two builds of XXH3-128 behind the Hasher: one for any processor of the
// target, and on x86 one for processors with AVX2, about three times as
// fast, chosen when a Hasher is made.
//
// sums_hash_avx2.cpp includes this header: it must stay free of anything
// that compiles an inline function the rest of the program shares, or the
// linker could keep the AVX2 copy of it for every caller.

#include <cstddef>
#include <cstdint>

namespace fettarola {

// XXH3-128's streaming calls over an XXH3_state_t, from one build of xxHash.
struct HashRoutines {
    void (*Reset)(void* State);
    void (*Update)(void* State, const void* Bytes, std::size_t Size);
    void (*Result)(const void* State, std::uint64_t& High, std::uint64_t& Low);
};

#if defined(FETTAROLA_AVX2_HASH)
// The routines compiled for AVX2; to be called only where the processor has it.
extern const HashRoutines Avx2HashRoutines;
#endif

enum class HashPath {
    Fastest, // the AVX2 build where it runs, else the other
    Baseline,
    Avx2,
};

// Whether Path runs here: AVX2 needs a build that has it and a processor
// (and a system) that runs it.
bool HashPathRuns(HashPath Path);

// The path that Hashers made from now on take; Fastest unless set. Tests set
// it to compare both builds; one that cannot run here gives the baseline.
void SetHashPath(HashPath Path);

} // namespace fettarola
