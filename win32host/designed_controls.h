// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A window's controls made on the system's own from its description: each
// on the window at its frame's corner plus its own place, in twips at the
// resolution of the window's monitor, with its caption and tip in the
// user's language (Translated) and its face, created in the Tab order the
// description gives (which the dialog manager walks). Laid out again, faces
// and all, when the window moves to a monitor of another resolution.

#include "forms/control_design.h"
#include "win32host/twips.h"

#include <vector>
#include <windows.h>

namespace fettarola::win32 {

// The identifier (GetDlgItem, WM_COMMAND) of the first control of a window;
// the others follow in the description's order.
inline constexpr int FirstControlId = 100;

// The identifier of the control at Index of Design: FirstControlId and on
// in the description's order, but the default button is the dialog's IDOK,
// so that Enter and Esc reach it.
constexpr int DesignedControlId(const forms::WindowDesign& Design, std::size_t Index)
{
    return Design.Controls[Index].Kind == forms::ControlKind::DefaultButton
        ? IDOK
        : FirstControlId + int(Index);
}

// The index in Design of the control whose identifier is Id; -1 for none.
constexpr int DesignedControlIndex(const forms::WindowDesign& Design, int Id)
{
    for (std::size_t Index = 0; Index < Design.Controls.size(); ++Index)
        if (DesignedControlId(Design, Index) == Id) return int(Index);
    return -1;
}

class DesignedControls {
public:
    // The faces made for the controls, by their description (nullptr: the
    // system's own face, scaled).
    using Faces = std::vector<std::pair<const forms::FontDesign*, HFONT>>;

    // Makes Design's controls on Window, each with its DesignedControlId. A
    // control the system refuses is left out (its handle nullptr): a window
    // short of one still closes.
    DesignedControls(HWND Window, const forms::WindowDesign& Design);
    // Frees the faces the controls wore; the controls go with their window.
    ~DesignedControls();
    DesignedControls(const DesignedControls&) = delete;
    DesignedControls& operator=(const DesignedControls&) = delete;

    HWND operator[](std::size_t Index) const { return m_Controls[Index]; }
    std::size_t size() const { return m_Controls.size(); }

    // The resolution the controls are laid out at.
    int DotsPerInch() const { return m_Dpi; }
    // Lays the controls out again at DotsPerInch, each in its place and with
    // its face made again for that resolution, as WM_DPICHANGED asks.
    void Rescale(int DotsPerInch);

private:
    // Puts the control Index in its place at m_Dpi and gives it its face.
    void Position(std::size_t Index);
    HFONT FontFor(const forms::FontDesign* Font);
    void AddTip(HWND Window, std::size_t Index, const forms::ControlDesign& Control);

    std::vector<HWND> m_Controls;
    Faces m_Fonts;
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

} // namespace fettarola::win32
