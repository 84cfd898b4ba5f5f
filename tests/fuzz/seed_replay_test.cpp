// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a fuzz target's seeds in the ordinary build, so that its checks of
// the check and the join hold on every run of the tests, not only in the
// clang build. Built once for each target, with its seeds' folder and a
// suite name of its own.

#include "tests/support/temp_folder.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace fettarola::testing {
namespace {

TEST(FETTAROLA_FUZZ_SUITE, TheCheckAndTheJoinAgreeOnEverySeed)
{
    int Seeds = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(FETTAROLA_FUZZ_SEEDS)) {
        SCOPED_TRACE(Entry.path().string());
        const std::string Bytes = ReadAll(Entry.path().string());
        // The fuzzer aborts the process when a check fails.
        EXPECT_EQ(LLVMFuzzerTestOneInput(
                      reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()),
            0);
        ++Seeds;
    }
    EXPECT_GT(Seeds, 0);
}

} // namespace
} // namespace fettarola::testing
