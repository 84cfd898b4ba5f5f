// SPDX-License-Identifier: GPL-3.0-or-later

// The file services of the platform the tests are built for, held to what
// the host interface promises: the same tests on POSIX and on Windows. What
// the platforms do differently is said in their traits, and only there; what
// one platform alone has (permission bits, FIFOs, sharing, the read-only
// attribute, the ANSI code page, names past MAX_PATH) is tested in
// posix_files_test.cpp and win32_files_test.cpp.

#include "host/failures.h"
#include "system/interruption.h"
#include "system/system_files.h"
#include "system/temporary_name.h"
#include "tests/support/failure_of.h"
#include "tests/support/fault_table.h"
#include "tests/support/recording_watcher.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What the traits below call.
#ifdef _WIN32
#include "win32/files.h"
#include "win32/paths.h"

#include <windows.h>
#else
#include "posix/files.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fettarola::testing {
namespace {

// What a link is made to lead to: Windows makes links to files and links to
// folders apart.
enum class LinkTo { File, Folder };

// How the process that CleanUpsFinishAfterAnInterruption starts ends.
enum class InterruptedOutcome : int {
    CleanedUp = 0,
    RequestNotSeen = 1,
    CleanUpStopped = 2,
    CleanUpFailed = 3,
    PreparationFailed = 4,
    NoConsole = 77,
};

// What the platform's test needs of the platform itself: its services, its
// own calls for what the tests set up behind the services' back, and where
// the interface leaves the platforms to differ, what each does.
#ifdef _WIN32
struct Win32Traits {
    // Windows has no copy between open handles: both methods go through the
    // buffer, so one is tested.
    static constexpr CopyMethod CopyMethods[] = { CopyMethod::KernelFirst };
    static std::unique_ptr<FileServices> Make(CopyMethod = CopyMethod::KernelFirst)
    {
        return std::make_unique<Win32Files>();
    }

    static constexpr const char* Device = "NUL";
    // Names are characters: bytes that are not UTF-8 spell none.
    static constexpr FailureKind NotUtf8Name = FailureKind::BadFileName;
    // Wine tells a missing folder as a missing file; Windows may tell it as
    // a missing path.
    static constexpr FailureKind MissingFolderFlush[]
        = { FailureKind::FileNotFound, FailureKind::PathNotFound };
    // "" is the current folder, and "C:" drive C's current one.
    static std::vector<std::string> CurrentFolders() { return { "", FolderOf("C:prova.000") }; }
    // A held record is shared with nobody, not even to be read.
    static constexpr bool HeldRecordReadable = false;
    // A removed file keeps its name until its last handle goes: nobody takes
    // the record between its removal and the end of its hold.
    static constexpr bool RemovedRecordKeepsItsName = true;
    // MoveFileEx would move a whole folder: the services refuse it.
    static constexpr bool RenameRefusesFolders = true;
    // The last write time counts hundreds of nanoseconds.
    static constexpr std::int64_t StampTicksPerSecond = 10000000;

    static bool MakeFolder(const std::string& Path)
    {
        return ::CreateDirectoryW(WidePath(Path).c_str(), nullptr);
    }
    // False when none was made. Windows makes them only for an
    // administrator or in developer mode, and Wine says it made one where it
    // made nothing: what is on the disk tells.
    static bool MakeLink(const std::string& Link, const std::string& Target, LinkTo Kind)
    {
        ::CreateSymbolicLinkW(WidePath(Link).c_str(), WidePath(Target).c_str(),
            (Kind == LinkTo::Folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0)
                | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        const DWORD Attributes = ::GetFileAttributesW(WidePath(Link).c_str());
        return Attributes != INVALID_FILE_ATTRIBUTES
            && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }
    static bool MakeSecondName(const std::string& Name, const std::string& File)
    {
        return ::CreateHardLinkW(WidePath(Name).c_str(), WidePath(File).c_str(), nullptr);
    }
    // A rename by another program.
    static bool MoveElsewhere(const std::string& From, const std::string& To)
    {
        return ::MoveFileW(WidePath(From).c_str(), WidePath(To).c_str());
    }
    static std::optional<std::string> WhyWritingCannotBeDenied() { return std::nullopt; }
    static bool DenyWriting(const std::string& Path)
    {
        return ::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    static bool AllowWriting(const std::string& Path)
    {
        return ::SetFileAttributesW(WidePath(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    static bool SetLastWriteTime(const std::string& Path, std::int64_t Modified)
    {
        const HANDLE Times = ::CreateFileW(WidePath(Path).c_str(), FILE_WRITE_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Times == INVALID_HANDLE_VALUE) return false;
        ULARGE_INTEGER Ticks;
        Ticks.QuadPart = std::uint64_t(Modified);
        const FILETIME Written { Ticks.LowPart, Ticks.HighPart };
        const bool Set = ::SetFileTime(Times, nullptr, nullptr, &Written);
        ::CloseHandle(Times);
        return Set;
    }
    static std::string CurrentFolder()
    {
        wchar_t Current[MAX_PATH];
        const DWORD Length = ::GetCurrentDirectoryW(MAX_PATH, Current);
        if (Length == 0 || Length >= MAX_PATH) throw std::runtime_error("no current folder");
        return Utf8FromWide(std::wstring_view(Current, Length));
    }
    static bool ChangeFolder(const std::string& Path)
    {
        return ::SetCurrentDirectoryW(WidePath(Path).c_str());
    }

    // Ctrl-C, as the console delivers it: the handler runs on a thread of
    // the system's, so the request is waited for.
    static bool RequestInterruption()
    {
        CatchInterruptions();
        // A process may have been started with Ctrl-C ignored.
        ::SetConsoleCtrlHandler(nullptr, FALSE);
        if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return false;
        for (int Wait = 0; Wait < 1000 && InterruptionSignal() == 0; ++Wait)
            ::Sleep(10);
        return InterruptionSignal() != 0;
    }
    // Set in the process that RunToBeInterrupted starts: the folder it
    // works in.
    static constexpr wchar_t InterruptedFolder[] = L"FETTAROLA_TEST_INTERRUPTED_FOLDER";
    // In that process, which runs the current test again, runs Body there
    // and ends with what it returns.
    static void RunIfStartedToBeInterrupted(int (*Body)(const std::string&))
    {
        wchar_t Given[4096];
        const DWORD Length = ::GetEnvironmentVariableW(InterruptedFolder, Given, 4096);
        if (Length > 0 && Length < 4096)
            std::_Exit(Body(Utf8FromWide(std::wstring_view(Given, Length))));
    }
    // Runs the current test again in a process of its own, which runs Body
    // on Folder, and returns how it ended. The process gets a console of its
    // own without a window (CREATE_NO_WINDOW), so that the Ctrl-C reaches no
    // other.
    static int RunToBeInterrupted(int (*)(const std::string&), const std::string& Folder)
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
        return int(Outcome);
    }
};
using Platforms = ::testing::Types<Win32Traits>;
#else
struct PosixTraits {
    // The kernel's copy between descriptors, and the buffer it falls back to.
    static constexpr CopyMethod CopyMethods[] = { CopyMethod::KernelFirst, CopyMethod::BufferOnly };
    static std::unique_ptr<FileServices> Make(CopyMethod Method = CopyMethod::KernelFirst)
    {
        return std::make_unique<PosixFiles>(Method);
    }

    static constexpr const char* Device = "/dev/null";
    // Names are bytes: one that is not UTF-8 is merely not there.
    static constexpr FailureKind NotUtf8Name = FailureKind::FileNotFound;
    static constexpr FailureKind MissingFolderFlush[] = { FailureKind::FileNotFound };
    // "" is the current folder.
    static std::vector<std::string> CurrentFolders() { return { "" }; }
    // The record's lock binds only those who ask for it: others read it.
    static constexpr bool HeldRecordReadable = true;
    // A removed name is free at once: a record made there is another file,
    // held by whoever made it.
    static constexpr bool RemovedRecordKeepsItsName = false;
    // rename(2) moves a folder as it moves a file; the engine never asks it
    // to, and the services do not check.
    static constexpr bool RenameRefusesFolders = false;
    // The last write time counts nanoseconds.
    static constexpr std::int64_t StampTicksPerSecond = 1000000000;

    static bool MakeFolder(const std::string& Path) { return ::mkdir(Path.c_str(), 0755) == 0; }
    static bool MakeLink(const std::string& Link, const std::string& Target, LinkTo)
    {
        return ::symlink(Target.c_str(), Link.c_str()) == 0;
    }
    static bool MakeSecondName(const std::string& Name, const std::string& File)
    {
        return ::link(File.c_str(), Name.c_str()) == 0;
    }
    // A rename by another program.
    static bool MoveElsewhere(const std::string& From, const std::string& To)
    {
        return ::rename(From.c_str(), To.c_str()) == 0;
    }
    static std::optional<std::string> WhyWritingCannotBeDenied()
    {
        if (::geteuid() != 0) return std::nullopt;
        return "needs a user other than root: root may write any file (the CLI tests cover it "
               "through another user)";
    }
    static bool DenyWriting(const std::string& Path) { return ::chmod(Path.c_str(), 0444) == 0; }
    static bool AllowWriting(const std::string& Path) { return ::chmod(Path.c_str(), 0644) == 0; }
    static bool SetLastWriteTime(const std::string& Path, std::int64_t Modified)
    {
        const struct timespec Times[2] = { { 0, UTIME_OMIT },
            { time_t(Modified / StampTicksPerSecond), long(Modified % StampTicksPerSecond) } };
        return ::utimensat(AT_FDCWD, Path.c_str(), Times, 0) == 0;
    }
    static std::string CurrentFolder()
    {
        char Current[4096];
        if (::getcwd(Current, sizeof Current) == nullptr)
            throw std::runtime_error("no current folder");
        return Current;
    }
    static bool ChangeFolder(const std::string& Path) { return ::chdir(Path.c_str()) == 0; }

    // Ctrl-C, as the terminal sends it.
    static bool RequestInterruption()
    {
        CatchInterruptions();
        return ::raise(SIGINT) == 0;
    }
    // The process is forked: nothing runs the test again.
    static void RunIfStartedToBeInterrupted(int (*)(const std::string&)) { }
    // Runs Body on Folder in a process of its own and returns how it ended.
    static int RunToBeInterrupted(int (*Body)(const std::string&), const std::string& Folder)
    {
        std::fflush(nullptr);
        const pid_t Child = ::fork();
        if (Child < 0) throw std::runtime_error("cannot fork");
        if (Child == 0) std::_Exit(Body(Folder));
        int Status = 0;
        while (::waitpid(Child, &Status, 0) < 0)
            if (errno != EINTR) throw std::runtime_error("cannot wait for the process");
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }
};
using Platforms = ::testing::Types<PosixTraits>;
#endif

template <typename Traits> class PlatformFilesTest : public ::testing::Test {
};
TYPED_TEST_SUITE(PlatformFilesTest, Platforms);

// The failure of Kind about Path, as the services throw it.
void ExpectFailure(const HostFailure& Failure, FailureKind Kind, const std::string& Path)
{
    EXPECT_EQ(Failure.Number, std::int32_t(Kind));
    EXPECT_EQ(Failure.Description, FailureReason(Kind) + ": " + Path);
}

// Folder is the current folder while it lives.
template <typename Traits> class InFolder {
public:
    explicit InFolder(const std::string& Folder)
        : m_Previous(Traits::CurrentFolder())
    {
        if (!Traits::ChangeFolder(Folder)) throw std::runtime_error("cannot enter " + Folder);
    }
    ~InFolder() { Traits::ChangeFolder(m_Previous); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::string m_Previous;
};

// What bears Path, links not followed, as the services tell it: "" for
// nothing, else a file or a link, the file it leads to and a file's bytes.
// A name put back bears the same file or link as before, not a copy.
std::string WhatBears(FileServices& Files, const std::string& Path)
{
    if (!Files.NameTaken(Path)) return "";
    const std::optional<FileIdentity> Leads = Files.Identify(Path);
    const std::string File = Leads
        ? std::to_string(Leads->Device) + ":" + std::to_string(Leads->Inode)
        : std::string("nothing");
    if (Files.IsLink(Path)) return "link to " + File;
    return "file " + File + " holding " + ReadAll(Path);
}

// Greek and Japanese: no ANSI code page spells them, so Windows reaches such
// a name only through its wide calls.
const std::string UnusualName = "\xCE\xB4\xCE\xB5\xCE\xB4\xE3\x83\x95\xE3\x82\xA1";

TYPED_TEST(PlatformFilesTest, AReadPastTheEndYieldsWhatIsLeft)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(15000);
    auto Files = TypeParam::Make();
    auto File = Files->OpenRead(Folder.Write("dati", Bytes));
    EXPECT_EQ(File->Length(), 15000);
    EXPECT_EQ(File->Read(10240), Bytes.substr(0, 10240));
    EXPECT_EQ(File->Read(10240), Bytes.substr(10240));
    EXPECT_EQ(File->Read(10240), "");
    EXPECT_EQ(Files->OpenRead(Folder.Write("vuoto", ""))->Read(10240), "");
}

TYPED_TEST(PlatformFilesTest, AWrittenFileBearsItsNameOnlyOnceCommitted)
{
    // Several buffers' worth on either platform, and not a multiple of one.
    const std::string Bytes = PatternBytes(3 * 1024 * 1024 + 5);
    const std::int64_t Length = std::int64_t(Bytes.size());
    for (const CopyMethod Method : TypeParam::CopyMethods) {
        SCOPED_TRACE(CopyMethodName(Method));
        TempFolder Folder;
        const std::string Target = Folder.Write(UnusualName + ".out", PatternBytes(400000, 3));
        auto Files = TypeParam::Make(Method);
        auto Source = Files->OpenRead(Folder.Write(UnusualName, Bytes));
        EXPECT_EQ(Source->Length(), Length);
        EXPECT_EQ(Source->Read(16), Bytes.substr(0, 16));

        auto Written = Files->CreateBeside(Target, 0644);
        Written->Write("HEAD");
        EXPECT_EQ(Written->CopyFrom(*Source, 1000), 1000);
        EXPECT_EQ(Written->CopyFrom(*Source, std::int64_t(1) << 40), Length - 1016);
        EXPECT_EQ(Written->CopyFrom(*Source, 10), 0);
        EXPECT_EQ(Source->Read(10240), "");
        Written->Close();
        // Until the commit the old file is whole and the new one bears a
        // temporary name.
        EXPECT_EQ(SizeOf(Target), 400000);
        const std::vector<std::string> Names = Folder.Names();
        ASSERT_EQ(Names.size(), 3u);
        EXPECT_TRUE(IsTemporaryName(Names[0])) << Names[0];
        Written->Commit();
        EXPECT_TRUE(ReadAll(Target) == "HEAD" + Bytes.substr(16));
        EXPECT_EQ(Folder.Names(), (std::vector<std::string> { UnusualName, UnusualName + ".out" }));
    }
}

TYPED_TEST(PlatformFilesTest, AWatcherSeesEveryByteInOrderAndTheCopyIsExact)
{
    // More than one buffer's worth on either platform (512 KiB on POSIX,
    // 1 MiB on Windows), and not a multiple of one.
    const std::string Bytes = PatternBytes(5 * 512 * 1024 + 1);
    const std::int64_t Length = std::int64_t(Bytes.size());
    for (const CopyMethod Method : TypeParam::CopyMethods) {
        SCOPED_TRACE(CopyMethodName(Method));
        TempFolder Folder;
        auto Files = TypeParam::Make(Method);
        auto Source = Files->OpenRead(Folder.Write("dati", Bytes));
        auto Written = Files->CreateBeside(Folder / "uscita", 0644);
        RecordingWatcher Watcher;
        Written->Write("HEAD");
        EXPECT_EQ(Written->CopyFrom(*Source, 1000, &Watcher), 1000);
        EXPECT_TRUE(Watcher.Seen == Bytes.substr(0, 1000));
        EXPECT_EQ(Written->CopyFrom(*Source, std::int64_t(1) << 40, &Watcher), Length - 1000);
        EXPECT_EQ(Written->CopyFrom(*Source, 10, &Watcher), 0);
        EXPECT_TRUE(Watcher.Seen == Bytes);
        Written->Flush();
        Written->Commit();
        EXPECT_TRUE(ReadAll(Folder / "uscita") == "HEAD" + Bytes);
    }
}

TYPED_TEST(PlatformFilesTest, AWatcherThatFailsLeavesTheTargetAsItWas)
{
    for (const CopyMethod Method : TypeParam::CopyMethods) {
        SCOPED_TRACE(CopyMethodName(Method));
        TempFolder Folder;
        auto Files = TypeParam::Make(Method);
        auto Source = Files->OpenRead(Folder.Write("dati", PatternBytes(5 * 512 * 1024 + 1)));
        const std::string Target = Folder.Write("uscita", "vecchio");
        {
            auto Written = Files->CreateBeside(Target, 0644);
            // Past the first buffer on either platform.
            RecordingWatcher Watcher(1536 * 1024);
            EXPECT_THROW(
                Written->CopyFrom(*Source, std::int64_t(1) << 40, &Watcher), std::runtime_error);
            EXPECT_EQ(ReadAll(Target), "vecchio");
        }
        EXPECT_EQ(ReadAll(Target), "vecchio");
        EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "dati", "uscita" }));
    }
}

TYPED_TEST(PlatformFilesTest, NothingIsLeftBehindByAFileThatIsNotCommitted)
{
    TempFolder Folder;
    auto Files = TypeParam::Make();
    {
        auto Written = Files->CreateBeside(Folder / "prova.zip", 0644);
        Written->Write("dati");
    }
    EXPECT_TRUE(Folder.Names().empty());

    auto Committed = Files->CreateBeside(Folder / "prova.zip", 0644);
    Committed->Commit();
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.zip" });
    Committed->Discard();
    EXPECT_TRUE(Folder.Names().empty());
}

TYPED_TEST(PlatformFilesTest, ABareNamesTemporaryStandsInTheCurrentFolderWithOneDot)
{
    TempFolder Folder;
    InFolder<TypeParam> Inside(Folder.path());
    auto Files = TypeParam::Make();
    auto Written = Files->CreateBeside("prova.zip", 0644);
    EXPECT_TRUE(IsTemporaryName(Written->Name())) << Written->Name();
    const std::vector<std::string> Names = Folder.Names();
    ASSERT_EQ(Names.size(), 1u);
    EXPECT_EQ(Names[0], Written->Name());
}

struct Fault {
    const char* What;
    std::function<std::string(const TempFolder&)> Prepare; // returns the path
    bool Reading;
    FailureKind Expected;
};

template <typename Traits> std::string MadeFolder(const TempFolder& Folder)
{
    if (!Traits::MakeFolder(Folder / "cartella")) throw std::runtime_error("no folder made");
    return Folder / "cartella";
}

TYPED_TEST(PlatformFilesTest, FailuresNameTheReasonAndTheFile)
{
    const Fault Faults[] = {
        { "missing", [](const TempFolder& F) { return F / "manca"; }, true,
            FailureKind::FileNotFound },
        // A file made in a folder that is missing: the folder is what is not
        // found.
        { "in a missing folder", [](const TempFolder& F) { return F / "manca/dentro"; }, false,
            FailureKind::PathNotFound },
        { "in a file taken for a folder",
            [](const TempFolder& F) { return F.Write("file", "x") + "/dentro"; }, false,
            FailureKind::PathNotFound },
        { "a folder read", MadeFolder<TypeParam>, true, FailureKind::IsFolder },
        { "a folder replaced", MadeFolder<TypeParam>, false, FailureKind::IsFolder },
        // Refused at once: nothing ends a device's bytes, so a wait could
        // last for ever.
        { "a device read", [](const TempFolder&) { return std::string(TypeParam::Device); }, true,
            FailureKind::NotRegularFile },
        { "a device replaced", [](const TempFolder&) { return std::string(TypeParam::Device); },
            false, FailureKind::NotRegularFile },
        { "a name that is not UTF-8", [](const TempFolder& F) { return F / "nome\xE0.zip"; }, true,
            TypeParam::NotUtf8Name },
    };
    for (const Fault& Case : Faults) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        const std::string Path = Case.Prepare(Folder);
        auto Files = TypeParam::Make();
        ExpectFailure(FailureOf([&] {
            if (Case.Reading)
                Files->OpenRead(Path);
            else
                Files->CreateBeside(Path, 0644);
        }),
            Case.Expected, Path);
    }
}

TYPED_TEST(PlatformFilesTest, AFileTheUserCouldNotWriteInPlaceIsNotReplaced)
{
    if (const auto Reason = TypeParam::WhyWritingCannotBeDenied()) GTEST_SKIP() << *Reason;
    TempFolder Folder;
    const std::string Target = Folder.Write("uscita", "vecchio");
    ASSERT_TRUE(TypeParam::DenyWriting(Target));
    auto Files = TypeParam::Make();
    const HostFailure Failure = FailureOf([&] { Files->CreateBeside(Target, 0644); });
    EXPECT_EQ(Failure.Number, 70);
    EXPECT_EQ(Failure.Description, "Autorizzazione negata: " + Target);
    EXPECT_EQ(ReadAll(Target), "vecchio");
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "uscita" });
    TypeParam::AllowWriting(Target);
}

TYPED_TEST(PlatformFilesTest, TellsTheSameFileUnderTwoNames)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    const std::string Other = Folder.Write("altro", "x");
    ASSERT_TRUE(TypeParam::MakeSecondName(Folder / "legame", File));
    ASSERT_TRUE(TypeParam::MakeFolder(Folder / "cartella"));
    auto Files = TypeParam::Make();
    ASSERT_TRUE(Files->Identify(File));
    EXPECT_EQ(Files->Identify(File), Files->Identify(Folder / "legame"));
    EXPECT_EQ(Files->OpenRead(Folder / "legame")->Identity(), Files->Identify(File));
    EXPECT_NE(Files->Identify(File), Files->Identify(Other));
    EXPECT_NE(Files->Identify(File), Files->Identify(Folder / "cartella"));
    EXPECT_FALSE(Files->Identify(Folder / "manca"));
}

TYPED_TEST(PlatformFilesTest, ANameIsFreeOnlyWhenNothingBearsIt)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    ASSERT_TRUE(TypeParam::MakeFolder(Folder / "cartella"));
    auto Files = TypeParam::Make();
    for (const std::string& Taken : { File, Folder / "cartella" })
        EXPECT_TRUE(Files->NameTaken(Taken)) << Taken;
    for (const std::string& Free : { Folder / "manca", Folder / "manca/dentro", File + "/dentro" })
        EXPECT_FALSE(Files->NameTaken(Free)) << Free;
}

TYPED_TEST(PlatformFilesTest, ALinkLeadsToItsFileAndOneThatLeadsNowhereStillTakesItsName)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    if (!TypeParam::MakeLink(Folder / "link", File, LinkTo::File))
        GTEST_SKIP() << "needs symbolic links: this system made none for this user";
    auto Files = TypeParam::Make();
    EXPECT_EQ(Files->Identify(Folder / "link"), Files->Identify(File));
    EXPECT_EQ(Files->OpenRead(Folder / "link")->Identity(), Files->Identify(File));

    // A link that leads nowhere, or round in a loop, leads to no file but
    // takes its name all the same.
    ASSERT_TRUE(TypeParam::MakeLink(Folder / "nessuno", Folder / "manca", LinkTo::File));
    ASSERT_TRUE(TypeParam::MakeLink(Folder / "giro", Folder / "giro", LinkTo::File));
    EXPECT_FALSE(Files->Identify(Folder / "nessuno"));
    EXPECT_FALSE(Files->Identify(Folder / "giro"));
    for (const char* Name : { "link", "nessuno", "giro" })
        EXPECT_TRUE(Files->NameTaken(Folder / Name)) << Name;
}

TYPED_TEST(PlatformFilesTest, ANameSetAsideComesBackOverItsReplacementOrGoesForGood)
{
    for (const std::string& Name : { std::string("prova.000"), UnusualName + ".000" }) {
        SCOPED_TRACE(Name);
        TempFolder Folder;
        const std::string Path = Folder.Write(Name, "vecchio");
        auto Files = TypeParam::Make();
        const std::string Before = WhatBears(*Files, Path);
        EXPECT_FALSE(Files->IsLink(Path));

        const std::string Aside = Files->TemporaryBeside(Path);
        EXPECT_EQ(FolderOf(Aside), FolderOf(Path));
        EXPECT_TRUE(IsTemporaryName(Aside.substr(FolderOf(Path).size()))) << Aside;
        EXPECT_EQ(WhatBears(*Files, Aside), "");
        Files->Rename(Path, Aside, MoveRole::Work);
        EXPECT_EQ(WhatBears(*Files, Path), "");
        EXPECT_EQ(WhatBears(*Files, Aside), Before);

        auto New = Files->CreateBeside(Path, 0644);
        New->Write("nuovo");
        New->Commit();
        Files->Rename(Aside, Path, MoveRole::CleanUp);
        EXPECT_EQ(WhatBears(*Files, Path), Before);

        Files->Remove(Path);
        EXPECT_TRUE(Folder.Names().empty());
    }
}

struct LinkCase {
    const char* What;
    const char* LeadsTo; // in the test's folder
    LinkTo Kind;
    // Whether it comes back over a file: Windows moves a folder's name,
    // a link to a folder included, only to a name that is free.
    bool OverAFile;
};

TYPED_TEST(PlatformFilesTest, ALinkIsSetAsideAndRemovedWithoutWhatItLeadsTo)
{
    const LinkCase Cases[] = {
        { "a link to a file", "altrove", LinkTo::File, true },
        { "a link to a folder", "cartella", LinkTo::Folder, false },
        { "a link that leads nowhere", "manca", LinkTo::File, true },
    };
    for (const LinkCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        const std::string Elsewhere = Folder.Write("altrove", "intatto");
        ASSERT_TRUE(TypeParam::MakeFolder(Folder / "cartella"));
        const std::string Path = Folder / "prova.000";
        if (!TypeParam::MakeLink(Path, Folder / Case.LeadsTo, Case.Kind))
            GTEST_SKIP() << "needs symbolic links: this system made none for this user";
        auto Files = TypeParam::Make();
        const std::string Before = WhatBears(*Files, Path);
        EXPECT_TRUE(Files->IsLink(Path));

        const std::string Aside = Files->TemporaryBeside(Path);
        Files->Rename(Path, Aside, MoveRole::Work);
        EXPECT_EQ(WhatBears(*Files, Path), "");
        EXPECT_EQ(WhatBears(*Files, Aside), Before);
        if (Case.OverAFile) {
            auto New = Files->CreateBeside(Path, 0644);
            New->Write("nuovo");
            New->Commit();
        }
        Files->Rename(Aside, Path, MoveRole::CleanUp);
        EXPECT_EQ(WhatBears(*Files, Path), Before);

        Files->Remove(Path);
        EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "altrove", "cartella" }));
        EXPECT_EQ(ReadAll(Elsewhere), "intatto");
    }
}

TYPED_TEST(PlatformFilesTest, ALinkAtTheTargetIsReplacedAndTheRecordNeverOpenedThroughOne)
{
    TempFolder Folder;
    const std::string Elsewhere = Folder.Write("altrove", "intatto");
    const std::string Record = Folder / "prova.000.fettarola-intent";
    if (!TypeParam::MakeLink(Folder / "link", Elsewhere, LinkTo::File)
        || !TypeParam::MakeLink(Record, Elsewhere, LinkTo::File))
        GTEST_SKIP() << "needs symbolic links: this system made none for this user";
    auto Files = TypeParam::Make();
    auto Written = Files->CreateBeside(Folder / "link", 0644);
    Written->Write("nuovo");
    Written->Commit();
    EXPECT_FALSE(Files->IsLink(Folder / "link"));
    EXPECT_EQ(ReadAll(Folder / "link"), "nuovo");

    EXPECT_NE(FailureOf([&] { Files->HoldIntentRecord(Record); }).Number, 0);
    EXPECT_TRUE(Files->IsLink(Record));
    Files->Remove(Record);
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "altrove", "link" }));
    EXPECT_EQ(ReadAll(Elsewhere), "intatto");
}

TYPED_TEST(PlatformFilesTest, AFreeNameIsNoFailureToRemoveAndAFolderIsNeitherReplacedNorRemoved)
{
    TempFolder Folder;
    auto Files = TypeParam::Make();
    Files->Remove(Folder / "manca");
    Files->Remove(Folder / "manca/dentro");
    ExpectFailure(
        FailureOf([&] { Files->Rename(Folder / "manca", Folder / "altro", MoveRole::Work); }),
        FailureKind::FileNotFound, Folder / "manca");

    ASSERT_TRUE(TypeParam::MakeFolder(Folder / "cartella"));
    const std::string File = Folder.Write("file", "intatto");
    std::vector<std::function<void()>> Refused = {
        [&] { Files->Remove(Folder / "cartella"); },
        [&] { Files->HoldIntentRecord(Folder / "cartella"); },
        // A file does not take the place of a folder.
        [&] { Files->Rename(File, Folder / "cartella", MoveRole::Work); },
    };
    if (TypeParam::RenameRefusesFolders)
        Refused.push_back(
            [&] { Files->Rename(Folder / "cartella", Folder / "altro", MoveRole::Work); });
    for (const auto& Operation : Refused)
        ExpectFailure(FailureOf(Operation), FailureKind::IsFolder, Folder / "cartella");
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "cartella", "file" }));
    EXPECT_EQ(ReadAll(File), "intatto");
}

TYPED_TEST(PlatformFilesTest, AnIntentRecordIsHeldByOneHandleAtATimeAndKeepsWhatItIsGiven)
{
    TempFolder Folder;
    auto Files = TypeParam::Make();
    const std::string Path = Folder / "prova.000.fettarola-intent";
    {
        auto Record = Files->HoldIntentRecord(Path);
        ASSERT_TRUE(Record);
        EXPECT_EQ(Record->Read(), "");
        // A second hold, even by this process, is refused at once.
        EXPECT_EQ(Files->HoldIntentRecord(Path), nullptr);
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
        if (TypeParam::HeldRecordReadable)
            EXPECT_EQ(ReadAll(Path), "tre\n");
        else
            EXPECT_THROW(ReadAll(Path), std::runtime_error);
    }
    EXPECT_EQ(ReadAll(Path), "tre\n");
    // Let go of, it stays for the next holder, which finds what it held.
    auto Next = Files->HoldIntentRecord(Path);
    ASSERT_TRUE(Next);
    EXPECT_EQ(Next->Read(), "tre\n");
    Next->Remove();
    auto Between = Files->HoldIntentRecord(Path);
    EXPECT_EQ(Between == nullptr, TypeParam::RemovedRecordKeepsItsName);
    if (Between) {
        EXPECT_EQ(Between->Read(), "");
        Between->Remove();
    }
    Between.reset();
    Next.reset();
    EXPECT_EQ(Folder.Names(), std::vector<std::string> {});
    auto Again = Files->HoldIntentRecord(Path);
    ASSERT_TRUE(Again);
    EXPECT_EQ(Again->Read(), "");
    Again.reset();
    // A record noted through a mapping ends in zeros up to the mapping's
    // end, and may be carried to the other platform on a stick.
    Folder.Write("prova.000.fettarola-intent", "quattro\n" + std::string(100, '\0'));
    EXPECT_EQ(Files->HoldIntentRecord(Path)->Read(), "quattro\n");
}

// A written file is reopened by its name to be read back or flushed; a
// file another program put at that name meanwhile is never taken for it.
TYPED_TEST(PlatformFilesTest, AFileReopenedByItsNameMustBeTheOneWritten)
{
    TempFolder Folder;
    auto Files = TypeParam::Make();
    const std::string Target = Folder / "pezzo.001";
    auto Written = Files->CreateBeside(Target, 0644);
    Written->Write("nostro");
    Written->Commit();
    EXPECT_EQ(Written->ReadBack()->Read(16), "nostro");

    // Moved away, not removed: a removed file's number may be given at
    // once to the next new file.
    ASSERT_TRUE(TypeParam::MoveElsewhere(Target, Folder / "spostato"));
    Folder.Write("pezzo.001", "altrui");
    for (const auto& Reopen : std::vector<std::function<void()>> {
             [&] { Written->ReadBack(); }, [&] { Written->Flush(); } })
        ExpectFailure(FailureOf(Reopen), FailureKind::FileNotFound, Target);
    EXPECT_EQ(ReadAll(Target), "altrui");
    EXPECT_EQ(ReadAll(Folder / "spostato"), "nostro");
}

// The stamp is read from the open file each time: a change of its last
// write time shows, which nothing forbids while it is read.
TYPED_TEST(PlatformFilesTest, AReadFileStampFollowsItsLengthAndLastWriteTime)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("sorgente.zip", PatternBytes(12345));
    auto Files = TypeParam::Make();
    auto Source = Files->OpenRead(Path);
    const FileStamp Before = Source->Stamp();
    EXPECT_EQ(Before.Length, 12345);
    EXPECT_EQ(Source->Stamp(), Before);

    const std::int64_t Later = Before.Modified + TypeParam::StampTicksPerSecond;
    ASSERT_TRUE(TypeParam::SetLastWriteTime(Path, Later));
    const FileStamp After = Source->Stamp();
    EXPECT_EQ(After.Length, Before.Length);
    EXPECT_EQ(After.Modified, Later);
}

TYPED_TEST(PlatformFilesTest, TheTemporariesInAFolderAreOursAloneInNameOrder)
{
    TempFolder Folder;
    const std::string Base = Folder.path() + "/";
    auto Files = TypeParam::Make();
    // What a killed run leaves: files set aside, a link set aside where the
    // system makes them, and a new file that never took its name.
    const std::string First = Files->TemporaryBeside(Folder / "prova.000");
    Files->Rename(Folder.Write("prova.000", "vecchio"), First, MoveRole::Work);
    const std::string Second = Files->TemporaryBeside(Folder / "prova.001");
    Files->Rename(Folder.Write("prova.001", "vecchio"), Second, MoveRole::Work);
    const std::string Unnamed = Folder.Write(".fettarola-00000000.tmp", "nuovo");
    std::vector<std::string> Ours = { First, Second, Unnamed };
    if (TypeParam::MakeLink(Folder / "prova.002", "manca", LinkTo::File)) {
        const std::string Link = Files->TemporaryBeside(Folder / "prova.002");
        Files->Rename(Folder / "prova.002", Link, MoveRole::Work);
        Ours.push_back(Link);
    }
    std::sort(Ours.begin(), Ours.end());

    for (const char* Other :
        { ".fettarola-abc.tmp", ".fettarola-abcdefghi.tmp", ".fettarola-ABCDEFGH.tmp",
            ".fettarola-abcd-fgh.tmp", ".fettarola-abcdefgh.tmp~", ".fettarola-abcdefgh.TMP",
            "fettarola-abcdefgh.tmp", ".fettarola-abcdefgh", ".nascosto" })
        Folder.Write(Other, "altrui");
    ASSERT_TRUE(TypeParam::MakeFolder(Folder / ".fettarola-cartella.tmp"));

    EXPECT_EQ(Files->TemporariesIn(Base), Ours);
    EXPECT_TRUE(Files->TemporariesIn(Folder / "manca/").empty());

    // The current folder's are bare names.
    std::vector<std::string> Bare;
    {
        InFolder<TypeParam> Inside(Folder.path());
        Bare = Files->TemporariesIn("");
    }
    for (std::string& Name : Ours)
        Name.erase(0, Base.size());
    EXPECT_EQ(Bare, Ours);
}

TYPED_TEST(PlatformFilesTest, AFolderIsFlushedAndAMissingOneNamed)
{
    TempFolder Folder;
    auto Files = TypeParam::Make();
    auto Written = Files->CreateBeside(Folder / "prova.000", 0644);
    Written->Write("dati");
    Written->Flush();
    Written->Commit();
    Files->FlushFolder(Folder.path() + "/");
    for (const std::string& Current : TypeParam::CurrentFolders())
        Files->FlushFolder(Current);

    const std::string Missing = Folder / "manca/";
    const HostFailure Failure = FailureOf([&] { Files->FlushFolder(Missing); });
    const auto& Expected = TypeParam::MissingFolderFlush;
    EXPECT_NE(std::find(std::begin(Expected), std::end(Expected), FailureKind(Failure.Number)),
        std::end(Expected))
        << Failure.Number;
    EXPECT_EQ(Failure.Description, FailureReason(FailureKind(Failure.Number)) + ": " + Missing);
}

// What a split stopped by the user cleans up in Folder, which holds
// prova.000 to prova.002: the earlier pieces set aside come back or go, a
// piece left over and an unfinished one are removed. Returns how that went,
// as an InterruptedOutcome.
template <typename Traits> int CleanUpAfterAnInterruption(const std::string& Folder)
{
    auto Files = Traits::Make();
    std::string Kept, Dropped;
    std::unique_ptr<WrittenFile> Unfinished;
    try {
        Kept = Files->TemporaryBeside(Folder + "/prova.000");
        Files->Rename(Folder + "/prova.000", Kept, MoveRole::Work);
        Dropped = Files->TemporaryBeside(Folder + "/prova.001");
        Files->Rename(Folder + "/prova.001", Dropped, MoveRole::Work);
        Files->CreateBeside(Folder + "/prova.000", 0644)->Commit();
        Unfinished = Files->CreateBeside(Folder + "/prova.003", 0644);
    } catch (const HostFailure&) {
        return int(InterruptedOutcome::PreparationFailed);
    }

    if (!Traits::RequestInterruption()) return int(InterruptedOutcome::NoConsole);
    try {
        Files->Rename(
            Folder + "/prova.002", Files->TemporaryBeside(Folder + "/prova.002"), MoveRole::Work);
        return int(InterruptedOutcome::RequestNotSeen);
    } catch (const Interrupted&) {
    }
    try {
        Files->Rename(Kept, Folder + "/prova.000", MoveRole::CleanUp);
        Files->Remove(Dropped);
        Files->Remove(Folder + "/prova.002");
        Unfinished->Discard();
    } catch (const Interrupted&) {
        return int(InterruptedOutcome::CleanUpStopped);
    } catch (const HostFailure& Failure) {
        std::fprintf(stderr, "%s\n", Failure.Description.c_str());
        return int(InterruptedOutcome::CleanUpFailed);
    }
    return int(InterruptedOutcome::CleanedUp);
}

// An interruption cannot be taken back: it is requested in a process of
// its own.
TYPED_TEST(PlatformFilesTest, CleanUpsFinishAfterAnInterruption)
{
    TypeParam::RunIfStartedToBeInterrupted(CleanUpAfterAnInterruption<TypeParam>);

    TempFolder Folder;
    for (const char* Name : { "prova.000", "prova.001", "prova.002" })
        Folder.Write(Name, "vecchio");
    const int Outcome
        = TypeParam::RunToBeInterrupted(CleanUpAfterAnInterruption<TypeParam>, Folder.path());
    if (Outcome == int(InterruptedOutcome::NoConsole))
        GTEST_SKIP() << "needs a console that takes Ctrl-C; this system gave the test's "
                        "process none";
    EXPECT_EQ(Outcome, int(InterruptedOutcome::CleanedUp))
        << "1: the request did not hold; 2: a clean-up stopped; 3: a clean-up failed; 4: the "
           "files could not be prepared";
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.000" });
    EXPECT_EQ(ReadAll(Folder / "prova.000"), "vecchio");
}

} // namespace
} // namespace fettarola::testing
