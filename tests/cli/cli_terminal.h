// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// fettarola-cli on a pseudo-terminal, as a user at a terminal of a given
// width runs it: what it draws there, a window resized under it, keys
// typed.

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace fettarola::testing {

class TerminalRun {
public:
    // Starts fettarola-cli with Arguments, its three streams on a new
    // terminal Columns wide that is its controlling one, in the environment
    // of RunCli; Before are words before the program (e.g. "env -i ...").
    TerminalRun(
        std::vector<std::string> Arguments, int Columns, std::vector<std::string> Before = {});
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads what the program draws until Text has appeared (true) or Wait
    // has passed (false).
    bool WaitFor(
        std::string_view Text, std::chrono::milliseconds Wait = std::chrono::milliseconds(20000));
    // Returns once the program sleeps, as it does waiting for a key: a key
    // typed before it reads would come too early. False after ten seconds.
    bool WaitUntilAsleep();
    // Gives the terminal a new width, as a window resized does: the program
    // gets SIGWINCH.
    void Resize(int Columns);
    // Types Text at the terminal; "\x03" is Ctrl-C.
    void Type(std::string_view Text);
    void Signal(int Number);
    // Reads to the end and returns the exit status, or 128 and the signal;
    // a program still running after a minute is killed.
    int Finish();
    // The same, holding the program still for a while between slices of
    // its work: a fast disk then gives a long run's rows, as a slow one does.
    int FinishInSteps(std::chrono::milliseconds Held = std::chrono::milliseconds(120));

    pid_t Child() const { return m_Child; }
    // Everything drawn so far.
    const std::string& Screen() const { return m_Screen; }

private:
    enum class Read { Some, Nothing, End };
    // Reads what comes within Wait.
    Read ReadSome(std::chrono::milliseconds Wait);

    int m_Master = -1;
    pid_t m_Child = -1;
    std::string m_Screen;
};

// The rows a terminal shows for Screen, each as it was last drawn before a
// "\r" or "\n" moved on: control sequences left out, characters counted as
// one column each.
std::vector<std::string> DrawnRows(const std::string& Screen);

// Columns a drawn row takes: its UTF-8 characters.
std::size_t Columns(std::string_view Row);

} // namespace fettarola::testing
