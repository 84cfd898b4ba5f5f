#include "win32window/form1.h"

#include "commands/form_texts.h"
#include "commands/piece_size.h"
#include "resources/resource_ids.h"
#include "win32/paths.h"
#include "win32about/frm_about.h"
#include "win32host/twips.h"

#include <commctrl.h>

namespace fettarola::win32 {

namespace {

constexpr wchar_t WindowClass[] = L"FettarolaForm1";
// Client area of the window, in twips.
constexpr int ClientWidth = 3542;
constexpr int ClientHeight = 2058;
// Where the frames stand, in twips: the controls in them are placed from
// their top-left corners.
constexpr int Frame2Left = 126, Frame2Top = 0;
constexpr int Frame3Left = 126, Frame3Top = 756;
// The size list drops down this many entries.
constexpr int DroppedEntries = 10;

// The window's background: the colour of inactive caption text; the boxes'
// that of the button highlight.
constexpr int WindowColour = COLOR_INACTIVECAPTIONTEXT;
constexpr int BoxColour = COLOR_BTNHIGHLIGHT;

int Id(ControlId Which) { return int(Which); }

std::wstring WindowText(HWND Window)
{
    const int Length = ::GetWindowTextLengthW(Window);
    if (Length <= 0) return {};
    std::wstring Text(std::size_t(Length) + 1, L'\0');
    const int Copied = ::GetWindowTextW(Window, Text.data(), Length + 1);
    Text.resize(std::size_t(Copied > 0 ? Copied : 0));
    return Text;
}

} // namespace

Form1::Form1(HINSTANCE Instance, HostServices& Host, WindowServices& Window, PieceEngine& Engine)
    : m_Instance(Instance)
    , m_Host(Host)
    , m_WindowServices(Window)
    , m_Procedures(*this, Host, Window, Engine)
{
}

Form1::~Form1()
{
    if (::IsWindow(m_Window)) ::DestroyWindow(m_Window);
}

bool Form1::Create()
{
    INITCOMMONCONTROLSEX Controls { sizeof(Controls), ICC_WIN95_CLASSES };
    ::InitCommonControlsEx(&Controls);

    WNDCLASSEXW Class {};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = WindowProcedure;
    Class.hInstance = m_Instance;
    // The program's icon; the stock one where the program carries none.
    Class.hIcon = ::LoadIconW(m_Instance, MAKEINTRESOURCEW(IDI_FETTAROLA));
    if (Class.hIcon == nullptr)
        Class.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    Class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    Class.hbrBackground = ::GetSysColorBrush(WindowColour);
    Class.lpszClassName = WindowClass;
    if (::RegisterClassExW(&Class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;

    m_DotsPerInch = ScreenDotsPerInch();
    // Fixed size: no sizing border, no maximise button.
    constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    const int Width = TwipsToPixels(ClientWidth, m_DotsPerInch);
    const int Height = TwipsToPixels(ClientHeight, m_DotsPerInch);
    RECT Frame { 0, 0, Width, Height };
    ::AdjustWindowRectEx(&Frame, Style, TRUE, 0);
    m_Window = ::CreateWindowExW(0, WindowClass, WideFromUtf8(form_texts::Caption).c_str(), Style,
        CW_USEDEFAULT, CW_USEDEFAULT, Frame.right - Frame.left, Frame.bottom - Frame.top, nullptr,
        nullptr, m_Instance, this);
    if (m_Window == nullptr) return false;
    CreateMenus();
    CreateControls();
    // A menu bar that wraps takes more room than the sum reckoned: the
    // client area keeps its size whatever the frame needs.
    RECT Client;
    ::GetClientRect(m_Window, &Client);
    RECT Outer;
    ::GetWindowRect(m_Window, &Outer);
    ::SetWindowPos(m_Window, nullptr, 0, 0,
        Outer.right - Outer.left + Width - (Client.right - Client.left),
        Outer.bottom - Outer.top + Height - (Client.bottom - Client.top),
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Form_Load();
    return true;
}

HWND Form1::CreateControl(const wchar_t* Class, const wchar_t* Text, DWORD Style, ControlId Which,
    int Left, int Top, int Width, int Height, DWORD ExtendedStyle)
{
    HWND Control = ::CreateWindowExW(ExtendedStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style,
        TwipsToPixels(Left, m_DotsPerInch), TwipsToPixels(Top, m_DotsPerInch),
        TwipsToPixels(Width, m_DotsPerInch), TwipsToPixels(Height, m_DotsPerInch), m_Window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id(Which))), m_Instance, nullptr);
    ::SendMessageW(Control, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return Control;
}

void Form1::CreateControls()
{
    // The frames hold no controls of their own: theirs stand on the window,
    // placed from the frame's corner. Created in tab order, which the
    // system walks.
    Frame2 = CreateControl(L"BUTTON", WideFromUtf8(form_texts::Frame2).c_str(), BS_GROUPBOX,
        ControlId::Frame2, Frame2Left, Frame2Top, 3290, 644);
    // Sunken, as the list's field is.
    Text1 = CreateControl(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, ControlId::Text1,
        Frame2Left + 126, Frame2Top + 252, 2282, 266, WS_EX_CLIENTEDGE);
    Command1 = CreateControl(L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, ControlId::Command1,
        Frame2Left + 2394, Frame2Top + 252, 770, 266);
    Command2 = CreateControl(
        L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, ControlId::Command2, 126, 1512, 1652, 392);
    Command3 = CreateControl(
        L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, ControlId::Command3, 1890, 1512, 1526, 392);
    Frame3 = CreateControl(L"BUTTON", WideFromUtf8(form_texts::Frame3).c_str(), BS_GROUPBOX,
        ControlId::Frame3, Frame3Left, Frame3Top, 3290, 644);
    // The height given a drop-down list is the field's and the dropped
    // list's together.
    const int Field = TwipsToPixels(294, m_DotsPerInch);
    Combo1
        = CreateControl(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
            ControlId::Combo1, Frame3Left + 126, Frame3Top + 252, 3038, 294);
    const int Entry = int(::SendMessageW(Combo1, CB_GETITEMHEIGHT, 0, 0));
    ::SetWindowPos(Combo1, nullptr, 0, 0, TwipsToPixels(3038, m_DotsPerInch),
        Field + DroppedEntries * (Entry > 0 ? Entry : 13) + 2,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The field is as tall as its place; the system adds a border of 3
    // pixels above and below the text.
    if (Field > 6) ::SendMessageW(Combo1, CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(Field - 6));

    m_Tooltips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, m_Window, nullptr, m_Instance, nullptr);
    AddTooltip(Text1, form_texts::Text1Tip);
    AddTooltip(Command1, form_texts::Command1Tip);
    AddTooltip(Command2, form_texts::Command2Tip);
    AddTooltip(Command3, form_texts::Command3Tip);
    AddTooltip(Combo1, form_texts::Combo1Tip);
    // The pointer over the list's field is over the field's own edit box.
    if (HWND ComboField = ::GetWindow(Combo1, GW_CHILD))
        AddTooltip(ComboField, form_texts::Combo1Tip);
}

void Form1::AddTooltip(HWND Control, const char* Text)
{
    if (m_Tooltips == nullptr || Control == nullptr) return;
    TOOLINFOW Tool {};
    // The older record, which every version of the common controls takes.
    Tool.cbSize = TTTOOLINFOW_V2_SIZE;
    Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    Tool.hwnd = m_Window;
    Tool.uId = reinterpret_cast<UINT_PTR>(Control);
    // The tooltip keeps its own copy of the text.
    std::wstring WideText = WideFromUtf8(Text);
    Tool.lpszText = WideText.data();
    ::SendMessageW(m_Tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
}

void Form1::CreateMenus()
{
    HMENU Bar = ::CreateMenu();
    HMENU mnuFile = ::CreatePopupMenu();
    ::AppendMenuW(mnuFile, MF_STRING, Id(ControlId::mnuSeleziona),
        WideFromUtf8(form_texts::mnuSeleziona).c_str());
    ::AppendMenuW(mnuFile, MF_STRING, Id(ControlId::mnuSuddividi),
        WideFromUtf8(form_texts::mnuSuddividi).c_str());
    ::AppendMenuW(
        mnuFile, MF_STRING, Id(ControlId::mnuUnisci), WideFromUtf8(form_texts::mnuUnisci).c_str());
    ::AppendMenuW(
        mnuFile, MF_STRING, Id(ControlId::mnuChiudi), WideFromUtf8(form_texts::mnuChiudi).c_str());
    HMENU mnuInfo = ::CreatePopupMenu();
    ::AppendMenuW(
        mnuInfo, MF_STRING, Id(ControlId::mnuAbout), WideFromUtf8(form_texts::mnuAbout).c_str());
    ::AppendMenuW(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(mnuFile),
        WideFromUtf8(form_texts::mnuFile).c_str());
    ::AppendMenuW(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(mnuInfo),
        WideFromUtf8(form_texts::mnuInfo).c_str());
    ::SetMenu(m_Window, Bar);
}

void Form1::Form_Load()
{
    ::SetWindowTextW(Text1, L"");
    for (int Size = ListSmallestKilobytes; Size <= ListLargestKilobytes;
         Size += ListStepKilobytes) {
        const std::wstring Text = std::to_wstring(Size) + WideFromUtf8(form_texts::SizeUnit);
        const LRESULT Entry
            = ::SendMessageW(Combo1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text.c_str()));
        if (Entry >= 0) ::SendMessageW(Combo1, CB_SETITEMDATA, WPARAM(Entry), LPARAM(Size));
    }
    const LRESULT Count = ::SendMessageW(Combo1, CB_GETCOUNT, 0, 0);
    ::SendMessageW(Combo1, CB_SETCURSEL, WPARAM(Count - 1), 0);
    ::SetWindowTextW(Command1, WideFromUtf8(form_texts::Command1).c_str());
    ::SetWindowTextW(Command2, WideFromUtf8(form_texts::Command2).c_str());
    ::SetWindowTextW(Command3, WideFromUtf8(form_texts::Command3).c_str());
    m_Focus = Text1;
}

void Form1::ShowCentred(int Show)
{
    RECT Frame;
    ::GetWindowRect(m_Window, &Frame);
    MONITORINFO Monitor {};
    Monitor.cbSize = sizeof(Monitor);
    RECT Area { 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) };
    if (::GetMonitorInfoW(::MonitorFromWindow(m_Window, MONITOR_DEFAULTTOPRIMARY), &Monitor))
        Area = Monitor.rcWork;
    const int Width = Frame.right - Frame.left;
    const int Height = Frame.bottom - Frame.top;
    ::SetWindowPos(m_Window, nullptr, Area.left + (Area.right - Area.left - Width) / 2,
        Area.top + (Area.bottom - Area.top - Height) / 2, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_Window, Show);
    ::UpdateWindow(m_Window);
    ::SetFocus(Text1);
}

template <typename Command> void Form1::RunCommand(Command&& Body)
{
    if (m_Procedures.Run(std::forward<Command>(Body))) ::DestroyWindow(m_Window);
}

void Form1::Command1_Click() { m_Procedures.Command1_Click(); }
void Form1::Command2_Click() { m_Procedures.Command2_Click(); }
void Form1::Command3_Click() { m_Procedures.Command3_Click(); }
void Form1::mnuSeleziona_Click() { m_Procedures.mnuSeleziona_Click(); }
void Form1::mnuSuddividi_Click() { m_Procedures.mnuSuddividi_Click(); }
void Form1::mnuUnisci_Click() { m_Procedures.mnuUnisci_Click(); }
void Form1::mnuChiudi_Click() { ::SendMessageW(m_Window, WM_CLOSE, 0, 0); }
void Form1::mnuAbout_Click() { ShowAboutBox(m_Host, m_WindowServices); }

void Form1::OnCommand(int Which, int Notification)
{
    // Buttons report clicks; menu entries come with no notification.
    const bool Clicked = Notification == BN_CLICKED;
    switch (ControlId(Which)) {
    case ControlId::Command1:
        if (Clicked) RunCommand([this] { Command1_Click(); });
        break;
    case ControlId::Command2:
        if (Clicked) RunCommand([this] { Command2_Click(); });
        break;
    case ControlId::Command3:
        if (Clicked) RunCommand([this] { Command3_Click(); });
        break;
    case ControlId::mnuSeleziona:
        RunCommand([this] { mnuSeleziona_Click(); });
        break;
    case ControlId::mnuSuddividi:
        RunCommand([this] { mnuSuddividi_Click(); });
        break;
    case ControlId::mnuUnisci:
        RunCommand([this] { mnuUnisci_Click(); });
        break;
    case ControlId::mnuChiudi:
        mnuChiudi_Click();
        break;
    case ControlId::mnuAbout:
        mnuAbout_Click();
        break;
    default:
        break;
    }
}

LRESULT CALLBACK Form1::WindowProcedure(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    if (Message == WM_NCCREATE) {
        auto* Form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams);
        Form->m_Window = Window;
        ::SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
    }
    auto* Form = reinterpret_cast<Form1*>(::GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (Form == nullptr) return ::DefWindowProcW(Window, Message, W, L);
    return Form->OnMessage(Message, W, L);
}

LRESULT Form1::OnMessage(UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_COMMAND:
        // A menu entry's or a button's; Enter in a box asks for IDOK, and
        // no button is the default one.
        if (L == 0 && HIWORD(W) == 0)
            OnCommand(LOWORD(W), -1);
        else if (L != 0)
            OnCommand(LOWORD(W), HIWORD(W));
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC Context = reinterpret_cast<HDC>(W);
        ::SetBkColor(Context, ::GetSysColor(BoxColour));
        ::SetTextColor(Context, ::GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(BoxColour));
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // The frames' captions and the buttons' corners on the window's
        // colour.
        HDC Context = reinterpret_cast<HDC>(W);
        ::SetBkColor(Context, ::GetSysColor(WindowColour));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(WindowColour));
    }
    case WM_ACTIVATE:
        // The focus comes back to the control that had it.
        if (LOWORD(W) == WA_INACTIVE) {
            HWND Focus = ::GetFocus();
            if (Focus != nullptr && ::IsChild(m_Window, Focus)) m_Focus = Focus;
        }
        break;
    case WM_SETFOCUS:
        if (::IsWindow(m_Focus)) ::SetFocus(m_Focus);
        return 0;
    case WM_CLOSE:
        // A split or join runs inside a command and redraws as it goes: a
        // close asked for meanwhile is carried out once the command ends.
        if (!m_Procedures.HoldClose()) ::DestroyWindow(m_Window);
        return 0;
    case WM_DESTROY:
        ::SetWindowLongPtrW(m_Window, GWLP_USERDATA, 0);
        m_Window = nullptr;
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(m_Window, Message, W, L);
}

std::string Form1::BoxText() const { return Utf8FromWide(WindowText(Text1)); }

void Form1::SetBoxText(const std::string& Text)
{
    ::SetWindowTextW(Text1, WideFromUtf8(Text).c_str());
}

int Form1::SelectedSize() const
{
    const LRESULT Index = ::SendMessageW(Combo1, CB_GETCURSEL, 0, 0);
    return Index == CB_ERR ? -1 : int(Index);
}

std::string Form1::SizeItemText(int Index) const
{
    const LRESULT Length = ::SendMessageW(Combo1, CB_GETLBTEXTLEN, WPARAM(Index), 0);
    if (Length == CB_ERR) return {};
    std::wstring Text(std::size_t(Length) + 1, L'\0');
    const LRESULT Copied = ::SendMessageW(
        Combo1, CB_GETLBTEXT, WPARAM(Index), reinterpret_cast<LPARAM>(Text.data()));
    Text.resize(Copied == CB_ERR ? 0 : std::size_t(Copied));
    return Utf8FromWide(Text);
}

std::int32_t Form1::SizeItemData(int Index) const
{
    return std::int32_t(::SendMessageW(Combo1, CB_GETITEMDATA, WPARAM(Index), 0));
}

std::string Form1::SizeFieldText() const { return Utf8FromWide(WindowText(Combo1)); }

} // namespace fettarola::win32
