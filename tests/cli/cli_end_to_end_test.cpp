// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/split_file.h"
#include "tests/cli/cli_run.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

// The most a program may widen a pipe to, as the system says.
std::int64_t LargestPipe()
{
    std::int64_t Bytes = 0;
    std::ifstream("/proc/sys/fs/pipe-max-size") >> Bytes;
    return Bytes;
}

class CliTest : public ::testing::Test {
protected:
    TempFolder Folder;
};

TEST_F(CliTest, SplitsChecksAndJoinsASet)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);

    CliRun Split = RunCli({ "split", Path, "--size", "100" });
    EXPECT_EQ(Split.Status, 0) << Split.Err;
    EXPECT_EQ(Split.Out, "");
    // No terminal, no progress: only what was made, and where.
    EXPECT_EQ(Split.Err,
        "Operazione completata correttamente. Il file è stato suddiviso in 3 pezzi, da '"
            + (Folder / "prova.000") + "' a '" + (Folder / "prova.002") + "'.\n");
    EXPECT_EQ(SizeOf(Folder / "prova.002"), 45216);

    CliRun Check = RunCli({ "check", Folder / "prova.000" });
    EXPECT_EQ(Check.Status, 0) << Check.Out << Check.Err;
    EXPECT_NE(Check.Out.find("File ricomposto: " + Path), std::string::npos);
    EXPECT_NE(
        Check.Out.find("002 " + (Folder / "prova.002") + " (45216 byte): ok"), std::string::npos);
    EXPECT_NE(Check.Out.find("L'unione riuscirebbe."), std::string::npos);

    ASSERT_EQ(::unlink(Path.c_str()), 0);
    CliRun Join = RunCli({ "join", Folder / "prova.000", "--yes" });
    EXPECT_EQ(Join.Status, 0) << Join.Err;
    EXPECT_EQ(Join.Out, "");
    EXPECT_EQ(Join.Err, "File ricomposto in '" + Path + "'.\n");
    EXPECT_TRUE(ReadAll(Path) == Source);
}

// Standard output carries only what a script reads (the check's report);
// -q leaves out the success, -v names each file as it is made. Refusals
// are told whatever the options.
TEST_F(CliTest, EachStreamCarriesWhatScriptsExpect)
{
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    TempFolder Joined;
    const std::string Made = "creazione del file '" + (Folder / "prova.zip.xxh128")
        + "'\ncreazione del file '" + (Folder / "prova.000") + "'\ncreazione del file '"
        + (Folder / "prova.001") + "'\ncreazione del file '" + (Folder / "prova.002") + "'\n";
    const std::string SplitDone
        = "Operazione completata correttamente. Il file è stato suddiviso in 3 pezzi, da '"
        + (Folder / "prova.000") + "' a '" + (Folder / "prova.002") + "'.\n";
    const std::string JoinMade = "creazione del file '" + (Joined / "prova.zip") + "'\n";
    const std::string JoinDone = "File ricomposto in '" + (Joined / "prova.zip") + "'.\n";
    const std::vector<std::string> Split { "split", Path, "--size", "100" };
    const std::vector<std::string> Join { "join", Folder / "prova.000", "--yes", "--into",
        Joined.path() };
    struct Case {
        std::vector<std::string> Arguments;
        std::vector<std::string> Options;
        std::string Err;
    };
    const Case Cases[] = {
        { Split, { "--quiet" }, "" },
        { Split, { "-q" }, "" },
        { Split, { "--verbose" }, Made + SplitDone },
        { Split, { "-v" }, Made + SplitDone },
        { Split, { "-q", "-v" }, Made },
        { Join, {}, JoinDone },
        { Join, { "-q" }, "" },
        { Join, { "-v" }, JoinMade + JoinDone },
        { Join, { "--verbose", "--quiet" }, JoinMade },
    };
    for (const Case& C : Cases) {
        std::vector<std::string> Arguments = C.Arguments;
        Arguments.insert(Arguments.end(), C.Options.begin(), C.Options.end());
        SCOPED_TRACE(::testing::PrintToString(Arguments));
        const CliRun Run = RunCli(Arguments);
        EXPECT_EQ(Run.Status, 0);
        EXPECT_EQ(Run.Out, "");
        EXPECT_EQ(Run.Err, C.Err);
    }

    const CliRun Check = RunCli({ "check", Folder / "prova.000" });
    EXPECT_NE(Check.Out.find("L'unione riuscirebbe."), std::string::npos);
    EXPECT_EQ(Check.Err, "");
    const CliRun Refused = RunCli({ "split", Folder.Write("poco.txt", "poco"), "-q" });
    EXPECT_EQ(Refused.Status, 1);
    EXPECT_EQ(Refused.Out, "");
    EXPECT_NE(Refused.Err.find("Errore durante la suddivisione del file..."), std::string::npos);
}

TEST_F(CliTest, SplitsAt1900KbWhenNoSizeIsGiven)
{
    const std::string Path = Folder.Write("dati.bin", PatternBytes(1945601));
    EXPECT_EQ(RunCli({ "split", Path }).Status, 0);
    EXPECT_EQ(SizeOf(Folder / "dati.000"), 1945616);
    EXPECT_EQ(SizeOf(Folder / "dati.001"), 17);
}

TEST_F(CliTest, CheckReportsEachPieceThatWouldStopOrSpoilAJoin)
{
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli({ "split", Path, "--size", "100" }).Status, 0);
    const std::string Piece1 = Folder / "prova.001";
    const std::string Kept = ReadAll(Piece1);

    ASSERT_EQ(::unlink(Piece1.c_str()), 0);
    CliRun Missing = RunCli({ "check", Folder / "prova.000" });
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_NE(Missing.Out.find("001 " + Piece1
                  + ": mancante o illeggibile: l'unione si fermerebbe qui (File non trovato: "
                  + Piece1 + ")"),
        std::string::npos)
        << Missing.Out;
    EXPECT_NE(Missing.Out.find("L'unione non riuscirebbe."), std::string::npos);

    TempFolder Other;
    const std::string OtherPath = Other.Write("altro.zip", PatternBytes(250000, 5));
    ASSERT_EQ(RunCli({ "split", OtherPath, "--size", "200" }).Status, 0);
    ASSERT_EQ(::link((Other / "altro.001").c_str(), Piece1.c_str()), 0);
    CliRun Foreign = RunCli({ "check", Folder / "prova.000" });
    EXPECT_EQ(Foreign.Status, 1);
    EXPECT_NE(Foreign.Out.find("001 " + Piece1 + " (45216 byte): di un'altra suddivisione"),
        std::string::npos)
        << Foreign.Out;
    EXPECT_NE(Foreign.Out.find("L'unione non riuscirebbe."), std::string::npos);
    CliRun Join = RunCli({ "join", Folder / "prova.000", "--yes" });
    EXPECT_EQ(Join.Status, 1);
    EXPECT_NE(Join.Err.find("' appartiene a un'altra suddivisione!"), std::string::npos);
    ASSERT_EQ(::unlink(Piece1.c_str()), 0);
    Folder.Write("prova.001", Kept);

    // A piece left past the count by an earlier, longer set.
    Folder.Write("prova.004", "SPLITIT004005zip" + PatternBytes(100));
    CliRun Leftover = RunCli({ "check", Folder / "prova.000" });
    EXPECT_EQ(Leftover.Status, 0);
    EXPECT_NE(Leftover.Out.find("004 " + (Folder / "prova.004")
                  + " (116 byte): oltre il numero dei pezzi, resto di un'altra suddivisione: "
                    "l'unione lo ignora"),
        std::string::npos)
        << Leftover.Out;

    CliRun NotFirst = RunCli({ "check", Folder / "prova.002" });
    EXPECT_EQ(NotFirst.Status, 1);
    EXPECT_NE(NotFirst.Err.find("non è il primo file della sequenza"), std::string::npos);
}

// A link at the sums file's name that leads nowhere, or round in a loop, is
// a sums file that cannot be read, never a set without sums: the join and
// the check refuse the set as they refuse one whose sums cannot be read.
TEST_F(CliTest, ALinkAtTheSumsNameThatLeadsNowhereIsASumsFileThatCannotBeRead)
{
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli({ "split", Path, "-qb", "100k" }).Status, 0);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    const std::string Sums = Folder / "prova.zip.xxh128";
    ASSERT_EQ(::unlink(Sums.c_str()), 0);
    struct Case {
        const char* What;
        std::string LeadsTo;
        std::string Reason; // the system's, as the messages give it
    };
    const Case Cases[] = {
        { "a link to a file that is missing", Folder / "manca.xxh128",
            "File non trovato: " + Sums },
        { "a link to itself", Sums, "Percorso non trovato: " + Sums },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_EQ(::symlink(C.LeadsTo.c_str(), Sums.c_str()), 0);
        const CliRun Join = RunCli({ "join", Folder / "prova.000", "--yes" });
        EXPECT_EQ(Join.Status, 1);
        EXPECT_EQ(Join.Err,
            "Verifica non riuscita: Il file delle somme '" + Sums + "' non si può leggere ("
                + C.Reason
                + "): i pezzi non si possono verificare. Se sono integri, rimuovi il file delle "
                  "somme per ricomporli senza verifica. Il file non è stato ricomposto.\n"
                  "Errore durante la ricomposizione del file...\n");
        EXPECT_FALSE(Exists(Path));
        const CliRun Check = RunCli({ "check", Folder / "prova.000" });
        EXPECT_EQ(Check.Status, 1);
        EXPECT_EQ(Check.Err,
            Sums + ": il file delle somme non si può leggere (" + C.Reason
                + "); l'unione si fermerebbe\n");
        EXPECT_NE(Check.Out.find("L'unione non riuscirebbe."), std::string::npos) << Check.Out;
        ASSERT_EQ(::unlink(Sums.c_str()), 0);
    }
}

TEST_F(CliTest, JoinWithoutATerminalOrYesAnswersNo)
{
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli({ "split", Path, "--size", "100" }).Status, 0);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    CliRun Join = RunCli({ "join", Folder / "prova.000" });
    EXPECT_EQ(Join.Status, 1);
    // The user is told what was asked, what was answered and how to say Yes.
    EXPECT_EQ(Join.Err,
        "Ricomponi: Ricompongo il file? [s/N] No (nessun terminale: risponde Sì l'opzione "
        "--yes)\nErrore durante la ricomposizione del file...\n");
    EXPECT_FALSE(Exists(Path));

    CliRun WrongName = RunCli({ "join", Folder / "prova.001", "--yes" });
    EXPECT_EQ(WrongName.Status, 1);
    EXPECT_EQ(WrongName.Err,
        "Errore!: Non è un'estensione valida per un file suddiviso. Devi "
        "selezionare il primo dei file, quello che termina con .000.\n");
}

TEST_F(CliTest, RefusalsAndFailuresGoToStderrWithTheirTitles)
{
    const std::string Small = Folder.Write("piccolo.txt", "poco");
    CliRun TooSmall = RunCli({ "split", Small, "--size", "100" });
    EXPECT_EQ(TooSmall.Status, 1);
    EXPECT_EQ(TooSmall.Err,
        "Grandezza file: Questo file è più piccolo della grandezza in cui va "
        "suddiviso!\nErrore durante la suddivisione del file...\n");

    // A piece's name that is a link to a device that is always full: no
    // piece of this file, so it is replaced only when the user says so; the
    // link is replaced by the piece, the device is never written.
    const std::string Path = Folder.Write("dati.bin", PatternBytes(250000));
    ASSERT_EQ(::symlink("/dev/full", (Folder / "dati.001").c_str()), 0);
    CliRun Kept = RunCli({ "split", Path, "--size", "100" });
    EXPECT_EQ(Kept.Status, 1);
    EXPECT_EQ(Kept.Err,
        "Sostituisci: Il file '" + (Folder / "dati.001")
            + "' esiste già e non è un pezzo di questo file. Sostituirlo con un pezzo della "
              "nuova suddivisione? [s/N] No (risponde Sì l'opzione --force)\n"
              "Errore durante la suddivisione del file...\n");
    CliRun Full = RunCli({ "split", Path, "--size", "100", "--force" });
    EXPECT_EQ(Full.Status, 0) << Full.Err;
    struct stat Status;
    ASSERT_EQ(::lstat((Folder / "dati.001").c_str(), &Status), 0);
    EXPECT_TRUE(S_ISREG(Status.st_mode));
    EXPECT_EQ(Status.st_size, 102416);
    ASSERT_EQ(::stat("/dev/full", &Status), 0);
    EXPECT_TRUE(S_ISCHR(Status.st_mode));
}

TEST_F(CliTest, AFifoIsRefusedAtOnceAsSourceOrPiece)
{
    ASSERT_EQ(::mkfifo((Folder / "coda.000").c_str(), 0644), 0);
    for (const char* Command : { "split", "check", "join" }) {
        SCOPED_TRACE(Command);
        CliRun Run = RunCli({ Command, Folder / "coda.000", "--yes" });
        if (std::string(Command) != "join") Run = RunCli({ Command, Folder / "coda.000" });
        EXPECT_EQ(Run.Status, 1);
        EXPECT_NE(
            Run.Err.find("Non è un file ordinario: " + (Folder / "coda.000")), std::string::npos)
            << Run.Err;
    }
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure)
{
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ASSERT_EQ(RunCli({ "split", Path, "--size", "100" }).Status, 0);
    for (const std::vector<std::string>& Arguments :
        { std::vector<std::string> { "--help" }, { "check", Folder / "prova.000" } }) {
        SCOPED_TRACE(Arguments[0]);
        CliRun Run = RunCli(Arguments, { .OutputTo = "/dev/full" });
        EXPECT_EQ(Run.Status, 1);
        EXPECT_EQ(
            Run.Err, "fettarola-cli: errore di scrittura sullo standard output: Disco pieno\n");
    }
}

// Pieces grant no more than the source, the joined file no more than the
// first piece; a file the user could not write in place is not replaced.
TEST_F(CliTest, PermissionsFollowTheData)
{
    const std::string Path = Folder.Write("privato.zip", PatternBytes(250000));
    ASSERT_EQ(::chmod(Path.c_str(), 0600), 0);
    ASSERT_EQ(RunCli({ "split", Path, "--size", "100" }).Status, 0);
    struct stat Status;
    ASSERT_EQ(::stat((Folder / "privato.001").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    ASSERT_EQ(RunCli({ "join", Folder / "privato.000", "--yes" }).Status, 0);
    ASSERT_EQ(::stat(Path.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);

    // Someone else's read-only file in a folder anyone may write in.
    for (const char* Piece : { "privato.000", "privato.001", "privato.002", "privato.zip.xxh128" })
        ASSERT_EQ(::chmod((Folder / Piece).c_str(), 0644), 0);
    ASSERT_EQ(::chmod(Folder.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(Path.c_str(), 0444), 0);
    RunOptions Options;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(Path.c_str(), 0644), 0);
        Options.Before = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
    }
    CliRun Join = RunCli({ "join", Folder / "privato.000", "--yes" }, Options);
    EXPECT_EQ(Join.Status, 1);
    EXPECT_EQ(Join.Err,
        "Errore #70: Autorizzazione negata: " + Path
            + "\nErrore durante la ricomposizione del file...\n");
    EXPECT_EQ(SizeOf(Path), 250000);
    EXPECT_EQ(NameStartingWith(Folder, ".fettarola-"), "");
}

// The test stops the companion as soon as its first piece appears, so
// that the signal comes while it is writing, then lets it go on.
TEST_F(CliTest, AnInterruptedRunRemovesWhatItWroteAndExitsWithTheSignal)
{
    const std::string Path = Folder.Write("grande.img", "");
    ASSERT_EQ(::truncate(Path.c_str(), std::int64_t(1) << 30), 0); // sparse: no disk used
    for (const int Signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(Signal);
        bool Caught = false;
        CliRun Split = RunCli({ "split", Path }, { .WhileRunning = [&](pid_t Child) {
            // Waited for by the clock, not by a count of looks, which a
            // loaded machine can spend before the program has begun.
            const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!Caught && std::chrono::steady_clock::now() < Until) {
                if (!NameStartingWith(Folder, "grande.0").empty()) {
                    ::kill(Child, SIGSTOP);
                    Caught = true;
                }
            }
            ::kill(Child, Signal);
            ::kill(Child, SIGCONT);
        } });
        ASSERT_TRUE(Caught) << "the split ended before its first piece was seen";
        EXPECT_EQ(Split.Status, 128 + Signal) << Split.Err;
        EXPECT_EQ(Split.Err, "fettarola-cli: interrotto\n");
        EXPECT_EQ(Folder.Names(), std::vector<std::string> { "grande.img" });
    }
    // Nothing is left that a check or a join would take for a set.
    EXPECT_EQ(RunCli({ "check", Folder / "grande.000" }).Status, 1);
    EXPECT_EQ(RunCli({ "join", Folder / "grande.000", "--yes" }).Status, 1);
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    const std::vector<std::vector<std::string>> Cases = {
        {},
        { "taglia", "x" },
        { "split" },
        { "split", "x", "--size", "9" },
        { "split", "x", "--size", "10KB" },
        { "split", "x", "--size", "1048577G" },
        { "split", "x", "--size", "1e3" },
        { "split", "x", "--size" },
        { "split", "x", "-b", "10239" },
        { "split", "x", "-b", "2P" },
        { "split", "x", "-b1g" },
        { "split", "x", "-b" },
        { "split", "x", "--pieces", "0" },
        { "split", "x", "-n", "1" },
        { "split", "x", "--pieces", "1000" },
        { "split", "x", "--size", "100", "--pieces", "3" },
        { "split", "x", "-b", "100K", "--size", "100" },
        { "split", "x", "--into" },
        { "split", "x", "-d" },
        { "split", "x", "--force=si" },
        { "split", "x", "-y" },
        { "split", "x", "--bogus", "--help" },
        { "join", "x.000", "--size", "100" },
        { "join", "x.000", "--pieces", "2" },
        { "join", "x.000", "-f" },
        { "check", "a.000", "b.000" },
        { "check", "a.000", "--into", "altrove" },
        { "check", "a.000", "-q" },
    };
    for (const auto& Arguments : Cases) {
        CliRun Result = RunCli(Arguments);
        EXPECT_EQ(Result.Status, 2) << ::testing::PrintToString(Arguments);
        EXPECT_NE(Result.Err.find("fettarola-cli --help"), std::string::npos);
    }
    const CliRun Size = RunCli({ "split", "x", "--size", "1,5G" });
    EXPECT_NE(Size.Err.find("K, M, G (potenze di 1024) o KB, MB, GB (potenze di 1000)"),
        std::string::npos)
        << Size.Err;
    const CliRun One = RunCli({ "split", "x", "--pieces", "1" });
    EXPECT_EQ(One.Err,
        "fettarola-cli: numero di pezzi non valido: 1 (da 2 a 999)\nUsa 'fettarola-cli --help' "
        "per l'aiuto.\n");
}

// As GNU tools do, --help is taken after a command too, wherever it stands
// among the words read before it. The help in each language keeps to 80
// columns too (cli_language_test.cpp).
TEST_F(CliTest, HelpAnywhereFitsEightyColumnsAndVersionTellsTheLicence)
{
    const std::vector<std::vector<std::string>> Asked = {
        { "--help" },
        { "-h" },
        { "help" },
        { "split", "--help" },
        { "split", "x", "-qh" },
        { "join", "x.000", "-h" },
        { "check", "--help", "--bogus" },
    };
    for (const auto& Arguments : Asked) {
        SCOPED_TRACE(::testing::PrintToString(Arguments));
        const CliRun Shown = RunCli(Arguments);
        EXPECT_EQ(Shown.Status, 0);
        EXPECT_EQ(Shown.Err, "");
        EXPECT_NE(Shown.Out.find("fettarola-cli split [OPZIONI] FILE"), std::string::npos);
        EXPECT_NE(Shown.Out.find("-b, --bytes=GRANDEZZA"), std::string::npos);
        EXPECT_NE(Shown.Out.find("pezzi di più di 1900 Kb"), std::string::npos);
        EXPECT_EQ(LinesWiderThan(Shown.Out, 80), std::vector<std::string> {});
    }
    for (const auto& Arguments :
        { std::vector<std::string> { "--version" }, { "join", "--version" } }) {
        const CliRun Version = RunCli(Arguments);
        EXPECT_EQ(Version.Status, 0);
        EXPECT_EQ(Version.Out,
            "fettarola-cli (Fettarola) 2.0\nLicenza GPLv3+: GNU GPL versione 3 o successiva "
            "<https://gnu.org/licenses/gpl.html>.\nQuesto è software libero: sei libero di "
            "modificarlo e ridistribuirlo.\nNon c'è ALCUNA GARANZIA, nei limiti consentiti "
            "dalla legge.\n");
    }
}

// The same strings to GNU split -b and to -b here: where split takes a size
// of a piece's least or more, it means the same bytes; anything else is a
// usage error.
TEST_F(CliTest, SizesAreReadAsGnuSplitReadsThem)
{
    if (std::system("split --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs GNU split (coreutils) to compare with";
    const std::string Path = Folder.Write("dati.bin", PatternBytes(2500000));
    const char* Strings[]
        = { "20000", "020000", " +20000", "20k", "20K", "20KB", "20kB", "20KiB", "20kiB", "40b",
              "1m", "1M", "1MB", "1mB", "1MiB", "M", "K", "1k", "20kb", "20Kb", "1g", "1mb", "1e3",
              "20000 ", "20 K", "0x100", "1.5M", "", "-5", "1Ki", "1w", "1bB", "20KiBB", "1biB" };
    for (const char* String : Strings) {
        SCOPED_TRACE(std::string("[") + String + "]");
        TempFolder Gnu;
        const int GnuStatus = std::system(
            ("cd '" + Gnu.path() + "' && split -b '" + String + "' '" + Path + "' x 2>/dev/null")
                .c_str());
        const std::int64_t GnuSize = GnuStatus == 0 ? SizeOf(Gnu / "xaa") : -1;
        TempFolder Ours;
        const CliRun Run = RunCli({ "split", Path, "-b", String, "--into", Ours.path() });
        if (GnuSize < 10240) {
            EXPECT_EQ(Run.Status, 2) << "split -b gave " << GnuSize;
        } else {
            EXPECT_EQ(Run.Status, 0) << Run.Err;
            EXPECT_EQ(SizeOf(Ours / "dati.000") - 16, GnuSize);
        }
    }
}
// Each split goes over the set of the one before: a set of fewer pieces
// leaves none of the earlier set's behind.
TEST_F(CliTest, SizesWithUnitsAndACountOfPieces)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    struct Case {
        std::vector<std::string> Options;
        std::vector<std::int64_t> Lengths; // of the pieces
    };
    const Case Cases[] = {
        { { "--size", "100K" }, { 102416, 102416, 45216 } },
        { { "--size=150KB" }, { 150016, 100016 } },
        { { "--pieces", "3" }, { 83355, 83355, 83338 } },
        { { "--pieces=2" }, { 125024, 125008 } },
        // The short forms, as GNU getopt reads them.
        { { "-b", "102400" }, { 102416, 102416, 45216 } },
        { { "-qb100k" }, { 102416, 102416, 45216 } },
        { { "--bytes=150KB" }, { 150016, 100016 } },
        { { "-n", "3" }, { 83355, 83355, 83338 } },
        { { "-vqn2" }, { 125024, 125008 } },
        { { "--size=100k", "-f" }, { 102416, 102416, 45216 } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Options[0]);
        std::vector<std::string> Arguments { "split", Path };
        Arguments.insert(Arguments.end(), C.Options.begin(), C.Options.end());
        const CliRun Split = RunCli(Arguments);
        EXPECT_EQ(Split.Status, 0) << Split.Err;
        std::vector<std::string> Names;
        for (std::size_t Number = 0; Number < C.Lengths.size(); ++Number) {
            Names.push_back("prova.00" + std::to_string(Number));
            EXPECT_EQ(SizeOf(Folder / Names.back()), C.Lengths[Number]) << Names.back();
        }
        Names.insert(Names.end(), { "prova.zip", "prova.zip.xxh128" });
        EXPECT_EQ(Folder.Names(), Names);
        EXPECT_EQ(RunCli({ "check", Folder / "prova.000" }).Status, 0);
    }
    const CliRun TooMany = RunCli({ "split", Path, "--pieces", "30" });
    EXPECT_EQ(TooMany.Status, 1);
    EXPECT_EQ(TooMany.Err,
        "fettarola-cli: il file è troppo piccolo per 30 pezzi: ogni pezzo contiene almeno "
        "10240 byte\n");
}

// A file system that takes files past a thousand pebibytes (tmpfs, XFS): a
// source too large for the pieces asked for is told so, not as a bare
// failure number.
TEST_F(CliTest, ASourceTooLargeForThePiecesAskedForIsToldSo)
{
    char Name[] = "/dev/shm/fettarola-enorme-XXXXXX";
    const int Descriptor = ::mkstemp(Name);
    if (Descriptor < 0) GTEST_SKIP() << "needs a writable /dev/shm";
    ::close(Descriptor);
    const bool Grown = ::truncate(Name, std::int64_t(1) << 62) == 0; // sparse
    const CliRun Run = Grown ? RunCli({ "split", Name, "-n", "999" }) : CliRun {};
    ::unlink(Name);
    if (!Grown) GTEST_SKIP() << "/dev/shm takes no file of 4 EiB";
    EXPECT_EQ(Run.Status, 1);
    EXPECT_EQ(Run.Err,
        "fettarola-cli: il file è troppo grande per 999 pezzi: ogni pezzo contiene al massimo "
        "1125899906842624 byte\n");
}

// A folder that is not there is a path failure, for the split's first file
// and for the joined one.
TEST_F(CliTest, AMissingFolderIsAPathFailure)
{
    const std::string Path = Folder.Write("dati.bin", PatternBytes(250000));
    ASSERT_EQ(RunCli({ "split", Path, "-b", "100k" }).Status, 0);
    const std::string Missing = Folder / "manca";
    const CliRun Split = RunCli({ "split", Path, "-b", "100k", "-t", Missing });
    EXPECT_EQ(Split.Status, 1);
    EXPECT_EQ(Split.Err,
        "Errore #76: Percorso non trovato: " + Missing
            + "/dati.000\nErrore durante la suddivisione del file...\n");
    const CliRun Join = RunCli({ "join", Folder / "dati.000", "-y", "--into=" + Missing });
    EXPECT_EQ(Join.Status, 1);
    EXPECT_EQ(Join.Err,
        "Errore #76: Percorso non trovato: " + Missing
            + "/dati.bin\nErrore durante la ricomposizione del file...\n");
}

// The joined bytes to standard output, checked as they go; nothing is
// asked and nothing is written beside the pieces.
TEST_F(CliTest, JoinsToStandardOutput)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    ASSERT_EQ(RunCli({ "split", Path, "-qb", "100k" }).Status, 0);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    const std::vector<std::string> Set = Folder.Names();
    TempFolder Out;
    const std::pair<std::vector<std::string>, std::string> Cases[] = {
        { { "join", "--stdout", Folder / "prova.000" },
            "File ricomposto sullo standard output.\n" },
        { { "join", "-qc", Folder / "prova.000" }, "" },
    };
    for (const auto& [Arguments, Err] : Cases) {
        SCOPED_TRACE(::testing::PrintToString(Arguments));
        const CliRun Run = RunCli(Arguments, { .OutputTo = Out / "unito" });
        EXPECT_EQ(Run.Status, 0);
        EXPECT_EQ(Run.Err, Err);
        EXPECT_TRUE(ReadAll(Out / "unito") == Source);
        EXPECT_EQ(Folder.Names(), Set);
    }

    // A reader that goes after a few bytes ends the join as it ends cat.
    // The set is larger than any pipe the program may ask for (it asks for
    // 512 KiB; the system grants no more than pipe-max-size), so that the
    // program is still writing when the reader goes, however slowly the
    // reader comes: with a set that fits the pipe, the whole join may go
    // through first and rightly end in success.
    TempFolder Larger;
    const std::string Long = PatternBytes(3 * std::max<std::int64_t>(LargestPipe(), 1 << 20), 2);
    ASSERT_EQ(RunCli({ "split", Larger.Write("lungo.bin", Long), "-qb", "1m" }).Status, 0);
    const std::vector<std::string> LargerSet = Larger.Names();
    const std::string Pipe = Out / "pipe";
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    // Open before the program starts, so that its own opening does not wait.
    const int Reader = ::open(Pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Reader, 0);
    ASSERT_EQ(::fcntl(Reader, F_SETFL, 0), 0);
    std::string Taken(100, '\0');
    const CliRun Early = RunCli({ "join", "-c", Larger / "lungo.000" },
        { .OutputTo = Pipe, .WhileRunning = [&](pid_t) {
             std::size_t Got = 0;
             while (Got < Taken.size()) {
                 const ssize_t Read = ::read(Reader, Taken.data() + Got, Taken.size() - Got);
                 if (Read <= 0) break;
                 Got += std::size_t(Read);
             }
             ::close(Reader);
         } });
    EXPECT_EQ(Early.Status, 128 + SIGPIPE);
    EXPECT_EQ(Early.Err, "");
    EXPECT_EQ(Taken, Long.substr(0, Taken.size()));
    EXPECT_EQ(Larger.Names(), LargerSet);

    // A damaged piece stops it with the piece named and a failure.
    std::string Piece = ReadAll(Folder / "prova.001");
    Piece[5000] ^= 1;
    Folder.Write("prova.001", Piece);
    const CliRun Damaged
        = RunCli({ "join", "-c", Folder / "prova.000" }, { .OutputTo = Out / "rotto" });
    EXPECT_EQ(Damaged.Status, 1);
    EXPECT_NE(Damaged.Err.find("Il file '" + (Folder / "prova.001") + "' è danneggiato"),
        std::string::npos)
        << Damaged.Err;
    EXPECT_EQ(Folder.Names(), Set);
    EXPECT_EQ(RunCli({ "join", "-c", "-t", Out.path(), Folder / "prova.000" }).Status, 2);
}

// join --stdout into a pipe, as "join -c | tar x" reads it: a damaged
// piece is checked before any of its bytes go out, so the reader gets the
// bytes of the pieces before it exactly, and none of its own, though the
// byte at fault is the piece's last.
TEST_F(CliTest, JoinToStandardOutputSendsNoByteOfADamagedPiece)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    ASSERT_EQ(RunCli({ "split", Path, "-qb", "100k" }).Status, 0);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    TempFolder Out;
    const std::string Pipe = Out / "pipe";
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    for (const int Damaged : { 0, 1, 2 }) {
        SCOPED_TRACE(Damaged);
        const std::string Piece = Folder / ("prova.00" + std::to_string(Damaged));
        const std::string Kept = ReadAll(Piece);
        std::string Bytes = Kept;
        Bytes.back() ^= 1;
        Folder.Write("prova.00" + std::to_string(Damaged), Bytes);

        // Open before the program starts, so that its own opening does not
        // wait; it holds its end once it runs, so the reader reads to the end.
        const int Reader = ::open(Pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(Reader, 0);
        ASSERT_EQ(::fcntl(Reader, F_SETFL, 0), 0);
        std::string Read;
        const CliRun Join = RunCli({ "join", "-c", Folder / "prova.000" },
            { .OutputTo = Pipe, .WhileRunning = [&](pid_t) {
                 char Part[65536];
                 ssize_t Got = 0;
                 while ((Got = ::read(Reader, Part, sizeof Part)) > 0)
                     Read.append(Part, std::size_t(Got));
                 ::close(Reader);
             } });
        EXPECT_EQ(Join.Status, 1);
        EXPECT_NE(Join.Err.find("Il file '" + Piece + "' è danneggiato"), std::string::npos)
            << Join.Err;
        EXPECT_EQ(Read.size(), std::size_t(102400 * Damaged));
        EXPECT_TRUE(Read == Source.substr(0, Read.size()));
        Folder.Write("prova.00" + std::to_string(Damaged), Kept);
    }
}

// A set without its sums file (copied without it, or split by an older
// splitter) joins by its headers, and the success says that nothing else
// was checked; -q leaves it out with the rest of the success.
TEST_F(CliTest, AJoinWithoutSumsSaysThatOnlyTheHeadersWereChecked)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    ASSERT_EQ(RunCli({ "split", Path, "-qb", "100k" }).Status, 0);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    ASSERT_EQ(::unlink((Folder / "prova.zip.xxh128").c_str()), 0);
    const std::string HeadersOnly = " Accanto ai pezzi non c'era il file delle somme: sono state "
                                    "verificate solo le loro intestazioni, non il contenuto.\n";
    TempFolder Out;
    struct Case {
        std::vector<std::string> Arguments;
        std::string Err;
        std::string Joined; // where the bytes went
    };
    const Case Cases[] = {
        { { "join", "-y", Folder / "prova.000" },
            "File ricomposto in '" + Path + "'." + HeadersOnly, Path },
        { { "join", "--stdout", Folder / "prova.000" },
            "File ricomposto sullo standard output." + HeadersOnly, Out / "unito" },
        { { "join", "-qy", Folder / "prova.000" }, "", Path },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(::testing::PrintToString(C.Arguments));
        const CliRun Run = RunCli(C.Arguments, { .OutputTo = Out / "unito" });
        EXPECT_EQ(Run.Status, 0);
        EXPECT_EQ(Run.Err, C.Err);
        EXPECT_TRUE(ReadAll(C.Joined) == Source);
        ::unlink(C.Joined.c_str());
    }
}

// split -, stopped while the stream comes in, and misused. How a stream is
// cut is in cli_pipes_test.cpp.
TEST_F(CliTest, SplitsStandardInputUnderTheNameGiven)
{
    // Stopped while the stream comes in: what it wrote goes too.
    TempFolder Stopped;
    bool Waiting = false;
    const CliRun Cut = RunCli({ "split", "-", "--name", Stopped / "dati.bin" },
        { .WhileRunning =
                [&](pid_t Child) {
                    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                    while (!Waiting && std::chrono::steady_clock::now() < Until)
                        Waiting = !NameStartingWith(Stopped, ".fettarola-").empty();
                    ::kill(Child, SIGINT);
                },
            .Input = "abc" });
    ASSERT_TRUE(Waiting) << "the first piece never appeared";
    EXPECT_EQ(Cut.Status, 128 + SIGINT);
    EXPECT_EQ(Cut.Err, "fettarola-cli: interrotto\n");
    EXPECT_TRUE(Stopped.Names().empty()) << ::testing::PrintToString(Stopped.Names());

    const std::vector<std::vector<std::string>> Misused = {
        { "split", "-" },
        { "split", "x", "--name", "dati.bin" },
        { "split", "-", "--name", "dati.bin", "-n", "3" },
    };
    for (const auto& Arguments : Misused)
        EXPECT_EQ(RunCli(Arguments, { .Input = "x" }).Status, 2)
            << ::testing::PrintToString(Arguments);
}

// 999 pieces is as far as three digits count: a file of exactly 999 pieces'
// worth is refused, one byte less is cut into 999 pieces.
TEST_F(CliTest, NoMoreThan999Pieces)
{
    const std::string Path = Folder.Write("dati.bin", "");
    ASSERT_EQ(::truncate(Path.c_str(), 999 * 10240), 0);
    const CliRun Refused = RunCli({ "split", Path, "--size", "10K" });
    EXPECT_EQ(Refused.Status, 1);
    EXPECT_NE(Refused.Err.find("servirebbero più di 999 pezzi"), std::string::npos);
    ASSERT_EQ(::truncate(Path.c_str(), 999 * 10240 - 1), 0);
    EXPECT_EQ(RunCli({ "split", Path, "--size", "10K" }).Status, 0);
    EXPECT_EQ(SizeOf(Folder / "dati.998"), 10240 - 1 + 16);
    EXPECT_EQ(SizeOf(Folder / "dati.999"), 16); // the header-only piece: 1 to 15 bytes short
}

// foto.bin and foto.iso give the same pieces' names: the second split
// replaces the first's set only when told to, and then leaves nothing of it.
TEST_F(CliTest, AnotherFilesSetIsReplacedOnlyWithForce)
{
    const std::string Bin = PatternBytes(250000, 1);
    const std::string Iso = PatternBytes(150000, 2);
    const std::string BinPath = Folder.Write("foto.bin", Bin);
    const std::string IsoPath = Folder.Write("foto.iso", Iso);
    ASSERT_EQ(RunCli({ "split", BinPath, "--size", "100" }).Status, 0);
    ASSERT_EQ(::unlink(BinPath.c_str()), 0);

    const CliRun Refused = RunCli({ "split", IsoPath, "--size", "100" });
    EXPECT_EQ(Refused.Status, 1);
    EXPECT_EQ(Refused.Err,
        "Sostituisci: Il file '" + (Folder / "foto.000") + "' è un pezzo della suddivisione di '"
            + BinPath
            + "', un altro file. Sostituire quella suddivisione con questa? [s/N] No (risponde "
              "Sì l'opzione --force)\nErrore durante la suddivisione del file...\n");
    EXPECT_EQ(RunCli({ "check", Folder / "foto.000" }).Status, 0);

    EXPECT_EQ(RunCli({ "split", IsoPath, "--size", "100", "--force" }).Status, 0);
    EXPECT_EQ(Folder.Names(),
        (std::vector<std::string> { "foto.000", "foto.001", "foto.iso", "foto.iso.xxh128" }));
    ASSERT_EQ(::unlink(IsoPath.c_str()), 0);
    EXPECT_EQ(RunCli({ "join", Folder / "foto.000", "--yes" }).Status, 0);
    EXPECT_TRUE(ReadAll(IsoPath) == Iso);
}

// Into a folder of their own, the pieces of a file of the same name from
// another folder are another file's set: asked about, kept on No. The same
// file split there again is not asked about.
TEST_F(CliTest, ASameNamedFilesSetInTheFolderAskedForIsReplacedOnlyWithForce)
{
    TempFolder Here;
    TempFolder There;
    TempFolder Pieces;
    const std::string Ours = PatternBytes(250000, 1);
    const std::string Theirs = PatternBytes(250000, 2);
    const std::string OurPath = Here.Write("foto.bin", Ours);
    const std::string TheirPath = There.Write("foto.bin", Theirs);
    ASSERT_EQ(RunCli({ "split", TheirPath, "--size", "100", "--into", Pieces.path() }).Status, 0);
    EXPECT_EQ(RunCli({ "split", TheirPath, "--size", "100", "--into", Pieces.path() }).Status, 0);

    const CliRun Refused = RunCli({ "split", OurPath, "--size", "100", "--into", Pieces.path() });
    EXPECT_EQ(Refused.Status, 1);
    EXPECT_NE(
        Refused.Err.find("Sostituisci: Il file '" + (Pieces / "foto.000")
            + "' è un pezzo della suddivisione di '" + (Pieces / "foto.bin") + "', un altro file."),
        std::string::npos)
        << Refused.Err;
    TempFolder Joined;
    EXPECT_EQ(RunCli({ "join", Pieces / "foto.000", "--yes", "--into", Joined.path() }).Status, 0);
    EXPECT_TRUE(ReadAll(Joined / "foto.bin") == Theirs);
    EXPECT_EQ(NameStartingWith(Pieces, ".fettarola-"), "");

    EXPECT_EQ(
        RunCli({ "split", OurPath, "--size", "100", "--into", Pieces.path(), "--force" }).Status,
        0);
    EXPECT_EQ(RunCli({ "join", Pieces / "foto.000", "--yes", "--into", Here.path() }).Status, 0);
    EXPECT_TRUE(ReadAll(OurPath) == Ours);
}

// A joined file's name taken by other content: without a terminal the join
// says it asked and took No; --yes replaces it.
TEST_F(CliTest, AFileOfOtherContentIsReplacedOnlyWithYes)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    ASSERT_EQ(RunCli({ "split", Path, "--size", "100" }).Status, 0);
    Folder.Write("prova.zip", "un altro file");
    EXPECT_EQ(RunCli({ "join", Folder / "prova.000" }).Status, 1);
    EXPECT_EQ(ReadAll(Path), "un altro file");
    EXPECT_EQ(RunCli({ "join", Folder / "prova.000", "--yes" }).Status, 0);
    EXPECT_TRUE(ReadAll(Path) == Source);
}

TEST_F(CliTest, PiecesAndTheJoinedFileGoWhereTheUserWants)
{
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    TempFolder Pieces;
    TempFolder Joined;
    ASSERT_EQ(RunCli({ "split", Path, "--size", "100", "--into", Pieces.path() }).Status, 0);
    EXPECT_EQ(Pieces.Names(),
        (std::vector<std::string> { "prova.000", "prova.001", "prova.002", "prova.zip.xxh128" }));
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.zip" });
    const CliRun Join = RunCli({ "join", Pieces / "prova.000", "--yes", "--into", Joined.path() });
    EXPECT_EQ(Join.Status, 0) << Join.Err;
    EXPECT_TRUE(ReadAll(Joined / "prova.zip") == Source);

    // In the folder asked for, a name that is a link to a piece is refused,
    // and the piece is untouched.
    TempFolder Linked;
    ASSERT_EQ(::link((Pieces / "prova.001").c_str(), (Linked / "prova.zip").c_str()), 0);
    const CliRun Refused
        = RunCli({ "join", Pieces / "prova.000", "--yes", "--into", Linked.path() });
    EXPECT_EQ(Refused.Status, 1);
    EXPECT_NE(Refused.Err.find("Nome file non valido: Il file ricomposto prenderebbe il posto"),
        std::string::npos)
        << Refused.Err;
    EXPECT_EQ(SizeOf(Pieces / "prova.001"), 102416);
    // And a piece's name there that is a link to the source.
    TempFolder ToSource;
    ASSERT_EQ(::symlink(Path.c_str(), (ToSource / "prova.002").c_str()), 0);
    EXPECT_EQ(RunCli({ "split", Path, "--size", "100", "--into", ToSource.path() }).Status, 1);
    EXPECT_TRUE(ReadAll(Path) == Source);
}

// A piece of 4 GiB - 1 bytes, the largest FAT32 takes, and a source past
// 4 GiB: the split (through the engine, which takes a size in bytes), then
// check and join through the companion. The source is sparse; the pieces and
// the joined file are not: the test needs about 9 GB of free disk in TMPDIR.
TEST_F(CliTest, ASourceOfMoreThanFourGibibytesNeedsAbout9GBOfDisk)
{
    struct statvfs Disk;
    ASSERT_EQ(::statvfs(Folder.path().c_str(), &Disk), 0);
    if (std::int64_t(Disk.f_bavail) * std::int64_t(Disk.f_frsize) < 9500000000)
        GTEST_SKIP() << "needs about 9 GB of free disk in " << Folder.path();

    const std::int64_t Length = (std::int64_t(1) << 32) + 3 * 1024 * 1024;
    const std::string Path = Folder.Write("disco.img", "");
    ASSERT_EQ(::truncate(Path.c_str(), Length), 0);
    // A few bytes either side of 2 GiB and 4 GiB and of the cut between the
    // pieces; the rest reads as zeros.
    const std::int64_t PieceSize = (std::int64_t(1) << 32) - 1 - 16;
    const std::vector<std::int64_t> Offsets { 0, 12345, (std::int64_t(1) << 31) - 1,
        std::int64_t(1) << 31, PieceSize - 1, PieceSize, (std::int64_t(1) << 32) - 1,
        std::int64_t(1) << 32, Length - 1 };
    std::vector<char> Written;
    {
        const int Descriptor = ::open(Path.c_str(), O_WRONLY);
        ASSERT_GE(Descriptor, 0);
        for (std::size_t At = 0; At < Offsets.size(); ++At) {
            Written.push_back(char(0x5A ^ (At * 37)));
            ASSERT_EQ(::pwrite(Descriptor, &Written.back(), 1, Offsets[At]), 1);
        }
        ::close(Descriptor);
    }
    ScriptedHost Host;
    ASSERT_TRUE(SplitFileInto(Host, Path, PieceSize, {}));
    EXPECT_EQ(SizeOf(Folder / "disco.000"), (std::int64_t(1) << 32) - 1);
    EXPECT_EQ(SizeOf(Folder / "disco.001"), Length - PieceSize + 16);

    const CliRun Check = RunCli({ "check", Folder / "disco.000" });
    EXPECT_EQ(Check.Status, 0) << Check.Out << Check.Err;
    EXPECT_NE(Check.Out.find("(4294967295 byte): ok"), std::string::npos) << Check.Out;
    TempFolder Joined;
    const CliRun Join = RunCli({ "join", Folder / "disco.000", "--yes", "--into", Joined.path() });
    ASSERT_EQ(Join.Status, 0) << Join.Err;
    const std::string Output = Joined / "disco.img";
    EXPECT_EQ(SizeOf(Output), Length);
    const int Descriptor = ::open(Output.c_str(), O_RDONLY);
    ASSERT_GE(Descriptor, 0);
    for (std::size_t At = 0; At < Offsets.size(); ++At) {
        char Byte = 0;
        ASSERT_EQ(::pread(Descriptor, &Byte, 1, Offsets[At]), 1);
        EXPECT_EQ(Byte, Written[At]) << "at " << Offsets[At];
    }
    for (const std::int64_t Zero : { std::int64_t(1), (std::int64_t(1) << 31) + 1, Length - 2 }) {
        char Byte = 1;
        ASSERT_EQ(::pread(Descriptor, &Byte, 1, Zero), 1);
        EXPECT_EQ(Byte, 0) << "at " << Zero;
    }
    ::close(Descriptor);
}

} // namespace
} // namespace fettarola::testing
