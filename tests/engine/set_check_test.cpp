#include "engine/set_check.h"
#include "engine/split_file.h"
#include "host/posix_files.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

std::vector<PieceProblem> Problems(const SetReport& Report)
{
    std::vector<PieceProblem> Result;
    for (const PieceReport& Piece : Report.Pieces)
        Result.push_back(Piece.Problem);
    return Result;
}

class SetCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptedHost Host;
        ASSERT_TRUE(SplitFile(Host, Folder.Write("prova.zip", PatternBytes(250000)), 100));
    }
    SetReport Check() { return CheckSet(Files, Folder / "prova.000"); }

    TempFolder Folder;
    PosixFiles Files;
};

TEST_F(SetCheckTest, FindsNothingWrongInACompleteSet)
{
    const SetReport Report = Check();
    EXPECT_EQ(Report.Problem, SetProblem::None);
    EXPECT_EQ(Report.Output, Folder / "prova.zip");
    EXPECT_EQ(Problems(Report), std::vector<PieceProblem>(3, PieceProblem::None));
    EXPECT_TRUE(Report.Sound());
    EXPECT_FALSE(Report.Extra);
}

TEST_F(SetCheckTest, TellsPieceByPieceWhatAJoinWouldFind)
{
    struct Case {
        const char* What;
        std::string Piece1; // what prova.001 holds; empty: it is missing
        PieceProblem Expected;
        bool JoinWouldSucceed;
    };
    const Case Cases[] = {
        { "a missing piece", "", PieceProblem::Unreadable, false },
        { "no header", "SPLITIX001003zip", PieceProblem::NotSplit, false },
        { "out of sequence", "SPLITIT002003zip", PieceProblem::OutOfSequence, false },
        { "a piece of another set", "SPLITIT001005abc" + PatternBytes(102400),
            PieceProblem::OtherSet, true },
        { "a piece too short for the set", "SPLITIT001003zip" + PatternBytes(500),
            PieceProblem::SizeMisfit, true },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.Piece1.empty())
            ::unlink((Folder / "prova.001").c_str());
        else
            Folder.Write("prova.001", C.Piece1);
        const SetReport Report = Check();
        EXPECT_EQ(Problems(Report),
            (std::vector<PieceProblem> { PieceProblem::None, C.Expected, PieceProblem::None }));
        EXPECT_EQ(Report.JoinWouldSucceed(), C.JoinWouldSucceed);
        EXPECT_FALSE(Report.Sound());
    }
}

TEST_F(SetCheckTest, NotesTheHeaderOnlyPieceBeyondTheCount)
{
    TempFolder Other;
    ScriptedHost Host;
    ASSERT_TRUE(SplitFile(Host, Other.Write("dati.bin", PatternBytes(204790)), 100));
    const SetReport Report = CheckSet(Files, Other / "dati.000");
    ASSERT_TRUE(Report.Extra);
    EXPECT_EQ(Report.Extra->Number, 2);
    EXPECT_TRUE(Report.Sound());
}

TEST_F(SetCheckTest, RefusesWhatIsNoFirstPiece)
{
    EXPECT_EQ(CheckSet(Files, Folder / "prova.001").Problem, SetProblem::NotFirstPiece);
    EXPECT_EQ(CheckSet(Files, Folder / "prova.zip").Problem, SetProblem::FirstNotSplit);
    EXPECT_EQ(CheckSet(Files, Folder / "nessuno.000").Problem, SetProblem::FirstUnreadable);
}

} // namespace
} // namespace fettarola::testing
