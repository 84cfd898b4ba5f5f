// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A window's controls made on the system's own from its description: each
// on the window at its frame's corner plus its own place, in twips at the
// screen's resolution, with its caption and tip in the user's language
// (Translated) and its face, created in the Tab order the description gives
// (which the dialog manager walks).

#include "forms/control_design.h"

#include <vector>
#include <windows.h>

namespace fettarola::win32 {

class DesignedControls {
public:
    // Each control's identifier, from its index in the description.
    using IdOf = int (*)(std::size_t Index);

    // Makes Design's controls on Window. A control the system refuses is
    // left out (its handle nullptr): a window short of one still closes.
    DesignedControls(HWND Window, const forms::WindowDesign& Design, IdOf Ids);
    // Frees the faces the controls wore; the controls go with their window.
    ~DesignedControls();
    DesignedControls(const DesignedControls&) = delete;
    DesignedControls& operator=(const DesignedControls&) = delete;

    HWND operator[](std::size_t Index) const { return m_Controls[Index]; }
    std::size_t size() const { return m_Controls.size(); }

private:
    HFONT FontFor(const forms::FontDesign* Font);
    void AddTip(HWND Window, std::size_t Index, const forms::ControlDesign& Control);

    std::vector<HWND> m_Controls;
    std::vector<std::pair<const forms::FontDesign*, HFONT>> m_Fonts;
    HWND m_Tips = nullptr;
    int m_Dpi = 96;
    const forms::WindowDesign& m_Design;
};

// The system's colour for a colour of the classic scheme; -1 for Default.
constexpr int SystemColour(forms::SchemeColour Colour)
{
    switch (Colour) {
    case forms::SchemeColour::InactiveCaptionText:
        return COLOR_INACTIVECAPTIONTEXT;
    case forms::SchemeColour::InactiveBorder:
        return COLOR_INACTIVEBORDER;
    case forms::SchemeColour::ButtonHighlight:
        return COLOR_BTNHIGHLIGHT;
    case forms::SchemeColour::Default:
        break;
    }
    return -1;
}

// Twips to pixels at Dpi, edge by edge.
RECT PixelRect(forms::TwipsRect Place, int Dpi);

} // namespace fettarola::win32
