// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli against files that fail for real: the fault shim, loaded
// with LD_PRELOAD, makes system calls fail on the files a test names (see
// fault_shim.cpp). Whatever fails, the user reads which file and why, and
// nothing is left that a check or a join would take for finished work.

#include "tests/cli/cli_run.h"
#include "tests/cli/shim_probe.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

struct Fault {
    const char* What;
    std::vector<std::string> Asks; // the shim's variables, bar the pattern and the log
    std::vector<std::string> Calls; // "CALL ERRNO" as the shim writes down the fault; any of them
    std::string Reason; // what the user reads before the file's name
};

// Past the header and into the data, whichever way the data goes.
const std::string FullAfter = "FETTAROLA_FAULT_AFTER=40000";

// Which call meets a full or broken disk first is the host's business.
std::vector<std::string> WriteCalls(const std::string& Error)
{
    return { "write " + Error, "pwrite " + Error, "copy_file_range " + Error };
}

// Where the kernel's copy is allowed, the bytes take that way today: the
// shim's lines show "copied=" above 0.
const Fault CloseAndWriteFaults[] = {
    { "close, the kernel's copy allowed", { "FETTAROLA_FAULT_CLOSE=EIO" }, { "close EIO" },
        "Errore di input/output" },
    { "close, the kernel's copy refused",
        { "FETTAROLA_FAULT_CLOSE=EIO", "FETTAROLA_FAULT_COPY=EXDEV" }, { "close EIO" },
        "Errore di input/output" },
    { "disk full, the kernel's copy allowed", { "FETTAROLA_FAULT_WRITE=ENOSPC", FullAfter },
        WriteCalls("ENOSPC"), "Disco pieno" },
    { "disk full, the kernel's copy refused",
        { "FETTAROLA_FAULT_WRITE=ENOSPC", FullAfter, "FETTAROLA_FAULT_COPY=ENOSYS" },
        WriteCalls("ENOSPC"), "Disco pieno" },
    { "write failing, the kernel's copy refused",
        { "FETTAROLA_FAULT_WRITE=EIO", FullAfter, "FETTAROLA_FAULT_COPY=ENOSYS" },
        WriteCalls("EIO"), "Errore di input/output" },
    // A kernel's copy that fails for real is tried again through the
    // buffer, whose write then names the file.
    { "the kernel's copy failing, then the write",
        { "FETTAROLA_FAULT_COPY=EIO", "FETTAROLA_FAULT_WRITE=EIO", FullAfter },
        { "write EIO", "pwrite EIO" }, "Errore di input/output" },
};

const Fault FlushFault = { "flush failing", { "FETTAROLA_FAULT_SYNC=EIO" },
    { "fdatasync EIO", "fsync EIO" }, "Errore di input/output" };

class CliFaultTest : public ::testing::Test {
protected:
    CliFaultTest() { Folder.Write("prova.zip", m_Bytes); }

    static void SetUpTestSuite() { s_NoShim = WhyNoFaultShim(); }

    void SetUp() override
    {
        if (!s_NoShim.empty()) GTEST_SKIP() << s_NoShim;
    }

    // Runs fettarola-cli with the shim failing files whose name matches
    // Pattern as Asked.
    CliRun RunFaulty(
        const std::vector<std::string>& Arguments, const std::string& Pattern, const Fault& Asked)
    {
        ::unlink(Log().c_str());
        RunOptions Options { .Environment
            = { "LD_PRELOAD=" FETTAROLA_FAULT_SHIM, "FETTAROLA_FAULT_LOG=" + Log(),
                "FETTAROLA_FAULT_PATH=" + Pattern } };
        Options.Environment.insert(Options.Environment.end(), Asked.Asks.begin(), Asked.Asks.end());
        return RunCli(Arguments, Options);
    }

    // The shim made the fault asked for: the program met it.
    void ExpectFaultMade(const Fault& Asked)
    {
        const std::string Made = ReadAll(Log());
        bool Found = false;
        for (const std::string& Call : Asked.Calls)
            Found = Found || Made.find("\n" + Call + " ") != std::string::npos;
        EXPECT_TRUE(Found) << "the shim failed no call of those asked for; it made:\n" << Made;
    }

    // Splits the source into a folder of its own, with the shim failing the
    // second piece: the user reads why, naming the piece, and no set is left.
    void ExpectSplitFails(const Fault& Asked)
    {
        SCOPED_TRACE(Asked.What);
        TempFolder Pieces;
        const std::string Piece = Pieces / "prova.001";
        const CliRun Split = RunFaulty(
            { "split", Source(), "--size", "100K", "--into", Pieces.path() }, Piece, Asked);
        ExpectFaultMade(Asked);
        EXPECT_EQ(Split.Status, 1) << Split.Err;
        EXPECT_NE(Split.Err.find(Asked.Reason + ": " + Piece), std::string::npos) << Split.Err;
        EXPECT_NE(RunCli({ "check", Pieces / "prova.000" }).Status, 0);
        EXPECT_EQ(NameStartingWith(Pieces, ".fettarola-"), "");
        EXPECT_TRUE(ReadAll(Source()) == m_Bytes);
    }

    // Joins the set into a folder of its own, with the shim failing every
    // file written there: the user reads why, naming the joined file, and
    // no joined file is left; the pieces are untouched.
    void ExpectJoinFails(const Fault& Asked)
    {
        SCOPED_TRACE(Asked.What);
        TempFolder Joined;
        const CliRun Join
            = RunFaulty({ "join", Folder / "prova.000", "--yes", "--into", Joined.path() },
                Joined.path() + "/*", Asked);
        ExpectFaultMade(Asked);
        EXPECT_EQ(Join.Status, 1) << Join.Err;
        EXPECT_NE(Join.Err.find(Asked.Reason + ": " + (Joined / "prova.zip")), std::string::npos)
            << Join.Err;
        EXPECT_EQ(Joined.Names(), std::vector<std::string> {});
        EXPECT_EQ(RunCli({ "check", Folder / "prova.000" }).Status, 0);
    }

    void SplitCleanly()
    {
        const CliRun Split = RunCli({ "split", Source(), "--size", "100K" });
        ASSERT_EQ(Split.Status, 0) << Split.Err;
    }

    std::string Source() const { return Folder / "prova.zip"; }
    const std::string& SourceBytes() const { return m_Bytes; }
    std::string Log() const { return m_Logs / "faults"; }

    TempFolder Folder;

private:
    static inline std::string s_NoShim;
    TempFolder m_Logs;
    const std::string m_Bytes = PatternBytes(600000); // the source's
};

TEST_F(CliFaultTest, ASplitThatFailsOnAPieceLeavesNoSet)
{
    // The shim alone, asked for nothing, changes nothing.
    const CliRun Clean = RunFaulty(
        { "split", Source(), "--size", "100K" }, Folder / "prova.001", { "nothing", {}, {}, "" });
    ASSERT_EQ(Clean.Status, 0) << Clean.Err;
    ASSERT_EQ(RunCli({ "check", Folder / "prova.000" }).Status, 0);
    for (const Fault& Asked : CloseAndWriteFaults)
        ExpectSplitFails(Asked);
}

TEST_F(CliFaultTest, AJoinThatFailsOnItsFileLeavesNothingJoined)
{
    SplitCleanly();
    for (const Fault& Asked : CloseAndWriteFaults)
        ExpectJoinFails(Asked);
}

// Bytes the device never took are no finished work: the program says so,
// and takes nothing that it wrote for done.
// A set is flushed through its folder, all pieces at once: the failure
// names the folder.
TEST_F(CliFaultTest, ASplitWhosePiecesCannotBeFlushedLeavesNoSet)
{
    TempFolder Pieces;
    const std::string PiecesFolder = Pieces.path() + "/";
    const CliRun Split = RunFaulty(
        { "split", Source(), "--size", "100K", "--into", Pieces.path() }, PiecesFolder, FlushFault);
    ExpectFaultMade({ FlushFault.What, {}, { "syncfs EIO" }, FlushFault.Reason });
    EXPECT_EQ(Split.Status, 1) << Split.Err;
    EXPECT_NE(Split.Err.find(FlushFault.Reason + ": " + PiecesFolder), std::string::npos)
        << Split.Err;
    EXPECT_EQ(Pieces.Names(), std::vector<std::string> {});
    EXPECT_TRUE(ReadAll(Source()) == SourceBytes());
}

TEST_F(CliFaultTest, AJoinWhoseFileCannotBeFlushedLeavesNothingJoined)
{
    SplitCleanly();
    ExpectJoinFails(FlushFault);
}

} // namespace
} // namespace fettarola::testing
