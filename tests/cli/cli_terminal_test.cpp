// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli at a terminal: what a user sees there, through a
// pseudo-terminal.

#include "tests/cli/cli_run.h"
#include "tests/cli/cli_terminal.h"

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

// Ctrl-C while the join's question waits: the message starts a row of its
// own instead of trailing the question.
TEST(CliTerminalTest, AnInterruptedQuestionLeavesItsLineBehind)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli({ "split", Path, "-b", "100k" }).Status, 0);
    TerminalRun Join({ "join", Folder / "prova.000", "--into", Folder / "manca" }, 80);
    ASSERT_TRUE(Join.WaitFor("[s/N] ")) << Join.Screen();
    ASSERT_TRUE(Join.WaitUntilAsleep());
    Join.Type("\x03");
    EXPECT_EQ(Join.Finish(), 128 + SIGINT);
    const std::vector<std::string> Rows = DrawnRows(Join.Screen());
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows.back(), "fettarola-cli: interrotto") << Join.Screen();
}

// Binary bytes are kept from a terminal, as gzip -c keeps them.
TEST(CliTerminalTest, JoinedBytesAreNotSentToATerminal)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli({ "split", Path, "-qb", "100k" }).Status, 0);
    TerminalRun Join({ "join", "-c", Folder / "prova.000" }, 80);
    EXPECT_EQ(Join.Finish(), 1);
    EXPECT_NE(Join.Screen().find("lo standard output è un terminale"), std::string::npos)
        << Join.Screen();
}

// A terminal is no stream to split: the user would have to type the bytes.
TEST(CliTerminalTest, AStreamIsNotReadFromATerminal)
{
    TempFolder Folder;
    TerminalRun Split({ "split", "-", "--name", Folder / "dati.bin" }, 80);
    EXPECT_EQ(Split.Finish(), 1);
    EXPECT_NE(Split.Screen().find("lo standard input è un terminale"), std::string::npos)
        << Split.Screen();
    EXPECT_TRUE(Folder.Names().empty());
}

// A source that takes the split a while, sparse so that it costs no disk.
std::string LargeSource(const TempFolder& Folder)
{
    const std::string Path = Folder.Write("grande.img", "");
    EXPECT_EQ(::truncate(Path.c_str(), 48 << 20), 0);
    return Path;
}

// Every row the progress drew fits one column short of the terminal, and
// the line shows as much as the width lets it.
TEST(CliTerminalTest, TheProgressLineFitsTheTerminal)
{
    const std::pair<int, const char*> Cases[] = { { 40, " %" }, { 200, " MiB/s" } };
    for (const auto& [Width, Shown] : Cases) {
        SCOPED_TRACE(Width);
        TempFolder Folder;
        TerminalRun Split({ "split", LargeSource(Folder), "-q", "-b", "1M" }, Width);
        EXPECT_EQ(Split.FinishInSteps(), 0) << Split.Screen();
        bool ShownSeen = false;
        for (const std::string& Row : DrawnRows(Split.Screen())) {
            EXPECT_LT(Columns(Row), std::size_t(Width)) << Row;
            ShownSeen = ShownSeen || Row.find(Shown) != std::string::npos;
        }
        EXPECT_TRUE(ShownSeen) << Split.Screen();
    }
}

// The window narrowed while the split runs: the next row is drawn at once
// at the new width. The program is held still meanwhile, so that the
// resize comes between two of its rows.
TEST(CliTerminalTest, TheProgressLineFollowsAResize)
{
    TempFolder Folder;
    TerminalRun Split({ "split", LargeSource(Folder), "-q", "-b", "1M" }, 200);
    ASSERT_TRUE(Split.WaitFor("Splitta file")) << Split.Screen();
    Split.Signal(SIGSTOP);
    Split.WaitFor("nothing more comes", std::chrono::milliseconds(200));
    const std::size_t Before = Split.Screen().size();
    Split.Resize(40);
    Split.Signal(SIGCONT);
    EXPECT_EQ(Split.FinishInSteps(), 0) << Split.Screen();
    const std::vector<std::string> Rows = DrawnRows(Split.Screen().substr(Before));
    bool ProgressSeen = false;
    for (const std::string& Row : Rows) {
        EXPECT_LT(Columns(Row), 40u) << Row;
        ProgressSeen = ProgressSeen || Row.find(" %") != std::string::npos;
    }
    EXPECT_TRUE(ProgressSeen) << Split.Screen().substr(Before);
}

} // namespace
} // namespace fettarola::testing
