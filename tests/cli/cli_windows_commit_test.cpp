// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli.exe replacing a set on Windows as users meet it: a split
// ended by TerminateProcess in the middle of its commit and what the next
// commands on the set find, two splits of one set at once, a set whose
// record another process holds, and a file of the user's own at the sums
// file's name.

#include "tests/support/temp_folder.h"
#include "tests/support/windows_cli_run.h"
#include "win32/files.h"
#include "win32/paths.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

namespace fettarola::testing {
namespace {

// The status a test gives the program it terminates.
constexpr DWORD Terminated = 99;

// What a run that finds a record left behind says, once, after the first
// piece's name; then whether it put the earlier set back or finished the
// new one.
constexpr char Recovered[] = "' era stata interrotta: ";
constexpr char RolledBack[] = "' era stata interrotta: è stata annullata";

CliRun RunCli(const TempFolder& Folder, const std::vector<std::string>& Arguments,
    const std::string& Input = "NUL")
{
    return RunWindowsCli(FETTAROLA_CLI, Folder, Arguments, Input);
}

std::size_t CountOf(const std::string& Text, const std::string& Part)
{
    std::size_t Count = 0;
    for (auto At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++Count;
    return Count;
}

// The names in Folder that a stopped run may leave: temporaries and the
// record.
std::vector<std::string> Leftovers(const std::string& Folder)
{
    std::vector<std::string> Found;
    WIN32_FIND_DATAW Entry;
    const HANDLE Listing = ::FindFirstFileW(WidePath(Folder + "/*").c_str(), &Entry);
    if (Listing == INVALID_HANDLE_VALUE) return Found;
    do {
        const std::string Name = Utf8FromWide(Entry.cFileName);
        if (Name.starts_with(".fettarola-") || Name.ends_with(".fettarola-intent"))
            Found.push_back(Name);
    } while (::FindNextFileW(Listing, &Entry));
    ::FindClose(Listing);
    return Found;
}

// Where in a re-split's commit the program is terminated: once the name
// Watched no longer shows the earlier set's file (for FirstPiece: the
// first rename of the commit), or once the first piece shows the new one
// (the new set stands, its clean-up follows).
enum class Landing { FirstPieceAside, MiddlePiece, SumsFile, NewSetStands };

// The command run first on the set after the terminated split.
enum class Next { Check, Join, Split };

struct KillCase {
    const char* What; // the test's name
    std::int64_t Earlier; // the length the set was made from
    std::int64_t Now; // the length of the re-split that is terminated
    Landing Where;
    Next Then;
};

void PrintTo(const KillCase& Case, std::ostream* Out) { *Out << Case.What; }

// The bytes a join of Folder/foto.000 into Into gives, "" when it refused
// (and then it left nothing there).
std::string JoinedBytes(
    const TempFolder& Folder, const std::string& First, const std::string& Into, CliRun& Join)
{
    Join = RunCli(Folder, { "join", First, "--yes", "--into", Into });
    const std::string Joined = Into + "/foto.bin";
    if (Join.Status != 0) {
        EXPECT_FALSE(Exists(Joined)) << "a refused join left its file";
        EXPECT_TRUE(Leftovers(Into).empty());
        return "";
    }
    std::string Bytes = ReadAll(Joined);
    ::DeleteFileW(WidePath(Joined).c_str());
    return Bytes;
}

// A re-split of foto.bin (10 KiB pieces, tens of them, so that its commit
// takes a while) over its own earlier set, terminated in its commit. The
// next check, join or split of the set puts it right before anything else
// and says so in one line: the earlier set back at its names, or the new
// one finished, whole either way, and nothing else left beside it.
class CliWindowsKillTest : public ::testing::TestWithParam<KillCase> { };

TEST_P(CliWindowsKillTest, ASplitTerminatedInItsCommitIsPutRightByTheNextCommand)
{
    const KillCase& Case = GetParam();
    TempFolder Folder;
    const std::string Set = Folder / "serie";
    const std::string Into = Folder / "unito";
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Set).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Into).c_str(), nullptr));
    const std::string Source = Set + "/foto.bin";
    const std::string First = Set + "/foto.000";
    const std::string Earlier = PatternBytes(Case.Earlier, 3);
    const std::string Now = PatternBytes(Case.Now, 4);
    Folder.Write("serie/foto.bin", Earlier);
    ASSERT_EQ(RunCli(Folder, { "split", Source, "--size", "10" }).Status, 0u);
    Folder.Write("serie/foto.bin", Now);

    const std::string Watched = Case.Where == Landing::MiddlePiece ? Set + "/foto.010"
        : Case.Where == Landing::SumsFile                          ? Set + "/foto.bin.xxh128"
                                                                   : First;
    const std::string Before = LookOf(Watched);
    ASSERT_NE(Before, "");
    StartedWindowsCli Resplit(FETTAROLA_CLI, Folder, { "split", Source, "--size", "10" });
    const CliRun Killed = TerminateOnceChanged(Resplit, Watched, Before,
        Case.Where == Landing::NewSetStands ? NameChange::NewFile : NameChange::Any, Terminated);
    const std::string Record = First + ".fettarola-intent";
    const bool PlanLeft = Exists(Record) && ReadAll(Record).find("\ncommit ") != std::string::npos;
    // It ended before the watched name changed, or after its record went:
    // then the new set stands.
    if (Killed.Status != Terminated) {
        EXPECT_EQ(Killed.Status, 0u) << Killed.Errors;
    }

    CliRun Run;
    std::string Joined;
    switch (Case.Then) {
    case Next::Check:
        Run = RunCli(Folder, { "check", First });
        EXPECT_EQ(Run.Status, 0u) << Run.Output << Run.Errors;
        break;
    case Next::Join:
        Joined = JoinedBytes(Folder, First, Into, Run);
        EXPECT_EQ(Run.Status, 0u) << Run.Errors;
        break;
    case Next::Split:
        Run = RunCli(Folder, { "split", Source, "--size", "10" });
        EXPECT_EQ(Run.Status, 0u) << Run.Errors;
        break;
    }
    const std::string Said = Run.Output + Run.Errors;
    EXPECT_EQ(CountOf(Said, Recovered), PlanLeft ? 1u : 0u) << Said;
    EXPECT_TRUE(Leftovers(Set).empty()) << ::testing::PrintToString(Leftovers(Set));
    const bool Back = CountOf(Said, RolledBack) == 1;
    if (Case.Then != Next::Join) Joined = JoinedBytes(Folder, First, Into, Run);
    EXPECT_EQ(Run.Status, 0u) << Run.Errors;
    if (Back && Case.Then != Next::Split) {
        EXPECT_TRUE(Joined == Earlier) << "rolled back, the earlier bytes are not all back";
    } else {
        EXPECT_TRUE(Joined == Now) << "the new set does not stand whole";
    }
    EXPECT_EQ(RunCli(Folder, { "check", First }).Status, 0u);

    // Where the run was stopped depends on the machine's pace.
    std::printf("%s\n",
        !PlanLeft  ? "the split was not stopped in its commit"
            : Back ? "the split was stopped in its commit and rolled back"
                   : "the split was stopped in its commit and completed");
}

INSTANTIATE_TEST_SUITE_P(Commits, CliWindowsKillTest,
    ::testing::Values(KillCase { "SameCountAtTheFirstRename", 600000, 595000,
                          Landing::FirstPieceAside, Next::Check },
        KillCase { "SameCountHalfWay", 600000, 595000, Landing::MiddlePiece, Next::Join },
        KillCase { "SameCountAtTheSumsFile", 600000, 595000, Landing::SumsFile, Next::Check },
        KillCase { "SameCountInTheCleanUp", 600000, 595000, Landing::NewSetStands, Next::Join },
        KillCase { "FewerPiecesHalfWay", 600000, 300000, Landing::MiddlePiece, Next::Split },
        KillCase { "FewerPiecesInTheCleanUp", 600000, 300000, Landing::NewSetStands, Next::Check },
        KillCase { "MorePiecesHalfWay", 300000, 600000, Landing::MiddlePiece, Next::Join }),
    [](const ::testing::TestParamInfo<KillCase>& Info) { return std::string(Info.param.What); });

// While another process holds a set's record (here the test, as a split at
// work would), a split, a join and a check of the set refuse at once, exit
// status 1, and change nothing; once it lets go, they go ahead.
TEST(CliWindowsCommitTest, ASetWhoseRecordAnotherProcessHoldsIsLeftAlone)
{
    TempFolder Folder;
    const std::string Earlier = PatternBytes(100000, 6);
    const std::string Source = Folder.Write("foto.bin", Earlier);
    const std::string First = Folder / "foto.000";
    ASSERT_EQ(RunCli(Folder, { "split", Source, "--size", "10" }).Status, 0u);
    const std::string Sums = ReadAll(Folder / "foto.bin.xxh128");
    const std::string Now = PatternBytes(100000, 7);
    Folder.Write("foto.bin", Now);
    const std::string Into = Folder / "unito";
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Into).c_str(), nullptr));

    Win32Files Files;
    auto Held = Files.HoldIntentRecord(First + ".fettarola-intent");
    ASSERT_TRUE(Held);
    const std::string Busy = "Un'altra suddivisione sta scrivendo '" + First
        + "' proprio ora: riprova quando sarà finita.";
    const CliRun Split = RunCli(Folder, { "split", Source, "--size", "10" });
    EXPECT_EQ(Split.Status, 1u);
    EXPECT_NE(Split.Errors.find(Busy), std::string::npos) << Split.Errors;
    CliRun Join;
    EXPECT_EQ(JoinedBytes(Folder, First, Into, Join), "");
    EXPECT_EQ(Join.Status, 1u);
    EXPECT_NE(Join.Errors.find(Busy), std::string::npos) << Join.Errors;
    const CliRun Check = RunCli(Folder, { "check", First });
    EXPECT_EQ(Check.Status, 1u);
    EXPECT_NE((Check.Output + Check.Errors)
                  .find("un'altra suddivisione sta scrivendo questi pezzi proprio ora"),
        std::string::npos)
        << Check.Output << Check.Errors;
    EXPECT_TRUE(ReadAll(Folder / "foto.bin.xxh128") == Sums);
    EXPECT_EQ(Leftovers(Folder.path()), std::vector<std::string> { "foto.000.fettarola-intent" });

    Held.reset();
    EXPECT_TRUE(JoinedBytes(Folder, First, Into, Join) == Earlier) << Join.Errors;
    EXPECT_EQ(RunCli(Folder, { "split", Source, "--size", "10" }).Status, 0u);
    EXPECT_TRUE(JoinedBytes(Folder, First, Into, Join) == Now) << Join.Errors;
    EXPECT_TRUE(Leftovers(Folder.path()).empty());
}

// Two splits of one source, into sets of different sizes, started at the
// same moment, round after round: one refuses while the other works, or
// one follows the other; never do both succeed over a set that is not
// whole.
TEST(CliWindowsCommitTest, TwoSplitsOfOneSourceStartedTogetherNeverBothClaimABrokenSet)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(3000000, 8);
    const std::string Source = Folder.Write("foto.bin", Bytes);
    const std::string First = Folder / "foto.000";
    const std::string Into = Folder / "unito";
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Into).c_str(), nullptr));
    const std::string Busy = "Un'altra suddivisione sta scrivendo '" + First + "' proprio ora";
    int Refused = 0;
    const int Rounds = 8;
    for (int Round = 0; Round < Rounds; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        StartedWindowsCli Smaller(FETTAROLA_CLI, Folder, { "split", Source, "--size", "100" });
        StartedWindowsCli Larger(FETTAROLA_CLI, Folder, { "split", Source, "--size", "150" });
        const CliRun Runs[] = { Smaller.Wait(), Larger.Wait() };
        for (const CliRun& Run : Runs) {
            if (Run.Status == 0) continue;
            ++Refused;
            EXPECT_EQ(Run.Status, 1u) << Run.Errors;
            EXPECT_NE(Run.Errors.find(Busy), std::string::npos) << Run.Errors;
        }
        EXPECT_TRUE(Runs[0].Status == 0 || Runs[1].Status == 0);
        const CliRun Check = RunCli(Folder, { "check", First });
        EXPECT_EQ(Check.Status, 0u) << Check.Output << Check.Errors;
        CliRun Join;
        EXPECT_TRUE(JoinedBytes(Folder, First, Into, Join) == Bytes) << Join.Errors;
        EXPECT_TRUE(Leftovers(Folder.path()).empty());
    }
    std::printf("%d of %d splits found the set busy\n", Refused, 2 * Rounds);
}

// A file at foto.bin.xxh128 that is not this source's sums file is the
// user's: a split, of the file or of standard input, refuses to replace it
// (exit status 1) and leaves nothing behind, unless --force.
TEST(CliWindowsCommitTest, AFileOfTheUsersOwnAtTheSumsNameIsReplacedOnlyWithForce)
{
    for (const bool FromInput : { false, true }) {
        SCOPED_TRACE(FromInput ? "split -" : "split FILE");
        TempFolder Folder;
        const std::string Bytes = PatternBytes(50000, 9);
        const std::string Source = Folder.Write("foto.bin", Bytes);
        const std::string Notes = "le mie note sulla foto\n";
        const std::string Sums = Folder.Write("foto.bin.xxh128", Notes);
        std::vector<std::string> Split { "split", Source, "--size", "10" };
        if (FromInput)
            Split = { "split", "-", "--name", "foto.bin", "--into", Folder.path(), "--size", "10" };
        const std::string Input = FromInput ? Source : "NUL";

        const CliRun Refused = RunCli(Folder, Split, Input);
        EXPECT_EQ(Refused.Status, 1u) << Refused.Errors;
        EXPECT_NE(Refused.Errors.find(
                      "foto.bin.xxh128' esiste già e non è il file delle somme di questo file."),
            std::string::npos)
            << Refused.Errors;
        EXPECT_EQ(ReadAll(Sums), Notes);
        EXPECT_FALSE(Exists(Folder / "foto.000"));
        EXPECT_FALSE(Exists(Folder / "foto.001"));
        EXPECT_TRUE(Leftovers(Folder.path()).empty());

        Split.push_back("--force");
        const CliRun Forced = RunCli(Folder, Split, Input);
        EXPECT_EQ(Forced.Status, 0u) << Forced.Errors;
        EXPECT_NE(ReadAll(Sums), Notes);
        const CliRun Check = RunCli(Folder, { "check", Folder / "foto.000" });
        EXPECT_EQ(Check.Status, 0u) << Check.Output << Check.Errors;
        EXPECT_NE(Check.Output.find("Somme: " + Sums + ";"), std::string::npos) << Check.Output;
    }
}

} // namespace
} // namespace fettarola::testing
