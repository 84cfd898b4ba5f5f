#include "tests/window/scripted_window.h"

namespace fettarola::testing {

bool ScriptedWindow::GetOpenFileName(OpenFileName& Record)
{
    Records.push_back(Record);
    Events.push_back("chooser");
    if (Choices.empty()) return false;
    const std::optional<std::string> Choice = Choices.front();
    Choices.pop_front();
    if (!Choice || Choice->size() >= Record.MaxFile) return false;
    Record.File.replace(0, Choice->size(), *Choice);
    Record.File[Choice->size()] = '\0';
    return true;
}

bool RecordingEngine::SplitFile(
    HostServices& Host, const std::string& Filename, std::int32_t FileSize)
{
    Calls.push_back("SplitFile(" + Filename + ", " + std::to_string(FileSize) + ")");
    return PieceEngine::SplitFile(Host, Filename, FileSize);
}

bool RecordingEngine::AssembleFile(HostServices& Host, const std::string& Filename)
{
    Calls.push_back("AssembleFile(" + Filename + ")");
    return PieceEngine::AssembleFile(Host, Filename);
}

} // namespace fettarola::testing
