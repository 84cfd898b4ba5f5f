#include "cli/console_host.h"

#include "cli/progress_line.h"
#include "host/interruption.h"
#include "host/launch.h"
#include "host/posix_files.h"

#include <unistd.h>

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

ConsoleHost::ConsoleHost(QuestionPolicy Questions, std::FILE* Errors, std::FILE* Input)
    : Questions(Questions)
    , Errors(Errors)
    , Input(Input)
    , ShowsProgress(::isatty(::fileno(Errors)) == 1)
{
}

ConsoleHost::~ConsoleHost() { EndProgress(); }

MessageAnswer ConsoleHost::ShowMessage(
    const std::string& Text, MessageKind Kind, const std::string& Title)
{
    EndProgress();
    const std::string& Shown = Title.empty() ? std::string(ApplicationTitle) : Title;
    if (Kind != MessageKind::ConfirmQuestion) {
        std::fprintf(Errors, "%s: %s\n", Shown.c_str(), Text.c_str());
        return MessageAnswer::Ok;
    }
    if (Questions == QuestionPolicy::AnswerYes) return MessageAnswer::Yes;
    if (Input == nullptr || ::isatty(::fileno(Input)) != 1) return MessageAnswer::No;
    std::fprintf(Errors, "%s: %s [s/N] ", Shown.c_str(), Text.c_str());
    std::fflush(Errors);
    char Line[64];
    if (std::fgets(Line, sizeof Line, Input) == nullptr) {
        // Ctrl-C at the question ends the command, as it would anywhere else.
        ThrowIfInterrupted();
        return MessageAnswer::No;
    }
    return SaysYes(Line) ? MessageAnswer::Yes : MessageAnswer::No;
}

void ConsoleHost::SetCaption(const std::string& Text)
{
    if (!ShowsProgress) return;
    Caption = Text;
    DrawWhenDue();
}

void ConsoleHost::SetProgress(std::int64_t Done, std::int64_t Total)
{
    if (!ShowsProgress) return;
    if (Total > 0 && BytesTotal == 0) Started = std::chrono::steady_clock::now();
    BytesDone = Done;
    BytesTotal = Total;
    DrawWhenDue();
}

void ConsoleHost::DrawWhenDue()
{
    const auto Now = std::chrono::steady_clock::now();
    if (ProgressShown && Now - LastDrawn < ProgressInterval) return;
    LastDrawn = Now;
    const std::chrono::duration<double> Seconds = Now - Started;
    std::fprintf(Errors, "\r%s\033[K",
        ProgressLine(Caption, BytesDone, BytesTotal, Seconds.count()).c_str());
    std::fflush(Errors);
    ProgressShown = true;
}

void ConsoleHost::EndProgress()
{
    if (!ProgressShown) return;
    // The line goes, so that the final message stands alone.
    std::fputs("\r\033[K", Errors);
    std::fflush(Errors);
    ProgressShown = false;
}

bool ConsoleHost::FileExists(const std::string& Path) { return IsRegularFile(Path); }

void ConsoleHost::Launch(const std::string& CommandLine) { LaunchDetached(CommandLine); }

} // namespace fettarola
