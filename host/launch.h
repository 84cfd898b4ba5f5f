#pragma once

// Starting another program from a command line, without a shell.

#include <string>
#include <vector>

namespace fettarola {

// Splits CommandLine into a program and its arguments: blanks separate
// words; single quotes keep everything; double quotes keep everything but
// a backslash before ", \, $ or `; a backslash outside quotes keeps the next
// character. Nothing is expanded. Throws HostFailure on an unclosed quote.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);

// Starts the program named by CommandLine in a session of its own and
// returns at once, without waiting for it; throws HostFailure when the line
// is empty or malformed or the program cannot be started.
void LaunchDetached(const std::string& CommandLine);

} // namespace fettarola
