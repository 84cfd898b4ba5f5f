// SPDX-License-Identifier: GPL-3.0-or-later

// Where Win32 files differ from POSIX ones: sharing, the read-only
// attribute, name tails kept in the ANSI code page, the table of Win32
// errors, and names past MAX_PATH. What both platforms share is tested in
// file_services_test.cpp.

#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "engine/sums_file.h"
#include "host/failures.h"
#include "system/system_files.h"
#include "tests/support/failure_of.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"
#include "win32/files.h"
#include "win32/paths.h"

#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

namespace fettarola::testing {
namespace {

// Another program's handle on Path, shared as Share says.
class HeldElsewhere {
public:
    HeldElsewhere(const std::string& Path, DWORD Access, DWORD Share)
        : m_File(::CreateFileW(WidePath(Path).c_str(), Access, Share, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldElsewhere()
    {
        if (m_File != INVALID_HANDLE_VALUE) ::CloseHandle(m_File);
    }
    bool Held() const { return m_File != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_File;
};

struct SpellingCase {
    const char* What;
    std::string Path;
    std::wstring Expected;
};

TEST(Win32PathsTest, NamesPastMaxPathGoToTheSystemInTheExtendedLengthSpelling)
{
    const std::string Long(300, 'n');
    const std::wstring WideLong(300, L'n');
    // 3 + 256 = 259 characters, the longest the system takes as it is.
    const std::string Longest = "C:\\" + std::string(256, 'x');
    const SpellingCase Cases[] = {
        { "a short relative name", "prova.zip", L"prova.zip" },
        { "a short full name, slashes kept", "C:/cartella/prova.zip", L"C:/cartella/prova.zip" },
        { "259 characters", Longest, WidePath(Longest) },
        { "260 characters", Longest + "y", L"\\\\?\\" + WidePath(Longest + "y") },
        { "a long name with slashes, dots and a folder left",
            "C:/cartella/./altra/../" + Long + "/prova.zip",
            L"\\\\?\\C:\\cartella\\" + WideLong + L"\\prova.zip" },
        { "a long network name", "//server/share/" + Long,
            L"\\\\?\\UNC\\server\\share\\" + WideLong },
        { "already extended", "\\\\?\\C:\\" + Long, L"\\\\?\\C:\\" + WideLong },
        { "a device", "\\\\.\\NUL", L"\\\\.\\NUL" },
    };
    for (const SpellingCase& Case : Cases)
        EXPECT_TRUE(SystemPath(Case.Path) == Case.Expected) << Case.What;

    EXPECT_TRUE(ExtendedLengthPath(L"C:\\a") == L"\\\\?\\C:\\a");
    EXPECT_TRUE(ExtendedLengthPath(L"\\\\server\\share\\a") == L"\\\\?\\UNC\\server\\share\\a");
    EXPECT_EQ(FailureOf([] { SystemPath(std::string("a\0b", 3)); }).Number,
        int(FailureKind::BadFileName));
}

TEST(Win32FilesTest, EveryFileServiceTakesNamesPastMaxPath)
{
    std::string Kept;
    {
        TempFolder Folder;
        const std::string Deep = DeepFolder(Folder, "annidata");
        EXPECT_GT(Deep.size(), std::size_t(MAX_PATH));
        Kept = Deep;
        Win32Files Files;
        auto Written = Files.CreateBeside(Deep + "prova.000", 0644);
        Written->Write("dati lontani");
        Written->Flush();
        Written->Commit();
        Files.FlushFolder(Deep);
        EXPECT_EQ(Files.OpenRead(Deep + "prova.000")->Read(100), "dati lontani");
        EXPECT_TRUE(Files.Identify(Deep + "prova.000"));
        EXPECT_EQ(SizeOf(Deep + "prova.000"), 12);

        const std::string Aside = Files.TemporaryBeside(Deep + "prova.000");
        Files.Rename(Deep + "prova.000", Aside, MoveRole::Work);
        EXPECT_FALSE(Exists(Deep + "prova.000"));
        EXPECT_FALSE(Files.IsLink(Aside));
        EXPECT_EQ(Files.TemporariesIn(Deep), std::vector<std::string> { Aside });
        Files.Rename(Aside, Deep + "prova.000", MoveRole::CleanUp);
        EXPECT_EQ(ReadAll(Deep + "prova.000"), "dati lontani");
        Files.Remove(Deep + "prova.000");
        EXPECT_FALSE(Exists(Deep + "prova.000"));
        {
            auto Record = Files.HoldIntentRecord(Deep + "prova.000.fettarola-intent");
            ASSERT_TRUE(Record);
            Record->Replace("lontano\n");
            EXPECT_EQ(Record->Read(), "lontano\n");
            Record->Remove();
        }
        EXPECT_FALSE(Exists(Deep + "prova.000.fettarola-intent"));
        // A file left behind for the folder's removal to take.
        Folder.Write(Deep.substr(Folder.path().size() + 1) + "resta.bin", "x");
    }
    // The whole tree went with the test's folder.
    EXPECT_FALSE(Exists(Kept));
}

// What a window takes for a file: a file under either of its names; a
// folder or a missing name is none.
TEST(Win32FilesTest, ARegularFileIsAFileUnderAnyOfItsNames)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    ASSERT_TRUE(
        ::CreateHardLinkW(WidePath(Folder / "legame").c_str(), WidePath(File).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Folder / "cartella").c_str(), nullptr));
    EXPECT_TRUE(IsRegularFile(File));
    EXPECT_TRUE(IsRegularFile(Folder / "legame"));
    EXPECT_FALSE(IsRegularFile(Folder / "cartella"));
    EXPECT_FALSE(IsRegularFile(Folder / "manca"));
}
TEST(Win32FilesTest, AFileHeldElsewhereWithoutSharingIsRefusedAtOnce)
{
    TempFolder Folder;
    const std::string Source = Folder.Write("sorgente.zip", PatternBytes(20000));
    const std::string Target = Folder.Write("uscita.zip", "vecchio");
    Win32Files Files;
    {
        // A program writing the source: its slices could change under us.
        HeldElsewhere Writer(Source, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(Writer.Held());
        const HostFailure Failure = FailureOf([&] { Files.OpenRead(Source); });
        EXPECT_EQ(Failure.Number, 70);
        EXPECT_EQ(Failure.Description, "Autorizzazione negata: " + Source);
    }
    {
        // A program that keeps the target open and lets nobody replace it.
        HeldElsewhere Reader(Target, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(Reader.Held());
        const HostFailure Failure = FailureOf([&] { Files.CreateBeside(Target, 0644); });
        EXPECT_EQ(Failure.Number, 70);
        EXPECT_EQ(Failure.Description, "Autorizzazione negata: " + Target);
    }
    EXPECT_EQ(ReadAll(Target), "vecchio");
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "sorgente.zip", "uscita.zip" }));
    // Readers that share for reading do not stop a split.
    HeldElsewhere Reader(Source, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(Files.OpenRead(Source)->Length(), 20000);
}

// The bytes expected below are code page 1252's, the ANSI code page of
// Western Windows and of Wine under an English or C locale.
bool CodePageIs1252() { return ::GetACP() == 1252; }

std::string CodePageNeeded()
{
    return "needs the ANSI code page 1252; this system's is " + std::to_string(::GetACP());
}

struct TailCase {
    const char* What;
    std::string Characters; // UTF-8, as paths spell them
    std::string HeaderTail; // as the header keeps them
};

TEST(Win32FilesTest, NameTailsAreKeptInTheAnsiCodePageOneByteACharacter)
{
    if (!CodePageIs1252()) GTEST_SKIP() << CodePageNeeded();
    const Win32Files Files;
    EXPECT_EQ(Files.CharactersOfNames(), NameCharacters::Utf8);
    const TailCase BothWays[] = {
        { "ASCII", "mp3", "mp3" },
        { "a grave accent", "tt\xC3\xA0", "tt\xE0" },
        { "the euro sign, 80 in 1252", "x\xE2\x82\xACy", "x\x80y" },
        { "letters of the upper half", "\xC3\x9F\xC3\xB1\xC3\xBF", "\xDF\xF1\xFF" },
    };
    for (const TailCase& Case : BothWays) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Files.HeaderTailFor(Case.Characters), Case.HeaderTail);
        EXPECT_EQ(Files.TailFromHeader(Case.HeaderTail), Case.Characters);
    }
    // What 1252 lacks takes its best fit or "?", still one byte a character;
    // a "?" never comes back as a name.
    const TailCase OneWay[] = {
        { "a letter with its best fit", "x\xC4\x81y", "xay" },
        { "Japanese", "\xE6\x97\xA5\xE6\x9C\xAC.", "??." },
        { "a character beyond 16 bits", "a.\xF0\x9F\x98\x80", "a.?" },
    };
    for (const TailCase& Case : OneWay) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Files.HeaderTailFor(Case.Characters), Case.HeaderTail);
    }
    EXPECT_EQ(Files.TailFromHeader("a?b"), std::nullopt);
}

struct AccentedSplit {
    const char* Source;
    const char* FirstPiece;
    std::string HeaderTail;
};

TEST(Win32FilesTest, SplitsAndJoinsAccentedNamesByCharacters)
{
    if (!CodePageIs1252()) GTEST_SKIP() << CodePageNeeded();
    const AccentedSplit Cases[] = {
        { "citt\xC3\xA0", "ci000", "tt\xE0" },
        { "perch\xC3\xA9.mp3", "perch\xC3\xA9.000", "mp3" },
        { "file.gi\xC3\xA0", "file.000", "gi\xE0" },
    };
    for (const AccentedSplit& Case : Cases) {
        SCOPED_TRACE(Case.Source);
        TempFolder Folder;
        const std::string Bytes = PatternBytes(25000);
        const std::string Source = Folder.Write(Case.Source, Bytes);
        ScriptedHost Host;
        ASSERT_TRUE(SplitFileInto(Host, Source, 10240, {}));
        const std::string First = Folder / Case.FirstPiece;
        EXPECT_EQ(ReadAll(First).substr(0, 16), BuildPieceHeader(0, 3, Case.HeaderTail));
        // The pieces and the sums file, named after the source by its
        // characters.
        EXPECT_EQ(Folder.Names().size(), 5u);
        const SumsReading Sums = ParseSums(ReadAll(Source + ".xxh128"));
        ASSERT_EQ(Sums.Lines.size(), 4u);
        EXPECT_EQ(Sums.Lines[0].Name, Case.Source);
        EXPECT_EQ(Sums.Lines[1].Name, FileNamePart(First));

        // The join gives the name back, and replaces what bears it now once
        // the user says so.
        Folder.Write(Case.Source, "vecchio");
        Host.Answers = { MessageAnswer::Yes, MessageAnswer::Yes };
        EXPECT_EQ(AssembleFile(Host, First), JoinOutcome::Verified);
        EXPECT_TRUE(ReadAll(Source) == Bytes);
        EXPECT_EQ(Folder.Names().size(), 5u);
        EXPECT_EQ(Host.Messages().size(), 2u);
    }
}

TEST(Win32FilesTest, Win32ErrorsHaveTheirNumbers)
{
    const std::pair<DWORD, int> Cases[] = {
        { ERROR_FILE_NOT_FOUND, 53 },
        { ERROR_PATH_NOT_FOUND, 76 },
        { ERROR_ACCESS_DENIED, 70 },
        { ERROR_SHARING_VIOLATION, 70 },
        { ERROR_LOCK_VIOLATION, 70 },
        { ERROR_HANDLE_DISK_FULL, 61 },
        { ERROR_DISK_FULL, 61 },
        { ERROR_INVALID_NAME, 52 },
        { ERROR_FILE_EXISTS, 58 },
        { ERROR_TOO_MANY_OPEN_FILES, 67 },
        { ERROR_CRC, 57 },
    };
    for (const auto& [Error, Number] : Cases) {
        SCOPED_TRACE(Error);
        EXPECT_EQ(FailureFromWin32Error(Error, "x").Number, Number);
    }
    EXPECT_EQ(FailureFromWin32Error(ERROR_DISK_FULL, "C:\\x").Description, "Disco pieno: C:\\x");
}

TEST(Win32FilesTest, AFileHeldWithoutSharingItsNameIsNeitherMovedNorReplaced)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.000", "vecchio");
    Win32Files Files;
    const std::string Aside = Files.TemporaryBeside(Path);
    {
        HeldElsewhere Reader(Path, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(Reader.Held());
        const HostFailure Failure = FailureOf([&] { Files.Rename(Path, Aside, MoveRole::Work); });
        EXPECT_EQ(Failure.Number, 70);
        EXPECT_EQ(Failure.Description, "Autorizzazione negata: " + Path);
    }
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.000" });

    Files.Rename(Path, Aside, MoveRole::Work);
    Folder.Write("prova.000", "nuovo");
    {
        // A rollback that cannot finish yet leaves the file aside, to be
        // put back once the name is let go.
        HeldElsewhere Reader(Path, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(Reader.Held());
        const HostFailure Failure
            = FailureOf([&] { Files.Rename(Aside, Path, MoveRole::CleanUp); });
        EXPECT_EQ(Failure.Number, 70);
        EXPECT_EQ(Failure.Description, "Autorizzazione negata: " + Path);
        EXPECT_EQ(ReadAll(Aside), "vecchio");
    }
    Files.Rename(Aside, Path, MoveRole::CleanUp);
    EXPECT_EQ(ReadAll(Path), "vecchio");
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.000" });
}

// Renaming a read-only file is allowed, removing it is not, as Windows' own
// tools refuse it: the attribute comes back with the name.
TEST(Win32FilesTest, AReadOnlyFileIsSetAsideAndBackButNotRemoved)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.000", "vecchio");
    ASSERT_TRUE(::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_READONLY));
    Win32Files Files;
    const std::string Aside = Files.TemporaryBeside(Path);
    Files.Rename(Path, Aside, MoveRole::Work);
    EXPECT_FALSE(Exists(Path));
    EXPECT_EQ(ReadAll(Aside), "vecchio");

    auto New = Files.CreateBeside(Path, 0644);
    New->Write("nuovo");
    New->Commit();
    Files.Rename(Aside, Path, MoveRole::CleanUp);
    EXPECT_EQ(ReadAll(Path), "vecchio");
    EXPECT_NE(::GetFileAttributesW(WidePath(Path).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    const HostFailure Failure = FailureOf([&] { Files.Remove(Path); });
    EXPECT_EQ(Failure.Number, 70);
    EXPECT_EQ(Failure.Description, "Autorizzazione negata: " + Path);
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.000" });
    ::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
} // namespace fettarola::testing
