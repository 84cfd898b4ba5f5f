// fettarola-cli between pipes, as in "tar c dir | fettarola-cli split -" and
// "fettarola-cli join x.000 --stdout | tar x": the real program, real pipes.

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fettarola::testing {
namespace {

constexpr std::int64_t Piece = 10240; // --size 10K

struct StreamCase {
    const char* What;
    std::int64_t Bytes;
    bool Splits;
    const char* Refusal; // what standard error says when it does not
    const char* Size = "10K";
};

const std::string TooSmall = "Questo file è più piccolo della grandezza in cui va suddiviso!";
const std::string TooMany = "servirebbero più di 999 pezzi";

// A stream is cut exactly as a file of the same bytes and name would be:
// the same pieces and the same sums, byte for byte. One that turns out too
// short or too long leaves nothing behind.
TEST(CliPipesTest, SplitsAStreamAsAFileOfTheSameBytes)
{
    const StreamCase Cases[] = {
        { "no bytes at all", 0, false, TooSmall.c_str() },
        { "one byte", 1, false, TooSmall.c_str() },
        { "exactly one piece", Piece, false, TooSmall.c_str() },
        { "a piece and a byte", Piece + 1, true, nullptr },
        { "three pieces and a part, across reads", 3 * Piece + 4321, true, nullptr },
        { "999 pieces", 998 * Piece + 1, true, nullptr },
        { "999 full pieces need a header-only 1000th", 999 * Piece, false, TooMany.c_str() },
        { "999 pieces and one byte more", 999 * Piece + 1, false, TooMany.c_str() },
        { "pieces cut inside blocks", 5 * 11000 + 77, true, nullptr, "11KB" },
        { "ending exactly at a cut: a header-only piece", 4 * 11000, true, nullptr, "11KB" },
    };
    for (const StreamCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const std::string Bytes = PatternBytes(Case.Bytes, 7);
        TempFolder FromPipe;
        RunOptions Pipe;
        Pipe.Piped = Bytes;
        const CliRun Split = RunCli(
            { "split", "-", "--name", "dati.tar", "--size", Case.Size, "--into", FromPipe.path() },
            Pipe);
        if (!Case.Splits) {
            EXPECT_EQ(Split.Status, 1) << Split.Err;
            EXPECT_NE(Split.Err.find(Case.Refusal), std::string::npos) << Split.Err;
            EXPECT_TRUE(FromPipe.Names().empty());
            continue;
        }
        ASSERT_EQ(Split.Status, 0) << Split.Err;
        TempFolder FromFile;
        const std::string Source = FromFile.Write("dati.tar", Bytes);
        ASSERT_EQ(RunCli({ "split", Source, "--size", Case.Size }).Status, 0);
        std::vector<std::string> Expected = FromFile.Names();
        std::erase(Expected, "dati.tar");
        ASSERT_EQ(FromPipe.Names(), Expected);
        for (const std::string& Name : Expected)
            ASSERT_TRUE(ReadAll(FromPipe / Name) == ReadAll(FromFile / Name)) << Name;
    }
}

TEST(CliPipesTest, StandardInputTakesNoTerminalAndAFifoNoPath)
{
    TempFolder Folder;
    RunOptions Typed;
    Typed.TerminalInput = true;
    const CliRun AtTerminal = RunCli(
        { "split", "-", "--name", "dati.tar", "--size", "10K", "--into", Folder.path() }, Typed);
    EXPECT_EQ(AtTerminal.Status, 2);
    EXPECT_NE(AtTerminal.Err.find("lo standard input è un terminale"), std::string::npos)
        << AtTerminal.Err;

    // A named FIFO is refused at once, never waited on: "-" is the way in.
    const std::string Fifo = Folder / "coda";
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const CliRun FromFifo = RunCli({ "split", Fifo, "--size", "10K" });
    EXPECT_EQ(FromFifo.Status, 1);
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "coda" });

    struct Usage {
        std::vector<std::string> Words;
        const char* Says;
    };
    const Usage Misused[] = {
        { { "split", "-" }, "--name" },
        { { "split", "-", "--name", "x.bin", "--pieces", "3" }, "--pieces" },
        { { "split", Fifo, "--name", "x.bin" }, "--name" },
        { { "join", "x.000", "--stdout", "--into", "/tmp" }, "--into" },
    };
    for (const Usage& Case : Misused) {
        const CliRun Run = RunCli(Case.Words);
        EXPECT_EQ(Run.Status, 2) << Case.Says;
        EXPECT_NE(Run.Err.find(Case.Says), std::string::npos) << Run.Err;
    }
}

class JoinToAPipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // More than a pipe holds, so that a reader that stops leaves the
        // program writing.
        Source = PatternBytes(40 * Piece + 999, 3);
        ASSERT_EQ(RunCli({ "split", Folder.Write("dati.tar", Source), "--size", "10K" }).Status, 0);
        ASSERT_EQ(::unlink((Folder / "dati.tar").c_str()), 0);
        Set = Folder.Names();
    }
    TempFolder Folder;
    std::string Source;
    std::vector<std::string> Set;
};

// Standard output carries the joined bytes and nothing else; nothing is
// asked and nothing is written beside the pieces.
TEST_F(JoinToAPipe, WritesTheJoinedBytesAlone)
{
    for (const char* Option : { "--stdout", "-c" }) {
        const CliRun Join = RunCli({ "join", Folder / "dati.000", Option });
        EXPECT_EQ(Join.Status, 0) << Join.Err;
        EXPECT_TRUE(Join.Out == Source) << Option;
        EXPECT_EQ(Join.Err, "");
        EXPECT_EQ(Folder.Names(), Set);
    }
}

// As a decompressor stops at a damaged block: the bytes before the damaged
// piece have gone out, the program ends with 1 and names the piece.
TEST_F(JoinToAPipe, StopsAtADamagedPieceNamingIt)
{
    std::string Damaged = ReadAll(Folder / "dati.003");
    Damaged[5000] ^= 0x20;
    Folder.Write("dati.003", Damaged);
    const CliRun Join = RunCli({ "join", Folder / "dati.000", "--stdout" });
    EXPECT_EQ(Join.Status, 1);
    EXPECT_NE(Join.Err.find(Folder / "dati.003"), std::string::npos) << Join.Err;
    // The damaged piece is judged once it is read whole.
    ASSERT_EQ(Join.Out.size(), std::size_t(4 * Piece));
    EXPECT_TRUE(Source.starts_with(Join.Out.substr(0, std::size_t(3 * Piece))));
}

// A reader that has enough ("| head -c 100") ends the join as it ends cat:
// by SIGPIPE, with nothing said and nothing left beside the pieces.
TEST_F(JoinToAPipe, EndsQuietlyWhenTheReaderCloses)
{
    RunOptions Reader;
    Reader.ReaderStopsAfter = 100;
    const CliRun Join = RunCli({ "join", Folder / "dati.000", "--stdout" }, Reader);
    EXPECT_EQ(Join.Status, 128 + SIGPIPE);
    EXPECT_EQ(Join.Out, Source.substr(0, 100));
    EXPECT_EQ(Join.Err, "");
    EXPECT_EQ(Folder.Names(), Set);
}

} // namespace
} // namespace fettarola::testing
