// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli against other writers of the same files, as they meet on a
// user's disk: two splits of one source started at the same moment (two
// scripts, a double click), and a source that another program rewrites
// while it is split. One run holds a set at a time; a split never claims
// success for pieces that are not the bytes of one version of its source,
// and nothing of its own is left behind when it gives up.

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fettarola::testing {
namespace {

// Every file in Folder with its bytes.
std::map<std::string, std::string> Contents(const TempFolder& Folder)
{
    std::map<std::string, std::string> Files;
    for (const std::string& Name : Folder.Names())
        Files[Name] = ReadAll(Folder / Name);
    return Files;
}

// prova.000 to prova.(Count - 1), the set's sums file and the source.
std::vector<std::string> SetNames(int Count)
{
    std::vector<std::string> Names;
    for (int Number = 0; Number < Count; ++Number) {
        const std::string Digits = std::to_string(Number);
        Names.push_back("prova." + std::string(3 - Digits.size(), '0') + Digits);
    }
    Names.push_back("prova.zip");
    Names.push_back("prova.zip.xxh128");
    return Names;
}

// What the check and a join into a folder of its own make of the set whose
// first piece is Folder/prova.000: the check reads every byte against the
// sums, and the join gives back Expected exactly.
void ExpectWholeSet(const TempFolder& Folder, const std::string& Expected)
{
    const CliRun Check = RunCli({ "check", Folder / "prova.000" });
    EXPECT_EQ(Check.Status, 0) << Check.Out << Check.Err;
    EXPECT_NE(Check.Out.find("ogni pezzo letto per intero"), std::string::npos) << Check.Out;
    TempFolder Into;
    const CliRun Join = RunCli({ "join", Folder / "prova.000", "--yes", "--into", Into.path() });
    EXPECT_EQ(Join.Status, 0) << Join.Err;
    EXPECT_TRUE(ReadAll(Into / "prova.zip") == Expected) << "the join gave other bytes back";
}

// Starts programs together: each starts under a shell that says it is
// ready, then waits at the gate; the gate opens once all are ready, so
// that the programs start within a moment of each other. Both pipes are
// named, in a folder of their own, and held open here for reading and
// writing, so that no shell's open waits for another end.
class StartingGate {
public:
    StartingGate()
    {
        for (const auto& [Name, Descriptor] :
            { std::pair { "ready", &m_Ready }, { "gate", &m_Gate } }) {
            if (::mkfifo((m_Pipes / Name).c_str(), 0600) != 0)
                throw std::system_error(errno, std::generic_category(), m_Pipes / Name);
            *Descriptor = ::open((m_Pipes / Name).c_str(), O_RDWR | O_CLOEXEC);
            if (*Descriptor < 0)
                throw std::system_error(errno, std::generic_category(), m_Pipes / Name);
        }
    }
    ~StartingGate()
    {
        ::close(m_Ready);
        ::close(m_Gate);
    }
    StartingGate(const StartingGate&) = delete;
    StartingGate& operator=(const StartingGate&) = delete;

    // The words that start a program behind the gate.
    std::vector<std::string> Before() const
    {
        return { "sh", "-c", "printf x >\"$1\" && read -r Go <\"$2\" && shift 2 && exec \"$@\"",
            "sh", m_Pipes / "ready", m_Pipes / "gate" };
    }

    // Waits until Count programs are ready, then lets them all go. False
    // when they were not all ready within a minute (a shell that could not
    // start): those that were go all the same.
    bool Open(int Count)
    {
        int Ready = 0;
        while (Ready < Count) {
            pollfd Waiting { m_Ready, POLLIN, 0 };
            if (::poll(&Waiting, 1, 60000) <= 0) break;
            char Byte;
            if (::read(m_Ready, &Byte, 1) == 1) ++Ready;
        }
        const std::string Go(std::size_t(Count), '\n');
        const bool Opened = ::write(m_Gate, Go.data(), Go.size()) == ssize_t(Go.size());
        return Opened && Ready == Count;
    }

private:
    TempFolder m_Pipes;
    int m_Ready = -1;
    int m_Gate = -1;
};

// 300000 bytes at 10 Kb: pieces 000 to 029, over an earlier set of the
// same source with other bytes and more pieces (000 to 034), so that an
// earlier piece left among the new ones, or a piece of one run among the
// other's, shows in the names, the check and the joined bytes.
TEST(CliOneWriterTest, TwoSplitsStartedTogetherNeverLeaveAMixedSet)
{
    const std::string Earlier = PatternBytes(350000, 1);
    TempFolder EarlierSet;
    EarlierSet.Write("prova.zip", Earlier);
    const CliRun First = RunCli({ "split", EarlierSet / "prova.zip", "--size", "10K" });
    ASSERT_EQ(First.Status, 0) << First.Err;
    ASSERT_EQ(EarlierSet.Names(), SetNames(35));

    int Overlapped = 0; // rounds in which one split found the other at work
    for (int Round = 0; Round < 20; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        TempFolder Folder;
        for (const std::string& Name : EarlierSet.Names())
            Folder.Write(Name, ReadAll(EarlierSet / Name));
        const std::string New = PatternBytes(300000, 2 + unsigned(Round));
        Folder.Write("prova.zip", New);

        StartingGate Gate;
        std::array<CliRun, 2> Runs;
        std::array<std::thread, 2> Starters;
        for (std::size_t Which = 0; Which < Runs.size(); ++Which) {
            Starters[Which] = std::thread([&, Which] {
                Runs[Which] = RunCli({ "split", Folder / "prova.zip", "--size", "10K" },
                    { .Before = Gate.Before() });
            });
        }
        const bool Together = Gate.Open(int(Runs.size()));
        for (std::thread& Starter : Starters)
            Starter.join();
        ASSERT_TRUE(Together) << "a split never reached the gate: " << Runs[0].Err << Runs[1].Err;

        // Each one either made the set or was refused at once because the
        // other held it; one that started after the other had finished
        // replaced that set with one of the same bytes.
        const std::string Busy = "Un'altra suddivisione sta scrivendo '" + (Folder / "prova.000")
            + "' proprio ora: riprova quando sarà finita.";
        int Succeeded = 0;
        for (const CliRun& Run : Runs) {
            if (Run.Status == 0) {
                ++Succeeded;
                continue;
            }
            EXPECT_EQ(Run.Status, 1) << Run.Err;
            EXPECT_NE(Run.Err.find(Busy), std::string::npos) << Run.Err;
            ++Overlapped;
        }
        EXPECT_GE(Succeeded, 1) << Runs[0].Err << Runs[1].Err;
        // The new set alone, whole: the earlier pieces past it gone, no
        // temporary and no record left.
        EXPECT_EQ(Folder.Names(), SetNames(30));
        EXPECT_TRUE(ReadAll(Folder / "prova.zip") == New);
        ExpectWholeSet(Folder, New);
    }
    // Twenty rounds in which the two never met would have shown nothing.
    EXPECT_GT(Overlapped, 0) << "the two splits never ran at the same time";
}

// A source of 8 MB, cut at 100 Kb into 82 pieces, rewritten in place
// (the same length, other bytes) from before its split starts until after
// it ends: the split is refused, and the set made before, whose names it
// was about to take, is left as it was and still joins to the bytes it
// was made of.
TEST(CliOneWriterTest, ASourceRewrittenDuringItsSplitIsRefused)
{
    constexpr std::int64_t Length = 8 * 1024 * 1024;
    const std::string Earlier = PatternBytes(Length, 1);
    TempFolder Folder;
    const std::string Source = Folder.Write("prova.zip", Earlier);
    const CliRun First = RunCli({ "split", Source, "--size", "100K" });
    ASSERT_EQ(First.Status, 0) << First.Err;
    std::map<std::string, std::string> Before = Contents(Folder);
    Before.erase("prova.zip");

    // The writer goes through the file again and again, 64 Kb at a time,
    // each pass with other bytes, as a program that saves it over and over.
    const int Descriptor = ::open(Source.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(Descriptor, 0) << Source;
    constexpr std::int64_t Chunk = 64 * 1024;
    const std::array<std::string, 2> Rewritten { PatternBytes(Chunk, 2), PatternBytes(Chunk, 3) };
    std::atomic<bool> Stop { false };
    std::atomic<long> Writes { 0 };
    std::atomic<int> WriteError { 0 };
    std::thread Writer([&] {
        for (long Pass = 0; !Stop; ++Pass) {
            for (std::int64_t At = 0; At < Length && !Stop; At += Chunk) {
                const std::string& Bytes = Rewritten[std::size_t(Pass % 2)];
                if (::pwrite(Descriptor, Bytes.data(), Bytes.size(), At) != ssize_t(Bytes.size())) {
                    WriteError = errno;
                    return;
                }
                ++Writes;
            }
        }
    });
    while (Writes == 0 && WriteError == 0)
        std::this_thread::yield();
    const long WritesAtStart = Writes;
    const CliRun Split = RunCli({ "split", Source, "--size", "100K" });
    const long WritesAtEnd = Writes;
    Stop = true;
    Writer.join();
    ::close(Descriptor);
    ASSERT_EQ(WriteError, 0) << "the writer failed: " << std::strerror(WriteError);
    // The race is certain: the writer wrote while the program ran.
    ASSERT_GT(WritesAtEnd, WritesAtStart);

    EXPECT_EQ(Split.Status, 1) << Split.Err;
    EXPECT_NE(Split.Err.find("Il file è cambiato mentre veniva suddiviso"), std::string::npos)
        << Split.Err;
    std::map<std::string, std::string> After = Contents(Folder);
    After.erase("prova.zip");
    EXPECT_EQ(After.size(), Before.size()) << "the split left a file of its own";
    EXPECT_TRUE(After == Before) << "the earlier set is not as it was";
    ExpectWholeSet(Folder, Earlier);
}

} // namespace
} // namespace fettarola::testing
