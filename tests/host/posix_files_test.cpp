// SPDX-License-Identifier: GPL-3.0-or-later

// Where POSIX files differ from Windows ones: permission bits and the
// umask, FIFOs, regular files told apart by stat, and the table of errno
// values. What both platforms share is tested in file_services_test.cpp.

#include "host/failures.h"
#include "posix/files.h"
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

TEST(PosixFilesTest, AFifoIsNeitherReadNorReplaced)
{
    TempFolder Folder;
    ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0644), 0);
    PosixFiles Files;
    // Refused at once: nothing writes into it, so a wait would never end.
    std::string Description;
    EXPECT_EQ(FailureNumberOf([&] { Files.OpenRead(Folder / "fifo"); }, &Description), 54);
    EXPECT_EQ(Description, FailureReason(FailureKind::NotRegularFile) + ": " + (Folder / "fifo"));
    EXPECT_EQ(FailureNumberOf([&] { Files.CreateBeside(Folder / "fifo", 0644); }), 54);
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "fifo" });
}

TEST(PosixFilesTest, TellsRegularFilesThroughLinks)
{
    TempFolder Folder;
    const std::string File = Folder.Write("file", "x");
    ASSERT_EQ(::symlink(File.c_str(), (Folder / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((Folder / "cartella").c_str(), 0755), 0);
    EXPECT_TRUE(IsRegularFile(File));
    EXPECT_TRUE(IsRegularFile(Folder / "link"));
    EXPECT_FALSE(IsRegularFile(Folder / "cartella"));
    EXPECT_FALSE(IsRegularFile(Folder / "manca"));
}

TEST(PosixFilesTest, ErrnoValuesHaveTheirNumbers)
{
    EXPECT_EQ(FailureFromErrno(EACCES, "x").Number, 70);
    EXPECT_EQ(FailureFromErrno(ENOSPC, "x").Number, 61);
    EXPECT_EQ(FailureFromErrno(EIO, "x").Description, "Errore di input/output: x");
}

} // namespace
} // namespace fettarola::testing
