// SPDX-License-Identifier: GPL-3.0-or-later

// The launch on Windows: the line goes whole to the system, whose quoting
// picks the program; no shell reads it, and a line that starts nothing fails
// with the number of its cause.

#include "host/failures.h"
#include "system/launch.h"
#include "tests/support/temp_folder.h"
#include "win32/paths.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace fettarola::testing {
namespace {

std::string Backslashed(std::string Path)
{
    for (char& Byte : Path)
        if (Byte == '/') Byte = '\\';
    return Path;
}

std::string Quoted(const std::string& Path)
{
    std::string Line = "\"";
    Line += Backslashed(Path);
    return Line += "\"";
}

// A folder with a blank and an accent in its name holding the marker
// program, as "segna.exe".
std::string MarkerIn(const TempFolder& Folder)
{
    const std::string Programs = Folder / "programmi di prova \xC3\xA8";
    EXPECT_TRUE(::CreateDirectoryW(WidePath(Programs).c_str(), nullptr));
    const std::string Marker = Programs + "/segna.exe";
    EXPECT_TRUE(
        ::CopyFileW(WidePath(FETTAROLA_LAUNCH_MARKER).c_str(), WidePath(Marker).c_str(), TRUE));
    return Marker;
}

TEST(Win32LaunchTest, StartsTheQuotedProgramWithItsWordsAndNoShell)
{
    TempFolder Folder;
    const std::string Marker = MarkerIn(Folder);
    const std::string Mark = Folder / "fatto.txt";
    LaunchDetached(
        Quoted(Marker) + " " + Quoted(Mark) + " \"due parole\" & echo iniettato > altro.txt");
    // The launch returns at once; the marker's file shows it ran.
    for (int Try = 0; Try < 3000 && !Exists(Mark); ++Try)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Exists(Mark));
    EXPECT_EQ(ReadAll(Mark), "due parole\n&\necho\niniettato\n>\naltro.txt\n");
}

TEST(Win32LaunchTest, AnUnquotedLineThatNamesAFileIsThatFile)
{
    TempFolder Folder;
    const std::string Marker = MarkerIn(Folder);
    // "programmi.exe" would be tried first if the line were cut at its blank.
    Folder.Write("programmi.exe", "nessun programma");
    LaunchDetached(Backslashed(Marker));
    const std::string Mark = Marker + ".fatto";
    for (int Try = 0; Try < 3000 && !Exists(Mark); ++Try)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Exists(Mark));
}

TEST(Win32LaunchTest, ALineThatStartsNothingFailsWithItsNumber)
{
    TempFolder Folder;
    Folder.Write("testo.exe", "nessun programma");
    struct Case {
        const char* What;
        std::string Line;
        FailureKind Kind;
    };
    const Case Cases[] = {
        { "an empty line", "", FailureKind::CannotStart },
        { "a blank line", " \t ", FailureKind::CannotStart },
        { "a missing program", Quoted(Folder / "manca.exe") + " -r", FailureKind::FileNotFound },
        { "a file that is no program", Quoted(Folder / "testo.exe"), FailureKind::CannotStart },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        try {
            LaunchDetached(C.Line);
            ADD_FAILURE() << "started";
        } catch (const HostFailure& Failure) {
            EXPECT_EQ(Failure.Number, std::int32_t(C.Kind));
            EXPECT_NE(Failure.Description.find(C.Line), std::string::npos);
        }
    }
}

} // namespace
} // namespace fettarola::testing
