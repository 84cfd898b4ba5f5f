#include "win32about/frm_about.h"

#include "about/about_texts.h"
#include "resources/resource_ids.h"
#include "sysinfo/sys_info.h"
#include "win32/paths.h"
#include "win32host/twips.h"

#include <cmath>
#include <commctrl.h>
#include <memory>
#include <string>

namespace fettarola::win32 {

namespace {

constexpr int ClientWidth = 5950;
constexpr int ClientHeight = 4214;

// A place in twips, from the corner of the box's client area.
struct TwipsRect {
    int Left;
    int Top;
    int Width;
    int Height;
};

// Places inside Frame1 count from its corner; Frame2 stands at the box's.
constexpr TwipsRect Frame1Place { 3906, 252, 1652, 770 };
constexpr TwipsRect InFrame1(TwipsRect Place)
{
    return { Frame1Place.Left + Place.Left, Frame1Place.Top + Place.Top, Place.Width,
        Place.Height };
}

struct ControlDesign {
    AboutControl Id;
    const wchar_t* Class;
    const char* Text;
    DWORD Style;
    DWORD ExStyle;
    TwipsRect Place;
};

// A label is one line: a credit wider than its place is cut at the right,
// never wrapped into the label below.
constexpr DWORD Label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD Picture = SS_CENTERIMAGE;

// In the order the dialog manager walks them: the controls that take the
// focus come in the tab order, "&System Info..." first.
constexpr ControlDesign Design[] = {
    { AboutControl::Frame2, L"BUTTON", "", BS_GROUPBOX, 0, { 0, 0, 5936, 4172 } },
    { AboutControl::Frame1, L"BUTTON", about_texts::Frame1, BS_GROUPBOX, 0, Frame1Place },
    { AboutControl::Image1, L"STATIC", "", SS_ICON | Picture, 0, { 126, 126, 448, 448 } },
    { AboutControl::Label1, L"STATIC", about_texts::Label1, Label, 0, { 630, 126, 2030, 392 } },
    { AboutControl::Label2, L"STATIC", about_texts::Label2, Label, 0, { 630, 504, 3164, 266 } },
    { AboutControl::Label3, L"STATIC", about_texts::Label3, Label, 0, { 630, 756, 3164, 266 } },
    { AboutControl::Label4, L"STATIC", about_texts::Label4, Label, 0, { 630, 1008, 3164, 266 } },
    { AboutControl::Image2, L"STATIC", "", SS_BITMAP | Picture | WS_BORDER, 0,
        InFrame1({ 252, 252, 1148, 392 }) },
    { AboutControl::cmdSysInfo, L"BUTTON", about_texts::cmdSysInfo, BS_PUSHBUTTON | WS_TABSTOP, 0,
        { 3276, 3528, 1120, 345 } },
    { AboutControl::cmdOK, L"BUTTON", about_texts::cmdOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
        { 1890, 3528, 1134, 345 } },
    // No ES_WANTRETURN: Enter in the note presses "OK", as anywhere else.
    { AboutControl::Text1, L"EDIT", about_texts::ThankYouNote,
        ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
        { 378, 1638, 5180, 1652 } },
};

// What one open box holds beyond its window; freed once the window is gone.
struct AboutBox {
    AboutBox(HostServices& BoxHost, WindowServices& BoxWindow)
        : Host(BoxHost)
        , Window(BoxWindow)
    {
    }
    ~AboutBox()
    {
        if (TitleFont) DeleteObject(TitleFont);
        if (ControlFont) DeleteObject(ControlFont);
        if (Logo) DeleteObject(Logo);
        if (Icon) DestroyIcon(Icon);
        if (SmallIcon) DestroyIcon(SmallIcon);
    }
    AboutBox(const AboutBox&) = delete;
    AboutBox& operator=(const AboutBox&) = delete;

    HostServices& Host;
    WindowServices& Window;
    HWND Dialog = nullptr;
    HFONT TitleFont = nullptr;
    HFONT ControlFont = nullptr;
    HICON Icon = nullptr;
    HICON SmallIcon = nullptr;
    HBITMAP Logo = nullptr;
};

// The one box while it is open. Shared, so that a click that shows a message
// keeps what it uses even if the box is closed meanwhile.
std::shared_ptr<AboutBox> OpenBox;

std::wstring NoteText()
{
    // The edit control breaks lines at CR LF only.
    std::wstring Note;
    for (const wchar_t Character : WideFromUtf8(about_texts::ThankYouNote)) {
        if (Character == L'\n') Note += L'\r';
        Note += Character;
    }
    return Note;
}

// Owns the box and is never shown: an owned window keeps out of the
// taskbar, yet the box has a normal caption with the icon, and lives and
// moves apart from the main window.
HWND HiddenOwner()
{
    static HWND Owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    return Owner;
}

// The box's face at Points, bold or not.
HFONT MakeFont(double Points, int Weight, int Dpi)
{
    const int Height = -static_cast<int>(std::lround(Points * Dpi / 72.0));
    return CreateFontW(Height, 0, 0, 0, Weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
        WideFromUtf8(about_texts::TitleFace).c_str());
}

RECT PixelRect(TwipsRect Place, int Dpi)
{
    const int Left = TwipsToPixels(Place.Left, Dpi);
    const int Top = TwipsToPixels(Place.Top, Dpi);
    return { Left, Top, Left + TwipsToPixels(Place.Width, Dpi),
        Top + TwipsToPixels(Place.Height, Dpi) };
}

void AddFrame1Tooltip(HWND Dialog, HINSTANCE Instance, int Dpi)
{
    // A group box lets the mouse through to the box, so the tip is tied to
    // the frame's place in the box rather than to the frame.
    HWND Tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Dialog, nullptr, Instance,
        nullptr);
    if (Tip == nullptr) return; // the box works without its tip
    std::wstring Text = WideFromUtf8(about_texts::Frame1Tooltip);
    TOOLINFOW Tool {};
    Tool.cbSize = TTTOOLINFOW_V2_SIZE;
    Tool.uFlags = TTF_SUBCLASS;
    Tool.hwnd = Dialog;
    Tool.uId = static_cast<UINT_PTR>(AboutControl::Frame1);
    Tool.rect = PixelRect(Frame1Place, Dpi);
    Tool.lpszText = Text.data();
    if (!SendMessageW(Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool))) DestroyWindow(Tip);
}

void CreateControls(AboutBox& Box)
{
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    const int Dpi = ScreenDotsPerInch();
    // The box is laid out in twips for the classic 8-point face: in a wider
    // default face "&System Info..." would not fit its button.
    Box.ControlFont = MakeFont(8, FW_NORMAL, Dpi);
    Box.TitleFont = MakeFont(about_texts::TitlePoints, FW_BOLD, Dpi);
    const auto Font = reinterpret_cast<WPARAM>(
        Box.ControlFont ? Box.ControlFont : GetStockObject(DEFAULT_GUI_FONT));
    for (const ControlDesign& Control : Design) {
        const RECT Place = PixelRect(Control.Place, Dpi);
        const std::wstring Text
            = Control.Id == AboutControl::Text1 ? NoteText() : WideFromUtf8(Control.Text);
        HWND Handle = CreateWindowExW(Control.ExStyle, Control.Class, Text.c_str(),
            WS_CHILD | WS_VISIBLE | Control.Style, Place.left, Place.top, Place.right - Place.left,
            Place.bottom - Place.top, Box.Dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(Control.Id)), Instance, nullptr);
        if (Handle == nullptr) continue; // a box short of one control still closes
        const bool Title = Control.Id == AboutControl::Label1 && Box.TitleFont != nullptr;
        SendMessageW(
            Handle, WM_SETFONT, Title ? reinterpret_cast<WPARAM>(Box.TitleFont) : Font, FALSE);
    }

    // The pictures: the program's icon, at its own 32 × 32, and the logo.
    Box.Icon = static_cast<HICON>(
        LoadImageW(Instance, MAKEINTRESOURCEW(IDI_FETTAROLA), IMAGE_ICON, 32, 32, 0));
    Box.SmallIcon = static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(IDI_FETTAROLA),
        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    Box.Logo = static_cast<HBITMAP>(
        LoadImageW(Instance, MAKEINTRESOURCEW(IDB_EXAMPLE_LOGO), IMAGE_BITMAP, 0, 0, 0));
    const auto Item = [&](AboutControl Id) { return GetDlgItem(Box.Dialog, int(Id)); };
    if (Box.Icon) {
        SendMessageW(Item(AboutControl::Image1), STM_SETICON, WPARAM(Box.Icon), 0);
        SendMessageW(Box.Dialog, WM_SETICON, ICON_BIG, LPARAM(Box.Icon));
    }
    if (Box.SmallIcon) SendMessageW(Box.Dialog, WM_SETICON, ICON_SMALL, LPARAM(Box.SmallIcon));
    if (Box.Logo)
        SendMessageW(Item(AboutControl::Image2), STM_SETIMAGE, IMAGE_BITMAP, LPARAM(Box.Logo));

    AddFrame1Tooltip(Box.Dialog, Instance, Dpi);
}

// Sizes the box for its client area and centres it on the screen.
void PlaceBox(HWND Dialog)
{
    const int Dpi = ScreenDotsPerInch();
    RECT Frame { 0, 0, TwipsToPixels(ClientWidth, Dpi), TwipsToPixels(ClientHeight, Dpi) };
    AdjustWindowRectEx(&Frame, DWORD(GetWindowLongW(Dialog, GWL_STYLE)), FALSE,
        DWORD(GetWindowLongW(Dialog, GWL_EXSTYLE)));
    const int Width = Frame.right - Frame.left;
    const int Height = Frame.bottom - Frame.top;
    SetWindowPos(Dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - Width) / 2,
        (GetSystemMetrics(SM_CYSCREEN) - Height) / 2, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void cmdOK_Click(HWND Dialog) { DestroyWindow(Dialog); }

void cmdSysInfo_Click()
{
    const std::shared_ptr<AboutBox> Box = OpenBox;
    StartSysInfo(Box->Host, Box->Window); // the machine's registry
    // After "Informazioni sul sistema non disponibili" the focus may have
    // gone to the main window underneath: Esc and Enter belong to this box.
    // A tool that started takes the focus later on.
    if (OpenBox == Box) SetActiveWindow(Box->Dialog);
}

INT_PTR CALLBACK AboutProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM)
{
    switch (Message) {
    case WM_INITDIALOG: {
        OpenBox->Dialog = Dialog;
        SetWindowTextW(Dialog, WideFromUtf8(about_texts::Caption).c_str());
        CreateControls(*OpenBox);
        PlaceBox(Dialog);
        SendMessageW(Dialog, DM_SETDEFID, IDOK, 0);
        // Through the dialog manager, so that "&System Info..." is also the
        // button Enter presses while it has the focus.
        SendMessageW(Dialog, WM_NEXTDLGCTL,
            reinterpret_cast<WPARAM>(GetDlgItem(Dialog, int(AboutControl::cmdSysInfo))), TRUE);
        return FALSE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // The box, its frames and its labels wear the colour of inactive
        // window borders.
        SetBkColor(reinterpret_cast<HDC>(WParam), GetSysColor(COLOR_INACTIVEBORDER));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_INACTIVEBORDER));
    case WM_COMMAND:
        switch (LOWORD(WParam)) {
        case IDOK: // Enter, and the button
        case IDCANCEL: // Esc
            cmdOK_Click(Dialog);
            return TRUE;
        case int(AboutControl::cmdSysInfo):
            if (HIWORD(WParam) == BN_CLICKED) cmdSysInfo_Click();
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        cmdOK_Click(Dialog);
        return TRUE;
    case WM_NCDESTROY:
        // Closed: the next opening starts again from the designed state.
        OpenBox.reset();
        return FALSE;
    }
    return FALSE;
}

} // namespace

void ShowAboutBox(HostServices& Host, WindowServices& Window)
{
    if (OpenBox) {
        HWND Dialog = OpenBox->Dialog;
        if (IsIconic(Dialog)) ShowWindow(Dialog, SW_RESTORE);
        SetForegroundWindow(Dialog);
        BringWindowToTop(Dialog);
        return;
    }
    static const INITCOMMONCONTROLSEX Classes { sizeof Classes, ICC_WIN95_CLASSES };
    static const bool Initialised = InitCommonControlsEx(&Classes);
    (void)Initialised; // without the common controls the box only lacks a tip

    // An empty template: the box's controls are made in twips when it opens.
    struct alignas(DWORD) BoxTemplate {
        DLGTEMPLATE Header;
        WORD Menu;
        WORD Class;
        WORD Title;
    };
    const BoxTemplate Template { { WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 0, 0 }, 0, 0,
        0 };
    OpenBox = std::make_shared<AboutBox>(Host, Window);
    HWND Dialog = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), &Template.Header, HiddenOwner(), AboutProc, 0);
    if (Dialog == nullptr) {
        OpenBox.reset();
        return;
    }
    ShowWindow(Dialog, SW_SHOWNORMAL);
    SetForegroundWindow(Dialog);
}

HWND AboutBoxWindow() { return OpenBox ? OpenBox->Dialog : nullptr; }

} // namespace fettarola::win32
