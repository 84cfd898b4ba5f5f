// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32host/twips.h"

namespace fettarola::win32 {

namespace {

// A function of user32 that older systems lack, found when the program
// runs: importing it would keep the program from starting there. The type
// is the declaration's in the system's headers.
template <typename Call> Call FromUser32(const char* Name)
{
    const HMODULE User32 = ::GetModuleHandleW(L"user32.dll");
    if (User32 == nullptr) return nullptr;
    // Through void*: a FARPROC is a function of another type.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(User32, Name)));
}

} // namespace

int ScreenDotsPerInch()
{
    HDC Screen = ::GetDC(nullptr);
    if (Screen == nullptr) return 96;
    const int Dpi = ::GetDeviceCaps(Screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? Dpi : 96;
}

int WindowDotsPerInch(HWND Window)
{
    static const auto DpiForWindow = FromUser32<decltype(&::GetDpiForWindow)>("GetDpiForWindow");
    if (DpiForWindow != nullptr && Window != nullptr) {
        const UINT Dpi = DpiForWindow(Window);
        if (Dpi > 0) return int(Dpi);
    }
    return ScreenDotsPerInch();
}

bool FrameSizeForDpi(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExtendedStyle,
    bool HasMenu, int DotsPerInch, SIZE& Frame)
{
    static const auto AdjustForDpi
        = FromUser32<decltype(&::AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
    if (AdjustForDpi == nullptr) return false;
    RECT Outer { 0, 0, ClientWidth, ClientHeight };
    if (!AdjustForDpi(&Outer, Style, HasMenu, ExtendedStyle, UINT(DotsPerInch))) return false;
    Frame = { Outer.right - Outer.left, Outer.bottom - Outer.top };
    return true;
}

void CentreOnScreen(HWND Window)
{
    RECT Frame;
    if (!::GetWindowRect(Window, &Frame)) return;
    MONITORINFO Monitor {};
    Monitor.cbSize = sizeof(Monitor);
    RECT Area { 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) };
    if (::GetMonitorInfoW(::MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &Monitor))
        Area = Monitor.rcWork;
    ::SetWindowPos(Window, nullptr,
        forms::CentredStart(Area.left, Area.right - Area.left, Frame.right - Frame.left),
        forms::CentredStart(Area.top, Area.bottom - Area.top, Frame.bottom - Frame.top), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayOutDialogOnDpiChange(HWND Dialog)
{
    static const auto SetBehaviour
        = FromUser32<decltype(&::SetDialogDpiChangeBehavior)>("SetDialogDpiChangeBehavior");
    if (SetBehaviour != nullptr) SetBehaviour(Dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
}

} // namespace fettarola::win32
