// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli splitting a source again over its earlier set, stopped by
// the fault shim (see fault_shim.cpp): killed just before or just after
// each step that changes a name or makes it durable, or interrupted or
// failing at each rename. A set is replaced in one visible step or not at
// all. An interruption or a failure puts the earlier set back as it was
// before the program ends; after a kill, the next command run on the set
// (a check, a join, a split of the same source) first rolls the stopped
// split back, or completes it once its first piece had its name, and says
// so in one line: the earlier source or the new one, byte for byte, never a
// mixture, and no temporary left.

#include "tests/cli/cli_run.h"
#include "tests/cli/shim_probe.h"
#include "tests/support/temp_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace fettarola::testing {
namespace {

// Split at 10 Kb: pieces 000 to 004, and the sums file.
constexpr std::int64_t EarlierLength = 50000;

struct NewSource {
    const char* Name;
    std::int64_t Length;
};

// The new set takes the earlier set's names one for one; or fewer of them,
// the earlier pieces past it going once it stands; or more, the names past
// the earlier set being free, so that those pieces bear them from the start.
const NewSource NewSources[]
    = { { "AsManyPieces", 50000 }, { "FewerPieces", 25000 }, { "MorePieces", 75000 } };

struct Stop {
    const char* Name;
    const char* Asked; // what the shim does at the rename
    int Status; // the split's exit status
    const char* Said; // what the split's errors hold; for a failure, before the file's name
};

const Stop Kills[] = { { "KilledBefore", "kill-before", 128 + SIGKILL, "" },
    { "KilledAfter", "kill-after", 128 + SIGKILL, "" } };

const Stop PutBack[] = { { "Interrupted", "interrupt", 128 + SIGINT, "fettarola-cli: interrotto" },
    { "FailingWithEIO", "EIO", 1, "Errore di input/output" },
    { "FailingWithEACCES", "EACCES", 1, "Autorizzazione negata" } };

void PrintTo(const NewSource& Source, std::ostream* Out) { *Out << Source.Name; }
void PrintTo(const Stop& At, std::ostream* Out) { *Out << At.Name; }

using Row = std::tuple<NewSource, Stop>;

std::string RowName(const ::testing::TestParamInfo<Row>& Info)
{
    return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
}

// Every file in Folder with its bytes.
std::map<std::string, std::string> Contents(const TempFolder& Folder)
{
    std::map<std::string, std::string> Files;
    for (const std::string& Name : Folder.Names())
        Files[Name] = ReadAll(Folder / Name);
    return Files;
}

std::vector<std::string> NamesOf(const std::map<std::string, std::string>& Files)
{
    std::vector<std::string> Names;
    for (const auto& [Name, Bytes] : Files)
        Names.push_back(Name);
    return Names;
}

// What a check and a join make of a folder.
struct Verdict {
    CliRun Check;
    CliRun Join;
    std::optional<std::string> Joined; // the joined file's bytes, when the join left one
};

class CliReplacementTest : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite() { s_NoShim = WhyNoFaultShim(); }

    const Stop& At() const { return std::get<1>(GetParam()); }
    const std::string& Earlier() const { return m_Earlier; }
    const std::string& New() const { return m_New; }

    // The earlier set, split once for every case of the test.
    void SetUp() override
    {
        if (!s_NoShim.empty()) GTEST_SKIP() << s_NoShim;
        m_EarlierSet.Write("prova.zip", m_Earlier);
        const CliRun Split = RunCli({ "split", m_EarlierSet / "prova.zip", "--size", "10K" });
        ASSERT_EQ(Split.Status, 0) << Split.Err;
    }

    // Puts a copy of the earlier set in Folder, and the new source under
    // the source's name.
    void MakeEarlierSet(const TempFolder& Folder) const
    {
        for (const std::string& Name : m_EarlierSet.Names())
            Folder.Write(Name, ReadAll(m_EarlierSet / Name));
        Folder.Write("prova.zip", m_New);
    }

    // Splits the new source over the earlier set, the shim in and asked for
    // Asks.
    CliRun Replace(const TempFolder& Folder, const std::vector<std::string>& Asks)
    {
        m_Folder = Folder.path();
        ::unlink(Log().c_str());
        RunOptions Options { .Environment
            = { "LD_PRELOAD=" FETTAROLA_FAULT_SHIM, "FETTAROLA_FAULT_LOG=" + Log() } };
        Options.Environment.insert(Options.Environment.end(), Asks.begin(), Asks.end());
        return RunCli({ "split", Folder / "prova.zip", "--size", "10K" }, Options);
    }

    // The shim's asks for the stop at the rename numbered Number.
    std::vector<std::string> StopAt(int Number) const
    {
        return { "FETTAROLA_FAULT_RENAME_AT=" + std::to_string(Number),
            std::string("FETTAROLA_FAULT_RENAME=") + At().Asked };
    }

    // The shim's lines of the last replacement that start with Start.
    std::vector<std::string> Logged(const std::string& Start) const
    {
        std::vector<std::string> Lines;
        std::istringstream Made(ReadAll(Log()));
        for (std::string Line; std::getline(Made, Line);) {
            if (Line.starts_with(Start)) Lines.push_back(Line);
        }
        return Lines;
    }

    // The renames of the last replacement, as the shim wrote them down.
    std::vector<std::string> Renames() const { return Logged("rename "); }

    // The shim's line for the rename numbered Number in the last replacement.
    std::string RenameLine(int Number) const
    {
        const std::string Start = "rename " + std::to_string(Number) + " ";
        for (const std::string& Line : Renames()) {
            if (Line.starts_with(Start)) return Line;
        }
        return Start + "never made";
    }

    // Whether the shim stopped the last replacement at that rename as asked.
    bool Stopped(int Number) const
    {
        const bool Done = RenameLine(Number).starts_with(
            "rename " + std::to_string(Number) + " " + At().Asked + " ");
        EXPECT_TRUE(Done) << "the shim did not stop the split there; it saw:\n" << ReadAll(Log());
        return Done;
    }

    // The shim's line for the step numbered Number in the last replacement.
    std::string StepLine(int Number) const
    {
        const std::string Start = "step " + std::to_string(Number) + " ";
        const std::vector<std::string> Lines = Logged(Start);
        return Lines.empty() ? Start + "never made" : Lines.front();
    }

    // Whether the last replacement's first piece took its name before the
    // kill: a rename to that name, made. Nothing else is renamed to it in a
    // run that was not rolled back.
    bool FirstPieceTookItsName() const
    {
        for (const std::string& Line : Logged("step ")) {
            if (Line.ends_with(" rename " + m_Folder + "/prova.000")
                && (Line.find(" made ") != std::string::npos
                    || Line.find(" kill-after ") != std::string::npos))
                return true;
        }
        return false;
    }

    // Whether the last replacement removed its record before the kill.
    bool RecordRemoved() const
    {
        for (const std::string& Line : Logged("step ")) {
            if (Line.find(" unlink ") != std::string::npos
                && Line.ends_with("prova.000.fettarola-intent")
                && Line.find(" kill-before ") == std::string::npos)
                return true;
        }
        return false;
    }

    // A replacement left alone: the steps it takes, which the table goes
    // through one by one.
    int CountSteps()
    {
        TempFolder Folder;
        MakeEarlierSet(Folder);
        EXPECT_EQ(Replace(Folder, {}).Status, 0);
        const std::size_t Count = Logged("step ").size();
        EXPECT_GT(Count, 0u) << "the shim saw no step:\n" << ReadAll(Log());
        return int(Count);
    }

    // A replacement left alone: the renames it makes, which the table goes
    // through one by one.
    int CountRenames()
    {
        TempFolder Folder;
        MakeEarlierSet(Folder);
        const CliRun Split = Replace(Folder, {});
        EXPECT_EQ(Split.Status, 0) << Split.Err;
        const std::vector<std::string> Lines = Renames();
        EXPECT_FALSE(Lines.empty()) << "the shim saw no rename:\n" << ReadAll(Log());
        // Until its first piece takes its name, the new set is not seen.
        if (!Lines.empty()) {
            EXPECT_TRUE(Lines.back().ends_with(" " + (Folder / "prova.000"))) << Lines.back();
        }
        const Verdict Left = Judge(Folder);
        EXPECT_EQ(Left.Check.Status, 0) << Left.Check.Out << Left.Check.Err;
        EXPECT_TRUE(Left.Joined == m_New);
        EXPECT_EQ(NameStartingWith(Folder, ".fettarola-"), "");
        return int(Lines.size());
    }

    // Checks and joins what Folder holds: the two agree, and a join that
    // succeeds gives back one source or the other.
    Verdict Judge(const TempFolder& Folder) const
    {
        Verdict Left;
        TempFolder Into;
        Left.Check = RunCli({ "check", Folder / "prova.000" });
        Left.Join = RunCli({ "join", Folder / "prova.000", "--yes", "--into", Into.path() });
        if (Exists(Into / "prova.zip")) Left.Joined = ReadAll(Into / "prova.zip");
        EXPECT_EQ(Left.Check.Status == 0, Left.Join.Status == 0)
            << "check " << Left.Check.Status << ":\n"
            << Left.Check.Out << Left.Check.Err << "join " << Left.Join.Status << ":\n"
            << Left.Join.Err;
        if (Left.Join.Status == 0) {
            EXPECT_TRUE(Left.Joined == m_Earlier || Left.Joined == m_New)
                << "the join gave neither source back";
        }
        return Left;
    }

    std::string Log() const { return m_Logs / "renames"; }

private:
    static inline std::string s_NoShim;
    std::string m_Folder; // the last replacement's
    TempFolder m_Logs;
    TempFolder m_EarlierSet;
    // Different all through, so that a piece of one set in the other shows.
    const std::string m_Earlier = PatternBytes(EarlierLength, 1);
    const std::string m_New = PatternBytes(std::get<0>(GetParam()).Length, 2);
};

class CliKilledReplacementTest : public CliReplacementTest { };
class CliStoppedReplacementTest : public CliReplacementTest { };

// The commands a user runs after a kill.
enum class Next { Check, Join, Split };

TEST_P(CliKilledReplacementTest, TheNextCommandRollsBackOrCompletesAndSaysSo)
{
    const int Count = CountSteps();
    const std::string RolledBack = "' era stata interrotta: è stata annullata";
    const std::string Completed = "' era stata interrotta: è stata completata";
    for (int Number = 1; Number <= Count; ++Number) {
        for (const Next Command : { Next::Check, Next::Join, Next::Split }) {
            TempFolder Folder;
            MakeEarlierSet(Folder);
            const CliRun Split = Replace(Folder,
                { "FETTAROLA_FAULT_STEP_AT=" + std::to_string(Number),
                    std::string("FETTAROLA_FAULT_STEP=") + At().Asked });
            const std::string Step = StepLine(Number);
            SCOPED_TRACE(Step + " then " + std::to_string(int(Command)));
            ASSERT_TRUE(Step.starts_with("step " + std::to_string(Number) + " " + At().Asked))
                << "the shim did not stop the split there; it saw:\n"
                << ReadAll(Log());
            EXPECT_EQ(Split.Status, At().Status) << Split.Err;
            // The set is new once its first piece took its name; the record
            // gone, there is nothing left to say.
            const bool Stands = FirstPieceTookItsName();
            const bool Said = !RecordRemoved();
            const std::string& Expected = Stands ? New() : Earlier();
            const std::string Line = "Una suddivisione che scriveva '" + (Folder / "prova.000")
                + (Stands ? Completed : RolledBack);

            CliRun Then;
            TempFolder Into;
            switch (Command) {
            case Next::Check:
                Then = RunCli({ "check", Folder / "prova.000" });
                EXPECT_EQ(Then.Status, 0) << Then.Out << Then.Err;
                break;
            case Next::Join:
                Then = RunCli({ "join", Folder / "prova.000", "--yes", "--into", Into.path() });
                EXPECT_EQ(Then.Status, 0) << Then.Err;
                EXPECT_TRUE(ReadAll(Into / "prova.zip") == Expected)
                    << "the join gave back " << (Stands ? "not the new" : "not the earlier")
                    << " source";
                break;
            case Next::Split:
                Then = RunCli({ "split", Folder / "prova.zip", "--size", "10K" });
                EXPECT_EQ(Then.Status, 0) << Then.Err;
                break;
            }
            EXPECT_EQ(Then.Err.find(Line) != std::string::npos, Said) << Then.Err;
            EXPECT_EQ(NameStartingWith(Folder, ".fettarola-"), "");
            EXPECT_EQ(NameStartingWith(Folder, "prova.000.fettarola-intent"), "");
            // Whatever the command, the set left is whole: the new one after a
            // split, else the one the recovery chose.
            const Verdict Left = Judge(Folder);
            EXPECT_EQ(Left.Check.Status, 0) << Left.Check.Out << Left.Check.Err;
            EXPECT_TRUE(Left.Joined == (Command == Next::Split ? New() : Expected));
        }
    }
}

TEST_P(CliStoppedReplacementTest, PutsTheEarlierSetBackAsItWas)
{
    const int Count = CountRenames();
    for (int Number = 1; Number <= Count; ++Number) {
        TempFolder Folder;
        MakeEarlierSet(Folder);
        const std::map<std::string, std::string> Before = Contents(Folder);
        const CliRun Split = Replace(Folder, StopAt(Number));
        SCOPED_TRACE(RenameLine(Number));
        if (!Stopped(Number)) continue;
        EXPECT_EQ(Split.Status, At().Status) << Split.Err;
        // A failure names the file whose rename failed, which is in the folder.
        const std::string Said = At().Status == 1
            ? std::string(At().Said) + ": " + Folder.path() + "/"
            : std::string(At().Said);
        EXPECT_NE(Split.Err.find(Said), std::string::npos) << Split.Err;
        const std::map<std::string, std::string> After = Contents(Folder);
        EXPECT_EQ(NamesOf(After), NamesOf(Before));
        EXPECT_TRUE(After == Before) << "a file of the earlier set is not as it was";
        const Verdict Left = Judge(Folder);
        EXPECT_EQ(Left.Check.Status, 0) << Left.Check.Out << Left.Check.Err;
        // Its sums file is back too: every byte is checked against it.
        EXPECT_NE(Left.Check.Out.find("ogni pezzo letto per intero"), std::string::npos)
            << Left.Check.Out;
        EXPECT_TRUE(Left.Joined == Earlier()) << "the join did not give the earlier source back";
    }
}

// The step numbers at which a run's log shows Call made on a name ending
// in Ending, after the step that renamed a temporary to After.
std::vector<int> StepsOf(const std::string& Log, const std::string& Call, const std::string& Ending,
    const std::string& After)
{
    std::vector<int> Found;
    bool Past = After.empty();
    std::istringstream Lines(Log);
    for (std::string Line; std::getline(Lines, Line);) {
        if (!Line.starts_with("step ")) continue;
        if (!Past && Line.ends_with(" rename " + After) && Line.find(" made ") != std::string::npos)
            Past = true;
        else if (Past && Line.find(" " + Call + " ") != std::string::npos && Line.ends_with(Ending))
            Found.push_back(std::stoi(Line.substr(5)));
    }
    return Found;
}

// Once the new set or the joined file stands, a Ctrl-C changes nothing:
// the command finishes what is left and says it succeeded.
TEST(CliStandingTest, AnInterruptionOnceTheWorkStandsIsNoFailure)
{
    if (const std::string NoShim = WhyNoFaultShim(); !NoShim.empty()) GTEST_SKIP() << NoShim;
    TempFolder Logs;
    const std::string Log = Logs / "steps";
    const auto Shimmed = [&](const std::vector<std::string>& More) {
        ::unlink(Log.c_str());
        RunOptions Options { .Environment
            = { "LD_PRELOAD=" FETTAROLA_FAULT_SHIM, "FETTAROLA_FAULT_LOG=" + Log } };
        Options.Environment.insert(Options.Environment.end(), More.begin(), More.end());
        return Options;
    };
    const std::string Earlier = PatternBytes(50000, 1);
    const std::string New = PatternBytes(25000, 2);
    TempFolder Probe;
    Probe.Write("prova.zip", Earlier);
    ASSERT_EQ(RunCli({ "split", Probe / "prova.zip", "--size", "10K" }).Status, 0);
    Probe.Write("prova.zip", New);
    ASSERT_EQ(RunCli({ "split", Probe / "prova.zip", "--size", "10K" }, Shimmed({})).Status, 0);
    // The clean-up after the new first piece took its name: the earlier
    // files set aside, the pieces past the new set, the record.
    const std::vector<int> CleanUp = StepsOf(ReadAll(Log), "unlink", "", Probe / "prova.000");
    ASSERT_FALSE(CleanUp.empty()) << ReadAll(Log);
    for (const int Number : CleanUp) {
        SCOPED_TRACE("interrupted at step " + std::to_string(Number));
        TempFolder Folder;
        Folder.Write("prova.zip", Earlier);
        ASSERT_EQ(RunCli({ "split", Folder / "prova.zip", "--size", "10K" }).Status, 0);
        Folder.Write("prova.zip", New);
        const CliRun Split = RunCli({ "split", Folder / "prova.zip", "--size", "10K" },
            Shimmed({ "FETTAROLA_FAULT_STEP_AT=" + std::to_string(Number),
                "FETTAROLA_FAULT_STEP=interrupt" }));
        EXPECT_EQ(Split.Status, 0) << Split.Err;
        EXPECT_EQ(Folder.Names(),
            (std::vector<std::string> {
                "prova.000", "prova.001", "prova.002", "prova.zip", "prova.zip.xxh128" }));
        TempFolder Into;
        EXPECT_EQ(
            RunCli({ "join", Folder / "prova.000", "--yes", "--into", Into.path() }).Status, 0);
        EXPECT_TRUE(ReadAll(Into / "prova.zip") == New);
    }

    // The join's file takes its name; the flush of its folder comes next.
    TempFolder Into;
    const CliRun Joined = RunCli({ "join", Probe / "prova.000", "--yes", "--into", Into.path() },
        Shimmed({ "FETTAROLA_FAULT_STEP_AT=9999" }));
    ASSERT_EQ(Joined.Status, 0) << Joined.Err;
    const std::vector<int> Named = StepsOf(ReadAll(Log), "rename", Into / "prova.zip", "");
    ASSERT_EQ(Named.size(), 1u) << ReadAll(Log);
    ASSERT_EQ(::unlink((Into / "prova.zip").c_str()), 0);
    const CliRun Interrupted
        = RunCli({ "join", Probe / "prova.000", "--yes", "--into", Into.path() },
            Shimmed({ "FETTAROLA_FAULT_STEP_AT=" + std::to_string(Named.front()),
                "FETTAROLA_FAULT_STEP=interrupt" }));
    EXPECT_EQ(Interrupted.Status, 0) << Interrupted.Err;
    EXPECT_TRUE(ReadAll(Into / "prova.zip") == New);
}

INSTANTIATE_TEST_SUITE_P(Renames, CliKilledReplacementTest,
    ::testing::Combine(::testing::ValuesIn(NewSources), ::testing::ValuesIn(Kills)), RowName);
INSTANTIATE_TEST_SUITE_P(Renames, CliStoppedReplacementTest,
    ::testing::Combine(::testing::ValuesIn(NewSources), ::testing::ValuesIn(PutBack)), RowName);

} // namespace
} // namespace fettarola::testing
