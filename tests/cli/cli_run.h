// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// fettarola-cli as a user starts it, for the end-to-end suites: the real
// program, its exit status and what it printed.

#include "tests/support/temp_folder.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fettarola::testing {

struct CliRun {
    int Status = -1; // the exit status, or 128 and the signal
    std::string Out;
    std::string Err;
};

struct RunOptions {
    std::string OutputTo = {}; // where standard output goes; captured when empty
    std::vector<std::string> Before = {}; // words before the program, e.g. another user's
    // Called with the child's process id while it runs; with Input, before
    // the input is given, while the program waits for it.
    std::function<void(pid_t)> WhileRunning = {};
    // "NAME=value" entries added to the test's own environment, which has
    // no locale variables (see ProgramEnvironment).
    std::vector<std::string> Environment = {};
    // Bytes given through a pipe as standard input, instead of /dev/null.
    std::optional<std::string> Input = {};
};

// The test's environment, without the variables that choose a language
// (LANGUAGE, LANG, LC_*), after the entries Added: the program speaks its own
// Italian, which the tests expect, whatever locale the tests are run in.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& Added);

// Runs fettarola-cli with no terminal: standard input is /dev/null unless
// asked otherwise. What it writes is captured in a folder of its own, never
// in the folder under test.
CliRun RunCli(std::vector<std::string> Arguments, const RunOptions& Options = {});

// The lines of Text that take more than Columns columns (UTF-8 characters).
std::vector<std::string> LinesWiderThan(const std::string& Text, std::size_t Columns);

// A name in Folder that starts with Prefix, or "" when there is none.
std::string NameStartingWith(const TempFolder& Folder, const std::string& Prefix);

} // namespace fettarola::testing
