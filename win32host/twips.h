// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Places and sizes are given in twips, 1440 to the inch; the system's
// controls take pixels at the screen's resolution.

#include <windows.h>

namespace fettarola::win32 {

inline int TwipsToPixels(int Twips, int DotsPerInch) { return MulDiv(Twips, DotsPerInch, 1440); }

// The screen's dots per inch across, 96 when the screen cannot be asked.
inline int ScreenDotsPerInch()
{
    HDC Screen = GetDC(nullptr);
    if (Screen == nullptr) return 96;
    const int Dpi = GetDeviceCaps(Screen, LOGPIXELSX);
    ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? Dpi : 96;
}

} // namespace fettarola::win32
