// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

// Shifted in 64 bits, so 400 * GiB (about 4.3e11 bytes) stays in range where a plain int would
// overflow.
constexpr std::int64_t GiB = std::int64_t(1) << 30;

TEST(ProgressLineTest, TellsShareBytesRateAndTimeLeftInPowersOf1024)
{
    struct Case {
        std::int64_t Done;
        std::int64_t Total;
        double Seconds;
        const char* Expected;
    };
    // Powers of 1024 and a decimal comma: in the first case 980000000 / 2^30 gives "0,91",
    // 980000000 bytes over 3.16 s is about 295.8 MiB/s, shown as "296", and the 900000000 bytes
    // left at that rate take 2.9 s, shown as "0:03". A zero Total leaves the label alone.
    const Case Cases[] = {
        { 980000000, 1880000000, 3.16,
            "Splitta file : 404 (0 Kb)  52 %  0,91 di 1,75 GiB  296 MiB/s  mancano 0:03" },
        // The first second gives no time left: too little to go by.
        { 98000000, 1880000000, 0.5,
            "Splitta file : 404 (0 Kb)  5 %  0,09 di 1,75 GiB  187 MiB/s" },
        { 0, 1880000000, 0, "Splitta file : 404 (0 Kb)  0 %  0,00 di 1,75 GiB" },
        { GiB, 400 * GiB, 10,
            "Splitta file : 404 (0 Kb)  0 %  1,00 di 400,00 GiB  102 MiB/s  mancano 1:06:30" },
        { 250000, 250000, 0.1,
            "Splitta file : 404 (0 Kb)  100 %  244,14 di 244,14 KiB  2,4 MiB/s" },
        { 3 << 20, 5 << 20, 2,
            "Splitta file : 404 (0 Kb)  60 %  3,00 di 5,00 MiB  1,5 MiB/s  mancano 0:01" },
        { 10, 0, 1, "Splitta file : 404 (0 Kb)" },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(
            ProgressLine("Splitta file : 404 (0 Kb)", C.Done, C.Total, C.Seconds), C.Expected);
}

// One column short of the terminal's width, so that the line never wraps;
// what matters most stays longest.
TEST(ProgressLineTest, FitsTheTerminalLeavingTheLeastUsefulOutFirst)
{
    // The full line is 74 characters, so 75 columns hold all of it; narrower, the rate goes first,
    // then the byte counts, then the time left, then the label is cut, and at 5 columns only its
    // first four characters remain.
    const std::pair<int, const char*> Cases[] = {
        { 200, "Splitta file : 404 (0 Kb)  52 %  0,91 di 1,75 GiB  296 MiB/s  mancano 0:03" },
        { 75, "Splitta file : 404 (0 Kb)  52 %  0,91 di 1,75 GiB  296 MiB/s  mancano 0:03" },
        { 74, "Splitta file : 404 (0 Kb)  52 %  0,91 di 1,75 GiB  mancano 0:03" },
        { 63, "Splitta file : 404 (0 Kb)  52 %  mancano 0:03" },
        { 40, "Splitta file : 404 (0 Kb)  52 %" },
        { 20, "Splitta file   52 %" },
        { 5, "Spli" },
    };
    for (const auto& [Columns, Expected] : Cases) {
        SCOPED_TRACE(Columns);
        EXPECT_EQ(ProgressLine("Splitta file : 404 (0 Kb)", 980000000, 1880000000, 3.16, Columns),
            Expected);
    }
    // Characters, not bytes, take the columns.
    EXPECT_EQ(ProgressLine("Già è così", 1, 2, 0, 12), "Già è  50 %");
}

} // namespace
} // namespace fettarola::testing
