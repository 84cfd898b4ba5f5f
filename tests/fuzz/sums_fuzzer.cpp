// SPDX-License-Identifier: GPL-3.0-or-later

// The sums file's reader on any bytes: it never fails on them, a problem
// names a line the file has, and what it reads well is written back by
// ComposeSums into a file that reads the same.

#include "engine/sums_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    using namespace fettarola;
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const SumsReading Reading = ParseSums(Text);
    if (Reading.Problem != SumsProblem::None) {
        const auto Lines = std::count(Text.begin(), Text.end(), '\n') + 1;
        if (!Reading.Lines.empty() || Reading.Line < 0 || Reading.Line > Lines) std::abort();
        return 0;
    }
    if (Reading.Lines.empty() || Reading.Line != 0) std::abort();
    const std::string Composed = ComposeSums(Reading.Lines);
    const SumsReading Again = ParseSums(Composed);
    // Escapes may take a file that was just small enough past the limit.
    if (Composed.size() > LargestSumsFile) {
        if (Again.Problem != SumsProblem::TooLarge) std::abort();
        return 0;
    }
    if (Again.Problem != SumsProblem::None || Again.Lines != Reading.Lines) std::abort();
    return 0;
}
