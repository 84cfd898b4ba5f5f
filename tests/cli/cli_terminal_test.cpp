// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli at a terminal: what a user sees there, through a
// pseudo-terminal.

#include "tests/cli/cli_run.h"
#include "tests/cli/cli_terminal.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <locale.h>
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

// Each answer typed at the join's questions, as a user types it and ends
// it with Enter: the first question, whether to join, and then, that
// answered Yes, whether to replace another file at the joined file's name.
// Only the yes of the program's language is Yes ("s", "sì", and "y" as
// always); Italian's yes stands in English too, and a bare Enter is No.
TEST(CliTerminalTest, EachAnswerTypedAtTheJoinsQuestionsMeansWhatItSays)
{
    struct Language {
        const char* Name;
        std::vector<std::string> Before; // the environment that chooses it
        const char* JoinAsked;
        const char* ReplaceAsked; // null: that question is left to the Italian rows
        std::vector<std::string> Yes; // of the answers typed below
    };
    const Language Languages[] = {
        { "Italian", {}, "Ricompongo il file? [s/N] ", "Sostituirlo? [s/N] ", { "y", "s", "sì" } },
        { "English", { "env", "LANGUAGE=en", "LANG=en_US.UTF-8" }, "Join the file? [y/N] ", nullptr,
            { "y", "s", "sì", "yes" } },
    };
    const char* const Typed[] = { "", "n", "no", "y", "s", "sì", "yes", "forse" };
    const std::string Source = PatternBytes(250000);
    TempFolder Set;
    ASSERT_EQ(RunCli({ "split", Set.Write("prova.zip", Source), "-qb", "100k" }).Status, 0);
    ASSERT_EQ(::unlink((Set / "prova.zip").c_str()), 0);
    const std::vector<std::string> Pieces = Set.Names();
    const std::string Other = "un altro file";
    for (const Language& In : Languages) {
        if (!In.Before.empty()) {
            const locale_t Found = ::newlocale(LC_ALL_MASK, "en_US.UTF-8", locale_t {});
            // The English rows come last: the Italian ones have run.
            if (Found == locale_t {})
                GTEST_SKIP() << "the locale en_US.UTF-8 is not installed (Debian: locales-all)";
            ::freelocale(Found);
        }
        for (const bool Replacing : { false, true }) {
            if (Replacing && In.ReplaceAsked == nullptr) continue;
            for (const std::string Answer : Typed) {
                SCOPED_TRACE(std::string(In.Name) + (Replacing ? ", replace" : ", join")
                    + ": typed \"" + Answer + "\"");
                const bool Yes = std::ranges::find(In.Yes, Answer) != In.Yes.end();
                TempFolder Into;
                if (Replacing) Into.Write("prova.zip", Other);
                TerminalRun Join(
                    { "join", Set / "prova.000", "--into", Into.path() }, 80, In.Before);
                ASSERT_TRUE(Join.WaitFor(In.JoinAsked)) << Join.Screen();
                if (Replacing) {
                    ASSERT_TRUE(Join.WaitUntilAsleep());
                    Join.Type("s\n");
                    ASSERT_TRUE(Join.WaitFor(In.ReplaceAsked)) << Join.Screen();
                }
                // A key typed before the program reads would come too early.
                ASSERT_TRUE(Join.WaitUntilAsleep());
                Join.Type(Answer + "\n");
                EXPECT_EQ(Join.Finish(), Yes ? 0 : 1) << Join.Screen();
                const std::vector<std::string> Left = Yes || Replacing
                    ? std::vector<std::string> { "prova.zip" }
                    : std::vector<std::string> {};
                EXPECT_EQ(Into.Names(), Left);
                // Yes: the joined bytes; No: the other file as it was.
                if (!Left.empty()) {
                    EXPECT_TRUE(ReadAll(Into / "prova.zip") == (Yes ? Source : Other));
                }
                EXPECT_EQ(Set.Names(), Pieces);
            }
        }
    }
}

// A split waits for no answer at a terminal either: a user's file at a
// piece's name is kept, answered No for the user, who is told that --force
// answers Yes. A split that waited would be killed by Finish.
TEST(CliTerminalTest, ASplitAsksNothingAtATerminal)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("dati.bin", PatternBytes(250000));
    Folder.Write("dati.001", "un file dell'utente");
    TerminalRun Split({ "split", Path, "-b", "100k" }, 80);
    EXPECT_EQ(Split.Finish(), 1) << Split.Screen();
    EXPECT_NE(Split.Screen().find("[s/N] No (risponde Sì l'opzione --force)"), std::string::npos)
        << Split.Screen();
    EXPECT_EQ(ReadAll(Folder / "dati.001"), "un file dell'utente");
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "dati.001", "dati.bin" }));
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
