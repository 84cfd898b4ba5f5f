// SPDX-License-Identifier: GPL-3.0-or-later

// The Win32 main window as its user meets it: what it shows at start, and
// its buttons and menu entries running the shared procedures over its own
// controls. The windows go to Wine's null driver (scripts/test-windows.sh);
// where no window can be made at all, the tests skip.

#include "engine/split_file.h"
#include "tests/support/designed_win32.h"
#include "tests/support/recording_engine.h"
#include "tests/support/scoped_catalogue.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"
#include "win32/paths.h"
#include "win32host/twips.h"
#include "win32window/form1.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace fettarola::testing {
namespace {

using forms::Form1Control;
using forms::Form1MenuEntry;
using win32::ControlId;
using win32::MenuEntryId;

void SetBox(HWND Box, const std::string& Text)
{
    ::SetWindowTextW(Box, WideFromUtf8(Text).c_str());
}

struct Bench {
    Bench()
        : Window(Host)
        , Form(::GetModuleHandleW(nullptr), Host, Window, Engine)
    {
        Created = Form.Create();
    }
    void Press(int Which)
    {
        ::SendMessageW(Form.Handle(), WM_COMMAND, MAKEWPARAM(int(Which), BN_CLICKED),
            reinterpret_cast<LPARAM>(::GetDlgItem(Form.Handle(), int(Which))));
    }
    void Choose(int Entry)
    {
        ::SendMessageW(Form.Handle(), WM_COMMAND, MAKEWPARAM(int(Entry), 0), 0);
    }

    TempFolder Folder;
    ScriptedHost Host;
    ScriptedWindow Window;
    RecordingEngine Engine;
    win32::Form1 Form;
    bool Created = false;
};

#define NEEDS_A_WINDOW(B)                                                                          \
    if (!(B).Created) GTEST_SKIP() << NoWindowHere

TEST(Win32Form1Test, StartsEmptyWith1900KbSelectedAndItsControlsInPlace)
{
    Bench B;
    NEEDS_A_WINDOW(B);
    HWND Main = B.Form.Handle();
    EXPECT_EQ(TextOf(Main), L"Fettarola");
    EXPECT_EQ(TextOf(B.Form.Text1), L"");
    EXPECT_EQ(TextOf(B.Form.Command1), L"CERCA");
    EXPECT_EQ(TextOf(B.Form.Command2), L"Suddividi");
    EXPECT_EQ(TextOf(B.Form.Command3), L"Unisci");
    EXPECT_EQ(TextOf(B.Form.Frame2), L"Seleziona il file");
    EXPECT_EQ(TextOf(B.Form.Frame3), L"Seleziona le dimensioni");
    ASSERT_EQ(::SendMessageW(B.Form.Combo1, CB_GETCOUNT, 0, 0), 19);
    for (int Entry = 0; Entry < 19; ++Entry) {
        wchar_t Text[32] = {};
        ::SendMessageW(B.Form.Combo1, CB_GETLBTEXT, WPARAM(Entry), reinterpret_cast<LPARAM>(Text));
        EXPECT_EQ(std::wstring(Text), std::to_wstring(100 * (Entry + 1)) + L" Kb");
        EXPECT_EQ(
            ::SendMessageW(B.Form.Combo1, CB_GETITEMDATA, WPARAM(Entry), 0), 100 * (Entry + 1));
    }
    EXPECT_EQ(::SendMessageW(B.Form.Combo1, CB_GETCURSEL, 0, 0), 18);
    EXPECT_EQ(TextOf(B.Form.Combo1), L"1900 Kb");

    // Fixed in size, no maximise button; the controls as described.
    const LONG_PTR Style = ::GetWindowLongPtrW(Main, GWL_STYLE);
    EXPECT_EQ(Style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    EXPECT_NE(Style & WS_MINIMIZEBOX, 0);
    ExpectAsDesigned(Main, forms::Form1Design, [Main](std::size_t Index) {
        return ::GetDlgItem(Main, win32::DesignedControlId(forms::Form1Design, Index));
    });

    // The menus, in order, with their access keys.
    HMENU Bar = ::GetMenu(Main);
    ASSERT_EQ(::GetMenuItemCount(Bar), 2);
    EXPECT_EQ(MenuText(Bar, 0), L"&File");
    EXPECT_EQ(MenuText(Bar, 1), L"&?");
    HMENU File = ::GetSubMenu(Bar, 0);
    ASSERT_EQ(::GetMenuItemCount(File), 4);
    EXPECT_EQ(MenuText(File, 0), L"Seleziona File");
    EXPECT_EQ(MenuText(File, 3), L"Chiudi");
    EXPECT_EQ(MenuText(::GetSubMenu(Bar, 1), 0), L"&Informazioni su..");

    // The window's own handles on its controls, and the menu entries'
    // identifiers, are the rows' of the description.
    const std::pair<HWND, Form1Control> Handles[] = {
        { B.Form.Frame2, Form1Control::Frame2 },
        { B.Form.Text1, Form1Control::Text1 },
        { B.Form.Command1, Form1Control::Command1 },
        { B.Form.Command2, Form1Control::Command2 },
        { B.Form.Command3, Form1Control::Command3 },
        { B.Form.Frame3, Form1Control::Frame3 },
        { B.Form.Combo1, Form1Control::Combo1 },
    };
    for (const auto& [Made, Row] : Handles)
        EXPECT_EQ(Made, ::GetDlgItem(Main, ControlId(Row))) << forms::Design(Row).Name;
    for (std::size_t Entry = 0; Entry < forms::MenuEntryCount(); ++Entry) {
        wchar_t Text[64] = {};
        ::GetMenuStringW(Bar, UINT(MenuEntryId(Form1MenuEntry(Entry))), Text, 64, MF_BYCOMMAND);
        EXPECT_EQ(Utf8FromWide(Text), forms::MenuEntryAt(Entry)->Caption);
    }

    // Tab walks the controls in their order, round to the name box.
    HWND At = B.Form.Text1;
    for (HWND Next :
        { B.Form.Command1, B.Form.Command2, B.Form.Command3, B.Form.Combo1, B.Form.Text1 }) {
        HWND Following = ::GetNextDlgTabItem(Main, At, FALSE);
        EXPECT_TRUE(Following == Next || ::GetParent(Following) == Next);
        At = Next;
    }
}

// The English catalogue's unit is the Italian one: a unit of the test's own
// shows that the list takes it from the catalogue, and that its entries
// still stand for their sizes.
TEST(Win32Form1Test, TakesTheSizeUnitFromTheCatalogue)
{
    const ScopedCatalogue Units { { " Kb", " KiB" } };
    Bench B;
    NEEDS_A_WINDOW(B);
    wchar_t First[32] = {};
    ::SendMessageW(B.Form.Combo1, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(First));
    EXPECT_EQ(std::wstring(First), L"100 KiB");
    EXPECT_EQ(TextOf(B.Form.Combo1), L"1900 KiB");
    B.Folder.Write("big.bin", PatternBytes(1945600 + 1000));
    SetBox(B.Form.Text1, B.Folder.path() + "/big.bin");
    B.Press(ControlId(Form1Control::Command2));
    EXPECT_EQ(B.Engine.Calls,
        std::vector<std::string> { "SplitFile(" + B.Folder.path() + "/big.bin, 1900)" });
    EXPECT_EQ(B.Host.Messages().size(), 1u);
}

// Both windows open where every window of the program opens: the frame in
// the middle of the work area of its monitor, the part panels leave free.
// (Wine's monitors have no panels: there the work area is the screen.)
TEST(Win32Form1Test, BothWindowsOpenCentredOnTheWorkArea)
{
    Bench B;
    NEEDS_A_WINDOW(B);
    B.Form.ShowCentred(SW_SHOWNOACTIVATE);
    B.Form.About().Show();
    const HWND About = B.Form.About().Handle();
    ASSERT_NE(About, nullptr);
    for (const HWND Window : { B.Form.Handle(), About }) {
        SCOPED_TRACE(Window == About ? "the About box" : "the main window");
        MONITORINFO Monitor {};
        Monitor.cbSize = sizeof Monitor;
        ASSERT_TRUE(
            ::GetMonitorInfoW(::MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &Monitor));
        const RECT& Area = Monitor.rcWork;
        RECT Frame {};
        ::GetWindowRect(Window, &Frame);
        EXPECT_EQ(Frame.left,
            forms::CentredStart(Area.left, Area.right - Area.left, Frame.right - Frame.left));
        EXPECT_EQ(Frame.top,
            forms::CentredStart(Area.top, Area.bottom - Area.top, Frame.bottom - Frame.top));
    }
    ::DestroyWindow(About);
}

// Moved to a monitor of 144 dpi: the window takes the place the system
// suggests, with its client area as designed at that resolution, and its
// controls and their face laid out again.
TEST(Win32Form1Test, LaysItselfOutAgainAtANewResolution)
{
    Bench B;
    NEEDS_A_WINDOW(B);
    HWND Main = B.Form.Handle();
    LOGFONTW Before {};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(B.Form.Text1, WM_GETFONT, 0, 0)),
                  sizeof Before, &Before),
        0);
    const int Was = win32::ScreenDotsPerInch();
    RECT Suggested { 30, 20, 30 + 400, 20 + 300 };
    ::SendMessageW(Main, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&Suggested));
    RECT Placed {};
    ::GetWindowRect(Main, &Placed);
    EXPECT_EQ(Placed.left, 30);
    EXPECT_EQ(Placed.top, 20);
    ExpectAsDesigned(
        Main, forms::Form1Design,
        [Main](std::size_t Index) {
            return ::GetDlgItem(Main, win32::DesignedControlId(forms::Form1Design, Index));
        },
        144);
    // The system's face, made for the system's resolution, scaled to the
    // new one.
    LOGFONTW After {};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(B.Form.Text1, WM_GETFONT, 0, 0)),
                  sizeof After, &After),
        0);
    EXPECT_EQ(After.lfHeight, MulDiv(Before.lfHeight, 144, Was));
    EXPECT_EQ(std::wstring(After.lfFaceName), std::wstring(Before.lfFaceName));

    // And back.
    ::SendMessageW(Main, WM_DPICHANGED, MAKEWPARAM(Was, Was), reinterpret_cast<LPARAM>(&Suggested));
    ExpectAsDesigned(Main, forms::Form1Design, [Main](std::size_t Index) {
        return ::GetDlgItem(Main, win32::DesignedControlId(forms::Form1Design, Index));
    });
}

TEST(Win32Form1Test, ButtonsAndMenuEntriesRunTheProceduresOverTheControls)
{
    struct Case {
        const char* What;
        std::string Box; // $D: the folder
        int Select; // the list's entry chosen, -1 for none
        std::wstring Typed; // written into the list's field, when not empty
        int Which;
        std::vector<std::string> Calls;
        std::vector<std::string> Messages;
        std::string BoxAfter;
    };
    const std::string Done = "Operazione completata correttamente. Il file è stato suddiviso";
    const Case Cases[] = {
        { "split button, the list untouched, the name trimmed", "  $D/big.bin ", 18, L"",
            ControlId(Form1Control::Command2), { "SplitFile($D/big.bin, 1900)" }, { Done },
            "$D/big.bin" },
        { "split menu, another entry chosen", "$D/big.bin", 3, L"",
            MenuEntryId(Form1MenuEntry::mnuSuddividi), { "SplitFile($D/big.bin, 400)" },
            { Done + "." }, "$D/big.bin" },
        { "split button, a size typed into the list", "$D/big.bin", 18, L"700 Kb",
            ControlId(Form1Control::Command2), { "SplitFile($D/big.bin, 700)" }, { Done },
            "$D/big.bin" },
        { "split button, a size the list cannot take", "$D/big.bin", 18, L"grande",
            ControlId(Form1Control::Command2), {}, { "Scegli" }, "$D/big.bin" },
        { "join menu, a name not ending in 000", "$D/big.bin", 18, L"",
            MenuEntryId(Form1MenuEntry::mnuUnisci), {},
            { "Non è un'estensione valida per un file suddiviso. Devi selezionare il primo dei "
              "file." },
            "$D/big.bin" },
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.What);
        Bench B;
        NEEDS_A_WINDOW(B);
        const std::string Big = B.Folder.Write("big.bin", PatternBytes(1945600 + 1000));
        auto In = [&](std::string Text) {
            if (const auto At = Text.find("$D"); At != std::string::npos)
                Text.replace(At, 2, B.Folder.path());
            return Text;
        };
        SetBox(B.Form.Text1, In(Each.Box));
        ::SendMessageW(B.Form.Combo1, CB_SETCURSEL, WPARAM(Each.Select), 0);
        if (!Each.Typed.empty()) ::SetWindowTextW(B.Form.Combo1, Each.Typed.c_str());
        if (Each.Which == ControlId(Form1Control::Command2))
            B.Press(Each.Which);
        else
            B.Choose(Each.Which);
        std::vector<std::string> Calls;
        for (const std::string& Call : Each.Calls)
            Calls.push_back(In(Call));
        EXPECT_EQ(B.Engine.Calls, Calls);
        const std::vector<RecordedMessage> Shown = B.Host.Messages();
        ASSERT_EQ(Shown.size(), Each.Messages.size());
        for (std::size_t At = 0; At < Shown.size(); ++At)
            EXPECT_TRUE(Shown[At].Text.starts_with(Each.Messages[At])) << Shown[At].Text;
        const std::string BoxAfter = In(Each.BoxAfter);
        EXPECT_EQ(TextOf(B.Form.Text1), std::wstring(BoxAfter.begin(), BoxAfter.end()));
    }
}

// A set without its sums file joins by its headers, and the success says
// that nothing else was checked.
TEST(Win32Form1Test, AJoinWithoutSumsSaysThatOnlyTheHeadersWereChecked)
{
    const std::string HeadersOnly = " Accanto ai pezzi non c'era il file delle somme: sono state "
                                    "verificate solo le loro intestazioni, non il contenuto.";
    const std::pair<int, std::string> Cases[] = {
        { ControlId(Form1Control::Command3),
            "Operazione completata correttamente. il file è stato ricomposto." },
        { MenuEntryId(Form1MenuEntry::mnuUnisci), "File ricomposto!" },
    };
    for (const auto& [Which, Success] : Cases) {
        SCOPED_TRACE(Success);
        Bench B;
        NEEDS_A_WINDOW(B);
        ScriptedHost Splitter;
        ASSERT_TRUE(SplitFile(Splitter, B.Folder.Write("prova.zip", PatternBytes(250000)), 100));
        for (const char* Name : { "prova.zip", "prova.zip.xxh128" })
            ASSERT_TRUE(::DeleteFileW(WidePath(B.Folder / Name).c_str()));
        SetBox(B.Form.Text1, B.Folder / "prova.000");
        B.Host.Answers = { MessageAnswer::Yes };
        if (Which == ControlId(Form1Control::Command3))
            B.Press(Which);
        else
            B.Choose(Which);
        std::vector<std::string> Shown;
        for (const RecordedMessage& Message : B.Host.Messages())
            Shown.push_back(Message.Text);
        EXPECT_EQ(
            Shown, (std::vector<std::string> { "Ricompongo il file?", Success + HeadersOnly }));
        EXPECT_EQ(SizeOf(B.Folder / "prova.zip"), 250000);
    }
}

// "fettarola.exe FILE", as Explorer's verbs start it: the name goes into the
// box at once; a first piece that exists is joined as the browse button
// joins one chosen, but only once the window's messages run.
TEST(Win32Form1Test, AFileGivenOnTheCommandLineGoesIntoTheBoxAndAFirstPieceIsJoined)
{
    struct Case {
        const char* What;
        std::string Given; // in the folder, which holds big.bin and prova.000 to prova.002
        std::vector<MessageAnswer> Answers;
        std::vector<std::string> Calls;
        std::vector<std::string> Messages;
        bool Joined; // prova.zip made again from its pieces
    };
    const std::string Question = "Ricompongo il file?";
    const Case Cases[] = {
        { "a plain file: only the box", "big.bin", {}, {}, {}, false },
        { "a first piece, Yes: joined", "prova.000", { MessageAnswer::Yes },
            { "AssembleFile($D/prova.000)" }, { Question }, true },
        { "a first piece, No: nothing joined", "prova.000", { MessageAnswer::No },
            { "AssembleFile($D/prova.000)" }, { Question }, false },
        { "a second piece: only the box", "prova.001", {}, {}, {}, false },
        { "a missing file: as if typed", "manca.bin", {}, {}, {}, false },
        { "a missing first piece: as if typed", "manca.000", {}, {}, {}, false },
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.What);
        Bench B;
        NEEDS_A_WINDOW(B);
        B.Folder.Write("big.bin", PatternBytes(1000));
        ScriptedHost Splitter;
        ASSERT_TRUE(SplitFile(Splitter, B.Folder.Write("prova.zip", PatternBytes(250000)), 100));
        ASSERT_TRUE(::DeleteFileW(WidePath(B.Folder / "prova.zip").c_str()));
        B.Host.Answers.assign(Each.Answers.begin(), Each.Answers.end());
        const std::string Given = B.Folder / Each.Given;

        B.Form.OpenGivenFile(Given);
        EXPECT_EQ(TextOf(B.Form.Text1), WideFromUtf8(Given));
        EXPECT_TRUE(B.Host.Messages().empty()) << "asked before the window's messages ran";
        MSG Message;
        while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&Message);

        std::vector<std::string> Calls;
        for (std::string Call : Each.Calls)
            Calls.push_back(Call.replace(Call.find("$D"), 2, B.Folder.path()));
        EXPECT_EQ(B.Engine.Calls, Calls);
        std::vector<std::string> Shown;
        for (const RecordedMessage& Asked : B.Host.Messages())
            Shown.push_back(Asked.Text);
        EXPECT_EQ(Shown, Each.Messages);
        EXPECT_TRUE(B.Host.Answers.empty());
        EXPECT_EQ(SizeOf(B.Folder / "prova.zip"), Each.Joined ? 250000 : -1);
        EXPECT_EQ(TextOf(B.Form.Text1), WideFromUtf8(Given));
    }
}

TEST(Win32Form1Test, ACloseAskedForDuringACommandWaitsForItsEnd)
{
    // The close comes while the joiner's question is open: sent as the
    // close of the File menu does, or posted by the window manager (its
    // button, Alt+F4) and read by the box's own loop, which has disabled
    // the window meanwhile, as a modal box does.
    enum class Route { Sent, PostedWhileDisabled };
    struct ClosingHost : ScriptedHost {
        HWND Window = nullptr;
        Route How = Route::Sent;
        std::vector<bool> Open;
        MessageAnswer ShowMessage(
            const std::string& Text, MessageKind Kind, const std::string& Title) override
        {
            if (Kind == MessageKind::ConfirmQuestion) {
                if (How == Route::Sent) {
                    ::SendMessageW(Window, WM_CLOSE, 0, 0);
                } else {
                    ::PostMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
                    ::EnableWindow(Window, FALSE);
                    MSG Message;
                    while (::PeekMessageW(&Message, Window, 0, 0, PM_REMOVE))
                        ::DispatchMessageW(&Message);
                    ::EnableWindow(Window, TRUE);
                }
                Open.push_back(::IsWindow(Window) != FALSE);
            }
            return ScriptedHost::ShowMessage(Text, Kind, Title);
        }
    };
    for (const Route How : { Route::Sent, Route::PostedWhileDisabled }) {
        SCOPED_TRACE(How == Route::Sent ? "sent" : "posted while disabled");
        TempFolder Folder;
        ClosingHost Host;
        Host.How = How;
        ScriptedWindow Window(Host);
        RecordingEngine Engine;
        win32::Form1 Form(::GetModuleHandleW(nullptr), Host, Window, Engine);
        if (!Form.Create()) GTEST_SKIP() << NoWindowHere;
        Host.Window = Form.Handle();
        Host.Answers = { MessageAnswer::No };
        SetBox(Form.Text1, Folder.Write("x.000", "niente"));
        ::SendMessageW(
            Form.Handle(), WM_COMMAND, MAKEWPARAM(MenuEntryId(Form1MenuEntry::mnuUnisci), 0), 0);
        EXPECT_EQ(Host.Open, std::vector<bool> { true });
        EXPECT_EQ(Host.Messages().size(), 2u); // the question, then the join's failure
        EXPECT_FALSE(::IsWindow(Host.Window));
        // The program would end now: take the quit message the window left.
        MSG Quit;
        ::PeekMessageW(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
}

} // namespace
} // namespace fettarola::testing
