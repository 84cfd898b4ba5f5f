// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32about/frm_about.h"

#include "host/user_text.h"
#include "resources/resource_ids.h"
#include "sysinfo/sys_info.h"
#include "win32/paths.h"
#include "win32host/designed_controls.h"
#include "win32host/twips.h"

#include <commctrl.h>

namespace fettarola::win32 {

namespace {

using forms::AboutPart;

constexpr int Background = SystemColour(forms::AboutDesign.Background);

} // namespace

struct frmAbout::Opened {
    Opened() = default;
    ~Opened()
    {
        if (Logo) DeleteObject(Logo);
        if (Icon) DestroyIcon(Icon);
        if (SmallIcon) DestroyIcon(SmallIcon);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    std::unique_ptr<DesignedControls> Controls;
    HICON Icon = nullptr;
    HICON SmallIcon = nullptr;
    HBITMAP Logo = nullptr;
};

frmAbout::frmAbout(HostServices& Host, WindowServices& Window)
    : m_Host(Host)
    , m_Window(Window)
{
}

frmAbout::~frmAbout()
{
    if (m_Dialog != nullptr) DestroyWindow(m_Dialog);
    if (m_Owner != nullptr) DestroyWindow(m_Owner);
}

void frmAbout::Show()
{
    if (m_Dialog != nullptr) {
        if (IsIconic(m_Dialog)) ShowWindow(m_Dialog, SW_RESTORE);
        SetForegroundWindow(m_Dialog);
        BringWindowToTop(m_Dialog);
        return;
    }
    static const INITCOMMONCONTROLSEX Classes { sizeof Classes, ICC_WIN95_CLASSES };
    static const bool Initialised = InitCommonControlsEx(&Classes);
    (void)Initialised; // without the common controls the box only lacks a tip

    if (m_Owner == nullptr)
        m_Owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
            GetModuleHandleW(nullptr), nullptr);
    // An empty template: the box's controls are made in twips when it opens.
    struct alignas(DWORD) BoxTemplate {
        DLGTEMPLATE Header;
        WORD Menu;
        WORD Class;
        WORD Title;
    };
    const BoxTemplate Template { { WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 0, 0 }, 0, 0,
        0 };
    HWND Dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &Template.Header, m_Owner,
        DialogProcedure, reinterpret_cast<LPARAM>(this));
    if (Dialog == nullptr) return;
    ShowWindow(Dialog, SW_SHOWNORMAL);
    SetForegroundWindow(Dialog);
}

void frmAbout::CreateControls()
{
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    m_Opened->Controls = std::make_unique<DesignedControls>(m_Dialog, forms::AboutDesign);
    const DesignedControls& Controls = *m_Opened->Controls;

    // The pictures: the program's icon, at its own 32 × 32, and the logo.
    Opened& Box = *m_Opened;
    Box.Icon = static_cast<HICON>(
        LoadImageW(Instance, MAKEINTRESOURCEW(IDI_FETTAROLA), IMAGE_ICON, 32, 32, 0));
    Box.SmallIcon = static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(IDI_FETTAROLA),
        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    Box.Logo = static_cast<HBITMAP>(
        LoadImageW(Instance, MAKEINTRESOURCEW(IDB_EXAMPLE_LOGO), IMAGE_BITMAP, 0, 0, 0));
    if (Box.Icon) {
        SendMessageW(Controls[forms::Index(AboutPart::Image1)], STM_SETICON, WPARAM(Box.Icon), 0);
        SendMessageW(m_Dialog, WM_SETICON, ICON_BIG, LPARAM(Box.Icon));
    }
    if (Box.SmallIcon) SendMessageW(m_Dialog, WM_SETICON, ICON_SMALL, LPARAM(Box.SmallIcon));
    if (Box.Logo)
        SendMessageW(Controls[forms::Index(AboutPart::Image2)], STM_SETIMAGE, IMAGE_BITMAP,
            LPARAM(Box.Logo));
}

// Sizes the box for its client area at the controls' resolution and centres
// it as the main window is centred.
void frmAbout::PlaceBox()
{
    const SIZE Frame = FrameSize(m_Opened->Controls->DotsPerInch());
    SetWindowPos(
        m_Dialog, nullptr, 0, 0, Frame.cx, Frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOnScreen(m_Dialog);
}

// The frame's size for the designed client area at Dpi: the system's
// reckoning for that resolution where it has one, else the frame of the
// resolution the box is at now, which for older systems is the only one.
SIZE frmAbout::FrameSize(int Dpi) const
{
    const int Width = TwipsToPixels(forms::AboutDesign.ClientWidth, Dpi);
    const int Height = TwipsToPixels(forms::AboutDesign.ClientHeight, Dpi);
    const auto Style = DWORD(GetWindowLongW(m_Dialog, GWL_STYLE));
    const auto ExtendedStyle = DWORD(GetWindowLongW(m_Dialog, GWL_EXSTYLE));
    SIZE Frame;
    if (FrameSizeForDpi(Width, Height, Style, ExtendedStyle, false, Dpi, Frame)) return Frame;
    RECT Outer { 0, 0, Width, Height };
    AdjustWindowRectEx(&Outer, Style, FALSE, ExtendedStyle);
    return { Outer.right - Outer.left, Outer.bottom - Outer.top };
}

void frmAbout::cmdOK_Click()
{
    if (m_Dialog != nullptr) DestroyWindow(m_Dialog);
}

void frmAbout::cmdSysInfo_Click()
{
    const HWND Dialog = m_Dialog;
    StartSysInfo(m_Host, m_Window); // the machine's registry
    // After "Informazioni sul sistema non disponibili" the focus may have
    // gone to the main window underneath: Esc and Enter belong to this box,
    // unless it was closed meanwhile. A tool that started takes the focus
    // later on.
    if (Dialog != nullptr && m_Dialog == Dialog) SetActiveWindow(Dialog);
}

INT_PTR CALLBACK frmAbout::DialogProcedure(HWND Dialog, UINT Message, WPARAM W, LPARAM L)
{
    if (Message == WM_INITDIALOG) {
        auto* Box = reinterpret_cast<frmAbout*>(L);
        Box->m_Dialog = Dialog;
        SetWindowLongPtrW(Dialog, DWLP_USER, L);
    }
    auto* Box = reinterpret_cast<frmAbout*>(GetWindowLongPtrW(Dialog, DWLP_USER));
    return Box == nullptr ? FALSE : Box->OnMessage(Message, W, L);
}

INT_PTR frmAbout::OnMessage(UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_INITDIALOG: {
        // The box lays itself out again when its resolution changes.
        LayOutDialogOnDpiChange(m_Dialog);
        m_Opened = std::make_unique<Opened>();
        SetWindowTextW(m_Dialog, WideFromUtf8(Translated(forms::AboutDesign.Caption)).c_str());
        CreateControls();
        PlaceBox();
        SendMessageW(m_Dialog, DM_SETDEFID, IDOK, 0);
        // Through the dialog manager, so that the first button Tab stops on,
        // "&System Info...", is also the button Enter presses while it has
        // the focus.
        SendMessageW(m_Dialog, WM_NEXTDLGCTL,
            reinterpret_cast<WPARAM>(
                (*m_Opened->Controls)[forms::FirstTabStop(forms::AboutDesign)]),
            TRUE);
        return FALSE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // The box, its frames and its labels wear the box's background.
        SetBkColor(reinterpret_cast<HDC>(W), GetSysColor(Background));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(Background));
    case WM_COMMAND:
        switch (LOWORD(W)) {
        case IDOK: // Enter, and the button
        case IDCANCEL: // Esc
            cmdOK_Click();
            return TRUE;
        case AboutControlId(AboutPart::cmdSysInfo):
            if (HIWORD(W) == BN_CLICKED) cmdSysInfo_Click();
            return TRUE;
        }
        return FALSE;
    case WM_GETDPISCALEDSIZE:
        // The frame for the designed client area at the new resolution; a
        // dialog's answer goes through DWLP_MSGRESULT.
        *reinterpret_cast<SIZE*>(L) = FrameSize(int(W));
        SetWindowLongPtrW(m_Dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_DPICHANGED: {
        // Moved to a monitor of another resolution: the place the system
        // suggests, and the controls and their faces laid out again. The
        // pictures keep their own size.
        const RECT& Suggested = *reinterpret_cast<const RECT*>(L);
        if (m_Opened && m_Opened->Controls) m_Opened->Controls->Rescale(LOWORD(W));
        SetWindowPos(m_Dialog, nullptr, Suggested.left, Suggested.top,
            Suggested.right - Suggested.left, Suggested.bottom - Suggested.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_CLOSE:
        cmdOK_Click();
        return TRUE;
    case WM_NCDESTROY:
        // Closed: the next opening starts again from the designed state.
        SetWindowLongPtrW(m_Dialog, DWLP_USER, 0);
        m_Opened.reset();
        m_Dialog = nullptr;
        return FALSE;
    }
    return FALSE;
}

} // namespace fettarola::win32
