// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// fettarola-cli.exe as a user starts it from a script on Windows: the real
// program, with no console, its exit status and what it wrote. Windows only.

#include "tests/support/temp_folder.h"

#include <string>
#include <vector>
#include <windows.h>

namespace fettarola::testing {

struct CliRun {
    DWORD Status = 0;
    std::string Output; // without the CR of Windows' line ends
    std::string Errors; // likewise
    std::string RawOutput; // the bytes as written
};

// Runs Program with Arguments (UTF-8), standard input from Input (the file
// NUL unless given); its output and errors go to files of Folder's, read and
// removed once it has ended. Throws when Program cannot be started.
CliRun RunWindowsCli(const std::string& Program, const TempFolder& Folder,
    const std::vector<std::string>& Arguments, const std::string& Input = "NUL");

} // namespace fettarola::testing
