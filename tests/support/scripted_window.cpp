// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/scripted_window.h"

#include "host/failures.h"
#ifdef _WIN32
#include <filesystem>
#else
#include "posix/files.h"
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

#ifdef _WIN32
bool ScriptedWindow::FileExists(const std::string& Path)
{
    std::error_code Error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(std::u8string(Path.begin(), Path.end())), Error);
}

// A blank line names no program.
static bool NamesNoProgram(const std::string& CommandLine)
{
    return CommandLine.find_first_not_of(" \t") == std::string::npos;
}
#else
bool ScriptedWindow::FileExists(const std::string& Path) { return IsRegularFile(Path); }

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
