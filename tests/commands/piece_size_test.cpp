// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/piece_size.h"

#include <gtest/gtest.h>
#include <limits>

namespace fettarola::testing {
namespace {

TEST(PieceSizeTest, ReadsKilobytesTheListsFormAndUnits)
{
    const std::pair<const char*, std::optional<std::int64_t>> Cases[] = {
        { "1900", 1945600 },
        { "700 Kb", 716800 },
        { " 700 kb ", 716800 },
        { "700Kb", 716800 },
        { "1900K", 1945600 },
        { "700KiB", 716800 },
        { "700M", 734003200 },
        { "4G", 4294967296 },
        { "650MB", 650000000 },
        { "4GB", 4000000000 },
        { "700 KB", 700000 },
        { "4194303K", 4294966272 }, // the largest whole kilobytes under 4 GiB
        // One block is the least a piece holds: 10240 bytes.
        { "10", 10240 },
        { "10K", 10240 },
        { "9", std::nullopt },
        { "11KB", 11000 },
        { "10KB", std::nullopt }, // 10000 bytes
        { "1048576G", std::int64_t(1) << 50 },
        { "1048577G", std::nullopt },
        { "99999999999999999999", std::nullopt },
        { "", std::nullopt },
        { "Kb", std::nullopt },
        { "1e3", std::nullopt },
        { "-700", std::nullopt },
        { "+700", std::nullopt },
        { "700 Mb", std::nullopt },
        { "700 M B", std::nullopt },
        { "7 00", std::nullopt },
        { "700T", std::nullopt },
    };
    for (const auto& [Text, Bytes] : Cases) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ParsePieceSize(Text), Bytes);
    }
}

// The bytes past what the command line's comparison with GNU split can
// reach; that test holds the forms themselves.
TEST(PieceSizeTest, ReadsBytesAsGnuSplitDoesUpToSixtyThreeBits)
{
    constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
    const std::pair<const char*, std::optional<std::int64_t>> Cases[] = {
        { "1T", std::int64_t(1) << 40 },
        { "1TB", 1000000000000 },
        { "1PiB", std::int64_t(1) << 50 },
        { "7E", std::int64_t(7) << 60 },
        { "8E", std::nullopt },
        { "1Z", std::nullopt },
        { "1R", std::nullopt },
        { "9223372036854775807", Most },
        { "9223372036854775808", std::nullopt },
        { "18014398509481983b", Most / 512 * 512 },
        { "18014398509481984b", std::nullopt },
        { "b", 512 },
        { "\t 20", 20 },
        { "+", std::nullopt },
        { "++1", std::nullopt },
    };
    for (const auto& [Text, Bytes] : Cases) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ParseSplitBytes(Text), Bytes);
    }
}

TEST(PieceSizeTest, ASizeForACountGivesThatManyPiecesTheLastShorter)
{
    for (const auto& [Length, Count] :
        { std::pair<std::int64_t, int> { 250000, 3 }, { 250000, 2 }, { 10230000, 999 },
            { 5000000000, 2 }, { 30720, 2 }, { 1000000, 7 }, { 1000016, 16 } }) {
        SCOPED_TRACE(Length);
        const std::int64_t Size = PieceSizeForCount(Length, Count);
        EXPECT_EQ(Length / Size + 1, Count); // how the splitter counts its pieces
        // The last is shorter by a header at least: no header-only piece follows.
        EXPECT_LE(Length - (Count - 1) * Size, Size - 16);
    }
}

} // namespace
} // namespace fettarola::testing
