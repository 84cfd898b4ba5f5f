// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/console_host.h"

#include "cli/cli_texts.h"
#include "cli/formatted_text.h"
#include "cli/progress_line.h"
#include "engine/piece_header.h"
#include "system/console.h"
#include "system/interruption.h"
#include "system/system_files.h"
#include "system/temporary_name.h"

namespace fettarola {

namespace {

// A terminal redraws far less often than a split writes captions.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

// True when Answer is one of the words of Answers, which spaces separate.
bool Listed(std::string_view Answers, std::string_view Answer)
{
    while (!Answers.empty()) {
        const std::size_t Space = Answers.find(' ');
        if (Answers.substr(0, Space) == Answer) return true;
        Answers.remove_prefix(Space == std::string_view::npos ? Answers.size() : Space + 1);
    }
    return false;
}

// The Italian answers stand in every language: a user who reads English
// may still answer as the program always took.
bool SaysYes(std::string Answer)
{
    while (
        !Answer.empty() && (Answer.back() == '\n' || Answer.back() == '\r' || Answer.back() == ' '))
        Answer.pop_back();
    if (Answer.empty()) return false;
    return Listed(texts::cli::YesAnswers.Id(), Answer) || Listed(texts::cli::YesAnswers, Answer);
}

// The system's files, with every new one told to the host that lends them.
class NamingFiles final : public FileServices {
public:
    NamingFiles(std::unique_ptr<FileServices> Inner, ConsoleHost& Host)
        : m_Inner(std::move(Inner))
        , m_Host(Host)
    {
    }

    std::unique_ptr<ReadFile> OpenRead(const std::string& Path) override
    {
        return m_Inner->OpenRead(Path);
    }
    std::unique_ptr<WrittenFile> CreateBeside(
        const std::string& Target, std::uint32_t Permissions, Placement Where) override
    {
        std::unique_ptr<WrittenFile> File = m_Inner->CreateBeside(Target, Permissions, Where);
        // A copy kept under a temporary's name is no file the user asked for.
        if (!IsTemporaryName(FileNamePart(Target))) m_Host.NoteMade(Target);
        return File;
    }
    std::unique_ptr<WrittenFile> StandardOutput() override { return m_Inner->StandardOutput(); }
    std::optional<FileIdentity> Identify(const std::string& Path) override
    {
        return m_Inner->Identify(Path);
    }
    bool NameTaken(const std::string& Path) override { return m_Inner->NameTaken(Path); }
    bool IsLink(const std::string& Path) override { return m_Inner->IsLink(Path); }
    std::string TemporaryBeside(const std::string& Path) override
    {
        return m_Inner->TemporaryBeside(Path);
    }
    void Rename(const std::string& From, const std::string& To, MoveRole Role) override
    {
        m_Inner->Rename(From, To, Role);
    }
    std::unique_ptr<IntentRecord> HoldIntentRecord(const std::string& Path) override
    {
        return m_Inner->HoldIntentRecord(Path);
    }
    void Remove(const std::string& Path) override { m_Inner->Remove(Path); }
    void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) override
    {
        m_Inner->FlushAll(Written, Folder);
    }
    void FlushFolder(const std::string& Folder, MoveRole Role) override
    {
        m_Inner->FlushFolder(Folder, Role);
    }
    std::vector<std::string> TemporariesIn(const std::string& Folder) override
    {
        return m_Inner->TemporariesIn(Folder);
    }
    NameCharacters CharactersOfNames() const override { return m_Inner->CharactersOfNames(); }
    std::string HeaderTailFor(std::string_view Tail) const override
    {
        return m_Inner->HeaderTailFor(Tail);
    }
    std::optional<std::string> TailFromHeader(std::string_view HeaderTail) const override
    {
        return m_Inner->TailFromHeader(HeaderTail);
    }

private:
    std::unique_ptr<FileServices> m_Inner;
    ConsoleHost& m_Host;
};

} // namespace

ConsoleHost::ConsoleHost(QuestionPolicy Questions, std::FILE* Errors, std::FILE* Input,
    std::string YesOption, FileNaming Naming)
    : m_Questions(Questions)
    , m_YesOption(std::move(YesOption))
    , m_Naming(Naming)
    , m_Errors(Errors)
    , m_Input(Input)
    , m_ShowsProgress(TakesProgressLine(Errors))
    , m_Started(std::chrono::steady_clock::now())
    , m_Files(std::make_unique<NamingFiles>(MakeSystemFiles(), *this))
{
    if (m_ShowsProgress) WatchTerminalSize();
}

void ConsoleHost::NoteMade(const std::string& Target)
{
    m_Made.push_back(Target);
    if (m_Naming == FileNaming::Silent) return;
    // As GNU split's --verbose does, but on stderr: stdout carries only data.
    EndProgress();
    PrintText(m_Errors, texts::cli::CreatingFile, Target.c_str());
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
        PrintText(m_Errors,
            m_Questions == QuestionPolicy::AnswerNo ? texts::cli::QuestionAnsweredNo
                                                    : texts::cli::QuestionAnsweredNoWithoutTerminal,
            Shown.c_str(), Text.c_str(), m_YesOption.c_str());
        return MessageAnswer::No;
    }
    PrintText(m_Errors, texts::cli::QuestionAsked, Shown.c_str(), Text.c_str());
    std::fflush(m_Errors);
    char Line[64];
    if (std::fgets(Line, sizeof Line, m_Input) == nullptr) {
        // Nobody ended the line (Ctrl-C, Ctrl-D): what follows starts a new
        // one.
        WriteText(m_Errors, "\n");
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
    // A resized terminal gets a line of its new width at once.
    if (!TerminalResized() && m_ProgressShown && Now - m_LastDrawn < ProgressInterval) return;
    m_LastDrawn = Now;
    const std::chrono::duration<double> Seconds = Now - m_Started;
    PrintTo(m_Errors, "\r%s\033[K",
        ProgressLine(
            m_Caption, m_BytesDone, m_BytesTotal, Seconds.count(), TerminalColumns(m_Errors))
            .c_str());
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
