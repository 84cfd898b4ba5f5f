// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Checks a window made on the system's controls against its description:
// every control where the description puts it (at the screen's resolution
// or the one given),
// with its caption, its tab stop and its face. Header-only: only the Windows
// suites include it.

#include "forms/control_design.h"
#include "win32/paths.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace fettarola::testing {

// Why a window test skips where the system makes no window at all.
inline constexpr char NoWindowHere[] = "no window can be made here: Wine needs its null graphics "
                                       "driver (scripts/test-windows.sh sets it) or an X display";

// A window's text, or a menu entry's, as the system gives it.
inline std::wstring TextOf(HWND Window)
{
    wchar_t Text[1024] = {};
    ::GetWindowTextW(Window, Text, 1024);
    return Text;
}

inline std::wstring MenuText(HMENU Menu, int Position)
{
    wchar_t Text[64] = {};
    ::GetMenuStringW(Menu, UINT(Position), Text, 64, MF_BYPOSITION);
    return Text;
}

inline std::string Win32TextOf(HWND Window)
{
    std::wstring Text(std::size_t(GetWindowTextLengthW(Window)) + 1, L'\0');
    Text.resize(std::size_t(GetWindowTextW(Window, Text.data(), int(Text.size()))));
    return Utf8FromWide(Text);
}

// Control gives each control's window by its index in the description;
// AtDpi the resolution the window was laid out at, the screen's when 0.
inline void ExpectAsDesigned(HWND Window, const forms::WindowDesign& Design,
    const std::function<HWND(std::size_t Index)>& Control, int AtDpi = 0)
{
    HDC Screen = GetDC(nullptr);
    const int Dpi = AtDpi != 0 ? AtDpi : Screen ? GetDeviceCaps(Screen, LOGPIXELSX) : 96;
    if (Screen) ReleaseDC(nullptr, Screen);
    const auto Pixels = [Dpi](int Twips) { return MulDiv(Twips, Dpi, 1440); };

    RECT Client {};
    GetClientRect(Window, &Client);
    EXPECT_EQ(Client.right, Pixels(Design.ClientWidth));
    EXPECT_EQ(Client.bottom, Pixels(Design.ClientHeight));

    for (std::size_t Index = 0; Index < Design.Controls.size(); ++Index) {
        const forms::ControlDesign& Designed = Design.Controls[Index];
        SCOPED_TRACE(Designed.Name);
        HWND Handle = Control(Index);
        ASSERT_NE(Handle, nullptr);
        EXPECT_EQ(GetParent(Handle), Window);

        RECT Place {};
        GetWindowRect(Handle, &Place);
        MapWindowPoints(HWND_DESKTOP, Window, reinterpret_cast<POINT*>(&Place), 2);
        const forms::TwipsRect Twips = forms::PlaceOnClient(Design, Index);
        EXPECT_EQ(Place.left, Pixels(Twips.Left));
        EXPECT_EQ(Place.top, Pixels(Twips.Top));
        EXPECT_EQ(Place.right - Place.left, Pixels(Twips.Width));
        // A drop-down list's window is its field, as tall as the system
        // draws it for the field's text.
        if (Designed.Kind != forms::ControlKind::SizeList) {
            EXPECT_EQ(Place.bottom - Place.top, Pixels(Twips.Height));
        }

        // The edit control keeps its lines with CR LF.
        std::string Caption;
        for (const char* At = Designed.Caption; *At != '\0'; ++At) {
            if (*At == '\n') Caption += '\r';
            Caption += *At;
        }
        if (Designed.Kind != forms::ControlKind::SizeList) {
            EXPECT_EQ(Win32TextOf(Handle), Caption);
        }
        const bool Stops = (GetWindowLongW(Handle, GWL_STYLE) & WS_TABSTOP) != 0;
        EXPECT_EQ(Stops, Designed.Tab == forms::TabStop::Yes);

        const forms::FontDesign* Font = Designed.Font ? Designed.Font : Design.Font;
        // A picture shows no text, and keeps no face.
        if (Font != nullptr && Designed.Kind != forms::ControlKind::Picture) {
            LOGFONTW Face {};
            auto Made = reinterpret_cast<HFONT>(SendMessageW(Handle, WM_GETFONT, 0, 0));
            ASSERT_NE(GetObjectW(Made, sizeof Face, &Face), 0);
            EXPECT_EQ(Utf8FromWide(Face.lfFaceName), Font->Face);
            EXPECT_EQ(Face.lfHeight, -int(std::lround(Font->Points * Dpi / 72.0)));
            EXPECT_EQ(Face.lfWeight, Font->Weight == forms::FontWeight::Bold ? FW_BOLD : FW_NORMAL);
        }
    }
}

} // namespace fettarola::testing
