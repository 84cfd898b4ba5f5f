#include "tests/support/scripted_window.h"

#include "host/failures.h"
#include "host/launch.h"
#include "host/posix_files.h"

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

void ScriptedWindow::Launch(const std::string& CommandLine)
{
    Launched.push_back(CommandLine);
    if (LaunchFails || SplitCommandLine(CommandLine).empty())
        throw MakeFailure(FailureKind::CannotStart, CommandLine);
}

} // namespace fettarola::testing
