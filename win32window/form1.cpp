// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32window/form1.h"

#include "host/user_text.h"
#include "resources/resource_ids.h"
#include "win32/paths.h"
#include "win32host/twips.h"

#include <commctrl.h>

namespace fettarola::win32 {

namespace {

using forms::Form1Control;

constexpr wchar_t WindowClass[] = L"FettarolaForm1";
// Fixed size: no sizing border, no maximise button.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

constexpr int WindowColour = SystemColour(forms::Form1Design.Background);
constexpr int BoxColour = SystemColour(forms::Form1Design.Boxes);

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
    , m_Procedures(*this, Host, Window, Engine)
    , m_About(Host, Window)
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

    // Made at the system's resolution; laid out at its monitor's once made.
    const int Dpi = ScreenDotsPerInch();
    const int Width = TwipsToPixels(forms::Form1Design.ClientWidth, Dpi);
    const int Height = TwipsToPixels(forms::Form1Design.ClientHeight, Dpi);
    RECT Frame { 0, 0, Width, Height };
    ::AdjustWindowRectEx(&Frame, WindowStyle, TRUE, 0);
    m_Window = ::CreateWindowExW(0, WindowClass,
        WideFromUtf8(Translated(forms::Form1Design.Caption)).c_str(), WindowStyle, CW_USEDEFAULT,
        CW_USEDEFAULT, Frame.right - Frame.left, Frame.bottom - Frame.top, nullptr, nullptr,
        m_Instance, this);
    if (m_Window == nullptr) return false;
    CreateMenus();
    CreateControls();
    FitClientArea();
    Form_Load();
    return true;
}

void Form1::FitClientArea()
{
    const int Dpi = m_Controls->DotsPerInch();
    const int Width = TwipsToPixels(forms::Form1Design.ClientWidth, Dpi);
    const int Height = TwipsToPixels(forms::Form1Design.ClientHeight, Dpi);
    // A menu bar that wraps takes more room than the sum reckoned: the
    // client area keeps its size whatever the frame needs.
    RECT Client;
    ::GetClientRect(m_Window, &Client);
    RECT Outer;
    ::GetWindowRect(m_Window, &Outer);
    if (Client.right - Client.left == Width && Client.bottom - Client.top == Height) return;
    ::SetWindowPos(m_Window, nullptr, 0, 0,
        Outer.right - Outer.left + Width - (Client.right - Client.left),
        Outer.bottom - Outer.top + Height - (Client.bottom - Client.top),
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::CreateControls()
{
    // Created in tab order, which the system walks.
    m_Controls = std::make_unique<DesignedControls>(m_Window, forms::Form1Design);
    const auto Control = [this](Form1Control Which) { return (*m_Controls)[forms::Index(Which)]; };
    Frame2 = Control(Form1Control::Frame2);
    Text1 = Control(Form1Control::Text1);
    Command1 = Control(Form1Control::Command1);
    Command2 = Control(Form1Control::Command2);
    Command3 = Control(Form1Control::Command3);
    Frame3 = Control(Form1Control::Frame3);
    Combo1 = Control(Form1Control::Combo1);
}

void Form1::CreateMenus()
{
    HMENU Bar = ::CreateMenu();
    // The entries' identifiers as MenuEntryId numbers them.
    int Next = FirstMenuEntryId;
    for (const forms::MenuDesign& Design : forms::Form1Menus) {
        HMENU Menu = ::CreatePopupMenu();
        for (const forms::MenuEntryDesign& Entry : Design.Entries)
            ::AppendMenuW(
                Menu, MF_STRING, UINT_PTR(Next++), WideFromUtf8(Translated(Entry.Caption)).c_str());
        ::AppendMenuW(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Menu),
            WideFromUtf8(Translated(Design.Caption)).c_str());
    }
    ::SetMenu(m_Window, Bar);
}

void Form1::Form_Load()
{
    ::SetWindowTextW(Text1, L"");
    for (const forms::SizeEntry& Size : forms::SizeEntries(Translated(form_texts::SizeUnit))) {
        const LRESULT Entry = ::SendMessageW(
            Combo1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(Size.Text).c_str()));
        if (Entry >= 0)
            ::SendMessageW(Combo1, CB_SETITEMDATA, WPARAM(Entry), LPARAM(Size.Kilobytes));
    }
    ::SendMessageW(Combo1, CB_SETCURSEL, WPARAM(forms::DefaultSizeEntry), 0);
    for (const Form1Control Button :
        { Form1Control::Command1, Form1Control::Command2, Form1Control::Command3 })
        ::SetWindowTextW((*m_Controls)[forms::Index(Button)],
            WideFromUtf8(Translated(forms::Design(Button).Caption)).c_str());
    m_Focus = Text1;
}

void Form1::ShowCentred(int Show)
{
    CentreOnScreen(m_Window);
    ::ShowWindow(m_Window, Show);
    ::UpdateWindow(m_Window);
    ::SetFocus(Text1);
}

void Form1::RunProcedure(forms::Procedure Click)
{
    if (m_Procedures.Run([this, Click] { (m_Procedures.*Click)(); })) ::DestroyWindow(m_Window);
}

void Form1::OpenGivenFile(const std::string& Path)
{
    m_GivenFile = Path;
    SetBoxText(Path);
    ::PostMessageW(m_Window, GivenFileMessage, 0, 0);
}

void Form1::ShowGivenFile()
{
    if (m_Procedures.Run([this] { m_Procedures.OpenGivenFile(m_GivenFile); }))
        ::DestroyWindow(m_Window);
}

void Form1::mnuChiudi_Click() { ::SendMessageW(m_Window, WM_CLOSE, 0, 0); }
void Form1::mnuAbout_Click() { m_About.Show(); }

void Form1::OnCommand(int Which, int Notification)
{
    if (const int Control = DesignedControlIndex(forms::Form1Design, Which); Control >= 0) {
        // Buttons report clicks.
        const forms::Procedure Click = forms::ButtonProcedure(Form1Control(Control));
        if (Click != nullptr && Notification == BN_CLICKED) RunProcedure(Click);
        return;
    }
    // Menu entries come with no notification.
    const forms::MenuEntryDesign* Entry = Which >= FirstMenuEntryId
        ? forms::MenuEntryAt(std::size_t(Which - FirstMenuEntryId))
        : nullptr;
    if (Entry == nullptr) return;
    switch (Entry->Command) {
    case forms::WindowCommand::SharedProcedure:
        RunProcedure(Entry->Click);
        break;
    case forms::WindowCommand::Close:
        mnuChiudi_Click();
        break;
    case forms::WindowCommand::ShowAbout:
        mnuAbout_Click();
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
    case WM_GETDPISCALEDSIZE: {
        // The frame for the designed client area at the new resolution, so
        // that the rectangle WM_DPICHANGED suggests needs no correction.
        // Left to the system's own reckoning where it cannot tell.
        const int Dpi = int(W);
        SIZE Frame;
        if (!FrameSizeForDpi(TwipsToPixels(forms::Form1Design.ClientWidth, Dpi),
                TwipsToPixels(forms::Form1Design.ClientHeight, Dpi), WindowStyle, 0, true, Dpi,
                Frame))
            break;
        *reinterpret_cast<SIZE*>(L) = Frame;
        return TRUE;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another resolution, or the user changed it:
        // the place the system suggests, and the controls and their faces
        // laid out again at the new resolution.
        const RECT& Suggested = *reinterpret_cast<const RECT*>(L);
        ::SetWindowPos(m_Window, nullptr, Suggested.left, Suggested.top,
            Suggested.right - Suggested.left, Suggested.bottom - Suggested.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_Controls) {
            m_Controls->Rescale(LOWORD(W));
            FitClientArea();
        }
        return 0;
    }
    case WM_SYSCOMMAND:
        // A window manager's close (its button, Alt+F4) comes as this
        // command, which the system drops for a disabled window: a command's
        // message box disables this one, and a close read from the queue in
        // the box's own loop would be lost. During a command it is held
        // here, enabled or not, like WM_CLOSE below.
        if ((W & 0xFFF0) == SC_CLOSE && m_Procedures.HoldClose()) return 0;
        break;
    case WM_CLOSE:
        // A split or join runs inside a command and redraws as it goes: a
        // close asked for meanwhile is carried out once the command ends.
        if (!m_Procedures.HoldClose()) ::DestroyWindow(m_Window);
        return 0;
    case GivenFileMessage:
        ShowGivenFile();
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
