// SPDX-License-Identifier: GPL-3.0-or-later

// fettarola-cli.exe end to end on Windows: arguments that the ANSI code page
// cannot spell, names past MAX_PATH, output in UTF-8 when redirected, and
// the exit statuses.

#include "tests/support/temp_folder.h"
#include "tests/support/windows_cli_run.h"
#include "win32/paths.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace fettarola::testing {
namespace {

CliRun RunCli(const TempFolder& Folder, const std::vector<std::string>& Arguments,
    const std::string& Input = "NUL")
{
    return RunWindowsCli(FETTAROLA_CLI, Folder, Arguments, Input);
}

TEST(CliWindowsTest, SplitsChecksAndJoinsANameTheAnsiCodePageCannotSpell)
{
    TempFolder Folder;
    // "Greek file", in Greek.
    const std::string Source = Folder.Write(
        "\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF.zip", PatternBytes(250000));
    const std::string Bytes = ReadAll(Source);

    CliRun Split = RunCli(Folder, { "split", Source, "--size", "100" });
    EXPECT_EQ(Split.Status, 0u) << Split.Errors;
    // Redirected output is UTF-8, accents included.
    EXPECT_EQ(Split.Output, "");
    EXPECT_TRUE(Split.Errors.starts_with(
        "Operazione completata correttamente. Il file \xC3\xA8 stato suddiviso in 3 pezzi"))
        << Split.Errors;
    const std::string First = Source.substr(0, Source.size() - 3) + "000";
    EXPECT_EQ(ReadAll(First).substr(0, 16), "SPLITIT000003zip");

    CliRun Check = RunCli(Folder, { "check", First });
    EXPECT_EQ(Check.Status, 0u) << Check.Errors;
    EXPECT_TRUE(Check.Output.starts_with("File ricomposto: " + Source + "\nPezzi: 3\n"))
        << Check.Output;

    // The folder as Windows users write it, with backslashes.
    const std::string Into = Folder / "unito";
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Into).c_str(), nullptr));
    std::string Backslashed = Into;
    std::replace(Backslashed.begin(), Backslashed.end(), '/', '\\');
    CliRun Join = RunCli(Folder, { "join", First, "--yes", "--into", Backslashed });
    EXPECT_EQ(Join.Status, 0u) << Join.Errors;
    EXPECT_TRUE(ReadAll(Into + "/" + Source.substr(Folder.path().size() + 1)) == Bytes);
}

TEST(CliWindowsTest, SplitsAndJoinsNamesPastMaxPath)
{
    TempFolder Folder;
    const std::string From = DeepFolder(Folder, "da");
    const std::string Into = DeepFolder(Folder, "a");
    EXPECT_GT(From.size(), std::size_t(MAX_PATH));
    EXPECT_GT(Into.size(), std::size_t(MAX_PATH));
    const std::string Bytes = PatternBytes(250000, 7);
    const std::string Source = From + "archivio.zip";
    Folder.Write(Source.substr(Folder.path().size() + 1), Bytes);

    CliRun Split = RunCli(Folder, { "split", Source, "--size", "100" });
    ASSERT_EQ(Split.Status, 0u) << Split.Errors;
    EXPECT_TRUE(Exists(From + "archivio.002"));

    // The way Windows users write it, with backslashes; none at the end,
    // where it would escape the closing quote.
    std::string Backslashed = Into.substr(0, Into.size() - 1);
    std::replace(Backslashed.begin(), Backslashed.end(), '/', '\\');
    CliRun Join = RunCli(Folder, { "join", From + "archivio.000", "--yes", "--into", Backslashed });
    EXPECT_EQ(Join.Status, 0u) << Join.Errors;
    EXPECT_TRUE(ReadAll(Into + "archivio.zip") == Bytes);
}

// split - reads standard input to its end and cuts it as the file itself;
// join --stdout writes the joined bytes alone.
TEST(CliWindowsTest, SplitsStandardInputAndJoinsToStandardOutput)
{
    TempFolder Folder;
    const std::string Bytes = PatternBytes(3 * 10240 + 777, 5);
    const std::string Source = Folder.Write("dati.tar", Bytes);
    const std::string Into = Folder / "flusso";
    ASSERT_TRUE(::CreateDirectoryW(WidePath(Into).c_str(), nullptr));
    CliRun Split = RunCli(
        Folder, { "split", "-", "--name", "dati.tar", "--size", "10K", "--into", Into }, Source);
    ASSERT_EQ(Split.Status, 0u) << Split.Errors;
    ASSERT_EQ(RunCli(Folder, { "split", Source, "--size", "10K" }).Status, 0u);
    for (const char* Piece : { "dati.000", "dati.001", "dati.002", "dati.003", "dati.tar.xxh128" })
        EXPECT_TRUE(ReadAll(Into + "/" + Piece) == ReadAll(Folder / Piece)) << Piece;

    CliRun Join = RunCli(Folder, { "join", Into + "/dati.000", "--stdout" });
    EXPECT_EQ(Join.Status, 0u) << Join.Errors;
    EXPECT_EQ(Join.Errors, "File ricomposto sullo standard output.\n");
    EXPECT_TRUE(Join.RawOutput == Bytes);
}

TEST(CliWindowsTest, ExitStatusesAreThoseOfLinux)
{
    TempFolder Folder;
    CliRun Missing = RunCli(Folder, { "split", Folder / "manca.zip" });
    EXPECT_EQ(Missing.Status, 1u);
    EXPECT_EQ(Missing.Errors.substr(0, Missing.Errors.find('\n')),
        "Errore #53: File non trovato: " + (Folder / "manca.zip"));
    EXPECT_EQ(RunCli(Folder, { "taglia" }).Status, 2u);
    // Without --yes and without a console the question is answered No.
    const std::string Source = Folder.Write("prova.zip", PatternBytes(30000));
    ASSERT_EQ(RunCli(Folder, { "split", Source, "--size", "10K" }).Status, 0u);
    EXPECT_EQ(RunCli(Folder, { "join", Folder / "prova.000" }).Status, 1u);
}

} // namespace
} // namespace fettarola::testing
