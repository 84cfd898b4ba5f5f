// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Places and sizes are given in twips, 1440 to the inch; the system's
// controls take pixels at the resolution of the monitor the window is on,
// which changes when the window moves to another (WM_DPICHANGED). And where
// the windows open on that monitor.

#include "forms/control_design.h"

#include <cmath>
#include <windows.h>

namespace fettarola::win32 {

inline int TwipsToPixels(int Twips, int DotsPerInch) { return MulDiv(Twips, DotsPerInch, 1440); }

// Twips to pixels at DotsPerInch, edge by edge: the place of a control on
// its window's client area. Pure, so tests reckon it without a window.
inline RECT PixelRect(forms::TwipsRect Place, int DotsPerInch)
{
    const int Left = TwipsToPixels(Place.Left, DotsPerInch);
    const int Top = TwipsToPixels(Place.Top, DotsPerInch);
    return { Left, Top, Left + TwipsToPixels(Place.Width, DotsPerInch),
        Top + TwipsToPixels(Place.Height, DotsPerInch) };
}

// The height CreateFontW takes for a face of Points points at DotsPerInch:
// negative, the characters' own height without the leading.
inline int FontHeight(double Points, int DotsPerInch)
{
    return -static_cast<int>(std::lround(Points * DotsPerInch / 72.0));
}

// The screen's dots per inch across, 96 when the screen cannot be asked:
// the system's resolution, the one the stock faces are made for.
int ScreenDotsPerInch();

// The dots per inch of the monitor Window is on, as the system gives them a
// program that lays out at each monitor's own: GetDpiForWindow where the
// system has it (Windows 10 from 1607 on), the screen's elsewhere (older
// Windows, which scale by the system's resolution alone, and Wine versions
// without it).
int WindowDotsPerInch(HWND Window);

// The frame's size for a client area of ClientWidth × ClientHeight pixels
// at DotsPerInch, for a window of Style and ExtendedStyle with a menu bar or
// not: what AdjustWindowRectExForDpi reckons, where the system has it
// (Windows 10 from 1607 on); false elsewhere.
bool FrameSizeForDpi(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExtendedStyle,
    bool HasMenu, int DotsPerInch, SIZE& Frame);

// Moves Window, its frame included, to the middle of the work area (the
// part panels leave free) of the monitor it is on, the primary one when it
// is on none: where every window of the program opens (forms::CentredStart).
void CentreOnScreen(HWND Window);

// Asks the system to leave the layout of Dialog, a dialog box, to its own
// handler of WM_DPICHANGED: since Windows 10 1703 the system otherwise
// stretches a dialog's controls and fonts itself when it moves to a monitor
// of another resolution. Nothing on systems without the call.
void LayOutDialogOnDpiChange(HWND Dialog);

} // namespace fettarola::win32
