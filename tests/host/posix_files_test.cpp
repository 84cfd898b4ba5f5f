// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/failures.h"
#include "posix/files.h"
#include "system/interruption.h"
#include "system/temporary_name.h"
#include "tests/support/fault_table.h"
#include "tests/support/recording_watcher.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

std::uint32_t ModeOf(const std::string& Path)
{
    struct stat Status;
    return ::lstat(Path.c_str(), &Status) == 0 ? std::uint32_t(Status.st_mode & 07777) : 0;
}

// Runs Body and returns the number of the failure it throws, 0 for none.
template <typename Body> std::int32_t FailureNumberOf(Body&& Run, std::string* Description = {})
{
    try {
        Run();
    } catch (const HostFailure& Failure) {
        if (Description) *Description = Failure.Description;
        return Failure.Number;
    }
    return 0;
}

TEST(PosixFilesTest, AReadPastTheEndYieldsWhatIsLeft)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(15000);
    PosixFiles Files;
    auto File = Files.OpenRead(Folder.Write("dati", Bytes));
    EXPECT_EQ(File->Length(), 15000);
    EXPECT_EQ(File->Read(10240), Bytes.substr(0, 10240));
    EXPECT_EQ(File->Read(10240), Bytes.substr(10240));
    EXPECT_EQ(File->Read(10240), "");
    EXPECT_EQ(Files.OpenRead(Folder.Write("vuoto", ""))->Read(10240), "");
}

class CopyTest : public ::testing::TestWithParam<CopyMethod> { };

TEST_P(CopyTest, AWrittenFileBearsItsNameOnlyOnceCommitted)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(300000);
    const std::string Target = Folder.Write("uscita", PatternBytes(400000, 3));
    PosixFiles Files(GetParam());
    auto Source = Files.OpenRead(Folder.Write("dati", Bytes));
    auto Written = Files.CreateBeside(Target, 0644);
    Written->Write("HEAD");
    EXPECT_EQ(Written->CopyFrom(*Source, 1000), 1000);
    EXPECT_EQ(Written->CopyFrom(*Source, 1 << 30), 299000);
    EXPECT_EQ(Written->CopyFrom(*Source, 10), 0);
    Written->Close();
    // Until the commit the old file is whole and the new one is hidden.
    EXPECT_EQ(SizeOf(Target), 400000);
    ASSERT_EQ(Folder.Names().size(), 3u);
    EXPECT_EQ(Folder.Names()[0].rfind(".fettarola-", 0), 0u);
    Written->Commit();
    EXPECT_TRUE(ReadAll(Target) == "HEAD" + Bytes);
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "dati", "uscita" }));
}

TEST_P(CopyTest, AWatcherSeesEveryByteInOrderAndTheCopyIsExact)
{
    TempFolder Folder;
    // More than one buffer's worth, and not a multiple of it.
    const std::string Bytes = PatternBytes(300001);
    PosixFiles Files(GetParam());
    auto Source = Files.OpenRead(Folder.Write("dati", Bytes));
    auto Written = Files.CreateBeside(Folder / "uscita", 0644);
    RecordingWatcher Watcher;
    Written->Write("HEAD");
    EXPECT_EQ(Written->CopyFrom(*Source, 1000, &Watcher), 1000);
    EXPECT_TRUE(Watcher.Seen == Bytes.substr(0, 1000));
    EXPECT_EQ(Written->CopyFrom(*Source, 1 << 30, &Watcher), 299001);
    EXPECT_EQ(Written->CopyFrom(*Source, 10, &Watcher), 0);
    EXPECT_TRUE(Watcher.Seen == Bytes);
    Written->Flush();
    Written->Commit();
    EXPECT_TRUE(ReadAll(Folder / "uscita") == "HEAD" + Bytes);
}

TEST_P(CopyTest, AWatcherThatFailsLeavesTheTargetAsItWas)
{
    TempFolder Folder;
    PosixFiles Files(GetParam());
    auto Source = Files.OpenRead(Folder.Write("dati", PatternBytes(300000)));
    const std::string Target = Folder.Write("uscita", "vecchio");
    {
        auto Written = Files.CreateBeside(Target, 0644);
        RecordingWatcher Watcher(200000);
        EXPECT_THROW(Written->CopyFrom(*Source, 1 << 30, &Watcher), std::runtime_error);
        EXPECT_EQ(ReadAll(Target), "vecchio");
    }
    EXPECT_EQ(ReadAll(Target), "vecchio");
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "dati", "uscita" }));
}

INSTANTIATE_TEST_SUITE_P(BothWays, CopyTest,
    ::testing::Values(CopyMethod::KernelFirst, CopyMethod::BufferOnly),
    [](const auto& Info) { return CopyMethodName(Info.param); });

TEST(PosixFilesTest, NothingIsLeftBehindByAFileThatIsNotCommitted)
{
    TempFolder Folder;
    PosixFiles Files;
    {
        auto Written = Files.CreateBeside(Folder / "prova.zip", 0644);
        Written->Write("dati");
    }
    EXPECT_TRUE(Folder.Names().empty());

    auto Committed = Files.CreateBeside(Folder / "prova.zip", 0644);
    Committed->Commit();
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.zip" });
    Committed->Discard();
    EXPECT_TRUE(Folder.Names().empty());
}

TEST(PosixFilesTest, ABareNamesTemporaryStandsInTheCurrentFolderWithOneDot)
{
    TempFolder Folder;
    char Previous[4096];
    ASSERT_NE(::getcwd(Previous, sizeof Previous), nullptr);
    ASSERT_EQ(::chdir(Folder.path().c_str()), 0);
    {
        PosixFiles Files;
        auto Written = Files.CreateBeside("prova.zip", 0644);
        const std::vector<std::string> Names = Folder.Names();
        ASSERT_EQ(Names.size(), 1u);
        EXPECT_EQ(Names[0].rfind(".fettarola-", 0), 0u) << Names[0];
    }
    ASSERT_EQ(::chdir(Previous), 0);
}

TEST(PosixFilesTest, AWrittenFileGrantsNoMoreThanItIsGivenAndItsOwnerReadsAndWrites)
{
    TempFolder Folder;
    const mode_t Mask = ::umask(022);
    PosixFiles Files;
    const std::pair<std::uint32_t, std::uint32_t> Cases[] = {
        { 0600, 0600 },
        { 0640, 0640 },
        { 0666, 0644 },
        { 0444, 0644 },
        { 0400, 0600 },
    };
    for (const auto& [Given, Expected] : Cases) {
        SCOPED_TRACE(Given);
        auto Written = Files.CreateBeside(Folder / "uscita", Given);
        Written->Commit();
        EXPECT_EQ(ModeOf(Folder / "uscita"), Expected);
    }
    ::umask(Mask);
}

TEST(PosixFilesTest, OnlyRegularFilesAreReadAndOnlyRegularFilesOrLinksReplaced)
{
    TempFolder Folder;
    ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((Folder / "cartella").c_str(), 0755), 0);
    PosixFiles Files;
    // A FIFO is refused at once: nothing writes into it, so a wait would
    // never end.
    EXPECT_EQ(FailureNumberOf([&] { Files.OpenRead(Folder / "fifo"); }), 54);
    EXPECT_EQ(FailureNumberOf([&] { Files.OpenRead("/dev/null"); }), 54);
    EXPECT_EQ(FailureNumberOf([&] { Files.OpenRead(Folder / "cartella"); }), 75);
    EXPECT_EQ(FailureNumberOf([&] { Files.CreateBeside(Folder / "fifo", 0644); }), 54);
    EXPECT_EQ(FailureNumberOf([&] { Files.CreateBeside(Folder / "cartella", 0644); }), 75);

    // A link at the name is replaced; what it leads to is untouched.
    const std::string Elsewhere = Folder.Write("altrove", "intatto");
    ASSERT_EQ(::symlink(Elsewhere.c_str(), (Folder / "link").c_str()), 0);
    auto Written = Files.CreateBeside(Folder / "link", 0644);
    Written->Write("nuovo");
    Written->Commit();
    EXPECT_EQ(ReadAll(Elsewhere), "intatto");
    EXPECT_EQ(ReadAll(Folder / "link"), "nuovo");
    struct stat Status;
    ASSERT_EQ(::lstat((Folder / "link").c_str(), &Status), 0);
    EXPECT_TRUE(S_ISREG(Status.st_mode));
}

TEST(PosixFilesTest, AFileTheUserCouldNotWriteInPlaceIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "needs a user other than root: root may write any file (the CLI "
                        "tests cover it through another user)";
    TempFolder Folder;
    const std::string Target = Folder.Write("uscita", "vecchio");
    ASSERT_EQ(::chmod(Target.c_str(), 0444), 0);
    PosixFiles Files;
    std::string Description;
    EXPECT_EQ(FailureNumberOf([&] { Files.CreateBeside(Target, 0644); }, &Description), 70);
    EXPECT_EQ(Description, "Autorizzazione negata: " + Target);
    EXPECT_EQ(ReadAll(Target), "vecchio");
}

TEST(PosixFilesTest, FailuresNameTheReasonAndTheFile)
{
    TempFolder Folder;
    PosixFiles Files;
    ASSERT_EQ(::mkdir((Folder / "cartella").c_str(), 0755), 0);
    struct Case {
        bool Reading;
        std::string Path;
        int Expected;
    };
    const Case Cases[] = {
        { true, Folder / "manca", 53 },
        // A file made in a folder that is missing: the folder is what is not
        // found, as on Windows.
        { false, Folder / "manca/dentro", 76 },
        { false, Folder / "cartella", 75 },
        { false, Folder.Write("file", "x") + "/dentro", 76 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Path);
        std::string Description;
        EXPECT_EQ(FailureNumberOf(
                      [&] {
                          if (C.Reading)
                              Files.OpenRead(C.Path);
                          else
                              Files.CreateBeside(C.Path, 0644);
                      },
                      &Description),
            C.Expected);
        EXPECT_EQ(Description, FailureReason(FailureKind(C.Expected)) + ": " + C.Path);
    }
    EXPECT_EQ(FailureFromErrno(EACCES, "x").Number, 70);
    EXPECT_EQ(FailureFromErrno(ENOSPC, "x").Number, 61);
    EXPECT_EQ(FailureFromErrno(EIO, "x").Description, "Errore di input/output: x");
}

TEST(PosixFilesTest, TellsRegularFilesAndTheSameFileUnderTwoNames)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    ASSERT_EQ(::symlink(File.c_str(), (Folder / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((Folder / "cartella").c_str(), 0755), 0);
    EXPECT_TRUE(IsRegularFile(File));
    EXPECT_TRUE(IsRegularFile(Folder / "link"));
    EXPECT_FALSE(IsRegularFile(Folder / "cartella"));
    EXPECT_FALSE(IsRegularFile(Folder / "manca"));
    PosixFiles Files;
    EXPECT_EQ(Files.Identify(File), Files.Identify(Folder / "link"));
    EXPECT_EQ(Files.OpenRead(Folder / "link")->Identity(), Files.Identify(File));
    EXPECT_NE(Files.Identify(File), Files.Identify(Folder / "cartella"));
    EXPECT_FALSE(Files.Identify(Folder / "manca"));

    // A link that leads nowhere, or round in a loop, leads to no file but
    // takes its name all the same.
    ASSERT_EQ(::symlink((Folder / "manca").c_str(), (Folder / "nessuno").c_str()), 0);
    ASSERT_EQ(::symlink((Folder / "giro").c_str(), (Folder / "giro").c_str()), 0);
    EXPECT_FALSE(Files.Identify(Folder / "nessuno"));
    EXPECT_FALSE(Files.Identify(Folder / "giro"));
    for (const char* Name : { "file", "link", "cartella", "nessuno", "giro" })
        EXPECT_TRUE(Files.NameTaken(Folder / Name)) << Name;
    for (const std::string& Free : { Folder / "manca", Folder / "manca/dentro", File + "/dentro" })
        EXPECT_FALSE(Files.NameTaken(Free)) << Free;
}

// What bears Path, links not followed: "" when nothing, the bytes of a
// file, or where a link leads.
std::string WhatBears(const std::string& Path)
{
    struct stat Status;
    if (::lstat(Path.c_str(), &Status) != 0) return "";
    if (!S_ISLNK(Status.st_mode)) return "file " + ReadAll(Path);
    char Target[4096];
    const ssize_t Length = ::readlink(Path.c_str(), Target, sizeof Target);
    return "link to " + std::string(Target, Length < 0 ? 0 : std::size_t(Length));
}

struct AsideCase {
    const char* What;
    std::function<void(const TempFolder&, const std::string& Path)> Make;
};

TEST(PosixFilesTest, ANameSetAsideComesBackOverItsReplacementOrGoesForGood)
{
    const AsideCase Cases[] = {
        { "a file",
            [](const TempFolder& F, const std::string&) { F.Write("prova.000", "vecchio"); } },
        { "a link",
            [](const TempFolder& F, const std::string& Path) {
                ASSERT_EQ(::symlink((F / "altrove").c_str(), Path.c_str()), 0);
            } },
        { "a link that leads nowhere",
            [](const TempFolder& F, const std::string& Path) {
                ASSERT_EQ(::symlink((F / "manca").c_str(), Path.c_str()), 0);
            } },
    };
    for (const AsideCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        const std::string Elsewhere = Folder.Write("altrove", "intatto");
        const std::string Path = Folder / "prova.000";
        Case.Make(Folder, Path);
        const std::string Before = WhatBears(Path);
        PosixFiles Files;
        EXPECT_EQ(Files.IsLink(Path), Case.What != std::string("a file"));

        const std::string Aside = Files.TemporaryBeside(Path);
        EXPECT_EQ(FolderOf(Aside), FolderOf(Path));
        EXPECT_TRUE(IsTemporaryName(Aside.substr(FolderOf(Path).size()))) << Aside;
        EXPECT_EQ(WhatBears(Aside), "");
        Files.Rename(Path, Aside, MoveRole::Work);
        EXPECT_EQ(WhatBears(Path), "");
        EXPECT_EQ(WhatBears(Aside), Before);

        auto New = Files.CreateBeside(Path, 0644);
        New->Write("nuovo");
        New->Commit();
        Files.Rename(Aside, Path, MoveRole::CleanUp);
        EXPECT_EQ(WhatBears(Path), Before);

        Files.Remove(Path);
        EXPECT_EQ(Folder.Names(), std::vector<std::string> { "altrove" });
        EXPECT_EQ(ReadAll(Elsewhere), "intatto");
    }
}

TEST(PosixFilesTest, AFreeNameIsNoFailureToRemoveAndAFolderIsNeitherReplacedNorRemoved)
{
    TempFolder Folder;
    PosixFiles Files;
    Files.Remove(Folder / "manca");
    Files.Remove(Folder / "manca/dentro");
    std::string Description;
    EXPECT_EQ(
        FailureNumberOf([&] { Files.Rename(Folder / "manca", Folder / "altro", MoveRole::Work); },
            &Description),
        53);
    EXPECT_EQ(Description, FailureReason(FailureKind::FileNotFound) + ": " + (Folder / "manca"));

    ASSERT_EQ(::mkdir((Folder / "cartella").c_str(), 0755), 0);
    const std::string File = Folder.Write("file", "intatto");
    EXPECT_EQ(FailureNumberOf(
                  [&] { Files.Rename(File, Folder / "cartella", MoveRole::Work); }, &Description),
        75);
    EXPECT_EQ(Description, FailureReason(FailureKind::IsFolder) + ": " + (Folder / "cartella"));
    ASSERT_EQ(::unlink(File.c_str()), 0);
    EXPECT_EQ(FailureNumberOf([&] { Files.Remove(Folder / "cartella"); }, &Description), 75);
    EXPECT_EQ(Description, FailureReason(FailureKind::IsFolder) + ": " + (Folder / "cartella"));

    // A link goes; what it leads to stays.
    const std::string Elsewhere = Folder.Write("altrove", "intatto");
    ASSERT_EQ(::symlink(Elsewhere.c_str(), (Folder / "link").c_str()), 0);
    Files.Remove(Folder / "link");
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "altrove", "cartella" }));
}

TEST(PosixFilesTest, AnIntentRecordIsHeldByOneHandleAtATimeAndKeepsWhatItIsGiven)
{
    TempFolder Folder;
    PosixFiles Files;
    const std::string Path = Folder / "prova.000.fettarola-intent";
    {
        auto Record = Files.HoldIntentRecord(Path);
        ASSERT_TRUE(Record);
        EXPECT_EQ(Record->Read(), "");
        // The kernel's lock belongs to one opening of the file: a second one,
        // even in the same process, is refused at once.
        EXPECT_EQ(Files.HoldIntentRecord(Path), nullptr);
        Record->Append("uno\n");
        Record->Append("due\n");
        EXPECT_EQ(Record->Read(), "uno\ndue\n");
        Record->Replace("tre\n");
        EXPECT_EQ(ReadAll(Path), "tre\n");
    }
    // Let go of, it stays for the next holder, which finds what it held.
    auto Next = Files.HoldIntentRecord(Path);
    ASSERT_TRUE(Next);
    EXPECT_EQ(Next->Read(), "tre\n");
    Next->Remove();
    EXPECT_EQ(Folder.Names(), std::vector<std::string> {});
    // A link at the record's name is never followed.
    const std::string Elsewhere = Folder.Write("altrove", "intatto");
    ASSERT_EQ(::symlink(Elsewhere.c_str(), Path.c_str()), 0);
    Next.reset();
    EXPECT_NE(FailureNumberOf([&] { Files.HoldIntentRecord(Path); }), 0);
    EXPECT_EQ(ReadAll(Elsewhere), "intatto");
}

TEST(PosixFilesTest, TheTemporariesInAFolderAreOursAloneInNameOrder)
{
    TempFolder Folder;
    const std::string Base = Folder.path() + "/";
    PosixFiles Files;
    // What a killed run leaves: a file set aside, a link set aside, and a
    // new file that never took its name.
    const std::string File = Files.TemporaryBeside(Folder / "prova.000");
    Files.Rename(Folder.Write("prova.000", "vecchio"), File, MoveRole::Work);
    ASSERT_EQ(::symlink("manca", (Folder / "prova.001").c_str()), 0);
    const std::string Link = Files.TemporaryBeside(Folder / "prova.001");
    Files.Rename(Folder / "prova.001", Link, MoveRole::Work);
    const std::string Unnamed = Folder.Write(".fettarola-00000000.tmp", "nuovo");
    std::vector<std::string> Ours = { File, Link, Unnamed };
    std::sort(Ours.begin(), Ours.end());

    for (const char* Other :
        { ".fettarola-abc.tmp", ".fettarola-abcdefghi.tmp", ".fettarola-ABCDEFGH.tmp",
            ".fettarola-abcd-fgh.tmp", ".fettarola-abcdefgh.tmp~", ".fettarola-abcdefgh.TMP",
            "fettarola-abcdefgh.tmp", ".fettarola-abcdefgh", ".nascosto" })
        Folder.Write(Other, "altrui");
    ASSERT_EQ(::mkdir((Folder / ".fettarola-cartella.tmp").c_str(), 0755), 0);

    EXPECT_EQ(Files.TemporariesIn(Base), Ours);
    EXPECT_TRUE(Files.TemporariesIn(Folder / "manca/").empty());

    // The current folder's are bare names.
    char Previous[4096];
    ASSERT_NE(::getcwd(Previous, sizeof Previous), nullptr);
    ASSERT_EQ(::chdir(Folder.path().c_str()), 0);
    const std::vector<std::string> Bare = Files.TemporariesIn("");
    ASSERT_EQ(::chdir(Previous), 0);
    for (std::string& Name : Ours)
        Name.erase(0, Base.size());
    EXPECT_EQ(Bare, Ours);
}

TEST(PosixFilesTest, AFolderIsFlushedAndAMissingOneNamed)
{
    TempFolder Folder;
    PosixFiles Files;
    auto Written = Files.CreateBeside(Folder / "prova.000", 0644);
    Written->Flush();
    Written->Commit();
    Files.FlushFolder(Folder.path() + "/");
    Files.FlushFolder("");
    std::string Description;
    EXPECT_EQ(FailureNumberOf([&] { Files.FlushFolder(Folder / "manca/"); }, &Description), 53);
    EXPECT_EQ(Description, FailureReason(FailureKind::FileNotFound) + ": " + (Folder / "manca/"));
}

// What a split stopped by the user cleans up: the earlier pieces set aside
// come back or go, a piece left over and an unfinished one are removed.
// Returns what went wrong, "" when nothing.
std::string CleanUpAfterAnInterruption()
{
    TempFolder Folder;
    PosixFiles Files;
    Folder.Write("prova.000", "vecchio");
    Folder.Write("prova.001", "vecchio");
    Folder.Write("prova.002", "vecchio");
    const std::string Kept = Files.TemporaryBeside(Folder / "prova.000");
    Files.Rename(Folder / "prova.000", Kept, MoveRole::Work);
    const std::string Dropped = Files.TemporaryBeside(Folder / "prova.001");
    Files.Rename(Folder / "prova.001", Dropped, MoveRole::Work);
    Files.CreateBeside(Folder / "prova.000", 0644)->Commit();
    auto Unfinished = Files.CreateBeside(Folder / "prova.003", 0644);

    // Ctrl-C, as the terminal sends it.
    CatchInterruptions();
    ::raise(SIGINT);
    std::string Problems;
    try {
        Files.Rename(
            Folder / "prova.002", Files.TemporaryBeside(Folder / "prova.002"), MoveRole::Work);
        Problems += "the interruption was not seen; ";
    } catch (const Interrupted&) {
    }
    try {
        Files.Rename(Kept, Folder / "prova.000", MoveRole::CleanUp);
        Files.Remove(Dropped);
        Files.Remove(Folder / "prova.002");
        Unfinished->Discard();
    } catch (const Interrupted&) {
        Problems += "a clean-up stopped; ";
    } catch (const HostFailure& Failure) {
        Problems += Failure.Description + "; ";
    }
    if (Folder.Names() != std::vector<std::string> { "prova.000" })
        Problems += "left " + ::testing::PrintToString(Folder.Names()) + "; ";
    else if (ReadAll(Folder / "prova.000") != "vecchio")
        Problems += "the earlier piece did not come back; ";
    return Problems;
}

// An interruption cannot be taken back: it is requested in a process of
// its own.
TEST(PosixFilesDeathTest, CleanUpsFinishAfterAnInterruption)
{
    EXPECT_EXIT(
        {
            const std::string Problems = CleanUpAfterAnInterruption();
            std::fputs(Problems.c_str(), stderr);
            std::_Exit(Problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace fettarola::testing
