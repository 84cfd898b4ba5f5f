// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/cli/cli_terminal.h"

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fettarola::testing {

TerminalRun::TerminalRun(
    std::vector<std::string> Arguments, int Columns, std::vector<std::string> Before)
{
    Arguments.insert(Arguments.begin(), FETTAROLA_CLI);
    Arguments.insert(Arguments.begin(), Before.begin(), Before.end());
    std::vector<char*> Argv;
    for (std::string& Word : Arguments)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    std::vector<std::string> Entries = ProgramEnvironment({});
    std::vector<char*> Environment;
    for (std::string& Entry : Entries)
        Environment.push_back(Entry.data());
    Environment.push_back(nullptr);
    winsize Size {};
    Size.ws_row = 24;
    Size.ws_col = static_cast<unsigned short>(Columns);
    m_Child = ::forkpty(&m_Master, nullptr, nullptr, &Size);
    if (m_Child == 0) {
        ::execvpe(Argv[0], Argv.data(), Environment.data());
        ::_exit(127);
    }
}

TerminalRun::~TerminalRun()
{
    if (m_Child > 0) {
        ::kill(m_Child, SIGKILL);
        ::waitpid(m_Child, nullptr, 0);
    }
    if (m_Master >= 0) ::close(m_Master);
}

TerminalRun::Read TerminalRun::ReadSome(std::chrono::milliseconds Wait)
{
    pollfd Poll { m_Master, POLLIN, 0 };
    const int Ready = ::poll(&Poll, 1, int(Wait.count()));
    if (Ready < 0 && errno == EINTR) return Read::Nothing;
    if (Ready == 0) return Read::Nothing;
    char Buffer[4096];
    const ssize_t Got = Ready < 0 ? -1 : ::read(m_Master, Buffer, sizeof Buffer);
    // A terminal whose last writer is gone reads EIO: the end.
    if (Got <= 0) return Read::End;
    m_Screen.append(Buffer, std::size_t(Got));
    return Read::Some;
}

bool TerminalRun::WaitFor(std::string_view Text, std::chrono::milliseconds Wait)
{
    const auto Until = std::chrono::steady_clock::now() + Wait;
    while (m_Screen.find(Text) == std::string::npos) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Until - std::chrono::steady_clock::now());
        if (Left.count() <= 0 || ReadSome(Left) == Read::End) break;
    }
    return m_Screen.find(Text) != std::string::npos;
}

bool TerminalRun::WaitUntilAsleep()
{
    const std::string StatPath = "/proc/" + std::to_string(m_Child) + "/stat";
    for (int Try = 0; Try < 2000; ++Try) {
        const std::string Stat = ReadAll(StatPath);
        // The state follows the program's name, which ends in ") ".
        const std::size_t Name = Stat.rfind(") ");
        if (Name != std::string::npos && Name + 2 < Stat.size() && Stat[Name + 2] == 'S')
            return true;
        ::usleep(5000);
    }
    return false;
}

void TerminalRun::Resize(int Columns)
{
    winsize Size {};
    Size.ws_row = 24;
    Size.ws_col = static_cast<unsigned short>(Columns);
    ::ioctl(m_Master, TIOCSWINSZ, &Size);
}

void TerminalRun::Type(std::string_view Text)
{
    if (::write(m_Master, Text.data(), Text.size()) < 0) m_Screen += "<typing failed>";
}

void TerminalRun::Signal(int Number) { ::kill(m_Child, Number); }

int TerminalRun::Finish()
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < Until
        && ReadSome(std::chrono::milliseconds(1000)) != Read::End) { }
    int Status = 0;
    if (::waitpid(m_Child, &Status, WNOHANG) != m_Child) {
        ::kill(m_Child, SIGKILL);
        ::waitpid(m_Child, &Status, 0);
    }
    m_Child = -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

int TerminalRun::FinishInSteps(std::chrono::milliseconds Held)
{
    for (int Step = 0; Step < 500; ++Step) {
        if (ReadSome(std::chrono::milliseconds(20)) == Read::End) break;
        ::kill(m_Child, SIGSTOP);
        ::usleep(useconds_t(Held.count() * 1000));
        ::kill(m_Child, SIGCONT);
    }
    return Finish();
}

std::vector<std::string> DrawnRows(const std::string& Screen)
{
    std::vector<std::string> Rows;
    std::string Row;
    for (std::size_t At = 0; At < Screen.size(); ++At) {
        const char Byte = Screen[At];
        if (Byte == '\033' && At + 1 < Screen.size() && Screen[At + 1] == '[') {
            // A control sequence ends at its first letter.
            At += 2;
            while (At < Screen.size() && !std::isalpha(static_cast<unsigned char>(Screen[At])))
                ++At;
        } else if (Byte == '\r' || Byte == '\n') {
            if (!Row.empty()) Rows.push_back(Row);
            Row.clear();
        } else {
            Row += Byte;
        }
    }
    if (!Row.empty()) Rows.push_back(Row);
    return Rows;
}

std::size_t Columns(std::string_view Row)
{
    std::size_t Count = 0;
    for (const char Byte : Row)
        Count += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
    return Count;
}

} // namespace fettarola::testing
