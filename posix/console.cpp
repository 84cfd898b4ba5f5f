// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/console.h"

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fettarola {

namespace {

// Set by the SIGWINCH handler and cleared by TerminalResized; volatile sig_atomic_t lets the
// handler's store reach the main flow.
volatile std::sig_atomic_t Resized = 0;

extern "C" void NoteResize(int) { Resized = 1; }

} // namespace

bool IsTerminal(std::FILE* Stream) { return ::isatty(::fileno(Stream)) == 1; }

bool TakesProgressLine(std::FILE* Stream) { return IsTerminal(Stream); }

int TerminalColumns(std::FILE* Stream)
{
    winsize Size {};
    // Zero when the stream is no terminal or its size can't be learnt.
    if (::ioctl(::fileno(Stream), TIOCGWINSZ, &Size) != 0) return 0;
    return Size.ws_col;
}

void WatchTerminalSize()
{
    struct sigaction Action = {};
    Action.sa_handler = NoteResize;
    sigemptyset(&Action.sa_mask);
    // A resize is no reason to stop: calls that wait carry on.
    Action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &Action, nullptr);
}

bool TerminalResized() noexcept
{
    if (Resized == 0) return false;
    // Cleared on reading, so several resizes between two calls count as one.
    Resized = 0;
    return true;
}

void WriteText(std::FILE* Stream, std::string_view Text)
{
    std::fwrite(Text.data(), 1, Text.size(), Stream);
}

std::vector<std::string> ProgramArguments(int Count, char** Values)
{
    // Values[0], the program's name, is left out; a Count of 1 gives an empty list.
    return std::vector<std::string>(Values + 1, Values + Count);
}

} // namespace fettarola
