// SPDX-License-Identifier: GPL-3.0-or-later

// The commit that replaces an earlier set, over files in memory: the new
// set takes every name in one commit whose plan the record holds first,
// the earlier set's pieces past the new one go (up to the header-only piece
// 999), and a commit that fails anywhere before it stands leaves the
// earlier set whole.

#include "engine/intent_record.h"
#include "tests/engine/split_in_memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

// Every name changes only once the record holds the whole plan; the
// earlier first piece goes aside before any other name changes and the new
// first piece takes its name last, so that no join ever finds a first
// piece over a mix of the two sets.
TEST(SplitCommitTest, ReplacesAnEarlierSetInOneCommit)
{
    for (const Way How : { Way::File, Way::Stream }) {
        SCOPED_TRACE(WayName(How));
        InMemory Files;
        ASSERT_TRUE(Files.Split(How, PatternBytes(5 * OneBlock - 100, 1), OneBlock, "set"));
        const std::string Source = PatternBytes(3 * OneBlock - 100, 2);
        std::vector<std::string> Moves;
        Files.Memory.BeforeOperation
            = [&](std::int64_t, std::string_view Operation, const std::string& Path) {
                  if (Operation != "Rename" && Operation != "Commit") return;
                  Moves.push_back(std::string(Operation) + " " + Path);
                  const auto Record = Files.Memory.Files().find("set/prova.000.fettarola-intent");
                  ASSERT_NE(Record, Files.Memory.Files().end()) << Moves.back();
                  const RecordReading Reading = ReadRecord(Record->second->Bytes, "set/");
                  ASSERT_TRUE(Reading.Commit) << Moves.back();
                  EXPECT_EQ(Reading.Commit->Steps.size(), 4u); // 001, 002, the sums, 000
                  EXPECT_EQ(Reading.Commit->Stale,
                      (std::vector<std::string> { "set/prova.003", "set/prova.004" }));
              };
        ASSERT_TRUE(Files.Split(How, Source, OneBlock, "set"));
        Files.Memory.BeforeOperation = nullptr;
        ASSERT_GE(Moves.size(), 2u);
        EXPECT_EQ(Moves.front(), "Rename set/prova.000");
        EXPECT_EQ(Moves.back(), "Commit set/prova.000");
        EXPECT_EQ(Files.NamesIn("set/"), SetOf(3));
        EXPECT_TRUE(Files.Joined("set/prova.000") == Source);
    }
}

// An earlier set of 999 pieces ends in the header-only piece 999: a new
// set of fewer pieces removes it with the rest, whichever way it is split.
TEST(SplitCommitTest, RemovesEveryEarlierPiecePastTheNewSet)
{
    for (const Way How : { Way::File, Way::Stream }) {
        SCOPED_TRACE(WayName(How));
        InMemory Files;
        ASSERT_TRUE(Files.Split(Way::File, PatternBytes(999 * OneBlock - 1, 1), OneBlock, "set"));
        ASSERT_TRUE(Files.Memory.Files().count("set/prova.999"));
        // Another file's piece past the set is no piece of this set's: it stays.
        Files.Memory.Put("set/prova.998.keep", "appunti");
        const std::string Source = PatternBytes(20 * OneBlock, 2);
        ASSERT_TRUE(Files.Split(How, Source, 2 * OneBlock, "set"));
        std::vector<std::string> Expected = SetOf(11);
        Expected.insert(Expected.end() - 1, "prova.998.keep");
        EXPECT_EQ(Files.NamesIn("set/"), Expected);
        EXPECT_TRUE(Files.Joined("set/prova.000") == Source);
    }
}

// A failure at any step from the plan's record up to the flush of the
// folder: the split fails, and every file is as it was before it, the
// earlier set's pieces and sums byte for byte; no temporary, no record.
TEST(SplitCommitTest, AFailureBeforeTheNewSetStandsLeavesTheEarlierSetWhole)
{
    const std::string Earlier = PatternBytes(5 * OneBlock - 100, 1);
    const std::string Newer = PatternBytes(3 * OneBlock - 100, 2);
    for (const Way How : { Way::File, Way::Stream }) {
        SCOPED_TRACE(WayName(How));
        // Where the commit starts and where it stands, counted once.
        std::int64_t Planned = -1;
        std::int64_t Flushed = -1;
        {
            InMemory Files;
            ASSERT_TRUE(Files.Split(How, Earlier, OneBlock, "set"));
            Files.Memory.ResetFaults();
            Files.Memory.BeforeOperation
                = [&](std::int64_t Number, std::string_view Operation, const std::string&) {
                      if (Operation == "RecordReplace") Planned = Number;
                      if (Operation == "FlushFolder" && Planned >= 0 && Flushed < 0)
                          Flushed = Number;
                  };
            ASSERT_TRUE(Files.Split(How, Newer, OneBlock, "set"));
        }
        ASSERT_GT(Planned, 0);
        ASSERT_GT(Flushed, Planned + 5); // the moves aside and the renames between
        for (std::int64_t At = Planned; At <= Flushed; ++At) {
            SCOPED_TRACE(At);
            InMemory Files;
            ASSERT_TRUE(Files.Split(How, Earlier, OneBlock, "set"));
            const auto Before = Files.Snapshot("set/");
            Files.Memory.ResetFaults();
            Files.Memory.PlanFault(At, FaultKind::Failure);
            EXPECT_FALSE(Files.Split(How, Newer, OneBlock, "set"));
            ASSERT_EQ(Files.Memory.FaultsMet().size(), 1u);
            const std::vector<RecordedMessage> Told = Files.Host.Messages();
            ASSERT_EQ(Told.size(), 1u);
            EXPECT_EQ(Told[0].Title, "Errore #57");
            EXPECT_TRUE(Files.Snapshot("set/") == Before);
        }
    }
}

} // namespace
} // namespace fettarola::testing
