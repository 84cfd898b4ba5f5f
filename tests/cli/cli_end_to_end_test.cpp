#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fettarola::testing {
namespace {

struct CliRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs fettarola-cli with no terminal: standard input is /dev/null.
CliRun RunCli(const TempFolder& Folder, std::vector<std::string> Arguments)
{
    Arguments.insert(Arguments.begin(), FETTAROLA_CLI);
    std::vector<char*> Argv;
    for (std::string& Word : Arguments)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    const std::string Out = Folder / ".out";
    const std::string Err = Folder / ".err";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&Actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t Child = 0;
    CliRun Result;
    if (::posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ) == 0) {
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }
    posix_spawn_file_actions_destroy(&Actions);
    Result.Out = ReadAll(Out);
    Result.Err = ReadAll(Err);
    ::unlink(Out.c_str());
    ::unlink(Err.c_str());
    return Result;
}

class CliTest : public ::testing::Test {
protected:
    TempFolder Folder;
};

TEST_F(CliTest, SplitsChecksAndJoinsASet)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);

    CliRun Split = RunCli(Folder, { "split", Path, "--size", "100" });
    EXPECT_EQ(Split.Status, 0) << Split.Err;
    EXPECT_EQ(Split.Out, "Operazione completata correttamente. Il file è stato suddiviso.\n");
    EXPECT_EQ(Split.Err, ""); // no terminal, no progress
    EXPECT_EQ(SizeOf(Folder / "prova.002"), 45216);

    CliRun Check = RunCli(Folder, { "check", Folder / "prova.000" });
    EXPECT_EQ(Check.Status, 0) << Check.Out << Check.Err;
    EXPECT_NE(Check.Out.find("File ricomposto: " + Path), std::string::npos);
    EXPECT_NE(
        Check.Out.find("002 " + (Folder / "prova.002") + " (45216 byte): ok"), std::string::npos);
    EXPECT_NE(Check.Out.find("L'unione riuscirebbe."), std::string::npos);

    ASSERT_EQ(::unlink(Path.c_str()), 0);
    CliRun Join = RunCli(Folder, { "join", Folder / "prova.000", "--yes" });
    EXPECT_EQ(Join.Status, 0) << Join.Err;
    EXPECT_EQ(Join.Out, "File ricomposto!\n");
    EXPECT_TRUE(ReadAll(Path) == Source);
}

TEST_F(CliTest, SplitsAt1900KbWhenNoSizeIsGiven)
{
    const std::string Path = Folder.Write("dati.bin", PatternBytes(1945601));
    EXPECT_EQ(RunCli(Folder, { "split", Path }).Status, 0);
    EXPECT_EQ(SizeOf(Folder / "dati.000"), 1945616);
    EXPECT_EQ(SizeOf(Folder / "dati.001"), 17);
}

TEST_F(CliTest, CheckReportsEachPieceThatWouldStopOrSpoilAJoin)
{
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli(Folder, { "split", Path, "--size", "100" }).Status, 0);
    const std::string Piece1 = Folder / "prova.001";
    const std::string Kept = ReadAll(Piece1);

    ASSERT_EQ(::unlink(Piece1.c_str()), 0);
    CliRun Missing = RunCli(Folder, { "check", Folder / "prova.000" });
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_NE(Missing.Out.find("001 " + Piece1
                  + ": mancante o illeggibile: l'unione si fermerebbe qui (File non trovato: "
                  + Piece1 + ")"),
        std::string::npos)
        << Missing.Out;
    EXPECT_NE(Missing.Out.find("L'unione non riuscirebbe."), std::string::npos);

    TempFolder Other;
    const std::string OtherPath = Other.Write("altro.zip", PatternBytes(250000, 5));
    ASSERT_EQ(RunCli(Other, { "split", OtherPath, "--size", "200" }).Status, 0);
    ASSERT_EQ(::link((Other / "altro.001").c_str(), Piece1.c_str()), 0);
    CliRun Foreign = RunCli(Folder, { "check", Folder / "prova.000" });
    EXPECT_EQ(Foreign.Status, 1);
    EXPECT_NE(Foreign.Out.find("001 " + Piece1 + " (45216 byte): di un'altra suddivisione"),
        std::string::npos)
        << Foreign.Out;
    EXPECT_NE(Foreign.Out.find(
                  "L'unione riuscirebbe, ma il file ricomposto non sarebbe quello originale."),
        std::string::npos);

    CliRun NotFirst = RunCli(Folder, { "check", Folder / "prova.002" });
    EXPECT_EQ(NotFirst.Status, 1);
    EXPECT_NE(NotFirst.Err.find("non è il primo file della sequenza"), std::string::npos);
}

TEST_F(CliTest, JoinWithoutATerminalOrYesAnswersNo)
{
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli(Folder, { "split", Path, "--size", "100" }).Status, 0);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    CliRun Join = RunCli(Folder, { "join", Folder / "prova.000" });
    EXPECT_EQ(Join.Status, 1);
    EXPECT_EQ(Join.Err, "Errore durante la ricomposizione del file...\n");
    EXPECT_FALSE(Exists(Path));

    CliRun WrongName = RunCli(Folder, { "join", Folder / "prova.001", "--yes" });
    EXPECT_EQ(WrongName.Status, 1);
    EXPECT_EQ(WrongName.Err,
        "Errore!: Non è un'estensione valida per un file suddiviso. Devi "
        "selezionare il primo dei file, quello che termina con .000.\n");
}

TEST_F(CliTest, RefusalsAndFailuresGoToStderrWithTheirTitles)
{
    const std::string Small = Folder.Write("piccolo.txt", "poco");
    CliRun TooSmall = RunCli(Folder, { "split", Small, "--size", "100" });
    EXPECT_EQ(TooSmall.Status, 1);
    EXPECT_EQ(TooSmall.Err,
        "Grandezza file: Questo file è più piccolo della grandezza in cui va "
        "suddiviso!\nErrore durante la suddivisione del file...\n");

    // A piece that leads to a device that is always full.
    const std::string Path = Folder.Write("dati.bin", PatternBytes(250000));
    ASSERT_EQ(::symlink("/dev/full", (Folder / "dati.001").c_str()), 0);
    CliRun Full = RunCli(Folder, { "split", Path, "--size", "100" });
    EXPECT_EQ(Full.Status, 1);
    EXPECT_EQ(Full.Err,
        "Errore #61: Disco pieno: " + (Folder / "dati.001")
            + "\nErrore durante la suddivisione del file...\n");
    EXPECT_EQ(SizeOf(Folder / "dati.000"), 102416);
    EXPECT_FALSE(Exists(Folder / "dati.002"));
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    const std::vector<std::vector<std::string>> Cases = {
        {},
        { "taglia", "x" },
        { "split" },
        { "split", "x", "--size", "9" },
        { "split", "x", "--size", "2097152" },
        { "split", "x", "--size", "1e3" },
        { "split", "x", "--size" },
        { "join", "x.000", "--size", "100" },
        { "check", "a.000", "b.000" },
    };
    for (const auto& Arguments : Cases) {
        CliRun Result = RunCli(Folder, Arguments);
        EXPECT_EQ(Result.Status, 2) << ::testing::PrintToString(Arguments);
        EXPECT_NE(Result.Err.find("fettarola-cli --help"), std::string::npos);
    }
    CliRun Help = RunCli(Folder, { "--help" });
    EXPECT_EQ(Help.Status, 0);
    EXPECT_NE(Help.Out.find("fettarola-cli split FILE [--size KB]"), std::string::npos);
}

} // namespace
} // namespace fettarola::testing
