// Where Win32 files differ from POSIX ones: sharing, the read-only
// attribute, devices, names the ANSI code page cannot spell, name tails
// kept in the ANSI code page, and the table of Win32 errors.

#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "host/failures.h"
#include "host/win32_files.h"
#include "host/win32_paths.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <functional>
#include <gtest/gtest.h>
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
        EXPECT_EQ(Folder.Names().size(), 4u);

        // The join gives the name back, and replaces what bears it now.
        Folder.Write(Case.Source, "vecchio");
        Host.Answers.push_back(MessageAnswer::Yes);
        EXPECT_TRUE(AssembleFile(Host, First));
        EXPECT_TRUE(ReadAll(Source) == Bytes);
        EXPECT_EQ(Folder.Names().size(), 4u);
        EXPECT_EQ(Host.Messages().size(), 1u);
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

} // namespace
} // namespace fettarola::testing
