// SPDX-License-Identifier: GPL-3.0-or-later

// The intent record as the next run reads it: a plan read back whole, and
// anything that a stop cut short, or that is not ours, read as no plan.

#include "engine/intent_record.h"
#include "engine/sums_file.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

// Names are bytes: blanks, colons and line feeds stay in them; on Windows
// a colon ends a drive's letter, and no name holds one.
#ifdef _WIN32
constexpr char OddName[] = "set/una foto; bella\n.zip.xxh128";
#else
constexpr char OddName[] = "set/una foto: bella\n.zip.xxh128";
#endif

CommitPlan SamplePlan()
{
    CommitPlan Plan;
    Plan.Steps = {
        { "set/prova.001", "", CommitStep::Earlier::None, "" },
        { "set/prova.002", "set/.fettarola-abcdefgh.tmp", CommitStep::Earlier::MovedAside,
            "set/.fettarola-ijklmnop.tmp" },
        { OddName, "set/.fettarola-qrstuvwx.tmp", CommitStep::Earlier::CopiedBefore,
            "set/.fettarola-01234567.tmp" },
        { "set/prova.000", "set/.fettarola-89abcdef.tmp", CommitStep::Earlier::None, "" },
    };
    Plan.Last = { 2049, 123456789012 };
    Plan.Stale = { "set/prova.003", "set/prova.004" };
    return Plan;
}

TEST(IntentRecordTest, APlanReadsBackAsItWasWritten)
{
    const CommitPlan Plan = SamplePlan();
    const RecordReading Reading = ReadRecord(ComposeCommit(Plan), "set/");
    ASSERT_TRUE(Reading.Commit);
    EXPECT_EQ(*Reading.Commit, Plan);

    const std::string Notes = RecordHeading() + MadeNote("set/prova.001")
        + MadeNote("set/.fettarola-abcdefgh.tmp") + MadeNote("set/a\nb c");
    const RecordReading Made = ReadRecord(Notes, "set/");
    EXPECT_FALSE(Made.Commit);
    EXPECT_EQ(Made.Made,
        (std::vector<std::string> {
            "set/prova.001", "set/.fettarola-abcdefgh.tmp", "set/a\nb c" }));
    EXPECT_EQ(IntentRecordPath("set/prova.000"), "set/prova.000.fettarola-intent");
}

// A plan is trusted only whole: a record cut anywhere (a power cut while it
// was written, before any rename) is no plan, and a note cut short is no
// note.
TEST(IntentRecordTest, WhatAStopCutShortIsNoPlanAndNoNote)
{
    const std::string Whole = ComposeCommit(SamplePlan());
    for (std::size_t Length = 0; Length < Whole.size(); ++Length)
        EXPECT_FALSE(ReadRecord(Whole.substr(0, Length), "set/").Commit) << Length;

    const std::string Notes
        = RecordHeading() + MadeNote("set/prova.001") + MadeNote("set/prova.002");
    const std::size_t FirstEnds = (RecordHeading() + MadeNote("set/prova.001")).size();
    for (std::size_t Length = 0; Length < Notes.size(); ++Length) {
        const std::vector<std::string> Made = ReadRecord(Notes.substr(0, Length), "set/").Made;
        EXPECT_EQ(Made.size(), Length >= FirstEnds ? 1u : 0u) << Length;
    }
}

// Text with a line changed, and its sum made again, as a record written
// by another program would be.
std::string Resealed(std::string Text, const std::string& From, const std::string& To)
{
    Text.replace(Text.find(From), From.size(), To);
    Text.erase(Text.rfind("end "));
    Hasher Sum;
    Sum.Add(Text);
    return Text + "end " + DigestText(Sum.Result()) + "\n";
}

// A record changed by anyone but the split that wrote it, or one that
// would send the recovery out of the set's folder, is no plan.
TEST(IntentRecordTest, ARecordThatIsNotOursIsNoPlan)
{
    const std::string Whole = ComposeCommit(SamplePlan());
    ASSERT_TRUE(ReadRecord(Resealed(Whole, "9:prova.001", "9:prova.00x"), "set/").Commit);
    std::string OneByteChanged = Whole;
    OneByteChanged[Whole.find("prova.002")] = 'P';
    const struct {
        const char* What;
        std::string Text;
    } Cases[] = {
        { "a byte changed", OneByteChanged },
        { "another heading", "fettarola-intent 2" + Whole.substr(Whole.find('\n')) },
        { "a name in another folder", Resealed(Whole, "9:prova.001", "15:sotto/prova.001") },
        { "the folder above", Resealed(Whole, "stale 9:prova.003", "stale 2:..") },
        { "a length past the end", Resealed(Whole, "9:prova.001", "99:prova.001") },
        { "an unknown line", Resealed(Whole, "stale ", "drop ") },
        { "nothing", "" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_FALSE(ReadRecord(C.Text, "set/").Commit);
    }
}

} // namespace
} // namespace fettarola::testing
