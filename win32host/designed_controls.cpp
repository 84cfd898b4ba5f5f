// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32host/designed_controls.h"

#include "host/user_text.h"
#include "win32/paths.h"

#include <cmath>
#include <commctrl.h>
#include <string>

namespace fettarola::win32 {

namespace {

using forms::ControlKind;

struct Made {
    const wchar_t* Class;
    DWORD Style;
    DWORD ExtendedStyle = 0;
};

Made Kind(const forms::ControlDesign& Control)
{
    switch (Control.Kind) {
    case ControlKind::Frame:
        return { L"BUTTON", BS_GROUPBOX };
    case ControlKind::TextBox:
        // Sunken, as the list's field is.
        return { L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE };
    case ControlKind::Button:
        return { L"BUTTON", BS_PUSHBUTTON };
    case ControlKind::DefaultButton:
        return { L"BUTTON", BS_DEFPUSHBUTTON };
    case ControlKind::SizeList:
        return { L"COMBOBOX", WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL };
    case ControlKind::Label:
        // One line: a label wider than its place is cut at the right, never
        // wrapped into the label below.
        return { L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX };
    case ControlKind::Picture: {
        DWORD Style = SS_CENTERIMAGE
            | (Control.Picture == forms::PictureSource::ProgramIcon ? SS_ICON : SS_BITMAP);
        if (Control.Border == forms::PictureBorder::Line) Style |= WS_BORDER;
        return { L"STATIC", Style };
    }
    case ControlKind::Note:
        // No ES_WANTRETURN: Enter in the note presses the default button,
        // as anywhere else.
        return { L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE };
    }
    return { L"STATIC", 0 };
}

// The text in the user's language, with the edit control's line ends: it
// breaks lines at CR LF only.
std::wstring SystemText(const char* Utf8)
{
    std::wstring Text;
    for (const wchar_t Character : WideFromUtf8(Translated(Utf8))) {
        if (Character == L'\n') Text += L'\r';
        Text += Character;
    }
    return Text;
}

void Free(DesignedControls::Faces& Fonts)
{
    for (const auto& [Design, Font] : Fonts)
        if (Font != nullptr) DeleteObject(Font);
    Fonts.clear();
}

} // namespace

DesignedControls::DesignedControls(HWND Window, const forms::WindowDesign& Design)
    : m_Dpi(WindowDotsPerInch(Window))
    , m_Design(Design)
{
    const auto Instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Window, GWLP_HINSTANCE));
    m_Tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, Window, nullptr, Instance, nullptr);
    for (std::size_t Index = 0; Index < Design.Controls.size(); ++Index) {
        const forms::ControlDesign& Control = Design.Controls[Index];
        const Made How = Kind(Control);
        const DWORD Tab = Control.Tab == forms::TabStop::Yes ? WS_TABSTOP : 0;
        HWND Handle
            = CreateWindowExW(How.ExtendedStyle, How.Class, SystemText(Control.Caption).c_str(),
                WS_CHILD | WS_VISIBLE | Tab | How.Style, 0, 0, 0, 0, Window,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(DesignedControlId(Design, Index))),
                Instance, nullptr);
        m_Controls.push_back(Handle);
        if (Handle == nullptr) continue;
        Position(Index);
        if (Control.Tip != nullptr) AddTip(Window, Index, Control);
    }
}

DesignedControls::~DesignedControls() { Free(m_Fonts); }

void DesignedControls::Position(std::size_t Index)
{
    const HWND Handle = m_Controls[Index];
    const forms::ControlDesign& Control = m_Design.Controls[Index];
    const RECT Place = PixelRect(forms::PlaceOnClient(m_Design, Index), m_Dpi);
    const forms::FontDesign* Font = Control.Font ? Control.Font : m_Design.Font;
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(Font)), FALSE);
    const int Field = Place.bottom - Place.top;
    if (Control.Kind != ControlKind::SizeList) {
        SetWindowPos(Handle, nullptr, Place.left, Place.top, Place.right - Place.left, Field,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The height given a drop-down list is the field's and the dropped
    // list's together; the field is as tall as its place, the system adding
    // a border of 3 pixels above and below the text. The entries are as tall
    // as the face makes them, known once it is worn.
    const LRESULT Entry = SendMessageW(Handle, CB_GETITEMHEIGHT, 0, 0);
    SetWindowPos(Handle, nullptr, Place.left, Place.top, Place.right - Place.left,
        Field + forms::DroppedEntries * (Entry > 0 ? int(Entry) : 13) + 2,
        SWP_NOZORDER | SWP_NOACTIVATE);
    if (Field > 6) SendMessageW(Handle, CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(Field - 6));
}

void DesignedControls::Rescale(int DotsPerInch)
{
    if (DotsPerInch <= 0 || DotsPerInch == m_Dpi) return;
    m_Dpi = DotsPerInch;
    // The faces of the old resolution go once no control wears them.
    Faces Old;
    Old.swap(m_Fonts);
    for (std::size_t Index = 0; Index < m_Controls.size(); ++Index) {
        if (m_Controls[Index] == nullptr) continue;
        Position(Index);
        InvalidateRect(m_Controls[Index], nullptr, TRUE);
        // A frame's tip is tied to its place on the window.
        if (m_Tips != nullptr && m_Design.Controls[Index].Kind == ControlKind::Frame
            && m_Design.Controls[Index].Tip != nullptr) {
            TOOLINFOW Tool {};
            Tool.cbSize = TTTOOLINFOW_V2_SIZE;
            Tool.hwnd = GetParent(m_Controls[Index]);
            Tool.uId = UINT_PTR(Index);
            Tool.rect = PixelRect(forms::PlaceOnClient(m_Design, Index), m_Dpi);
            SendMessageW(m_Tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&Tool));
        }
    }
    Free(Old);
}

HFONT DesignedControls::FontFor(const forms::FontDesign* Font)
{
    const auto Stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const auto& [Design, Made] : m_Fonts)
        if (Design == Font) return Made ? Made : Stock;
    HFONT Made = nullptr;
    if (Font != nullptr) {
        Made = CreateFontW(FontHeight(Font->Points, m_Dpi), 0, 0, 0,
            Font->Weight == forms::FontWeight::Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
            DEFAULT_PITCH | FF_SWISS, WideFromUtf8(Font->Face).c_str());
    } else {
        // The system's own face is made for the system's resolution: on a
        // monitor of another, the same face scaled to it.
        const int System = ScreenDotsPerInch();
        LOGFONTW Face {};
        if (m_Dpi == System || GetObjectW(Stock, sizeof Face, &Face) == 0) return Stock;
        Face.lfHeight = MulDiv(Face.lfHeight, m_Dpi, System);
        Face.lfWidth = MulDiv(Face.lfWidth, m_Dpi, System);
        Made = CreateFontIndirectW(&Face);
    }
    m_Fonts.emplace_back(Font, Made);
    return Made ? Made : Stock;
}

void DesignedControls::AddTip(HWND Window, std::size_t Index, const forms::ControlDesign& Control)
{
    if (m_Tips == nullptr || m_Controls[Index] == nullptr) return; // the window works without
    // The tip keeps its own copy of the text.
    std::wstring Text = WideFromUtf8(Translated(Control.Tip));
    TOOLINFOW Tool {};
    // The older record, which every version of the common controls takes.
    Tool.cbSize = TTTOOLINFOW_V2_SIZE;
    Tool.hwnd = Window;
    Tool.lpszText = Text.data();
    if (Control.Kind == ControlKind::Frame) {
        // A group box lets the mouse through to the window, so the tip is
        // tied to the frame's place on the window rather than to the frame.
        Tool.uFlags = TTF_SUBCLASS;
        Tool.uId = UINT_PTR(Index);
        Tool.rect = PixelRect(forms::PlaceOnClient(m_Design, Index), m_Dpi);
        SendMessageW(m_Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
        return;
    }
    Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    Tool.uId = reinterpret_cast<UINT_PTR>(m_Controls[Index]);
    SendMessageW(m_Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
    // The pointer over a list's field is over the field's own edit box.
    if (HWND Field = GetWindow(m_Controls[Index], GW_CHILD)) {
        Tool.uId = reinterpret_cast<UINT_PTR>(Field);
        SendMessageW(m_Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
    }
}

} // namespace fettarola::win32
