// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/scripted_host.h"

#include <cstdio>
#include <cstdlib>

namespace fettarola::testing {

void Surprised(const std::string& What)
{
    std::fprintf(stderr, "scripted host surprised: %s\n", What.c_str());
    std::fflush(stderr);
    std::abort();
}

ScriptedHost::ScriptedHost(CopyMethod Method)
    : FileService(Method)
{
}

ScriptedHost::~ScriptedHost()
{
    for (std::size_t At = m_Seen; At < m_Events.size(); ++At) {
        if (m_Events[At].IsMessage && !m_Events[At].Scripted)
            Surprised("a message the test never looked at: " + m_Events[At].Message.Text);
    }
    if (!Answers.empty()) Surprised("answers left over: a question the test expected never came");
}

MessageAnswer ScriptedHost::ShowMessage(
    const std::string& Text, MessageKind Kind, const std::string& Title)
{
    m_Events.push_back({ "message: " + Text, true, { Text, Kind, Title }, false, false });
    if (Kind != MessageKind::ConfirmQuestion) return MessageAnswer::Ok;
    if (Answers.empty()) Surprised("a question with no answer in the script: " + Text);
    m_Events.back().Scripted = true;
    const MessageAnswer Answer = Answers.front();
    Answers.pop_front();
    return Answer;
}

void ScriptedHost::SetCaption(const std::string& Text)
{
    m_Events.push_back({ "caption: " + Text, false, {}, true, false });
    if (OnCaption) OnCaption(Text);
}

void ScriptedHost::Note(const std::string& Line)
{
    m_Events.push_back({ Line, false, {}, false, false });
}

std::vector<RecordedMessage> ScriptedHost::Messages()
{
    m_Seen = m_Events.size();
    std::vector<RecordedMessage> Result;
    for (const Event& Recorded : m_Events) {
        if (Recorded.IsMessage) Result.push_back(Recorded.Message);
    }
    return Result;
}

std::vector<std::string> ScriptedHost::Captions() const
{
    std::vector<std::string> Result;
    for (const Event& Recorded : m_Events) {
        if (Recorded.IsCaption) Result.push_back(Recorded.Line.substr(9));
    }
    return Result;
}

std::vector<std::string> ScriptedHost::Events()
{
    m_Seen = m_Events.size();
    std::vector<std::string> Result;
    for (const Event& Recorded : m_Events)
        Result.push_back(Recorded.Line);
    return Result;
}

void ScriptedHost::Forget()
{
    m_Events.clear();
    m_Seen = 0;
}

} // namespace fettarola::testing
