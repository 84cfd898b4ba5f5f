// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli split - as in "tar c dir | fettarola-cli split -": the real
// program reading a real pipe. The join to standard output, the refusals and
// an interruption are in cli_end_to_end_test.cpp.

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

constexpr std::int64_t Piece = 10240; // --size 10K

struct StreamCase {
    const char* What;
    std::int64_t Bytes;
    bool Splits;
    const char* Refusal; // what standard error says when it does not
    const char* Size = "10K";
};

const std::string TooSmall = "Questo file è più piccolo della grandezza in cui va suddiviso!";
const std::string TooMany = "servirebbero più di 999 pezzi";

// A stream is cut exactly as a file of the same bytes and name would be:
// the same pieces and the same sums, byte for byte. One that turns out too
// short or too long leaves nothing behind.
TEST(CliPipesTest, SplitsAStreamAsAFileOfTheSameBytes)
{
    const StreamCase Cases[] = {
        { "no bytes at all", 0, false, TooSmall.c_str() },
        { "one byte", 1, false, TooSmall.c_str() },
        { "exactly one piece", Piece, false, TooSmall.c_str() },
        { "a piece and a byte", Piece + 1, true, nullptr },
        { "three pieces and a part, across reads", 3 * Piece + 4321, true, nullptr },
        { "999 pieces", 998 * Piece + 1, true, nullptr },
        { "the 999th piece a byte short: a header-only one follows", 999 * Piece - 1, true,
            nullptr },
        { "999 full pieces need a header-only 1000th", 999 * Piece, false, TooMany.c_str() },
        { "999 pieces and one byte more", 999 * Piece + 1, false, TooMany.c_str() },
        { "pieces cut inside blocks", 5 * 11000 + 77, true, nullptr, "11KB" },
        { "ending exactly at a cut: a header-only piece", 4 * 11000, true, nullptr, "11KB" },
    };
    for (const StreamCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const std::string Bytes = PatternBytes(Case.Bytes, 7);
        TempFolder FromPipe;
        RunOptions Pipe;
        Pipe.Input = Bytes;
        const CliRun Split = RunCli(
            { "split", "-", "--name", "dati.tar", "--size", Case.Size, "--into", FromPipe.path() },
            Pipe);
        if (!Case.Splits) {
            EXPECT_EQ(Split.Status, 1) << Split.Err;
            EXPECT_NE(Split.Err.find(Case.Refusal), std::string::npos) << Split.Err;
            EXPECT_TRUE(FromPipe.Names().empty());
            continue;
        }
        ASSERT_EQ(Split.Status, 0) << Split.Err;
        TempFolder FromFile;
        const std::string Source = FromFile.Write("dati.tar", Bytes);
        ASSERT_EQ(RunCli({ "split", Source, "--size", Case.Size }).Status, 0);
        std::vector<std::string> Expected = FromFile.Names();
        std::erase(Expected, "dati.tar");
        ASSERT_EQ(FromPipe.Names(), Expected);
        for (const std::string& Name : Expected)
            ASSERT_TRUE(ReadAll(FromPipe / Name) == ReadAll(FromFile / Name)) << Name;
    }
}

} // namespace
} // namespace fettarola::testing
