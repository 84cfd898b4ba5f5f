// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/windows_cli_run.h"

#include "win32/paths.h"

#include <algorithm>
#include <stdexcept>

namespace fettarola::testing {
namespace {

std::string WithoutCarriageReturns(std::string Text)
{
    std::erase(Text, '\r');
    return Text;
}

HANDLE Inheritable(const std::string& Path, DWORD Access, DWORD Disposition)
{
    SECURITY_ATTRIBUTES Inherit { sizeof Inherit, nullptr, TRUE };
    return ::CreateFileW(WidePath(Path).c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &Inherit, Disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

StartedWindowsCli::StartedWindowsCli(const std::string& Program, const TempFolder& Folder,
    const std::vector<std::string>& Arguments, const std::string& Input)
{
    std::wstring Line = L"\"" + WidePath(Program) + L"\"";
    for (const std::string& Argument : Arguments)
        Line += L" \"" + WidePath(Argument) + L"\"";
    // Files of their own for each run: Wine's console host, which the
    // program's standard handles are lent to, may hold the last ones a
    // little longer than the program lives.
    static int Runs = 0;
    ++Runs;
    m_OutputPath = Folder / ("uscita" + std::to_string(Runs) + ".txt");
    m_ErrorsPath = Folder / ("errori" + std::to_string(Runs) + ".txt");
    STARTUPINFOW Start {};
    Start.cb = sizeof Start;
    Start.dwFlags = STARTF_USESTDHANDLES;
    Start.hStdInput = Inheritable(Input, GENERIC_READ, OPEN_EXISTING);
    Start.hStdOutput = Inheritable(m_OutputPath, GENERIC_WRITE, CREATE_ALWAYS);
    Start.hStdError = Inheritable(m_ErrorsPath, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION Process {};
    const BOOL Started = ::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE,
        CREATE_NO_WINDOW, nullptr, nullptr, &Start, &Process);
    for (HANDLE Handle : { Start.hStdInput, Start.hStdOutput, Start.hStdError })
        ::CloseHandle(Handle);
    if (!Started) throw std::runtime_error("cannot start " + Program);
    ::CloseHandle(Process.hThread);
    m_Process = Process.hProcess;
}

StartedWindowsCli::~StartedWindowsCli()
{
    if (m_Process == nullptr) return;
    Terminate(1);
    ::WaitForSingleObject(m_Process, INFINITE);
    ::CloseHandle(m_Process);
    ::DeleteFileW(WidePath(m_OutputPath).c_str());
    ::DeleteFileW(WidePath(m_ErrorsPath).c_str());
}

bool StartedWindowsCli::Ended() const
{
    return m_Process == nullptr || ::WaitForSingleObject(m_Process, 0) == WAIT_OBJECT_0;
}

void StartedWindowsCli::Terminate(DWORD Status)
{
    if (!Ended()) ::TerminateProcess(m_Process, Status);
}

CliRun StartedWindowsCli::Wait()
{
    CliRun Run;
    ::WaitForSingleObject(m_Process, INFINITE);
    ::GetExitCodeProcess(m_Process, &Run.Status);
    ::CloseHandle(m_Process);
    m_Process = nullptr;
    Run.RawOutput = ReadAll(m_OutputPath);
    Run.Output = WithoutCarriageReturns(Run.RawOutput);
    Run.Errors = WithoutCarriageReturns(ReadAll(m_ErrorsPath));
    ::DeleteFileW(WidePath(m_OutputPath).c_str());
    ::DeleteFileW(WidePath(m_ErrorsPath).c_str());
    return Run;
}

std::string LookOf(const std::string& Path)
{
    WIN32_FILE_ATTRIBUTE_DATA Data;
    if (!::GetFileAttributesExW(WidePath(Path).c_str(), GetFileExInfoStandard, &Data)) return "";
    return std::to_string(Data.nFileSizeLow) + " "
        + std::to_string(Data.ftLastWriteTime.dwHighDateTime) + ":"
        + std::to_string(Data.ftLastWriteTime.dwLowDateTime);
}

CliRun TerminateOnceChanged(StartedWindowsCli& Run, const std::string& Watched,
    const std::string& Before, NameChange Wanted, DWORD Status)
{
    while (!Run.Ended()) {
        const std::string Look = LookOf(Watched);
        if (Look != Before && (Wanted == NameChange::Any || !Look.empty())) {
            Run.Terminate(Status);
            break;
        }
    }
    return Run.Wait();
}

CliRun RunWindowsCli(const std::string& Program, const TempFolder& Folder,
    const std::vector<std::string>& Arguments, const std::string& Input)
{
    return StartedWindowsCli(Program, Folder, Arguments, Input).Wait();
}

} // namespace fettarola::testing
