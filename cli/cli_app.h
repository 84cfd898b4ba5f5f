// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// fettarola-cli: split, join and check from the command line, on the same
// engine as the window.

#include <cstdio>
#include <string>
#include <vector>

namespace fettarola {

// Arguments without the program's name. An interruption caught by
// CatchInterruptions ends the command, once what it wrote is removed, with
// 128 and the signal's number. Results go to Output, messages and
// progress to Errors; the join's question is read from Input when it is a
// terminal.
int RunCli(const std::vector<std::string>& Arguments, std::FILE* Output, std::FILE* Errors,
    std::FILE* Input);

// Flushes Output and Errors: output that did not reach them turns Status
// into a failure, with a word on Errors where it can still be written.
int FinishOutput(int Status, std::FILE* Output, std::FILE* Errors);

} // namespace fettarola
