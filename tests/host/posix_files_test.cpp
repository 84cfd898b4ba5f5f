#include "host/failures.h"
#include "host/posix_files.h"
#include "tests/support/fault_table.h"
#include "tests/support/temp_folder.h"

#include <cerrno>
#include <gtest/gtest.h>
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
        { false, Folder / "manca/dentro", 53 },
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
}

} // namespace
} // namespace fettarola::testing
