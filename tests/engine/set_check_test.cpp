// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/assemble_file.h"
#include "engine/set_check.h"
#include "engine/split_file.h"
#include "system/system_files.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
    SetReport Check() { return CheckSet(*Files, Folder / "prova.000"); }

    TempFolder Folder;
    std::unique_ptr<FileServices> Files = MakeSystemFiles();
};

TEST_F(SetCheckTest, FindsNothingWrongInACompleteSet)
{
    const SetReport Report = Check();
    EXPECT_EQ(Report.Problem, SetProblem::None);
    EXPECT_EQ(Report.Output, Folder / "prova.zip");
    EXPECT_EQ(Problems(Report), std::vector<PieceProblem>(3, PieceProblem::None));
    EXPECT_TRUE(Report.JoinWouldSucceed());
    EXPECT_FALSE(Report.Extra);
    EXPECT_TRUE(Report.Beyond.empty());
}

// The check and the join judge by the same rules: for every case the join
// succeeds exactly when the check says it would. The headers alone, as for a
// set that older splitters left without sums.
TEST_F(SetCheckTest, TellsPieceByPieceWhatAJoinWouldFind)
{
    ASSERT_EQ(::unlink((Folder / "prova.zip.xxh128").c_str()), 0);
    ASSERT_EQ(::unlink((Folder / "prova.zip").c_str()), 0);
    struct Case {
        const char* What;
        std::string Piece1; // what prova.001 holds; empty: it is missing
        PieceProblem Expected;
    };
    const std::string Data = PatternBytes(102400);
    const Case Cases[] = {
        { "a missing piece", "", PieceProblem::Unreadable },
        { "no header", "SPLITIX001003zip", PieceProblem::NotSplit },
        { "five bytes", "SPLIT", PieceProblem::NotSplit },
        { "out of sequence", "SPLITIT002003zip", PieceProblem::OutOfSequence },
        { "a damaged count", "SPLITIT0011a3zip" + Data, PieceProblem::DamagedHeader },
        { "a piece of another set", "SPLITIT001005zip" + Data, PieceProblem::OtherSet },
        { "a piece of another name", "SPLITIT001003abc" + Data, PieceProblem::OtherSet },
        { "a piece too short for the set", "SPLITIT001003zip" + Data.substr(100),
            PieceProblem::WrongLength },
        { "a sound piece with blanks in its fields", "SPLITIT 01  3zip" + Data,
            PieceProblem::None },
    };
    const std::string Original = ReadAll(Folder / "prova.001");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.Piece1.empty())
            ::unlink((Folder / "prova.001").c_str());
        else
            Folder.Write("prova.001", C.Piece1);
        const SetReport Report = Check();
        EXPECT_EQ(Problems(Report),
            (std::vector<PieceProblem> { PieceProblem::None, C.Expected, PieceProblem::None }));
        EXPECT_EQ(Report.JoinWouldSucceed(), C.Expected == PieceProblem::None);
        ScriptedHost Join;
        Join.Answers = { MessageAnswer::Yes };
        EXPECT_EQ(AssembleFile(Join, Folder / "prova.000"),
            Report.JoinWouldSucceed() ? JoinOutcome::HeadersOnly : JoinOutcome::NotJoined);
        // The question, and the refusal or failure that stopped the join.
        EXPECT_EQ(Join.Messages().size(), Report.JoinWouldSucceed() ? 1u : 2u);
    }
    Folder.Write("prova.001", Original);
}

#ifndef _WIN32
TEST_F(SetCheckTest, AFifoIsAPieceThatCannotBeReadAndIsToldAtOnce)
{
    ASSERT_EQ(::unlink((Folder / "prova.002").c_str()), 0);
    ASSERT_EQ(::mkfifo((Folder / "prova.002").c_str(), 0644), 0);
    const SetReport Report = Check();
    ASSERT_EQ(Report.Pieces.size(), 3u);
    EXPECT_EQ(Report.Pieces[2].Problem, PieceProblem::Unreadable);
    EXPECT_EQ(Report.Pieces[2].Detail, "Non è un file ordinario: " + (Folder / "prova.002"));
}
#endif

TEST_F(SetCheckTest, NotesTheHeaderOnlyPieceAndThePiecesLeftBeyondTheCount)
{
    TempFolder Other;
    ScriptedHost Host;
    ASSERT_TRUE(SplitFile(Host, Other.Write("dati.bin", PatternBytes(204790)), 100));
    SetReport Report = CheckSet(*Files, Other / "dati.000");
    ASSERT_TRUE(Report.Extra);
    EXPECT_EQ(Report.Extra->Number, 2);
    EXPECT_TRUE(Report.Beyond.empty());
    EXPECT_TRUE(Report.JoinWouldSucceed());

    // Pieces of a longer, earlier set under the same names: the join never
    // reads them, the check tells of them.
    Other.Write("dati.002", "SPLITIT002004bin" + PatternBytes(100));
    Other.Write("dati.003", "SPLITIT003004bin" + PatternBytes(100));
    Report = CheckSet(*Files, Other / "dati.000");
    EXPECT_FALSE(Report.Extra);
    ASSERT_EQ(Report.Beyond.size(), 2u);
    EXPECT_EQ(Report.Beyond[0].Number, 2);
    EXPECT_EQ(Report.Beyond[1].Problem, PieceProblem::BeyondCount);
    EXPECT_TRUE(Report.JoinWouldSucceed());
}

TEST_F(SetCheckTest, RefusesWhatIsNoFirstPiece)
{
    EXPECT_EQ(CheckSet(*Files, Folder / "prova.001").Problem, SetProblem::NotFirstPiece);
    EXPECT_EQ(CheckSet(*Files, Folder / "prova.zip").Problem, SetProblem::FirstNotSplit);
    EXPECT_EQ(CheckSet(*Files, Folder / "nessuno.000").Problem, SetProblem::FirstUnreadable);
    Folder.Write("danno.000", "SPLITIT0001a3zip");
    EXPECT_EQ(CheckSet(*Files, Folder / "danno.000").Problem, SetProblem::FirstDamaged);
}

} // namespace
#ifdef _WIN32
TEST(SetCheckPosixTest, FifosOnLinuxOnly)
{
    GTEST_SKIP() << "needs POSIX FIFOs: this case runs on Linux";
}
#endif

} // namespace fettarola::testing
