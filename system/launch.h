// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Starting another program from a command line, without a shell.

#include <string>
#include <vector>

namespace fettarola {

#ifndef _WIN32
// Splits CommandLine into a program and its arguments: blanks separate
// words; single quotes keep everything; double quotes keep everything but
// a backslash before ", \, $ or `; a backslash outside quotes keeps the next
// character. Nothing is expanded. Throws HostFailure on an unclosed quote.
// (On Windows a program splits its own command line: there is none here.)
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);
#endif

// Starts the program named by CommandLine and returns at once, without
// waiting for it. On POSIX the line is split as above and the program runs
// in a session of its own; on Windows the line goes whole to CreateProcess,
// whose first word (in double quotes when it holds blanks) names the program,
// shown in a normal window; a line with no quotes that is the path of a file
// starts that file. Throws HostFailure when the line is blank or
// malformed or the program cannot be started (on Windows with the number
// that the system's error gives, "file non trovato" for a missing program).
void LaunchDetached(const std::string& CommandLine);

} // namespace fettarola
