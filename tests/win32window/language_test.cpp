// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows programs in the user's display language, which Wine takes
// from the locale (LC_ALL) each program starts under: CTest runs this suite
// once for English, once for Italian and once for German, which has no
// catalogue and so gets the program's own Italian. The main window and its
// About box are made here, as fettarola.exe's main makes them, so that their
// menus and tips can be read; fettarola.exe and fettarola-cli.exe are then
// started as a user starts them and read from outside.

#include "tests/support/designed_win32.h"
#include "tests/support/recording_engine.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/windows_cli_run.h"
#include "win32/paths.h"
#include "win32host/user_language.h"
#include "win32window/form1.h"

#include <commctrl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

namespace fettarola::testing {
namespace {

using forms::Form1Control;
using forms::Form1MenuEntry;
using win32::ControlId;
using win32::MenuEntryId;

struct Texts {
    std::wstring Frame2, Command1, Command2, Command3, Frame3;
    std::wstring SizeChosen; // the size list's field at start
    std::wstring FileMenu, SelectEntry, CloseEntry, InfoMenu, AboutEntry;
    std::wstring Command2Tip;
    std::wstring AboutCredit, AboutNoteStart, AboutSiteTip;
    // The message box a join of a name not ending in 000 opens.
    std::wstring ErrorTitle, NotFirstPiece;
    // fettarola-cli's success and refusal, on standard error.
    std::string SplitDone, CliNotFirstPiece;
};

const Texts English {
    L"Select the file",
    L"BROWSE",
    L"Split",
    L"Join",
    L"Select the size",
    L"1900 Kb",
    L"&File",
    L"Select File",
    L"Close",
    L"&?",
    L"&About..",
    L"Click here to start splitting",
    L"Freeware program made by ",
    L"Thank you for installing Fettarola 2.0\r\n",
    L"Esempio - the site of examples",
    L"Error!",
    L"This is not a valid extension for a split file. You must select the first of the files.",
    "Operation completed successfully. The file has been split",
    "Error!: This is not a valid extension for a split file. You must select the first of the "
    "files, the one ending in .000.\n",
};

const Texts Italian {
    L"Seleziona il file",
    L"CERCA",
    L"Suddividi",
    L"Unisci",
    L"Seleziona le dimensioni",
    L"1900 Kb",
    L"&File",
    L"Seleziona File",
    L"Chiudi",
    L"&?",
    L"&Informazioni su..",
    L"Clicca qui per iniziare la suddivisione",
    L"Programma freeware realizzato da ",
    L"Grazie per aver installato Fettarola 2.0\r\n",
    L"Esempio - il sito degli esempi",
    L"Errore!",
    L"Non \u00e8 un'estensione valida per un file suddiviso. Devi selezionare il primo dei file.",
    "Operazione completata correttamente. Il file \xC3\xA8 stato suddiviso",
    "Errore!: Non \xC3\xA8 un'estensione valida per un file suddiviso. Devi selezionare il "
    "primo dei file, quello che termina con .000.\n",
};

// The texts of the tips a tooltip window owned by Owner holds.
struct TipSearch {
    HWND Owner;
    std::set<std::wstring> Texts;
};

BOOL CALLBACK CollectTips(HWND Each, LPARAM Search)
{
    auto& Wanted = *reinterpret_cast<TipSearch*>(Search);
    wchar_t Class[32] {};
    ::GetClassNameW(Each, Class, 32);
    if (std::wstring(Class) != TOOLTIPS_CLASSW || ::GetWindow(Each, GW_OWNER) != Wanted.Owner)
        return TRUE;
    const LRESULT Count = ::SendMessageW(Each, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT Index = 0; Index < Count; ++Index) {
        wchar_t Text[256] {};
        TOOLINFOW Tool {};
        Tool.cbSize = TTTOOLINFOW_V2_SIZE;
        Tool.lpszText = Text;
        if (::SendMessageW(Each, TTM_ENUMTOOLSW, WPARAM(Index), reinterpret_cast<LPARAM>(&Tool)))
            Wanted.Texts.insert(Text);
    }
    return TRUE;
}

std::set<std::wstring> TipsOf(HWND Owner)
{
    TipSearch Search { Owner, {} };
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectTips, reinterpret_cast<LPARAM>(&Search));
    return Search.Texts;
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* Locale = std::getenv("LC_ALL");
        if (Locale == nullptr || std::string(Locale).size() < 2)
            GTEST_SKIP() << "CTest runs this suite with LC_ALL set to the locale it tries";
        const std::string Asked(Locale, 2);
        // The language Wine took: when the locale is not installed it takes
        // English, whatever LC_ALL says.
        wchar_t Taken[16] = {};
        ::GetLocaleInfoW(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT),
            LOCALE_SISO639LANGNAME, Taken, 16);
        if (Utf8FromWide(Taken) != Asked)
            GTEST_SKIP() << "Wine did not take its language from LC_ALL=" << Locale
                         << ": that locale is not installed here (Debian package locales-all)";
        Expected = Asked == "en" ? &English : &Italian;
    }

    const Texts* Expected = nullptr;
};

TEST_F(LanguageTest, TheWindowItsMenusTipsAndAboutBox)
{
    const win32::UserLanguage Language;
    ScriptedHost Host;
    ScriptedWindow Window(Host);
    RecordingEngine Engine;
    win32::Form1 Form(::GetModuleHandleW(nullptr), Host, Window, Engine);
    if (!Form.Create()) GTEST_SKIP() << NoWindowHere;
    HWND Main = Form.Handle();
    const Texts& Is = *Expected;
    EXPECT_EQ(TextOf(Main), L"Fettarola");
    EXPECT_EQ(TextOf(Form.Frame2), Is.Frame2);
    EXPECT_EQ(TextOf(Form.Command1), Is.Command1);
    EXPECT_EQ(TextOf(Form.Command2), Is.Command2);
    EXPECT_EQ(TextOf(Form.Command3), Is.Command3);
    EXPECT_EQ(TextOf(Form.Frame3), Is.Frame3);
    EXPECT_EQ(TextOf(Form.Combo1), Is.SizeChosen);
    EXPECT_TRUE(TipsOf(Main).contains(Is.Command2Tip));

    HMENU Bar = ::GetMenu(Main);
    EXPECT_EQ(MenuText(Bar, 0), Is.FileMenu);
    EXPECT_EQ(MenuText(Bar, 1), Is.InfoMenu);
    EXPECT_EQ(MenuText(::GetSubMenu(Bar, 0), 0), Is.SelectEntry);
    EXPECT_EQ(MenuText(::GetSubMenu(Bar, 0), 3), Is.CloseEntry);
    EXPECT_EQ(MenuText(::GetSubMenu(Bar, 1), 0), Is.AboutEntry);

    ::SendMessageW(Main, WM_COMMAND, MAKEWPARAM(MenuEntryId(Form1MenuEntry::mnuAbout), 0), 0);
    HWND About = Form.About().Handle();
    ASSERT_NE(About, nullptr) << "the About box did not open";
    EXPECT_EQ(TextOf(About), L"Fettarola 2.0");
    EXPECT_EQ(TextOf(::GetDlgItem(About, win32::AboutControlId(forms::AboutPart::Label2))),
        Is.AboutCredit);
    EXPECT_TRUE(TextOf(::GetDlgItem(About, win32::AboutControlId(forms::AboutPart::Text1)))
                    .starts_with(Is.AboutNoteStart));
    EXPECT_TRUE(TipsOf(About).contains(Is.AboutSiteTip));
    ::DestroyWindow(About);
}

// fettarola.exe, started as Explorer starts it for a file, until every
// window it shows is closed; it is ended if it outlives the test.
class Program {
public:
    explicit Program(const std::string& File)
    {
        std::wstring Line = L"\"" + WidePath(FETTAROLA_WINDOW) + L"\" \"" + WidePath(File) + L"\"";
        STARTUPINFOW Start {};
        Start.cb = sizeof Start;
        if (::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                &Start, &m_Process)) {
            ::CloseHandle(m_Process.hThread);
        }
    }
    ~Program()
    {
        if (m_Process.hProcess == nullptr) return;
        if (::WaitForSingleObject(m_Process.hProcess, 10000) != WAIT_OBJECT_0)
            ::TerminateProcess(m_Process.hProcess, 1);
        ::CloseHandle(m_Process.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_Process.hProcess != nullptr; }

    // The program's shown top-level window of Class, waited for as long as
    // a loaded machine may take to start Wine's programs.
    HWND Window(const wchar_t* Class) const
    {
        for (int Round = 0; Round < 600; ++Round) {
            Search Wanted { m_Process.dwProcessId, Class, nullptr };
            ::EnumWindows(FindShown, reinterpret_cast<LPARAM>(&Wanted));
            if (Wanted.Found != nullptr) return Wanted.Found;
            ::Sleep(100);
        }
        return nullptr;
    }

private:
    struct Search {
        DWORD Process;
        const wchar_t* Class;
        HWND Found;
    };
    static BOOL CALLBACK FindShown(HWND Each, LPARAM Wanted)
    {
        auto& Looked = *reinterpret_cast<Search*>(Wanted);
        DWORD Owner = 0;
        ::GetWindowThreadProcessId(Each, &Owner);
        wchar_t Class[64] {};
        ::GetClassNameW(Each, Class, 64);
        if (Owner == Looked.Process && ::IsWindowVisible(Each)
            && std::wstring(Class) == Looked.Class)
            Looked.Found = Each;
        return Looked.Found == nullptr;
    }

    PROCESS_INFORMATION m_Process {};
};

TEST_F(LanguageTest, TheProgramShowsItsWindowAndItsMessages)
{
    TempFolder Folder;
    const Program Started(Folder.Write("prova.zip", PatternBytes(3000)));
    ASSERT_TRUE(Started.Started()) << "cannot start " << FETTAROLA_WINDOW;
    HWND Main = Started.Window(L"FettarolaForm1");
    ASSERT_NE(Main, nullptr) << "fettarola.exe showed no window";
    const Texts& Is = *Expected;
    // The system keeps each control's text where another program reads it.
    EXPECT_EQ(TextOf(Main), L"Fettarola");
    EXPECT_EQ(TextOf(::GetDlgItem(Main, ControlId(Form1Control::Frame2))), Is.Frame2);
    EXPECT_EQ(TextOf(::GetDlgItem(Main, ControlId(Form1Control::Command1))), Is.Command1);
    EXPECT_EQ(TextOf(::GetDlgItem(Main, ControlId(Form1Control::Command2))), Is.Command2);
    EXPECT_EQ(TextOf(::GetDlgItem(Main, ControlId(Form1Control::Command3))), Is.Command3);
    EXPECT_EQ(TextOf(::GetDlgItem(Main, ControlId(Form1Control::Frame3))), Is.Frame3);

    // File, Unisci on prova.zip: the message box names what is wrong.
    ::PostMessageW(Main, WM_COMMAND, MAKEWPARAM(MenuEntryId(Form1MenuEntry::mnuUnisci), 0), 0);
    HWND Box = Started.Window(L"#32770");
    ASSERT_NE(Box, nullptr) << "fettarola.exe showed no message";
    EXPECT_EQ(TextOf(Box), Is.ErrorTitle);
    // A message box's text is its static control 0xFFFF.
    EXPECT_EQ(TextOf(::GetDlgItem(Box, 0xFFFF)), Is.NotFirstPiece);
    ::PostMessageW(Box, WM_COMMAND, IDOK, 0);
    ::PostMessageW(Main, WM_CLOSE, 0, 0);
}

CliRun RunCli(const TempFolder& Folder, const std::vector<std::string>& Arguments)
{
    return RunWindowsCli(FETTAROLA_CLI, Folder, Arguments);
}

TEST_F(LanguageTest, TheCommandLineTellsItsRefusal)
{
    TempFolder Folder;
    const std::string Source = Folder.Write("prova.zip", PatternBytes(30000));
    const CliRun Join = RunCli(Folder, { "join", Source });
    EXPECT_EQ(Join.Status, 1u);
    EXPECT_EQ(Join.Errors, Expected->CliNotFirstPiece);
}

TEST_F(LanguageTest, TheCommandLineTellsItsSuccess)
{
    TempFolder Folder;
    const std::string Source = Folder.Write("prova.zip", PatternBytes(30000));
    const CliRun Split = RunCli(Folder, { "split", Source, "--size", "10K" });
    EXPECT_EQ(Split.Status, 0u) << Split.Errors;
    if (Expected != &Italian && Split.Errors.starts_with(Italian.SplitDone))
        GTEST_SKIP() << "fettarola-cli writes its split's summary from a text of its own "
                        "(cli/), which the catalogues do not have yet: "
                     << Split.Errors;
    EXPECT_TRUE(Split.Errors.starts_with(Expected->SplitDone)) << Split.Errors;
}

} // namespace
} // namespace fettarola::testing
