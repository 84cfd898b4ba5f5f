// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The terminal or console that the command-line companion talks to, and its
// arguments: what differs between POSIX terminals and Windows consoles.

#include "system/format_text.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola {

// True when Stream is a terminal (a console on Windows; the NUL device is
// none).
bool IsTerminal(std::FILE* Stream);

// True when Stream is a terminal that takes "\r" and "\033[K" for a line
// that redraws itself; on Windows this turns the console's handling of such
// sequences on.
bool TakesProgressLine(std::FILE* Stream);

// The width of the terminal Stream is, in columns, or 0 when it is none or
// does not tell.
int TerminalColumns(std::FILE* Stream);

// From now on, notes when the terminal is resized (SIGWINCH on POSIX; a
// Windows console is asked its width at each redraw instead).
void WatchTerminalSize();

// True once for each resize noted since the last call.
bool TerminalResized() noexcept;

// Writes UTF-8 Text to Stream: a Windows console gets it as UTF-16 so that
// Italian letters show whatever its code page; anything else gets the bytes.
// Failures show in Stream's error flag.
void WriteText(std::FILE* Stream, std::string_view Text);

// printf into WriteText. Written here, in the caller, so that the shared
// part of system/ never calls the platform's side.
[[gnu::format(printf, 2, 3)]] inline void PrintTo(std::FILE* Stream, const char* Format, ...)
{
    std::va_list Arguments;
    va_start(Arguments, Format);
    const std::string Text = FormatText(Format, Arguments);
    va_end(Arguments);
    if (!Text.empty())
        WriteText(Stream, Text);
}

// The program's arguments, without its name, in UTF-8 (on Windows read in
// UTF-16 from the system, so that any file name comes through).
std::vector<std::string> ProgramArguments(int Count, char** Values);

} // namespace fettarola
