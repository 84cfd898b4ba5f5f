// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/launch.h"
#include "host/failures.h"
#include "win32/paths.h"

#include <windows.h>

namespace fettarola {

void LaunchDetached(const std::string& CommandLine)
{
    if (CommandLine.find_first_not_of(" \t\r\n") == std::string::npos)
        throw MakeFailure(FailureKind::CannotStart, CommandLine);
    // CreateProcessW may write into the line it is given: it gets a copy.
    std::wstring Line = WidePath(CommandLine);
    // A line without quotes that is, whole, the path of a file is that
    // file, blanks and all: unquoted, CreateProcessW would first try every
    // part before a blank as a program ("C:\Program.exe" for a tool under
    // "C:\Program Files").
    if (Line.find(L'"') == std::wstring::npos) {
        const DWORD Attributes = ::GetFileAttributesW(Line.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY))
            Line = L'"' + Line + L'"';
    }
    STARTUPINFOW Startup {};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESHOWWINDOW;
    Startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION Process {};
    // No application name: the line's first word, in double quotes when it
    // holds blanks, names the program, and no shell reads the rest.
    if (!::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
            &Startup, &Process)) {
        FailureKind Kind = KindFromWin32Error(::GetLastError());
        // The file services' catch-all, a failure of input or output, means
        // here a file that is no program the system can start.
        if (Kind == FailureKind::InputOutput) Kind = FailureKind::CannotStart;
        throw MakeFailure(Kind, CommandLine);
    }
    // Not waited for: the handles go at once, the program runs on its own.
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
}

} // namespace fettarola
