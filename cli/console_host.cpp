#include "cli/console_host.h"

#include "cli/progress_line.h"
#include "system/console.h"
#include "system/interruption.h"
#include "system/system_files.h"

namespace fettarola {

namespace {

// A terminal redraws far less often than a split writes captions.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

bool SaysYes(std::string Answer)
{
    while (
        !Answer.empty() && (Answer.back() == '\n' || Answer.back() == '\r' || Answer.back() == ' '))
        Answer.pop_back();
    return Answer == "s" || Answer == "S" || Answer == "si" || Answer == "sì" || Answer == "Si"
        || Answer == "Sì" || Answer == "y" || Answer == "Y";
}

} // namespace

ConsoleHost::ConsoleHost(
    QuestionPolicy Questions, std::FILE* Errors, std::FILE* Input, std::string YesOption)
    : m_Questions(Questions)
    , m_YesOption(std::move(YesOption))
    , m_Errors(Errors)
    , m_Input(Input)
    , m_ShowsProgress(TakesProgressLine(Errors))
    , m_Started(std::chrono::steady_clock::now())
    , m_Files(MakeSystemFiles())
{
}

ConsoleHost::~ConsoleHost() { EndProgress(); }

MessageAnswer ConsoleHost::ShowMessage(
    const std::string& Text, MessageKind Kind, const std::string& Title)
{
    EndProgress();
    const std::string& Shown = Title.empty() ? std::string(ApplicationTitle) : Title;
    if (Kind != MessageKind::ConfirmQuestion) {
        PrintTo(m_Errors, "%s: %s\n", Shown.c_str(), Text.c_str());
        return MessageAnswer::Ok;
    }
    if (m_Questions == QuestionPolicy::AnswerYes) return MessageAnswer::Yes;
    if (m_Questions == QuestionPolicy::AnswerNo || m_Input == nullptr || !IsTerminal(m_Input)) {
        // The user is told that a question was asked, what was answered for
        // them, and how to answer Yes.
        const char* Why = m_Questions == QuestionPolicy::AnswerNo ? "" : "nessun terminale: ";
        PrintTo(m_Errors, "%s: %s [s/N] No (%srisponde Sì l'opzione %s)\n", Shown.c_str(),
            Text.c_str(), Why, m_YesOption.c_str());
        return MessageAnswer::No;
    }
    PrintTo(m_Errors, "%s: %s [s/N] ", Shown.c_str(), Text.c_str());
    std::fflush(m_Errors);
    char Line[64];
    if (std::fgets(Line, sizeof Line, m_Input) == nullptr) {
        // Ctrl-C at the question ends the command, as it would anywhere else.
        ThrowIfInterrupted();
        return MessageAnswer::No;
    }
    return SaysYes(Line) ? MessageAnswer::Yes : MessageAnswer::No;
}

void ConsoleHost::SetCaption(const std::string& Text)
{
    if (!m_ShowsProgress) return;
    m_Caption = Text;
    DrawWhenDue();
}

void ConsoleHost::SetProgress(std::int64_t Done, std::int64_t Total)
{
    if (!m_ShowsProgress) return;
    m_BytesDone = Done;
    m_BytesTotal = Total;
    DrawWhenDue();
}

void ConsoleHost::DrawWhenDue()
{
    const auto Now = std::chrono::steady_clock::now();
    if (m_ProgressShown && Now - m_LastDrawn < ProgressInterval) return;
    m_LastDrawn = Now;
    const std::chrono::duration<double> Seconds = Now - m_Started;
    PrintTo(m_Errors, "\r%s\033[K",
        ProgressLine(m_Caption, m_BytesDone, m_BytesTotal, Seconds.count()).c_str());
    std::fflush(m_Errors);
    m_ProgressShown = true;
}

void ConsoleHost::EndProgress()
{
    if (!m_ProgressShown) return;
    // The line goes, so that the final message stands alone.
    WriteText(m_Errors, "\r\033[K");
    std::fflush(m_Errors);
    m_ProgressShown = false;
}

} // namespace fettarola
