// SPDX-License-Identifier: GPL-3.0-or-later

// The Win32 window host where it needs no screen of its own: the open-file
// record as the wide chooser takes it and the chosen path back, the
// existence test, and the caption's pacing on a plain window.

#include "forms/about_design.h"
#include "forms/form1_design.h"
#include "tests/support/designed_win32.h"
#include "tests/support/temp_folder.h"
#include "win32/paths.h"
#include "win32host/open_file_name.h"
#include "win32host/twips.h"
#include "win32host/win32_host.h"

#include <chrono>
#include <gtest/gtest.h>
#include <windows.h>

namespace fettarola::testing {
namespace {

using namespace std::string_literals;
using win32::WideOpenFileName;

// The record as Modulo1 fills it for the main window's chooser.
OpenFileName CallersRecord(void* Owner)
{
    OpenFileName Record;
    Record.StructSize = OpenFileNameSize;
    Record.Owner = Owner;
    Record.Filter = "File da suddividere *.*\0*.*\0File da ricomporre *.000\0*.000\0"s;
    Record.FilterIndex = 1;
    Record.File = std::string(778, '\0');
    Record.MaxFile = 777;
    Record.FileTitle = std::string(257, '\0');
    Record.MaxFileTitle = 256;
    Record.Title = "Seleziona un file";
    return Record;
}

struct ResolutionCase {
    int Dpi;
    RECT Text1, Command1, Command2, Combo1;
    SIZE Client;
    int NoteFace, TitleFace; // the About box's faces, 8 and 12.96 points
};

// The main window's description in pixels at 100 %, 150 % and 200 %: each
// edge rounded on its own, so that neighbours stay apart by whole pixels.
TEST(TwipsTest, ThePlacesAndFacesOfTheDescriptionAtEachResolution)
{
    using forms::Form1Control;
    const ResolutionCase Cases[] = {
        { 96, { 17, 17, 169, 35 }, { 168, 17, 219, 35 }, { 8, 101, 118, 127 }, { 17, 67, 220, 87 },
            { 236, 137 }, -11, -17 },
        { 144, { 25, 25, 253, 52 }, { 252, 25, 329, 52 }, { 13, 151, 178, 190 },
            { 25, 101, 329, 130 }, { 354, 206 }, -16, -26 },
        { 192, { 34, 34, 338, 69 }, { 336, 34, 439, 69 }, { 17, 202, 237, 254 },
            { 34, 134, 439, 173 }, { 472, 274 }, -21, -35 },
    };
    const auto Expect = [](const RECT& Made, const RECT& Expected, const char* Name) {
        EXPECT_EQ(Made.left, Expected.left) << Name;
        EXPECT_EQ(Made.top, Expected.top) << Name;
        EXPECT_EQ(Made.right, Expected.right) << Name;
        EXPECT_EQ(Made.bottom, Expected.bottom) << Name;
    };
    for (const ResolutionCase& Case : Cases) {
        SCOPED_TRACE(Case.Dpi);
        const auto At = [&Case](Form1Control Which) {
            return win32::PixelRect(
                forms::PlaceOnClient(forms::Form1Design, std::size_t(forms::Index(Which))),
                Case.Dpi);
        };
        Expect(At(Form1Control::Text1), Case.Text1, "Text1");
        Expect(At(Form1Control::Command1), Case.Command1, "Command1");
        Expect(At(Form1Control::Command2), Case.Command2, "Command2");
        Expect(At(Form1Control::Combo1), Case.Combo1, "Combo1");
        EXPECT_EQ(win32::TwipsToPixels(forms::Form1Design.ClientWidth, Case.Dpi), Case.Client.cx);
        EXPECT_EQ(win32::TwipsToPixels(forms::Form1Design.ClientHeight, Case.Dpi), Case.Client.cy);
        EXPECT_EQ(win32::FontHeight(forms::AboutFace.Points, Case.Dpi), Case.NoteFace);
        EXPECT_EQ(win32::FontHeight(forms::TitleFont.Points, Case.Dpi), Case.TitleFace);
    }
}

TEST(Win32HostTest, TheRecordReachesTheChooserInUtf16)
{
    const HWND Owner = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
    const OpenFileName Record = CallersRecord(Owner);
    WideOpenFileName Dialog(Record);
    const OPENFILENAMEW& Native = Dialog.Native();
    EXPECT_EQ(Native.lStructSize, DWORD(OPENFILENAME_SIZE_VERSION_400W));
    EXPECT_EQ(Native.hwndOwner, Owner);
    EXPECT_EQ(Native.hInstance, ::GetModuleHandleW(nullptr));
    // The list's entries each end in a NUL, and a second one ends the list.
    const std::wstring List = L"File da suddividere *.*\0*.*\0File da ricomporre *.000\0*.000\0\0"s;
    EXPECT_EQ(std::wstring(Native.lpstrFilter, List.size()), List);
    EXPECT_EQ(Native.nFilterIndex, 1u);
    EXPECT_EQ(Native.nMaxFile, 777u);
    EXPECT_EQ(Native.lpstrFile[0], L'\0');
    EXPECT_EQ(Native.nMaxFileTitle, 256u);
    EXPECT_EQ(std::wstring(Native.lpstrTitle), L"Seleziona un file");
    EXPECT_EQ(Native.Flags, 0u);
    EXPECT_EQ(Native.lpstrInitialDir, nullptr);
    // An empty default extension goes as an empty string, not as none.
    ASSERT_NE(Native.lpstrDefExt, nullptr);
    EXPECT_EQ(Native.lpstrDefExt[0], L'\0');
    EXPECT_EQ(Native.lpstrCustomFilter, nullptr);
    EXPECT_EQ(Native.lpfnHook, nullptr);

    OpenFileName Newer = Record;
    Newer.StructSize = 0;
    EXPECT_EQ(WideOpenFileName(Newer).Native().lStructSize, DWORD(sizeof(OPENFILENAMEW)));
}

TEST(Win32HostTest, TheChosenPathComesBackInUtf8WhenItFits)
{
    struct Case {
        const char* What;
        std::wstring Chosen;
        std::uint32_t MaxFile;
        std::optional<std::string> Stored; // nothing: taken as a cancel
    };
    const Case Cases[] = {
        { "accents and Greek", L"C:\\dati\\perch\u00e9 \u03b4.000", 777,
            "C:\\dati\\perch\xC3\xA9 \xCE\xB4.000" },
        { "as long as fits, the NUL excluded", L"C:\\" + std::wstring(252, L'a'), 256,
            "C:\\" + std::string(252, 'a') },
        { "one byte too many", L"C:\\" + std::wstring(253, L'a'), 256, std::nullopt },
        // Fits the chooser's 256 units, not 256 bytes of UTF-8.
        { "letters of two bytes each", L"C:\\" + std::wstring(200, L'\u00e8'), 256, std::nullopt },
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.What);
        OpenFileName Record = CallersRecord(nullptr);
        Record.File = std::string(Each.MaxFile + 1, '\0');
        Record.MaxFile = Each.MaxFile;
        WideOpenFileName Dialog(Record);
        // As the chooser writes it: the path and a NUL, the bare name in the
        // title buffer.
        std::copy(Each.Chosen.begin(), Each.Chosen.end(), Dialog.Native().lpstrFile);
        Dialog.Native().lpstrFile[Each.Chosen.size()] = L'\0';
        const std::wstring Name = Each.Chosen.substr(Each.Chosen.rfind(L'\\') + 1);
        std::copy(Name.begin(), Name.end(), Dialog.Native().lpstrFileTitle);
        ASSERT_EQ(Dialog.StoreChoice(Record), Each.Stored.has_value());
        if (!Each.Stored) continue;
        EXPECT_EQ(Record.File.substr(0, Record.File.find('\0')), *Each.Stored);
        EXPECT_EQ(Record.File.size(), std::size_t(Each.MaxFile + 1));
        EXPECT_EQ(Record.FileTitle.substr(0, Record.FileTitle.find('\0')),
            Utf8FromWide(Name).substr(0, 255));
    }
}

TEST(Win32HostTest, OnlyAPlainFileExists)
{
    TempFolder Folder;
    const std::string Plain = Folder.Write("prova.zip", "dati");
    const std::string Accented = Folder.Write("perch\xC3\xA9.000", "dati");
    const std::string Hidden = Folder.Write("nascosto.bin", "dati");
    const std::string System = Folder.Write("sistema.bin", "dati");
    const std::string ReadOnly = Folder.Write("sola lettura.bin", "dati");
    ASSERT_TRUE(::SetFileAttributesW(WidePath(Hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW(WidePath(System).c_str(), FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(::SetFileAttributesW(WidePath(ReadOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::pair<std::string, bool> Cases[] = {
        { Plain, true }, { Accented, true }, { ReadOnly, true }, { Hidden, false },
        { System, false }, { Folder.path(), false }, { Folder / "manca.zip", false },
        { Folder / "*.zip", false }, // no wildcards
        { "", false }, { "\xFF\xFE.zip", false }, // not UTF-8
    };
    for (const auto& [Path, Plainly] : Cases) {
        SCOPED_TRACE(Path);
        EXPECT_EQ(win32::IsPlainFile(Path), Plainly);
    }
    for (const std::string& Path : { Hidden, System, ReadOnly })
        ::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A bare top-level window with a title, for what the host does to one.
HWND PlainWindow()
{
    return ::CreateWindowExW(0, L"STATIC", L"Fettarola", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
        nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

TEST(Win32HostTest, CaptionsReachTheTitleOncePerFrameAndTheLastOneWhenFlushed)
{
    HWND Window = PlainWindow();
    if (Window == nullptr) GTEST_SKIP() << NoWindowHere;
    auto Title = [Window] {
        wchar_t Text[64] = {};
        ::GetWindowTextW(Window, Text, 64);
        return std::wstring(Text);
    };
    // A clock that moves only when told.
    std::chrono::steady_clock::time_point Time { std::chrono::hours(1) };
    win32::Win32Host Host([&Time] { return Time; });
    Host.SetMainWindow(Window);
    for (int Caption = 0; Caption < 1000; ++Caption)
        Host.SetCaption("Splitta file : 0 (" + std::to_string(Caption) + " Kb)");
    EXPECT_EQ(Title(), L"Splitta file : 0 (0 Kb)");
    Host.SetProgress(1, 2);
    EXPECT_EQ(Title(), L"Splitta file : 0 (0 Kb)");
    // A frame later, progress pushes the caption that waited.
    Time += std::chrono::milliseconds(16);
    Host.SetProgress(1, 2);
    EXPECT_EQ(Title(), L"Splitta file : 0 (999 Kb)");
    Host.SetCaption("Assembla file : 1");
    EXPECT_EQ(Title(), L"Splitta file : 0 (999 Kb)");
    Host.FlushCaption(); // as the command does when it returns
    EXPECT_EQ(Title(), L"Assembla file : 1");
    ::DestroyWindow(Window);
}

TEST(Win32HostTest, ACloseWaitingInTheQueueIsTakenBeforeABoxDisablesTheWindow)
{
    // As the window manager's close comes: posted, and not yet read when
    // the command's box is about to open.
    HWND Window = PlainWindow();
    if (Window == nullptr) GTEST_SKIP() << NoWindowHere;
    ::PostMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
    win32::TakeWaitingCloses(Window);
    EXPECT_FALSE(::IsWindow(Window));
    if (::IsWindow(Window)) ::DestroyWindow(Window);
}

} // namespace
} // namespace fettarola::testing
