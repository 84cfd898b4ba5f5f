#include "commands/piece_engine.h"
#include "win32/paths.h"
#include "win32host/win32_host.h"
#include "win32window/form1.h"

#include <shellapi.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int Show)
{
    fettarola::win32::Win32Host Host;
    fettarola::PieceEngine Engine;
    fettarola::win32::Form1 Window(Instance, Host, Host, Engine);
    if (!Window.Create()) return 1;
    Host.SetMainWindow(Window.Handle());
    // "fettarola FILE", as Explorer starts it for "Open with": the file
    // goes into the name box.
    int Count = 0;
    if (LPWSTR* Arguments = ::CommandLineToArgvW(::GetCommandLineW(), &Count)) {
        if (Count > 1) Window.ShowGivenFile(fettarola::Utf8FromWide(Arguments[1]));
        ::LocalFree(Arguments);
    }
    Window.ShowCentred(Show);
    return fettarola::win32::RunMessageLoop(Window);
}
