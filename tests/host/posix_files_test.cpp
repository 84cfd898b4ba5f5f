#include "host/failures.h"
#include "host/posix_files.h"
#include "tests/support/temp_folder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

TEST(PosixFilesTest, AReadPastTheEndYieldsWhatIsLeftAndTheEndTestTurnsTrue)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(15000);
    PosixFiles Files;
    Files.Open(FileNumber::Read, Folder.Write("dati", Bytes));
    EXPECT_EQ(Files.Length(FileNumber::Read), 15000);
    EXPECT_EQ(Files.Read(FileNumber::Read, 10240), Bytes.substr(0, 10240));
    EXPECT_FALSE(Files.AtEnd(FileNumber::Read));
    EXPECT_EQ(Files.Read(FileNumber::Read, 10240), Bytes.substr(10240));
    EXPECT_TRUE(Files.AtEnd(FileNumber::Read));
    Files.Close(FileNumber::Read);

    Files.Open(FileNumber::Read, Folder.Write("vuoto", ""));
    EXPECT_TRUE(Files.AtEnd(FileNumber::Read));
    EXPECT_EQ(Files.Read(FileNumber::Read, 10240), "");
}

TEST(PosixFilesTest, CopiesBetweenFilesAndEmptiesAFileOpenedForWriting)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(300000);
    const std::string Target = Folder.Write("uscita", PatternBytes(400000, 3));
    PosixFiles Files;
    Files.Open(FileNumber::Read, Folder.Write("dati", Bytes));
    Files.Open(FileNumber::Written, Target);
    Files.Write(FileNumber::Written, "HEAD");
    EXPECT_EQ(Files.Copy(FileNumber::Read, FileNumber::Written, 1000), 1000);
    EXPECT_EQ(Files.Copy(FileNumber::Read, FileNumber::Written, 1 << 30), 299000);
    EXPECT_EQ(Files.Copy(FileNumber::Read, FileNumber::Written, 10), 0);
    Files.Close(FileNumber::Written);
    EXPECT_TRUE(ReadAll(Target) == "HEAD" + Bytes);
}

TEST(PosixFilesTest, FallsBackToReadAndWriteWhereTheKernelRefusesToCopy)
{
    TempFolder Folder;
    PosixFiles Files;
    Files.Open(FileNumber::Read, Folder.Write("dati", PatternBytes(50000)));
    Files.Open(FileNumber::Written, "/dev/full");
    try {
        Files.Copy(FileNumber::Read, FileNumber::Written, 50000);
        FAIL() << "no failure";
    } catch (const HostFailure& Failure) {
        EXPECT_EQ(Failure.Number, 61);
        EXPECT_EQ(Failure.Description, "Disco pieno: /dev/full");
    }
}

TEST(PosixFilesTest, FailuresNameTheReasonAndTheFile)
{
    TempFolder Folder;
    PosixFiles Files;
    struct Case {
        FileNumber Number;
        std::string Path;
        int Expected;
    };
    ASSERT_EQ(::mkdir((Folder / "cartella").c_str(), 0755), 0);
    const Case Cases[] = {
        { FileNumber::Read, Folder / "manca", 53 },
        { FileNumber::Written, Folder / "manca/dentro", 53 },
        { FileNumber::Written, Folder / "cartella", 75 },
        { FileNumber::Written, Folder.Write("file", "x") + "/dentro", 76 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Path);
        try {
            Files.Open(C.Number, C.Path);
            FAIL() << "opened";
        } catch (const HostFailure& Failure) {
            EXPECT_EQ(Failure.Number, C.Expected);
            EXPECT_EQ(Failure.Description, FailureReason(FailureKind(C.Expected)) + ": " + C.Path);
        }
    }
    EXPECT_EQ(FailureFromErrno(EACCES, "x").Number, 70);
    EXPECT_EQ(FailureFromErrno(ENOSPC, "x").Number, 61);
    EXPECT_EQ(FailureFromErrno(EIO, "x").Description, "Errore di input/output: x");
}

TEST(PosixFilesTest, ATemporaryFileIsNewAndReportedUnderItsTargetsName)
{
    TempFolder Folder;
    PosixFiles Files;
    const std::string Temporary = Files.OpenTemporary(Folder / "prova.zip");
    EXPECT_EQ(Temporary.rfind(Folder.path() + "/.fettarola-", 0), 0u);
    Files.Write(FileNumber::Written, "dati");
    Files.Close(FileNumber::Written);
    Files.Rename(Temporary, Folder / "prova.zip");
    EXPECT_EQ(ReadAll(Folder / "prova.zip"), "dati");
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.zip" });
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
    EXPECT_NE(Files.Identify(File), Files.Identify(Folder / "cartella"));
    EXPECT_FALSE(Files.Identify(Folder / "manca"));
}

} // namespace
} // namespace fettarola::testing
