// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/console.h"

#include "win32/paths.h"

#include <algorithm>
#include <io.h>
#include <windows.h>

namespace fettarola {

namespace {

// The console behind Stream, or nothing when Stream leads elsewhere (a file,
// a pipe, the NUL device, which _isatty takes for a terminal).
HANDLE ConsoleOf(std::FILE* Stream, DWORD* Mode)
{
    const int Descriptor = ::_fileno(Stream);
    if (Descriptor < 0) return nullptr;
    const auto Handle = reinterpret_cast<HANDLE>(::_get_osfhandle(Descriptor));
    if (Handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(Handle, Mode)) return nullptr;
    return Handle;
}

} // namespace

bool IsTerminal(std::FILE* Stream)
{
    DWORD Mode = 0;
    return ConsoleOf(Stream, &Mode) != nullptr;
}

bool TakesProgressLine(std::FILE* Stream)
{
    DWORD Mode = 0;
    const HANDLE Console = ConsoleOf(Stream, &Mode);
    return Console != nullptr
        && ((Mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
            || ::SetConsoleMode(Console, Mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
}

int TerminalColumns(std::FILE* Stream)
{
    DWORD Mode = 0;
    const HANDLE Console = ConsoleOf(Stream, &Mode);
    CONSOLE_SCREEN_BUFFER_INFO Info {};
    if (Console == nullptr || !::GetConsoleScreenBufferInfo(Console, &Info)) return 0;
    return Info.srWindow.Right - Info.srWindow.Left + 1;
}

// A console tells of a resize only through its input events, which the
// program does not read: the width is asked again at each redraw.
void WatchTerminalSize() { }

bool TerminalResized() noexcept { return false; }

void WriteText(std::FILE* Stream, std::string_view Text)
{
    DWORD Mode = 0;
    const HANDLE Console = ConsoleOf(Stream, &Mode);
    if (Console != nullptr && !Text.empty()) {
        // What the stream still holds goes first, so lines keep their order.
        std::fflush(Stream);
        const std::wstring Wide = WideFromUtf8(Text);
        std::wstring_view Left = Wide;
        while (!Left.empty()) {
            DWORD Written = 0;
            const DWORD Want = DWORD(std::min<std::size_t>(Left.size(), 8192));
            if (!::WriteConsoleW(Console, Left.data(), Want, &Written, nullptr) || Written == 0)
                break;
            Left.remove_prefix(Written);
        }
        if (Left.empty()) return;
        // A console that refuses wide text gets the rest as bytes, and the
        // stream's error flag tells when those fail too.
        const std::string Rest = Utf8FromWide(Left);
        std::fwrite(Rest.data(), 1, Rest.size(), Stream);
        return;
    }
    std::fwrite(Text.data(), 1, Text.size(), Stream);
}

std::vector<std::string> ProgramArguments(int Count, char** Values)
{
    int WideCount = 0;
    LPWSTR* Wide = ::CommandLineToArgvW(::GetCommandLineW(), &WideCount);
    if (Wide == nullptr) return std::vector<std::string>(Values + 1, Values + Count);
    std::vector<std::string> Arguments;
    for (int At = 1; At < WideCount; ++At)
        Arguments.push_back(Utf8FromWide(Wide[At]));
    ::LocalFree(Wide);
    return Arguments;
}

} // namespace fettarola
