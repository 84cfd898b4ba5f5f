// SPDX-License-Identifier: GPL-3.0-or-later

// XXH3-128 compiled with -mavx2 (see the top-level CMakeLists.txt); only
// ever called where the processor has AVX2. Nothing but xxHash and the
// routines' table may be compiled here (see sums_dispatch.h).

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "engine/sums_dispatch.h"

#if !defined(__AVX2__)
#error "sums_hash_avx2.cpp must be compiled with -mavx2"
#endif

namespace fettarola {

namespace {

void Reset(void* State) { XXH3_128bits_reset(static_cast<XXH3_state_t*>(State)); }

void Update(void* State, const void* Bytes, std::size_t Size)
{
    XXH3_128bits_update(static_cast<XXH3_state_t*>(State), Bytes, Size);
}

void Result(const void* State, std::uint64_t& High, std::uint64_t& Low)
{
    const XXH128_hash_t Hash = XXH3_128bits_digest(static_cast<const XXH3_state_t*>(State));
    High = Hash.high64;
    Low = Hash.low64;
}

} // namespace

const HashRoutines Avx2HashRoutines = { Reset, Update, Result };

} // namespace fettarola
