// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/scripted_window.h"

#include "host/failures.h"
#include "system/system_files.h"
#ifndef _WIN32
#include "system/launch.h"
#endif

namespace fettarola::testing {

bool ScriptedWindow::GetOpenFileName(OpenFileName& Record)
{
    Records.push_back(Record);
    m_Host.Note("chooser");
    if (Choices.empty()) return false;
    const std::optional<std::string> Choice = Choices.front();
    Choices.pop_front();
    if (!Choice || Choice->size() >= Record.MaxFile) return false;
    Record.File.replace(0, Choice->size(), *Choice);
    Record.File[Choice->size()] = '\0';
    return true;
}

bool ScriptedWindow::FileExists(const std::string& Path) { return IsRegularFile(Path); }

#ifdef _WIN32
// A blank line names no program.
static bool NamesNoProgram(const std::string& CommandLine)
{
    return CommandLine.find_first_not_of(" \t") == std::string::npos;
}
#else
static bool NamesNoProgram(const std::string& CommandLine)
{
    return SplitCommandLine(CommandLine).empty();
}
#endif

void ScriptedWindow::Launch(const std::string& CommandLine)
{
    Launched.push_back(CommandLine);
    if (LaunchFails || NamesNoProgram(CommandLine))
        throw MakeFailure(FailureKind::CannotStart, CommandLine);
}

} // namespace fettarola::testing
