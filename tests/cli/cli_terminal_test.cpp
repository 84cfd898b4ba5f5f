// fettarola-cli at a terminal: what a user sees there, through a
// pseudo-terminal.

#include "tests/cli/cli_run.h"
#include "tests/cli/cli_terminal.h"

#include <csignal>
#include <gtest/gtest.h>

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

} // namespace
} // namespace fettarola::testing
