// SPDX-License-Identifier: GPL-3.0-or-later

// Where Win32 files differ from POSIX ones: sharing, the read-only
// attribute, devices, names the ANSI code page cannot spell, name tails
// kept in the ANSI code page, and the table of Win32 errors; and the moves,
// removals, flushes and listings that replace a set in one step; and names
// past MAX_PATH.

#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "engine/sums_file.h"
#include "host/failures.h"
#include "system/interruption.h"
#include "system/system_files.h"
#include "system/temporary_name.h"
#include "tests/support/recording_watcher.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"
#include "win32/files.h"
#include "win32/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <windows.h>

namespace fettarola::testing {
namespace {

// Runs Body and returns the failure it throws, number 0 for none.
HostFailure FailureOf(const std::function<void()>& Run)
{
    try {
        Run();
    } catch (const HostFailure& Failure) {
        return Failure;
    }
    return HostFailure(0, "");
}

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

TEST(Win32FilesTest, ReadsWritesAndCommitsUnderANameTheAnsiCodePageCannotSpell)
{
    TempFolder Folder;
    // Greek and Japanese: no Western code page has these letters.
    const std::string Name = "\xCE\xB4\xCE\xB5\xCE\xB4\xE3\x83\x95\xE3\x82\xA1.bin";
    const std::string Bytes = PatternBytes(3 * 1024 * 1024 + 5);
    Win32Files Files;
    auto Source = Files.OpenRead(Folder.Write(Name, Bytes));
    EXPECT_EQ(Source->Length(), std::int64_t(Bytes.size()));
    EXPECT_EQ(Source->Read(16), Bytes.substr(0, 16));

    const std::string Target = Folder / (Name + ".out");
    auto Written = Files.CreateBeside(Target, 0644);
    Written->Write("HEAD");
    EXPECT_EQ(Written->CopyFrom(*Source, std::int64_t(1) << 40), std::int64_t(Bytes.size()) - 16);
    EXPECT_EQ(Source->Read(10240), "");
    Written->Close();
    // Until the commit the new file bears a temporary name.
    ASSERT_EQ(Folder.Names().size(), 2u);
    EXPECT_EQ(Folder.Names()[0].rfind(".fettarola-", 0), 0u);
    EXPECT_TRUE(Folder.Names()[0].ends_with(".tmp"));
    Written->Commit();
    EXPECT_TRUE(ReadAll(Target) == "HEAD" + Bytes.substr(16));
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { Name, Name + ".out" }));

    {
        auto Dropped = Files.CreateBeside(Folder / "lasciato", 0644);
        Dropped->Write("dati");
    }
    EXPECT_EQ(Folder.Names().size(), 2u);
}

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

TEST(Win32FilesTest, TellsTheSameFileUnderTwoNames)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    const std::string Other = Folder.Write("altro", "x");
    ASSERT_TRUE(
        ::CreateHardLinkW(WidePath(Folder / "legame").c_str(), WidePath(File).c_str(), nullptr));
    Win32Files Files;
    ASSERT_TRUE(Files.Identify(File));
    EXPECT_EQ(Files.Identify(File), Files.Identify(Folder / "legame"));
    EXPECT_EQ(Files.OpenRead(Folder / "legame")->Identity(), Files.Identify(File));
    EXPECT_NE(Files.Identify(File), Files.Identify(Other));
    EXPECT_FALSE(Files.Identify(Folder / "manca"));

    // What a window takes for a file: a folder is none.
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Folder / "cartella").c_str(), nullptr));
    EXPECT_TRUE(IsRegularFile(File));
    EXPECT_TRUE(IsRegularFile(Folder / "legame"));
    EXPECT_FALSE(IsRegularFile(Folder / "cartella"));
    EXPECT_FALSE(IsRegularFile(Folder / "manca"));
}

// A written file is reopened by its name to be read back or flushed; a
// file another program put at that name meanwhile is never taken for it.
TEST(Win32FilesTest, AFileReopenedByItsNameMustBeTheOneWritten)
{
    TempFolder Folder;
    Win32Files Files;
    const std::string Target = Folder / "pezzo.001";
    auto Written = Files.CreateBeside(Target, 0644);
    Written->Write("nostro");
    Written->Commit();
    EXPECT_EQ(Written->ReadBack()->Read(16), "nostro");

    // Moved away, not removed: a removed file's number may be given at
    // once to the next new file, as Linux gives inode numbers again.
    ASSERT_TRUE(::MoveFileW(WidePath(Target).c_str(), WidePath(Folder / "spostato").c_str()));
    Folder.Write("pezzo.001", "altrui");
    const HostFailure NotOurs = MakeFailure(FailureKind::FileNotFound, Target);
    for (const auto& Reopen : std::vector<std::function<void()>> {
             [&] { Written->ReadBack(); }, [&] { Written->Flush(); } }) {
        const HostFailure Failure = FailureOf(Reopen);
        EXPECT_EQ(Failure.Number, NotOurs.Number);
        EXPECT_EQ(Failure.Description, NotOurs.Description);
    }
    EXPECT_EQ(ReadAll(Target), "altrui");
}

struct Win32Fault {
    const char* What;
    std::function<std::string(const TempFolder&)> Prepare; // returns the path
    bool Reading;
    std::int32_t Expected;
};

TEST(Win32FilesTest, FailuresNameTheReasonAndTheFile)
{
    const Win32Fault Faults[] = {
        { "missing", [](const TempFolder& F) { return F / "manca"; }, true, 53 },
        // POSIX says 53 here: Windows tells a missing folder apart.
        { "in a missing folder", [](const TempFolder& F) { return F / "manca/dentro"; }, false,
            76 },
        { "a folder read",
            [](const TempFolder& F) {
                ::CreateDirectoryW(WidePath(F / "cartella").c_str(), nullptr);
                return F / "cartella";
            },
            true, 75 },
        { "a folder replaced",
            [](const TempFolder& F) {
                ::CreateDirectoryW(WidePath(F / "cartella").c_str(), nullptr);
                return F / "cartella";
            },
            false, 75 },
        { "a device", [](const TempFolder&) { return std::string("NUL"); }, true, 54 },
        { "a read-only target",
            [](const TempFolder& F) {
                const std::string Path = F.Write("sola-lettura", "vecchio");
                ::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_READONLY);
                return Path;
            },
            false, 70 },
        { "a name that is not UTF-8", [](const TempFolder& F) { return F / "nome\xE0.zip"; }, true,
            52 },
    };
    for (const Win32Fault& Fault : Faults) {
        SCOPED_TRACE(Fault.What);
        TempFolder Folder;
        const std::string Path = Fault.Prepare(Folder);
        Win32Files Files;
        const HostFailure Failure = FailureOf([&] {
            if (Fault.Reading)
                Files.OpenRead(Path);
            else
                Files.CreateBeside(Path, 0644);
        });
        EXPECT_EQ(Failure.Number, Fault.Expected);
        EXPECT_EQ(Failure.Description, FailureReason(FailureKind(Fault.Expected)) + ": " + Path);
        if (Fault.Expected == 70) {
            EXPECT_EQ(ReadAll(Path), "vecchio");
            ::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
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

// Windows has one way to copy, through the buffer (1 MiB): the source is a
// few buffers' worth and not a multiple of one.
TEST(Win32FilesTest, AWatcherSeesEveryByteInOrderAndTheCopyIsExact)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(5 * 512 * 1024 + 1);
    Win32Files Files;
    auto Source = Files.OpenRead(Folder.Write("dati", Bytes));
    auto Written = Files.CreateBeside(Folder / "uscita", 0644);
    RecordingWatcher Watcher;
    Written->Write("HEAD");
    EXPECT_EQ(Written->CopyFrom(*Source, 1000, &Watcher), 1000);
    EXPECT_TRUE(Watcher.Seen == Bytes.substr(0, 1000));
    EXPECT_EQ(Written->CopyFrom(*Source, std::int64_t(1) << 40, &Watcher),
        std::int64_t(Bytes.size()) - 1000);
    EXPECT_EQ(Written->CopyFrom(*Source, 10, &Watcher), 0);
    EXPECT_TRUE(Watcher.Seen == Bytes);
    Written->Flush();
    Written->Commit();
    EXPECT_TRUE(ReadAll(Folder / "uscita") == "HEAD" + Bytes);

    // A watcher that fails stops the copy; the target keeps what it had.
    Source = Files.OpenRead(Folder / "dati");
    {
        auto Failing = Files.CreateBeside(Folder / "uscita", 0644);
        RecordingWatcher Stopping(1536 * 1024);
        EXPECT_THROW(
            Failing->CopyFrom(*Source, std::int64_t(1) << 40, &Stopping), std::runtime_error);
    }
    EXPECT_TRUE(ReadAll(Folder / "uscita") == "HEAD" + Bytes);
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "dati", "uscita" }));
}

struct AsideCase {
    const char* What;
    std::string Name;
    DWORD Attributes;
};

TEST(Win32FilesTest, ANameSetAsideComesBackOverItsReplacementOrGoesForGood)
{
    const AsideCase Cases[] = {
        { "a file", "prova.000", FILE_ATTRIBUTE_NORMAL },
        { "a name the ANSI code page cannot spell", "\xCE\xB4\xCE\xB5\xCE\xB4.000",
            FILE_ATTRIBUTE_NORMAL },
        // Renaming a read-only file is allowed; removing it is not.
        { "a read-only file", "prova.000", FILE_ATTRIBUTE_READONLY },
    };
    for (const AsideCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        const std::string Path = Folder.Write(Case.Name, "vecchio");
        ASSERT_TRUE(::SetFileAttributesW(WidePath(Path).c_str(), Case.Attributes));
        Win32Files Files;
        EXPECT_FALSE(Files.IsLink(Path));

        const std::string Aside = Files.TemporaryBeside(Path);
        EXPECT_EQ(FolderOf(Aside), FolderOf(Path));
        EXPECT_TRUE(IsTemporaryName(Aside.substr(FolderOf(Path).size()))) << Aside;
        EXPECT_FALSE(Exists(Aside));
        Files.Rename(Path, Aside, MoveRole::Work);
        EXPECT_FALSE(Exists(Path));
        EXPECT_EQ(ReadAll(Aside), "vecchio");

        auto New = Files.CreateBeside(Path, 0644);
        New->Write("nuovo");
        New->Commit();
        Files.Rename(Aside, Path, MoveRole::CleanUp);
        EXPECT_EQ(ReadAll(Path), "vecchio");
        EXPECT_EQ(::GetFileAttributesW(WidePath(Path).c_str()) & FILE_ATTRIBUTE_READONLY,
            Case.Attributes & FILE_ATTRIBUTE_READONLY);

        if (Case.Attributes == FILE_ATTRIBUTE_READONLY) {
            const HostFailure Failure = FailureOf([&] { Files.Remove(Path); });
            EXPECT_EQ(Failure.Number, 70);
            EXPECT_EQ(Failure.Description, "Autorizzazione negata: " + Path);
            EXPECT_EQ(Folder.Names(), std::vector<std::string> { Case.Name });
            ::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
            continue;
        }
        Files.Remove(Path);
        EXPECT_TRUE(Folder.Names().empty());
    }
}

// A symbolic link at Link leading to Target (a folder when Kind says so);
// false when none was made. Windows makes them only for an administrator or
// in developer mode, and Wine says it made one where it made nothing: what
// is on the disk tells.
bool MakeLink(const std::string& Link, const std::string& Target, DWORD Kind = 0)
{
    ::CreateSymbolicLinkW(WidePath(Link).c_str(), WidePath(Target).c_str(),
        Kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD Attributes = ::GetFileAttributesW(WidePath(Link).c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES
        && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST(Win32FilesTest, ALinkIsMovedAndRemovedWithoutWhatItLeadsTo)
{
    TempFolder Folder;
    const std::string File = Folder.Write("altrove", "intatto");
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Folder / "cartella").c_str(), nullptr));
    if (!MakeLink(Folder / "prova.000", File)
        || !MakeLink(Folder / "prova.001", Folder / "cartella", SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "needs symbolic links: this system made none for this user";
    Win32Files Files;
    for (const char* Name : { "prova.000", "prova.001" }) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(Files.IsLink(Folder / Name));
        const std::string Aside = Files.TemporaryBeside(Folder / Name);
        Files.Rename(Folder / Name, Aside, MoveRole::Work);
        EXPECT_TRUE(Files.IsLink(Aside));
        // Back over a file, which goes; what the link led to stays.
        if (Name == std::string("prova.000")) Folder.Write(Name, "nuovo");
        Files.Rename(Aside, Folder / Name, MoveRole::CleanUp);
        EXPECT_TRUE(Files.IsLink(Folder / Name));
        Files.Remove(Folder / Name);
        EXPECT_FALSE(Exists(Folder / Name));
    }
    // The record is never opened through a link.
    ASSERT_TRUE(MakeLink(Folder / "prova.000.fettarola-intent", File));
    EXPECT_NE(
        FailureOf([&] { Files.HoldIntentRecord(Folder / "prova.000.fettarola-intent"); }).Number,
        0);
    Files.Remove(Folder / "prova.000.fettarola-intent");
    ASSERT_TRUE(MakeLink(Folder / "link", Folder / "cartella", SYMBOLIC_LINK_FLAG_DIRECTORY));
    Files.Remove(Folder / "link");
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "altrove", "cartella" }));
    EXPECT_EQ(ReadAll(File), "intatto");
}

// A link that leads nowhere leads to no file but takes its name all the
// same; a name is free only when nothing bears it.
TEST(Win32FilesTest, ALinkThatLeadsNowhereTakesItsName)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    Win32Files Files;
    EXPECT_TRUE(Files.NameTaken(File));
    for (const std::string& Free : { Folder / "manca", Folder / "manca/dentro" })
        EXPECT_FALSE(Files.NameTaken(Free)) << Free;
    if (!MakeLink(Folder / "nessuno", Folder / "manca"))
        GTEST_SKIP() << "needs symbolic links: this system made none for this user";
    EXPECT_FALSE(Files.Identify(Folder / "nessuno"));
    EXPECT_TRUE(Files.NameTaken(Folder / "nessuno"));
}

TEST(Win32FilesTest, AFreeNameIsNoFailureToRemoveAndAFolderIsNeitherMovedNorRemoved)
{
    TempFolder Folder;
    Win32Files Files;
    Files.Remove(Folder / "manca");
    Files.Remove(Folder / "manca/dentro");
    HostFailure Failure
        = FailureOf([&] { Files.Rename(Folder / "manca", Folder / "altro", MoveRole::Work); });
    EXPECT_EQ(Failure.Number, 53);
    EXPECT_EQ(
        Failure.Description, FailureReason(FailureKind::FileNotFound) + ": " + (Folder / "manca"));

    ASSERT_TRUE(::CreateDirectoryW(WidePath(Folder / "cartella").c_str(), nullptr));
    const std::string File = Folder.Write("file", "intatto");
    for (const auto& Operation : std::vector<std::function<void()>> {
             [&] { Files.Rename(Folder / "cartella", Folder / "altro", MoveRole::Work); },
             [&] { Files.Remove(Folder / "cartella"); },
             [&] { Files.HoldIntentRecord(Folder / "cartella"); } }) {
        Failure = FailureOf(Operation);
        EXPECT_EQ(Failure.Number, 75);
        EXPECT_EQ(Failure.Description,
            FailureReason(FailureKind::IsFolder) + ": " + (Folder / "cartella"));
    }
    // A file does not take the place of a folder either.
    Failure = FailureOf([&] { Files.Rename(File, Folder / "cartella", MoveRole::Work); });
    EXPECT_EQ(Failure.Number, 75);
    EXPECT_EQ(
        Failure.Description, FailureReason(FailureKind::IsFolder) + ": " + (Folder / "cartella"));
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "cartella", "file" }));
    EXPECT_EQ(ReadAll(File), "intatto");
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

TEST(Win32FilesTest, AnIntentRecordIsHeldByOneHandleAtATimeAndKeepsWhatItIsGiven)
{
    TempFolder Folder;
    Win32Files Files;
    const std::string Path = Folder / "prova.000.fettarola-intent";
    {
        auto Record = Files.HoldIntentRecord(Path);
        ASSERT_TRUE(Record);
        EXPECT_EQ(Record->Read(), "");
        // Shared with nobody: a second opening, even in this process, is
        // refused at once, and nobody else reads it either.
        EXPECT_EQ(Files.HoldIntentRecord(Path), nullptr);
        EXPECT_FALSE(HeldElsewhere(Path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).Held());
        Record->Append("uno\n");
        Record->Append("due\n");
        EXPECT_EQ(Record->Read(), "uno\ndue\n");
        // Longer than one read.
        std::string Long;
        for (int Note = 0; Note < 400; ++Note)
            Long += "made 24:.fettarola-abcdefgh.tmp\n";
        Record->Replace(Long);
        EXPECT_TRUE(Record->Read() == Long);
        Record->Replace("tre\n");
        EXPECT_EQ(Record->Read(), "tre\n");
    }
    EXPECT_EQ(ReadAll(Path), "tre\n");
    // Let go of, it stays for the next holder, which finds what it held.
    auto Next = Files.HoldIntentRecord(Path);
    ASSERT_TRUE(Next);
    EXPECT_EQ(Next->Read(), "tre\n");
    // Removed, it is still held until the handle goes: nobody takes it in
    // between.
    Next->Remove();
    EXPECT_EQ(Files.HoldIntentRecord(Path), nullptr);
    Next.reset();
    EXPECT_EQ(Folder.Names(), std::vector<std::string> {});
    auto Again = Files.HoldIntentRecord(Path);
    ASSERT_TRUE(Again);
    EXPECT_EQ(Again->Read(), "");
    Again.reset();
    // As a record noted through a mapping on Linux ends, carried over on a
    // stick: its notes, then zeros up to the mapping's end.
    Folder.Write("prova.000.fettarola-intent", "quattro\n" + std::string(100, '\0'));
    EXPECT_EQ(Files.HoldIntentRecord(Path)->Read(), "quattro\n");
}

// The stamp is read from the open file each time: a change of its last
// write time shows, which nothing forbids while it is read.
TEST(Win32FilesTest, AReadFileStampFollowsItsLengthAndLastWriteTime)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("sorgente.zip", PatternBytes(12345));
    Win32Files Files;
    auto Source = Files.OpenRead(Path);
    const FileStamp Before = Source->Stamp();
    EXPECT_EQ(Before.Length, 12345);
    EXPECT_EQ(Source->Stamp(), Before);

    const HANDLE Times = ::CreateFileW(WidePath(Path).c_str(), FILE_WRITE_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Times, INVALID_HANDLE_VALUE);
    ULARGE_INTEGER Later;
    Later.QuadPart = std::uint64_t(Before.Modified) + 10000000; // a second on
    const FILETIME Written { Later.LowPart, Later.HighPart };
    EXPECT_TRUE(::SetFileTime(Times, nullptr, nullptr, &Written));
    ::CloseHandle(Times);
    const FileStamp After = Source->Stamp();
    EXPECT_EQ(After.Length, Before.Length);
    EXPECT_EQ(After.Modified, Before.Modified + 10000000);
}

TEST(Win32FilesTest, TheTemporariesInAFolderAreOursAloneInNameOrder)
{
    TempFolder Folder;
    const std::string Base = Folder.path() + "/";
    Win32Files Files;
    // What a killed run leaves: files set aside, and a new file that never
    // took its name.
    const std::string First = Files.TemporaryBeside(Folder / "prova.000");
    Files.Rename(Folder.Write("prova.000", "vecchio"), First, MoveRole::Work);
    const std::string Second = Files.TemporaryBeside(Folder / "prova.001");
    Files.Rename(Folder.Write("prova.001", "vecchio"), Second, MoveRole::Work);
    const std::string Unnamed = Folder.Write(".fettarola-00000000.tmp", "nuovo");
    std::vector<std::string> Ours = { First, Second, Unnamed };
    std::sort(Ours.begin(), Ours.end());

    for (const char* Other : { ".fettarola-abc.tmp", ".fettarola-abcdefghi.tmp",
             ".fettarola-ABCDEFGH.tmp", ".fettarola-abcd-fgh.tmp", ".fettarola-abcdefgh.tmp~",
             "fettarola-abcdefgh.tmp", ".fettarola-abcdefgh", ".nascosto" })
        Folder.Write(Other, "altrui");
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Folder / ".fettarola-cartella.tmp").c_str(), nullptr));

    EXPECT_EQ(Files.TemporariesIn(Base), Ours);
    EXPECT_TRUE(Files.TemporariesIn(Folder / "manca/").empty());

    // The current folder's are bare names.
    wchar_t Previous[MAX_PATH];
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, Previous), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(WidePath(Folder.path()).c_str()));
    const std::vector<std::string> Bare = Files.TemporariesIn("");
    ASSERT_TRUE(::SetCurrentDirectoryW(Previous));
    for (std::string& Name : Ours)
        Name.erase(0, Base.size());
    EXPECT_EQ(Bare, Ours);
}

TEST(Win32FilesTest, AFolderIsFlushedAndAMissingOneNamed)
{
    TempFolder Folder;
    Win32Files Files;
    auto Written = Files.CreateBeside(Folder / "prova.000", 0644);
    Written->Write("dati");
    Written->Flush();
    Written->Commit();
    Files.FlushFolder(Folder.path() + "/");
    Files.FlushFolder("");
    Files.FlushFolder(FolderOf("C:prova.000"));
    const HostFailure Failure = FailureOf([&] { Files.FlushFolder(Folder / "manca/"); });
    EXPECT_TRUE(Failure.Number == 53 || Failure.Number == 76) << Failure.Number;
    EXPECT_EQ(Failure.Description,
        FailureReason(FailureKind(Failure.Number)) + ": " + (Folder / "manca/"));
}

// Set in the process that CleanUpsFinishAfterAnInterruption starts: it
// names the folder that process works in.
constexpr wchar_t InterruptedFolder[] = L"FETTAROLA_TEST_INTERRUPTED_FOLDER";

// How that process ends.
enum InterruptedOutcome : DWORD {
    CleanedUp = 0,
    RequestNotSeen = 1,
    CleanUpStopped = 2,
    CleanUpFailed = 3,
    PreparationFailed = 4,
    NoConsole = 77,
};

// Ctrl-C, as the console delivers it: the handler runs on a thread of the
// system's, so the request is waited for.
bool RequestInterruption()
{
    CatchInterruptions();
    // A process may have been started with Ctrl-C ignored.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return false;
    for (int Wait = 0; Wait < 1000 && InterruptionSignal() == 0; ++Wait)
        ::Sleep(10);
    return InterruptionSignal() != 0;
}

// What a split stopped by the user cleans up in Folder, which holds
// prova.000 to prova.002: the earlier pieces set aside come back or go, a
// piece left over and an unfinished one are removed.
InterruptedOutcome CleanUpAfterAnInterruption(const std::string& Folder)
{
    Win32Files Files;
    std::string Kept, Dropped;
    std::unique_ptr<WrittenFile> Unfinished;
    try {
        Kept = Files.TemporaryBeside(Folder + "/prova.000");
        Files.Rename(Folder + "/prova.000", Kept, MoveRole::Work);
        Dropped = Files.TemporaryBeside(Folder + "/prova.001");
        Files.Rename(Folder + "/prova.001", Dropped, MoveRole::Work);
        Files.CreateBeside(Folder + "/prova.000", 0644)->Commit();
        Unfinished = Files.CreateBeside(Folder + "/prova.003", 0644);
    } catch (const HostFailure&) {
        return PreparationFailed;
    }

    if (!RequestInterruption()) return NoConsole;
    try {
        Files.Rename(
            Folder + "/prova.002", Files.TemporaryBeside(Folder + "/prova.002"), MoveRole::Work);
        return RequestNotSeen;
    } catch (const Interrupted&) {
    }
    try {
        Files.Rename(Kept, Folder + "/prova.000", MoveRole::CleanUp);
        Files.Remove(Dropped);
        Files.Remove(Folder + "/prova.002");
        Unfinished->Discard();
    } catch (const Interrupted&) {
        return CleanUpStopped;
    } catch (const HostFailure&) {
        return CleanUpFailed;
    }
    return CleanedUp;
}

// Runs the current test again in a process of its own, in Folder, and
// returns how it ended. An interruption cannot be taken back, so it is
// requested there; the process gets a console of its own without a window
// (CREATE_NO_WINDOW), so that the Ctrl-C reaches no other.
DWORD RunInterruptedProcess(const std::string& Folder)
{
    wchar_t Program[MAX_PATH];
    const DWORD Length = ::GetModuleFileNameW(nullptr, Program, MAX_PATH);
    if (Length == 0 || Length == MAX_PATH) throw std::runtime_error("no program name");
    const ::testing::TestInfo& Test = *::testing::UnitTest::GetInstance()->current_test_info();
    std::wstring CommandLine = L"\"" + std::wstring(Program, Length) + L"\" --gtest_filter="
        + WidePath(std::string(Test.test_suite_name()) + "." + Test.name());
    STARTUPINFOW Startup = {};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process = {};
    ::SetEnvironmentVariableW(InterruptedFolder, WidePath(Folder).c_str());
    const bool Started = ::CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE,
        CREATE_NO_WINDOW, nullptr, nullptr, &Startup, &Process);
    ::SetEnvironmentVariableW(InterruptedFolder, nullptr);
    if (!Started) throw std::runtime_error("cannot start " + Utf8FromWide(CommandLine));
    DWORD Outcome = WAIT_TIMEOUT;
    if (::WaitForSingleObject(Process.hProcess, 60000) != WAIT_OBJECT_0)
        ::TerminateProcess(Process.hProcess, WAIT_TIMEOUT);
    else
        ::GetExitCodeProcess(Process.hProcess, &Outcome);
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
    return Outcome;
}

TEST(Win32FilesTest, CleanUpsFinishAfterAnInterruption)
{
    wchar_t Given[4096];
    const DWORD Length = ::GetEnvironmentVariableW(InterruptedFolder, Given, 4096);
    if (Length > 0 && Length < 4096)
        std::_Exit(int(CleanUpAfterAnInterruption(Utf8FromWide(std::wstring_view(Given, Length)))));

    TempFolder Folder;
    for (const char* Name : { "prova.000", "prova.001", "prova.002" })
        Folder.Write(Name, "vecchio");
    const DWORD Outcome = RunInterruptedProcess(Folder.path());
    if (Outcome == NoConsole)
        GTEST_SKIP() << "needs a console that takes Ctrl-C; this system gave the test's "
                        "process none";
    EXPECT_EQ(Outcome, DWORD(CleanedUp))
        << "1: the request did not hold; 2: a clean-up stopped; 3: a clean-up failed; 4: the "
           "files could not be prepared";
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.000" });
    EXPECT_EQ(ReadAll(Folder / "prova.000"), "vecchio");
}

} // namespace
} // namespace fettarola::testing
