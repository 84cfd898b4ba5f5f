#include "engine/assemble_file.h"
#include "engine/split_file.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

constexpr std::int64_t P100 = 102400;

struct WorkedExample {
    std::int64_t SourceLength;
    std::vector<std::int64_t> PieceLengths; // every piece file written, in order
    int PieceCount;
};

// With 100 Kb: what each source length becomes, piece by piece.
TEST(SplitFileTest, CutsTheWorkedExamples)
{
    const WorkedExample Examples[] = {
        { 102401, { 102416, 17 }, 2 },
        { 204784, { 102416, 102400 }, 2 },
        { 204785, { 102416, 102401, 16 }, 2 },
        { 204799, { 102416, 102415, 16 }, 2 },
        { 204800, { 102416, 102416, 16 }, 3 },
        { 250000, { 102416, 102416, 45216 }, 3 },
    };
    for (const WorkedExample& Example : Examples) {
        SCOPED_TRACE(Example.SourceLength);
        TempFolder Folder;
        const std::string Source = PatternBytes(Example.SourceLength);
        const std::string Path = Folder.Write("prova.zip", Source);
        ScriptedHost Host;
        ASSERT_TRUE(SplitFile(Host, Path, 100));
        EXPECT_TRUE(Host.Messages.empty());

        std::string Data;
        for (std::size_t Number = 0; Number < Example.PieceLengths.size(); ++Number) {
            const std::string Piece = ReadAll(Folder / ("prova.00" + std::to_string(Number)));
            EXPECT_EQ(std::int64_t(Piece.size()), Example.PieceLengths[Number]);
            EXPECT_EQ(Piece.substr(0, 16),
                "SPLITIT00" + std::to_string(Number) + "00" + std::to_string(Example.PieceCount)
                    + "zip");
            Data += Piece.substr(16);
        }
        EXPECT_EQ(Data, Source);
        EXPECT_FALSE(Exists(Folder / ("prova.00" + std::to_string(Example.PieceLengths.size()))));
    }
}

TEST(SplitFileTest, WritesOneCaptionPerBlockAndEndsWithTerminato)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ScriptedHost Host;
    ASSERT_TRUE(SplitFile(Host, Path, 100));
    // 25 blocks: ten into each full piece, five into the last.
    ASSERT_EQ(Host.Captions.size(), 26u);
    EXPECT_EQ(Host.Captions[0], "Splitta file : 0 (0 Kb)");
    EXPECT_EQ(Host.Captions[1], "Splitta file : 0 (10 Kb)");
    EXPECT_EQ(Host.Captions[9], "Splitta file : 0 (90 Kb)");
    EXPECT_EQ(Host.Captions[10], "Splitta file : 1 (0 Kb)");
    EXPECT_EQ(Host.Captions[20], "Splitta file : 2 (0 Kb)");
    EXPECT_EQ(Host.Captions[24], "Splitta file : 2 (40 Kb)");
    EXPECT_EQ(Host.Captions[25], "Terminato");
}

struct RoundTrip {
    std::int32_t SizeKb;
    std::int64_t SourceLength;
};

TEST(SplitFileTest, SplitThenJoinGivesBackTheSourceByteForByte)
{
    const RoundTrip Cases[] = {
        { 100, 102401 }, { 100, 204800 }, // ends in a header-only piece
        { 100, 204790 }, // ends in a further header-only piece
        { 100, 1000003 }, { 1900, 1945601 }, { 1900, 3 * 1945600 }, { 1900, 5000000 },
        { 10, 10241 }, // the smallest size
        { 15, 50000 }, // a size that is no whole number of blocks
        { 10, 999 * 10240 - 1 }, // 999 pieces, the most there can be
    };
    for (const RoundTrip& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.SizeKb) + " Kb, " + std::to_string(Case.SourceLength));
        TempFolder Folder;
        const std::string Source = PatternBytes(Case.SourceLength, unsigned(Case.SizeKb));
        const std::string Path = Folder.Write("dati.bin", Source);
        ScriptedHost Host;
        ASSERT_TRUE(SplitFile(Host, Path, Case.SizeKb));
        ASSERT_EQ(::unlink(Path.c_str()), 0);
        ASSERT_TRUE(AssembleFile(Host, Folder / "dati.000"));
        EXPECT_TRUE(ReadAll(Path) == Source);
        EXPECT_EQ(Host.Messages.size(), 1u); // the question alone
    }
}

struct Refusal {
    const char* What;
    std::string Name;
    std::int64_t Length;
    std::string Start; // the source's first bytes
    std::string Text;
    MessageKind Kind;
    std::string Title;
};

TEST(SplitFileTest, RefusesBeforeWritingAnything)
{
    const Refusal Cases[] = {
        { "exactly one piece", "prova.zip", P100, "",
            "Questo file è più piccolo della grandezza in cui va suddiviso!",
            MessageKind::WarningMessage, "Grandezza file" },
        { "an empty file", "prova.zip", 0, "",
            "Questo file è più piccolo della grandezza in cui va suddiviso!",
            MessageKind::WarningMessage, "Grandezza file" },
        { "a piece already", "prova.zip", P100 + 16, "SPLITIT000002zip",
            "Il file è già stato suddiviso!", MessageKind::PlainMessage, "" },
        { "999 pieces' worth", "prova.zip", 999 * P100, "",
            "Il file è troppo grande per questa grandezza: servirebbero più di 999 pezzi. "
            "Scegli una grandezza maggiore.",
            MessageKind::WarningMessage, "Grandezza file" },
        { "a name of two bytes", "ab", 2 * P100, "",
            "Il nome del file deve avere almeno tre caratteri per poterne formare i nomi dei "
            "pezzi!",
            MessageKind::WarningMessage, "Nome file non valido" },
        { "a name ending in 000", "prova.000", 2 * P100, "",
            "Uno dei pezzi avrebbe il nome del file da suddividere e lo cancellerebbe. "
            "Rinomina il file e riprova.",
            MessageKind::WarningMessage, "Nome file non valido" },
        { "a name ending in a later piece's number", "prova.002", 2 * P100, "",
            "Uno dei pezzi avrebbe il nome del file da suddividere e lo cancellerebbe. "
            "Rinomina il file e riprova.",
            MessageKind::WarningMessage, "Nome file non valido" },
    };
    for (const Refusal& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        std::string Source = PatternBytes(Case.Length);
        Source.replace(0, Case.Start.size(), Case.Start);
        const std::string Path = Folder.Write(Case.Name, Source);
        ScriptedHost Host;
        EXPECT_FALSE(SplitFile(Host, Path, 100));
        EXPECT_EQ(
            Host.Messages, (std::vector<RecordedMessage> { { Case.Text, Case.Kind, Case.Title } }));
        EXPECT_TRUE(Host.Captions.empty());
        EXPECT_EQ(Folder.Names(), std::vector<std::string> { Case.Name });
        EXPECT_TRUE(ReadAll(Path) == Source);
    }
}

TEST(SplitFileTest, ASourceOfTwoGibibytesOrMoreIsToldToTakeALargerSize)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("grande.iso", "");
    ASSERT_EQ(::truncate(Path.c_str(), (std::int64_t(1) << 31) + 5), 0); // sparse
    ScriptedHost Host;
    EXPECT_FALSE(SplitFile(Host, Path, 1900));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Title, "Grandezza file");
    EXPECT_NE(Host.Messages[0].Text.find("999 pezzi"), std::string::npos);
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "grande.iso" });
}

TEST(SplitFileTest, RefusesWhenAPieceNameIsALinkToTheSource)
{
    TempFolder Folder;
    const std::string Source = PatternBytes(2 * P100 + 7);
    const std::string Path = Folder.Write("dati.bin", Source);
    ASSERT_EQ(::symlink(Path.c_str(), (Folder / "dati.001").c_str()), 0);
    ScriptedHost Host;
    EXPECT_FALSE(SplitFile(Host, Path, 100));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Title, "Nome file non valido");
    EXPECT_FALSE(Exists(Folder / "dati.000"));
    EXPECT_TRUE(ReadAll(Path) == Source);
}

TEST(SplitFileTest, ANameEndingInDigitsBeyondTheSetIsSplit)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.005", PatternBytes(P100 + 1));
    ScriptedHost Host;
    EXPECT_TRUE(SplitFile(Host, Path, 100));
    EXPECT_EQ(ReadAll(Folder / "prova.001").substr(0, 16), "SPLITIT001002005");
}

TEST(SplitFileTest, ReplacesFilesThatBearAPiecesName)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.zip", PatternBytes(P100 + 1));
    Folder.Write("prova.001", PatternBytes(3 * P100, 9));
    ScriptedHost Host;
    ASSERT_TRUE(SplitFile(Host, Path, 100));
    EXPECT_EQ(SizeOf(Folder / "prova.001"), 17);
}

struct Failure {
    const char* What;
    std::string Text;
    std::string Title;
    std::vector<std::string> Left; // files in the folder afterwards
    std::string LastCaption;
};

TEST(SplitFileTest, ShowsUnexpectedFailuresAndKeepsThePiecesWritten)
{
    const std::string Source = PatternBytes(250000);
    {
        SCOPED_TRACE("the source is missing");
        TempFolder Folder;
        ScriptedHost Host;
        EXPECT_FALSE(SplitFile(Host, Folder / "prova.zip", 100));
        EXPECT_EQ(Host.Messages,
            (std::vector<RecordedMessage> { { "File non trovato: " + (Folder / "prova.zip"),
                MessageKind::WarningMessage, "Errore #53" } }));
    }
    {
        SCOPED_TRACE("the disk fills while piece 1 is written");
        TempFolder Folder;
        const std::string Path = Folder.Write("prova.zip", Source);
        ScriptedHost Host;
        Host.FileService.WrittenLimit = P100 + 16 + 16 + 5000;
        EXPECT_FALSE(SplitFile(Host, Path, 100));
        EXPECT_EQ(Host.Messages,
            (std::vector<RecordedMessage> { { "Disco pieno: " + (Folder / "prova.001"),
                MessageKind::WarningMessage, "Errore #61" } }));
        EXPECT_EQ(Host.Captions.back(), "Splitta file : 1 (90 Kb)");
        EXPECT_EQ(
            Folder.Names(), (std::vector<std::string> { "prova.000", "prova.001", "prova.zip" }));
        EXPECT_EQ(SizeOf(Folder / "prova.000"), P100 + 16);
    }
    {
        SCOPED_TRACE("the source cannot be read half way");
        TempFolder Folder;
        const std::string Path = Folder.Write("prova.zip", Source);
        ScriptedHost Host;
        Host.FileService.FailOn(Operation::Copy, "prova.zip", FailureKind::InputOutput);
        EXPECT_FALSE(SplitFile(Host, Path, 100));
        EXPECT_EQ(Host.Messages,
            (std::vector<RecordedMessage> { { "Errore di input/output: " + Path,
                MessageKind::WarningMessage, "Errore #57" } }));
        EXPECT_EQ(Host.Captions.back(), "Splitta file : 0 (90 Kb)");
    }
    {
        SCOPED_TRACE("a piece's name is taken by a folder");
        TempFolder Folder;
        const std::string Path = Folder.Write("prova.zip", Source);
        ASSERT_EQ(::mkdir((Folder / "prova.001").c_str(), 0755), 0);
        ScriptedHost Host;
        EXPECT_FALSE(SplitFile(Host, Path, 100));
        EXPECT_EQ(Host.Messages,
            (std::vector<RecordedMessage> {
                { "Il percorso indica una cartella: " + (Folder / "prova.001"),
                    MessageKind::WarningMessage, "Errore #75" } }));
        EXPECT_EQ(SizeOf(Folder / "prova.000"), P100 + 16);
        // Both files were let go: the same host splits again at once.
        ASSERT_EQ(::rmdir((Folder / "prova.001").c_str()), 0);
        EXPECT_TRUE(SplitFile(Host, Path, 100));
    }
}

} // namespace
} // namespace fettarola::testing
