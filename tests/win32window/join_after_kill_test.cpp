// SPDX-License-Identifier: GPL-3.0-or-later

// The Win32 window's join of a set whose re-split, a real fettarola-cli.exe,
// was ended by TerminateProcess in its commit: once the earlier first piece
// had left its name, and once the new first piece had taken it. The window
// shows in a box of its own the one line saying what it put right, then
// joins: the earlier source or the new one, byte for byte, and nothing of
// the stopped split is left.

#include "commands/piece_engine.h"
#include "tests/support/designed_win32.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/windows_cli_run.h"
#include "win32/paths.h"
#include "win32window/form1.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace fettarola::testing {
namespace {

// Tens of pieces of 10 Kb in both sets, so that the commit takes a while
// and every name of the new set holds an earlier piece.
const std::string Earlier = PatternBytes(600000, 1);
const std::string New = PatternBytes(595000, 2);

// The status the test gives the split it terminates.
constexpr DWORD Terminated = 99;

struct KillCase {
    const char* What;
    NameChange Watched; // of the first piece's name
    std::vector<MessageAnswer> Answers;
    std::vector<std::string> Events; // "$D" for the folder
    bool NewBytes; // the joined file holds the new source, else the earlier one
};

TEST(Win32JoinAfterKillTest, TheWindowPutsTheSetRightInABoxOfItsOwnThenJoinsIt)
{
    const std::string Recovered
        = "message: Una suddivisione che scriveva '$D/prova.000' era stata interrotta: ";
    const std::string RolledBack
        = Recovered + "è stata annullata, e ogni file è tornato com'era prima.";
    const std::string Completed
        = Recovered + "è stata completata, e la nuova suddivisione è intera al suo posto.";
    const std::string Question = "message: Ricompongo il file?";
    const std::string Done = "message: File ricomposto!";
    // prova.zip holds the new bytes, which the earlier set's are not.
    const std::string Replace = "message: Il file '$D/prova.zip' esiste già, con un contenuto "
                                "diverso da quello ricomposto. Sostituirlo?";
    const KillCase Cases[] = {
        { "terminated once its first piece left its name: the earlier set back", NameChange::Any,
            { MessageAnswer::Yes, MessageAnswer::Yes }, { RolledBack, Question, Replace, Done },
            false },
        { "terminated once the new first piece stood: the new set completed", NameChange::NewFile,
            { MessageAnswer::Yes }, { Completed, Question, Done }, true },
    };
    for (const KillCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        TempFolder Outputs; // for what the program writes
        const std::string Source = Folder.Write("prova.zip", Earlier);
        const std::string First = Folder / "prova.000";
        ASSERT_EQ(
            RunWindowsCli(FETTAROLA_CLI, Outputs, { "split", Source, "--size", "10" }).Status, 0u);
        const std::vector<std::string> Whole = Folder.Names();
        Folder.Write("prova.zip", New);
        const std::string Before = LookOf(First);
        StartedWindowsCli Resplit(FETTAROLA_CLI, Outputs, { "split", Source, "--size", "10" });
        const CliRun Killed
            = TerminateOnceChanged(Resplit, First, Before, Case.Watched, Terminated);
        ASSERT_EQ(Killed.Status, Terminated) << "the split ended before it was seen in its commit";
        ASSERT_TRUE(Exists(First + ".fettarola-intent"));

        ScriptedHost Host;
        ScriptedWindow Window(Host);
        PieceEngine Engine;
        win32::Form1 Form(::GetModuleHandleW(nullptr), Host, Window, Engine);
        if (!Form.Create()) GTEST_SKIP() << NoWindowHere;
        Host.Answers.assign(Case.Answers.begin(), Case.Answers.end());
        ::SetWindowTextW(Form.Text1, WideFromUtf8(First).c_str());
        ::SendMessageW(Form.Handle(), WM_COMMAND,
            MAKEWPARAM(win32::MenuEntryId(forms::Form1MenuEntry::mnuUnisci), 0), 0);

        const std::vector<RecordedMessage> Shown = Host.Messages();
        ASSERT_FALSE(Shown.empty());
        // The recovery's line is a box of its own, before the join's
        // question.
        EXPECT_EQ(Shown.front().Kind, MessageKind::PlainMessage);
        std::vector<std::string> Events;
        for (const std::string& Event : Host.Events())
            if (!Event.starts_with("caption: ")) Events.push_back(Event);
        std::vector<std::string> Expected;
        for (std::string Event : Case.Events) {
            for (auto At = Event.find("$D"); At != std::string::npos; At = Event.find("$D"))
                Event.replace(At, 2, Folder.path());
            Expected.push_back(Event);
        }
        EXPECT_EQ(Events, Expected);
        EXPECT_TRUE(Host.Answers.empty());
        EXPECT_TRUE(ReadAll(Source) == (Case.NewBytes ? New : Earlier))
            << (Case.NewBytes ? "the join did not give the new source back"
                              : "the join did not give the earlier source back");
        // No temporary, no record: as many pieces in both sets.
        EXPECT_EQ(Folder.Names(), Whole);
    }
}

} // namespace
} // namespace fettarola::testing
