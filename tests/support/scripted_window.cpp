#include "tests/support/scripted_window.h"

#include "host/failures.h"

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include "host/launch.h"
#include "host/posix_files.h"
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

void ScriptedWindow::Launch(const std::string& CommandLine)
{
    Launched.push_back(CommandLine);
    if (LaunchFails || CommandLine.find_first_not_of(' ') == std::string::npos)
        throw MakeFailure(FailureKind::CannotStart, CommandLine);
}
#else
bool ScriptedWindow::FileExists(const std::string& Path) { return IsRegularFile(Path); }

void ScriptedWindow::Launch(const std::string& CommandLine)
{
    Launched.push_back(CommandLine);
    if (LaunchFails || SplitCommandLine(CommandLine).empty())
        throw MakeFailure(FailureKind::CannotStart, CommandLine);
}
#endif

} // namespace fettarola::testing
