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

CliRun RunWindowsCli(const std::string& Program, const TempFolder& Folder,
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
    const std::string OutputPath = Folder / ("uscita" + std::to_string(Runs) + ".txt");
    const std::string ErrorsPath = Folder / ("errori" + std::to_string(Runs) + ".txt");
    STARTUPINFOW Start {};
    Start.cb = sizeof Start;
    Start.dwFlags = STARTF_USESTDHANDLES;
    Start.hStdInput = Inheritable(Input, GENERIC_READ, OPEN_EXISTING);
    Start.hStdOutput = Inheritable(OutputPath, GENERIC_WRITE, CREATE_ALWAYS);
    Start.hStdError = Inheritable(ErrorsPath, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION Process {};
    CliRun Run;
    const BOOL Started = ::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE,
        CREATE_NO_WINDOW, nullptr, nullptr, &Start, &Process);
    for (HANDLE Handle : { Start.hStdInput, Start.hStdOutput, Start.hStdError })
        ::CloseHandle(Handle);
    if (!Started) throw std::runtime_error("cannot start " + Program);
    ::WaitForSingleObject(Process.hProcess, INFINITE);
    ::GetExitCodeProcess(Process.hProcess, &Run.Status);
    ::CloseHandle(Process.hProcess);
    ::CloseHandle(Process.hThread);
    Run.RawOutput = ReadAll(OutputPath);
    Run.Output = WithoutCarriageReturns(Run.RawOutput);
    Run.Errors = WithoutCarriageReturns(ReadAll(ErrorsPath));
    ::DeleteFileW(WidePath(OutputPath).c_str());
    ::DeleteFileW(WidePath(ErrorsPath).c_str());
    return Run;
}

} // namespace fettarola::testing
