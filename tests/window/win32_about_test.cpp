// SPDX-License-Identifier: GPL-3.0-or-later

// The About box on the system's controls, under Wine: one box at a time,
// its controls in twips, the keys through the dialog manager as the
// program's message loop hands them over, the system-information button,
// and the end of the program with the last window.

#include "resources/resource_ids.h"
#include "tests/support/designed_win32.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "win32/paths.h"
#include "win32about/frm_about.h"
#include "win32host/twips.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

namespace fettarola::testing {
namespace {

using forms::AboutPart;

// The box the running test opened.
win32::frmAbout* About = nullptr;

HWND Item(AboutPart Part) { return GetDlgItem(About->Handle(), win32::AboutControlId(Part)); }

// The box's control at Index of its description.
HWND ItemAt(std::size_t Index)
{
    return GetDlgItem(About->Handle(), win32::DesignedControlId(forms::AboutDesign, Index));
}

// Counts the shown dialog boxes into the int at Count.
BOOL CALLBACK CountShownBoxes(HWND Each, LPARAM Count)
{
    wchar_t Class[16] {};
    GetClassNameW(Each, Class, 16);
    if (std::wstring(Class) == L"#32770" && IsWindowVisible(Each)) ++*reinterpret_cast<int*>(Count);
    return TRUE;
}

// Runs what is waiting as the program's loop does: the box's keys through
// the dialog manager.
void Pump()
{
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
        HWND Box = About != nullptr ? About->Handle() : nullptr;
        if (Box != nullptr && IsDialogMessageW(Box, &Message)) continue;
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
}

// A key pressed where the focus is, as the message loop gets it.
void Press(WPARAM Key)
{
    for (const UINT Kind : { WM_KEYDOWN, WM_KEYUP }) {
        const LPARAM Flags = Kind == WM_KEYUP ? LPARAM(0xC0000001) : LPARAM(1);
        PostMessageW(GetFocus(), Kind, Key, Flags);
        Pump();
    }
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Windows need a driver: Wine has none without an X display unless
        // told to use its null one, as scripts/test-windows.sh does.
        HWND Probe = CreateWindowExW(
            0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        if (Probe == nullptr)
            GTEST_SKIP() << "needs a window driver: an X display, or Wine's null driver "
                            "(HKCU\\Software\\Wine\\Drivers, Graphics=null)";
        DestroyWindow(Probe);
        About = &Opened;
        Opened.Show();
        Pump();
        Box = Opened.Handle();
        ASSERT_NE(Box, nullptr) << "the About box did not open";
    }
    void TearDown() override
    {
        if (Opened.Handle()) DestroyWindow(Opened.Handle());
        Pump();
        About = nullptr;
    }
    ScriptedHost Host;
    ScriptedWindow Window { Host };
    win32::frmAbout Opened { Host, Window };
    HWND Box = nullptr;
};

TEST_F(AboutBoxTest, OpensOnceOwnerlessWithTheFocusOnSystemInfo)
{
    // Opened again while another window is in front: the same box comes
    // to the front.
    HWND Other = CreateWindowExW(0, L"STATIC", L"altra", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
        nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(Other);
    ASSERT_EQ(GetActiveWindow(), Other);
    Opened.Show();
    Pump();
    EXPECT_EQ(Opened.Handle(), Box);
    EXPECT_EQ(GetActiveWindow(), Box);
    DestroyWindow(Other);
    int Boxes = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountShownBoxes, reinterpret_cast<LPARAM>(&Boxes));
    EXPECT_EQ(Boxes, 1);

    EXPECT_EQ(Win32TextOf(Box), "Fettarola 2.0");
    EXPECT_TRUE(IsWindowVisible(Box));
    // Out of the taskbar through a hidden owner of its own, not as a tool
    // window: the caption keeps its icon.
    HWND Owner = GetWindow(Box, GW_OWNER);
    ASSERT_NE(Owner, nullptr);
    EXPECT_FALSE(IsWindowVisible(Owner));
    const auto Style = DWORD(GetWindowLongW(Box, GWL_STYLE));
    const auto ExStyle = DWORD(GetWindowLongW(Box, GWL_EXSTYLE));
    EXPECT_EQ(
        Style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(Style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    EXPECT_EQ(ExStyle & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), 0u);
    EXPECT_NE(SendMessageW(Box, WM_GETICON, ICON_BIG, 0), 0);

    EXPECT_EQ(GetFocus(), Item(AboutPart::cmdSysInfo));
    EXPECT_EQ(SendMessageW(Box, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
}

TEST_F(AboutBoxTest, StandsAsDesigned)
{
    ExpectAsDesigned(Box, forms::AboutDesign, ItemAt);
    // The description in pixels, at the resolution it was drawn for.
    if (win32::ScreenDotsPerInch() == 96) {
        RECT Client {};
        GetClientRect(Box, &Client);
        EXPECT_EQ(Client.right, 397);
        EXPECT_EQ(Client.bottom, 281);
    }
    // The note: nine lines.
    const std::string Note = Win32TextOf(Item(AboutPart::Text1));
    std::size_t Lines = 1;
    for (std::size_t At = Note.find("\r\n"); At != std::string::npos;
         At = Note.find("\r\n", At + 2))
        ++Lines;
    EXPECT_EQ(Lines, 9u);
    // A credit too wide for its place is cut, never wrapped over the next.
    for (const AboutPart Id : { AboutPart::Label2, AboutPart::Label3, AboutPart::Label4 })
        EXPECT_EQ(GetWindowLongW(Item(Id), GWL_STYLE) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
}

// Moved to a monitor of 144 dpi: the system suggests the frame for the
// client area the box asked for, and the box lays its controls and faces
// out again at that resolution.
TEST_F(AboutBoxTest, LaysItselfOutAgainAtANewResolution)
{
    SIZE Asked {};
    SendMessageW(Box, WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&Asked));
    EXPECT_EQ(GetWindowLongPtrW(Box, DWLP_MSGRESULT), TRUE);
    RECT Frame { 0, 0, win32::TwipsToPixels(forms::AboutDesign.ClientWidth, 144),
        win32::TwipsToPixels(forms::AboutDesign.ClientHeight, 144) };
    AdjustWindowRectEx(&Frame, DWORD(GetWindowLongW(Box, GWL_STYLE)), FALSE,
        DWORD(GetWindowLongW(Box, GWL_EXSTYLE)));
    OffsetRect(&Frame, 40 - Frame.left, 30 - Frame.top);
    SendMessageW(Box, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&Frame));
    RECT Placed {};
    GetWindowRect(Box, &Placed);
    EXPECT_EQ(Placed.left, 40);
    EXPECT_EQ(Placed.top, 30);
    ExpectAsDesigned(Box, forms::AboutDesign, ItemAt, 144);
}

TEST_F(AboutBoxTest, PicturesAndColours)
{
    auto Icon = reinterpret_cast<HICON>(SendMessageW(Item(AboutPart::Image1), STM_GETICON, 0, 0));
    ASSERT_NE(Icon, nullptr) << "no icon: are the resources linked?";
    ICONINFO Info {};
    ASSERT_TRUE(GetIconInfo(Icon, &Info));
    BITMAP Picture {};
    GetObjectW(Info.hbmColor ? Info.hbmColor : Info.hbmMask, sizeof Picture, &Picture);
    EXPECT_EQ(Picture.bmWidth, 32);
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);

    auto Logo = reinterpret_cast<HBITMAP>(
        SendMessageW(Item(AboutPart::Image2), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(Logo, nullptr);
    GetObjectW(Logo, sizeof Picture, &Picture);
    EXPECT_EQ(Picture.bmWidth, 78);
    EXPECT_EQ(Picture.bmHeight, 24);
    EXPECT_TRUE(GetWindowLongW(Item(AboutPart::Image2), GWL_STYLE) & WS_BORDER);

    // Frames and labels ask the box for their colours.
    for (const AboutPart Id :
        { AboutPart::Frame1, AboutPart::Frame2, AboutPart::Label1, AboutPart::Label4 }) {
        HDC Paint = GetDC(Item(Id));
        const LRESULT Brush = SendMessageW(
            Box, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(Paint), LPARAM(Item(Id)));
        EXPECT_EQ(Brush, reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INACTIVEBORDER)));
        EXPECT_EQ(GetBkColor(Paint), GetSysColor(COLOR_INACTIVEBORDER));
        ReleaseDC(Item(Id), Paint);
    }
}

// The window a tooltip control that Owner owns, or nullptr.
struct TipSearch {
    HWND Owner;
    HWND Found;
};
BOOL CALLBACK FindTip(HWND Each, LPARAM Search)
{
    auto& Wanted = *reinterpret_cast<TipSearch*>(Search);
    wchar_t Class[32] {};
    GetClassNameW(Each, Class, 32);
    if (std::wstring(Class) == TOOLTIPS_CLASSW && GetWindow(Each, GW_OWNER) == Wanted.Owner)
        Wanted.Found = Each;
    return Wanted.Found == nullptr;
}

TEST_F(AboutBoxTest, TheSiteFrameHasItsTip)
{
    TipSearch Search { Box, nullptr };
    EnumThreadWindows(GetCurrentThreadId(), FindTip, reinterpret_cast<LPARAM>(&Search));
    ASSERT_NE(Search.Found, nullptr) << "no tooltip";
    ASSERT_EQ(SendMessageW(Search.Found, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t Text[80] {};
    TOOLINFOW Tool {};
    Tool.cbSize = TTTOOLINFOW_V2_SIZE;
    Tool.lpszText = Text;
    ASSERT_TRUE(SendMessageW(Search.Found, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&Tool)));
    EXPECT_EQ(Utf8FromWide(Text), "Esempio - il sito degli esempi");
    // Over the frame, which lets the mouse through to the box.
    RECT Frame {};
    GetWindowRect(Item(AboutPart::Frame1), &Frame);
    MapWindowPoints(HWND_DESKTOP, Box, reinterpret_cast<POINT*>(&Frame), 2);
    EXPECT_EQ(Tool.hwnd, Box);
    EXPECT_TRUE(EqualRect(&Tool.rect, &Frame));
}

struct KeyCase {
    const char* Name;
    AboutPart Focused;
    WPARAM Key;
    AboutPart FocusAfter; // when the box stays open
    bool Closes;
    bool StartsTool;
};

void PrintTo(const KeyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class AboutBoxKeys : public AboutBoxTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(AboutBoxKeys, GoThroughTheDialogManager)
{
    const KeyCase& Case = GetParam();
    SendMessageW(Box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(Case.Focused)), TRUE);
    ASSERT_EQ(GetFocus(), Item(Case.Focused));

    Press(Case.Key);

    EXPECT_EQ(Opened.Handle() == nullptr, Case.Closes);
    EXPECT_FALSE(IsWindow(Box) && Case.Closes);
    if (!Case.Closes) {
        EXPECT_EQ(GetFocus(), Item(Case.FocusAfter));
    }
    // The tool is launched when the registry names it; otherwise the one
    // message says it is not available.
    const std::vector<RecordedMessage> Messages = Host.Messages();
    EXPECT_EQ(Window.Launched.size() + Messages.size(), Case.StartsTool ? 1u : 0u);
    for (const RecordedMessage& Message : Messages) {
        EXPECT_EQ(Message.Text, "Informazioni sul sistema non disponibili");
        EXPECT_EQ(Message.Kind, MessageKind::PlainMessage);
        EXPECT_EQ(Message.Title, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutBoxKeys,
    ::testing::Values(KeyCase { "TabFromSystemInfoToOK", AboutPart::cmdSysInfo, VK_TAB,
                          AboutPart::cmdOK, false, false },
        KeyCase { "TabFromOKToTheNote", AboutPart::cmdOK, VK_TAB, AboutPart::Text1, false, false },
        KeyCase { "TabFromTheNoteToSystemInfo", AboutPart::Text1, VK_TAB, AboutPart::cmdSysInfo,
            false, false },
        KeyCase { "EnterOnSystemInfoStartsTheTool", AboutPart::cmdSysInfo, VK_RETURN,
            AboutPart::cmdSysInfo, false, true },
        KeyCase { "EnterOnOKCloses", AboutPart::cmdOK, VK_RETURN, {}, true, false },
        KeyCase { "EnterInTheNotePressesOK", AboutPart::Text1, VK_RETURN, {}, true, false },
        KeyCase { "EscOnSystemInfoCloses", AboutPart::cmdSysInfo, VK_ESCAPE, {}, true, false },
        KeyCase { "EscInTheNoteCloses", AboutPart::Text1, VK_ESCAPE, {}, true, false }),
    [](const ::testing::TestParamInfo<KeyCase>& Info) { return std::string(Info.param.Name); });

TEST_F(AboutBoxTest, OpensAgainFromItsDesignedState)
{
    SetWindowTextW(Item(AboutPart::Text1), L"cambiato");
    SendMessageW(Box, WM_COMMAND, IDOK, 0);
    Pump();
    ASSERT_EQ(Opened.Handle(), nullptr);
    Opened.Show();
    Pump();
    ASSERT_NE(Opened.Handle(), nullptr);
    EXPECT_EQ(Win32TextOf(Item(AboutPart::Text1)).rfind("Grazie", 0), 0u);
}

} // namespace
} // namespace fettarola::testing
