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

// Program started with Arguments (UTF-8), standard input from Input (the
// file NUL unless given); its output and errors go to files of Folder's,
// read and removed once it has ended. Throws when Program cannot be
// started. A program still running when this goes is terminated.
class StartedWindowsCli {
public:
    StartedWindowsCli(const std::string& Program, const TempFolder& Folder,
        const std::vector<std::string>& Arguments, const std::string& Input = "NUL");
    ~StartedWindowsCli();
    StartedWindowsCli(const StartedWindowsCli&) = delete;
    StartedWindowsCli& operator=(const StartedWindowsCli&) = delete;

    // Whether it has ended, without waiting.
    bool Ended() const;
    // Ends it at once through TerminateProcess, its exit status Status, as
    // the system ends a program it kills; nothing when it had ended already.
    void Terminate(DWORD Status);
    // Waits for its end; what it wrote and its status.
    CliRun Wait();

private:
    HANDLE m_Process = nullptr;
    std::string m_OutputPath;
    std::string m_ErrorsPath;
};

// What the name Path leads to as the system lists it, without opening it
// (an open handle could keep a rename from replacing it): "" when nothing,
// else its length and last write time, which a new file does not share
// with the one it replaces.
std::string LookOf(const std::string& Path);

// How a watched name is to change before a run is terminated.
enum class NameChange {
    Any, // moved away or replaced: it no longer shows what it showed
    NewFile, // it shows a file other than the one it showed
};

// Looks at the name Watched until it changes as Wanted from Before (its
// LookOf before Run started), then terminates Run with Status; or until Run
// ends by itself. Returns how it ended.
CliRun TerminateOnceChanged(StartedWindowsCli& Run, const std::string& Watched,
    const std::string& Before, NameChange Wanted, DWORD Status);

// Runs Program as StartedWindowsCli starts it, to its end.
CliRun RunWindowsCli(const std::string& Program, const TempFolder& Folder,
    const std::vector<std::string>& Arguments, const std::string& Input = "NUL");

} // namespace fettarola::testing
