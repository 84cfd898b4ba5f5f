// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/piece_engine.h"
#include "win32/paths.h"
#include "win32host/user_language.h"
#include "win32host/win32_host.h"
#include "win32window/form1.h"

#include <shellapi.h>
#include <windows.h>

namespace {

// The program's windows take their messages until the last one is closed:
// the main window, and the About box, which stays open after it. Both get
// their keys (Tab, Enter, Esc, access keys) through IsDialogMessage.
// Returns the exit code.
int RunMessageLoop(fettarola::win32::Form1& Window)
{
    MSG Message;
    while (Window.Handle() != nullptr || Window.About().Handle() != nullptr) {
        const BOOL Got = ::GetMessageW(&Message, nullptr, 0, 0);
        if (Got == 0) return int(Message.wParam);
        if (Got == -1) return 1;
        HWND About = Window.About().Handle();
        if (About != nullptr && ::IsDialogMessageW(About, &Message)) continue;
        HWND Main = Window.Handle();
        if (Main != nullptr && ::IsDialogMessageW(Main, &Message)) continue;
        ::TranslateMessage(&Message);
        ::DispatchMessageW(&Message);
    }
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int Show)
{
    // Chosen before anything is shown, and kept until the end.
    const fettarola::win32::UserLanguage Language;
    fettarola::win32::Win32Host Host;
    fettarola::PieceEngine Engine;
    fettarola::win32::Form1 Window(Instance, Host, Host, Engine);
    if (!Window.Create()) return 1;
    Host.SetMainWindow(Window.Handle());
    // "fettarola FILE", as Explorer starts it for "Open with" and for the
    // installer's verbs: the file goes into the name box, and a first piece
    // is joined once the window is up.
    int Count = 0;
    if (LPWSTR* Arguments = ::CommandLineToArgvW(::GetCommandLineW(), &Count)) {
        if (Count > 1) Window.OpenGivenFile(fettarola::Utf8FromWide(Arguments[1]));
        ::LocalFree(Arguments);
    }
    Window.ShowCentred(Show);
    return RunMessageLoop(Window);
}
