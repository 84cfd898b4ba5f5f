// SPDX-License-Identifier: GPL-3.0-or-later

// A file of the user's at the name a split gives its sums file,
// "foto.bin.xxh128": notes, the user's own xxhsum output for other files, a
// link. fettarola-cli, which has no one to ask, refuses to replace it
// without --force and leaves everything as it was; with --force the sums
// of the new set take the name (a link is replaced, never written through)
// and the set checks. The same for a split of a pipe.

#include "engine/sums_file.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <system_error>
#include <unistd.h>

namespace fettarola::testing {
namespace {

// The line xxhsum -H2 prints for a file named Name holding Bytes.
std::string SumsLineOf(const std::string& Bytes, const std::string& Name)
{
    Hasher Sum;
    Sum.Add(Bytes);
    return DigestText(Sum.Result()) + "  " + Name + "\n";
}

const std::string Source = PatternBytes(50000, 4); // pieces 000 to 004 at 10 Kb
const std::string Notes = "Foto del mare, agosto.\nDa stampare: 3, 7 e 12.\n";

struct TakenName {
    const char* What;
    // Puts the user's file at Folder/foto.bin.xxh128, and any other file it
    // needs beside it.
    std::function<void(const TempFolder&)> Make;
};

const TakenName TakenNames[] = {
    { "the user's notes",
        [](const TempFolder& Folder) { Folder.Write("foto.bin.xxh128", Notes); } },
    { "xxhsum -H2 of this file and others",
        [](const TempFolder& Folder) {
            Folder.Write("foto.bin.xxh128",
                SumsLineOf(Source, "foto.bin") + SumsLineOf(Notes, "vacanze.txt")
                    + SumsLineOf("", "vuoto.txt"));
        } },
    // As "xxhsum -H2 foto.bin > foto.bin.xxh128" left it for an earlier
    // version of the file: a set's sums file always has its pieces' lines
    // too.
    { "xxhsum -H2 of this file alone",
        [](const TempFolder& Folder) {
            Folder.Write("foto.bin.xxh128", SumsLineOf(PatternBytes(50000, 5), "foto.bin"));
        } },
    { "a link to another file",
        [](const TempFolder& Folder) {
            Folder.Write("vacanze.txt", Notes);
            std::filesystem::create_symlink("vacanze.txt", Folder / "foto.bin.xxh128");
        } },
    { "a link to nothing",
        [](const TempFolder& Folder) {
            std::filesystem::create_symlink("manca.txt", Folder / "foto.bin.xxh128");
        } },
};

// How the split is given its bytes, and whether it may replace the file.
enum class From { File, Pipe };
enum class Forced { No, Yes };

CliRun Split(const TempFolder& Folder, From Bytes, Forced Force)
{
    std::vector<std::string> Words;
    RunOptions Options;
    if (Bytes == From::File) {
        Words = { "split", Folder / "foto.bin", "--size", "10K" };
    } else {
        Words = { "split", "-", "--name", "foto.bin", "--into", Folder.path(), "--size", "10K" };
        Options.Input = Source;
    }
    if (Force == Forced::Yes) Words.push_back("--force");
    return RunCli(Words, Options);
}

// What a name in Folder is: a link and where it leads, or a file and its
// bytes.
std::string Describe(const TempFolder& Folder, const std::string& Name)
{
    std::error_code Error;
    const auto Status = std::filesystem::symlink_status(Folder / Name, Error);
    if (Error || !std::filesystem::exists(Status)) return "missing";
    if (std::filesystem::is_symlink(Status))
        return "link to " + std::filesystem::read_symlink(Folder / Name).string();
    return "file holding " + ReadAll(Folder / Name);
}

TEST(CliSumsNameTest, AUsersFileAtTheSumsNameIsReplacedOnlyWithForce)
{
    const std::string Question = "' esiste già e non è il file delle somme di questo file. "
                                 "Sostituirlo con le somme della nuova suddivisione?";
    for (const TakenName& Taken : TakenNames) {
        for (const From Bytes : { From::File, From::Pipe }) {
            SCOPED_TRACE(std::string(Taken.What) + (Bytes == From::File ? ", a file" : ", a pipe"));
            TempFolder Folder;
            if (Bytes == From::File) Folder.Write("foto.bin", Source);
            Taken.Make(Folder);
            const std::vector<std::string> Before = Folder.Names();
            const std::string Sums = Describe(Folder, "foto.bin.xxh128");

            // Refused before a piece is written: the names and the user's file
            // as they were.
            const CliRun Refused = Split(Folder, Bytes, Forced::No);
            EXPECT_EQ(Refused.Status, 1) << Refused.Err;
            EXPECT_NE(Refused.Err.find("Il file '" + (Folder / "foto.bin.xxh128") + Question),
                std::string::npos)
                << Refused.Err;
            EXPECT_EQ(Folder.Names(), Before);
            EXPECT_EQ(Describe(Folder, "foto.bin.xxh128"), Sums);

            // Replaced: the name holds the new set's sums, what a link led to
            // is untouched, and the set checks against them.
            const CliRun Forced = Split(Folder, Bytes, Forced::Yes);
            ASSERT_EQ(Forced.Status, 0) << Forced.Err;
            EXPECT_FALSE(std::filesystem::is_symlink(Folder / "foto.bin.xxh128"));
            EXPECT_TRUE(
                ReadAll(Folder / "foto.bin.xxh128").starts_with(SumsLineOf(Source, "foto.bin")))
                << ReadAll(Folder / "foto.bin.xxh128");
            if (Describe(Folder, "vacanze.txt") != "missing") {
                EXPECT_EQ(Describe(Folder, "vacanze.txt"), "file holding " + Notes);
            }
            const CliRun Check = RunCli({ "check", Folder / "foto.000" });
            EXPECT_EQ(Check.Status, 0) << Check.Out << Check.Err;
            EXPECT_NE(Check.Out.find("ogni pezzo letto per intero"), std::string::npos)
                << Check.Out;
            TempFolder Into;
            const CliRun Join
                = RunCli({ "join", Folder / "foto.000", "--yes", "--into", Into.path() });
            EXPECT_EQ(Join.Status, 0) << Join.Err;
            EXPECT_TRUE(ReadAll(Into / "foto.bin") == Source);
            EXPECT_EQ(NameStartingWith(Folder, ".fettarola-"), "");
            EXPECT_EQ(NameStartingWith(Folder, "foto.000.fettarola-intent"), "");
        }
    }
}

} // namespace
} // namespace fettarola::testing
