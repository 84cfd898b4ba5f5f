// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

TEST(ProgressLineTest, TellsTheShareTheBytesAndTheRateInItalianForms)
{
    struct Case {
        std::int64_t Done;
        std::int64_t Total;
        double Seconds;
        const char* Expected;
    };
    const Case Cases[] = {
        { 980000000, 1880000000, 3.16,
            "Splitta file : 404 (0 Kb)  52 %  0,98 di 1,88 GB  310 MB/s" },
        { 0, 1880000000, 0, "Splitta file : 404 (0 Kb)  0 %  0,00 di 1,88 GB" },
        { 250000, 250000, 0.1, "Splitta file : 404 (0 Kb)  100 %  250,00 di 250,00 KB  2,5 MB/s" },
        { 500, 1000, 1, "Splitta file : 404 (0 Kb)  50 %  0,50 di 1,00 KB  0,0 MB/s" },
        { 10, 0, 1, "Splitta file : 404 (0 Kb)" },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(
            ProgressLine("Splitta file : 404 (0 Kb)", C.Done, C.Total, C.Seconds), C.Expected);
}

} // namespace
} // namespace fettarola::testing
