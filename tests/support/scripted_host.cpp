#include "tests/support/scripted_host.h"

#include "host/failures.h"
#include "host/launch.h"
#include "host/posix_files.h"

namespace fettarola::testing {

MessageAnswer ScriptedHost::ShowMessage(
    const std::string& Text, MessageKind Kind, const std::string& Title)
{
    Messages.push_back({ Text, Kind, Title });
    Events.push_back("message: " + Text);
    if (Kind != MessageKind::ConfirmQuestion) return MessageAnswer::Ok;
    if (Answers.empty()) return MessageAnswer::Yes;
    const MessageAnswer Answer = Answers.front();
    Answers.pop_front();
    return Answer;
}

void ScriptedHost::SetCaption(const std::string& Text)
{
    Captions.push_back(Text);
    if (OnCaption) OnCaption(Text);
    Events.push_back("caption: " + Text);
}

bool ScriptedHost::FileExists(const std::string& Path) { return IsRegularFile(Path); }

void ScriptedHost::Launch(const std::string& CommandLine)
{
    Launched.push_back(CommandLine);
    if (LaunchFails || SplitCommandLine(CommandLine).empty())
        throw MakeFailure(FailureKind::CannotStart, CommandLine);
}

} // namespace fettarola::testing
