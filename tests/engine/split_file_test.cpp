// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "host/failures.h"
#include "tests/support/engine_cases.h"
#include "tests/support/fault_table.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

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
        EXPECT_TRUE(Host.Messages().empty());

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
    ASSERT_EQ(Host.Captions().size(), 26u);
    EXPECT_EQ(Host.Captions()[0], "Splitta file : 0 (0 Kb)");
    EXPECT_EQ(Host.Captions()[1], "Splitta file : 0 (10 Kb)");
    EXPECT_EQ(Host.Captions()[9], "Splitta file : 0 (90 Kb)");
    EXPECT_EQ(Host.Captions()[10], "Splitta file : 1 (0 Kb)");
    EXPECT_EQ(Host.Captions()[20], "Splitta file : 2 (0 Kb)");
    EXPECT_EQ(Host.Captions()[24], "Splitta file : 2 (40 Kb)");
    EXPECT_EQ(Host.Captions()[25], "Terminato");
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
        ASSERT_TRUE(JoinSaidYes(Host, Folder / "dati.000"));
        EXPECT_TRUE(ReadAll(Path) == Source);
        EXPECT_EQ(Host.Messages().size(), 1u); // the question alone
    }
}

// The caption may skip texts, but what it shows is true: the piece it names
// holds at least the kilobytes it counts when it is set, and the progress
// counts up to the whole source.
TEST(SplitFileTest, TheCaptionNeverCountsMoreThanThePieceHolds)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.zip", PatternBytes(5000000));
    ScriptedHost Host;
    int Checked = 0;
    Host.OnCaption = [&](const std::string& Caption) {
        int Piece = 0, Kilobytes = 0;
        if (std::sscanf(Caption.c_str(), "Splitta file : %d (%d Kb)", &Piece, &Kilobytes) != 2)
            return;
        const std::string Name = Folder / ("prova." + FormatPieceNumber(Piece));
        EXPECT_GE(Host.FileService.WrittenTo[Name], std::int64_t(Kilobytes) * 1024) << Caption;
        ++Checked;
    };
    ASSERT_TRUE(SplitFile(Host, Path, 1900));
    EXPECT_EQ(Checked, 489); // one caption per block, none lost
    ASSERT_FALSE(Host.Progress.empty());
    EXPECT_EQ(Host.Progress.back(), std::make_pair(std::int64_t(5000000), std::int64_t(5000000)));
    // Within a piece of 1900 Kb the progress moves several times.
    EXPECT_GT(Host.Progress.size(), 3u * 2);
}

// Pieces in a folder of their own, named after the source's file name; the
// guards hold there, a link to the source included.
#ifndef _WIN32
TEST(SplitFileTest, PiecesGoIntoTheFolderAskedFor)
{
    TempFolder Folder;
    TempFolder Into;
    const std::string Source = PatternBytes(P100 + 1);
    const std::string Path = Folder.Write("prova.zip", Source);
    ScriptedHost Host;
    ASSERT_TRUE(SplitFileInto(Host, Path, P100, Into.path()));
    EXPECT_EQ(
        Into.Names(), (std::vector<std::string> { "prova.000", "prova.001", "prova.zip.xxh128" }));
    EXPECT_EQ(ReadAll(Into / "prova.000").substr(0, 16), "SPLITIT000002zip");
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.zip" });

    TempFolder Linked;
    ASSERT_EQ(::symlink(Path.c_str(), (Linked / "prova.001").c_str()), 0);
    ScriptedHost Refusing;
    EXPECT_FALSE(SplitFileInto(Refusing, Path, P100, Linked.path()));
    ASSERT_EQ(Refusing.Messages().size(), 1u);
    EXPECT_EQ(Refusing.Messages()[0].Title, "Nome file non valido");
    EXPECT_TRUE(ReadAll(Path) == Source);
}
#endif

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
        EXPECT_EQ(Host.Messages(),
            (std::vector<RecordedMessage> { { Case.Text, Case.Kind, Case.Title } }));
        EXPECT_TRUE(Host.Captions().empty());
        EXPECT_EQ(Folder.Names(), std::vector<std::string> { Case.Name });
        EXPECT_TRUE(ReadAll(Path) == Source);
    }
}

#ifndef _WIN32
TEST(SplitFileTest, ASourceOfTwoGibibytesOrMoreIsToldToTakeALargerSize)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("grande.iso", "");
    ASSERT_EQ(::truncate(Path.c_str(), (std::int64_t(1) << 31) + 5), 0); // sparse
    ScriptedHost Host;
    EXPECT_FALSE(SplitFile(Host, Path, 1900));
    ASSERT_EQ(Host.Messages().size(), 1u);
    EXPECT_EQ(Host.Messages()[0].Title, "Grandezza file");
    EXPECT_NE(Host.Messages()[0].Text.find("999 pezzi"), std::string::npos);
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
    ASSERT_EQ(Host.Messages().size(), 1u);
    EXPECT_EQ(Host.Messages()[0].Title, "Nome file non valido");
    EXPECT_FALSE(Exists(Folder / "dati.000"));
    EXPECT_TRUE(ReadAll(Path) == Source);
}
#endif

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
    const std::string Other = PatternBytes(3 * P100, 9);
    Folder.Write("prova.001", Other);
    const RecordedMessage Question { "Il file '" + (Folder / "prova.001")
            + "' esiste già e non è un pezzo di questo file. Sostituirlo con un pezzo della "
              "nuova suddivisione?",
        MessageKind::ConfirmQuestion, "Sostituisci" };
    ScriptedHost Declining;
    Declining.Answers = { MessageAnswer::No };
    EXPECT_FALSE(SplitFile(Declining, Path, 100));
    EXPECT_EQ(Declining.Messages(), std::vector<RecordedMessage> { Question });
    EXPECT_EQ(Folder.Names(), (std::vector<std::string> { "prova.001", "prova.zip" }));
    EXPECT_TRUE(ReadAll(Folder / "prova.001") == Other);

    ScriptedHost Host;
    Host.Answers = { MessageAnswer::Yes };
    ASSERT_TRUE(SplitFile(Host, Path, 100));
    EXPECT_EQ(Host.Messages(), std::vector<RecordedMessage> { Question });
    EXPECT_EQ(SizeOf(Folder / "prova.001"), 17);
}

// Operation, file and failure -> the messages, the caption when it stopped.
// Whatever fails, every piece this split wrote is removed and nothing is
// left open.
class SplitFaultTest : public ::testing::TestWithParam<CopyMethod> { };

TEST_P(SplitFaultTest, EveryFailureRemovesThePiecesWrittenAndLeavesNothingOpen)
{
    const FileFault Faults[] = {
        { "source missing", Operation::Open, "prova.zip", FailureKind::FileNotFound,
            { { "Errore #53", "prova.zip" } }, "" },
        { "source header unreadable", Operation::Read, "prova.zip", FailureKind::InputOutput,
            { { "Errore #57", "prova.zip" } }, "" },
        { "piece not creatable", Operation::Create, "prova.001", FailureKind::AccessDenied,
            { { "Errore #70", "prova.001" } }, "Splitta file : 0 (90 Kb)" },
        { "piece header not written", Operation::Write, "prova.002", FailureKind::DiskFull,
            { { "Errore #61", "prova.002" } }, "Splitta file : 1 (90 Kb)" },
        { "source unreadable", Operation::Copy, "prova.zip", FailureKind::InputOutput,
            { { "Errore #57", "prova.zip" } }, "" },
        { "piece not writable", Operation::Copy, "prova.002", FailureKind::DiskFull,
            { { "Errore #61", "prova.002" } }, "Splitta file : 1 (90 Kb)" },
        { "piece not closed", Operation::Close, "prova.001", FailureKind::InputOutput,
            { { "Errore #57", "prova.001" } }, "Splitta file : 1 (90 Kb)" },
        { "first piece not renamed", Operation::Rename, "prova.000", FailureKind::AccessDenied,
            { { "Errore #70", "prova.000" } }, "Splitta file : 2 (40 Kb)" },
        { "sums file not creatable", Operation::Create, "prova.zip.xxh128",
            FailureKind::AccessDenied, { { "Errore #70", "prova.zip.xxh128" } }, "" },
        { "a piece's bytes not flushed", Operation::Flush, "prova.001", FailureKind::InputOutput,
            { { "Errore #57", "prova.001" } }, "Splitta file : 2 (40 Kb)" },
        { "sums file not flushed", Operation::Flush, "prova.zip.xxh128", FailureKind::InputOutput,
            { { "Errore #57", "prova.zip.xxh128" } }, "Splitta file : 2 (40 Kb)" },
        { "sums file not renamed", Operation::Rename, "prova.zip.xxh128", FailureKind::AccessDenied,
            { { "Errore #70", "prova.zip.xxh128" } }, "Splitta file : 2 (40 Kb)" },
        { "folder not flushed", Operation::FlushFolder, "", FailureKind::InputOutput,
            { { "Errore #57", "" } }, "Splitta file : 2 (40 Kb)" },
        { "a clean-up that fails is told", Operation::Remove, "prova.001",
            FailureKind::AccessDenied, {}, "Splitta file : 1 (90 Kb)" },
    };
    TempFolder Folder;
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    ScriptedHost Same(GetParam());
    for (const FileFault& Fault : Faults) {
        SCOPED_TRACE(Fault.What);
        Same.Forget();
        Same.FileService.FailOn(Fault.Op, Fault.Where, Fault.Kind);
        std::vector<RecordedMessage> Expected = FaultWarnings(Folder, Fault);
        if (Fault.Op == Operation::Remove) {
            // The clean-up is only reached after another failure.
            Same.FileService.FailOn(Operation::Copy, "prova.002", FailureKind::DiskFull);
            Expected = { { "Disco pieno: " + (Folder / "prova.002"), MessageKind::WarningMessage,
                             "Errore #61" },
                { "Autorizzazione negata: " + (Folder / "prova.001"), MessageKind::WarningMessage,
                    "Errore #70" } };
        }
        // A clean-up that could not finish (the rollback's own flush of the
        // folder fails as the commit's did) leaves the set's record, and the
        // next split finishes it first.
        const bool LeftForNextRun
            = Fault.Op == Operation::Remove || Fault.Op == Operation::FlushFolder;
        if (Fault.Op == Operation::FlushFolder) Expected.push_back(Expected.front());
        EXPECT_FALSE(SplitFile(Same, Path, 100));
        EXPECT_EQ(Same.Messages(), Expected);
        // A caption is shown once the bytes it counts are written: after a
        // failure it tells what is really there.
        EXPECT_EQ(Same.Captions().empty() ? "" : Same.Captions().back(), Fault.LastCaption);
        EXPECT_EQ(Same.FileService.OpenHandles, 0);
        if (Fault.Op != Operation::Remove) {
            const std::vector<std::string> Left = LeftForNextRun
                ? std::vector<std::string> { "prova.000.fettarola-intent", "prova.zip" }
                : std::vector<std::string> { "prova.zip" };
            EXPECT_EQ(Folder.Names(), Left);
        }
        EXPECT_TRUE(ReadAll(Path) == Source);

        // Nothing was left open: the same host splits at once.
        Same.FileService.ClearFaults();
        Same.Forget();
        ASSERT_TRUE(SplitFile(Same, Path, 100));
        if (LeftForNextRun) {
            EXPECT_EQ(Same.Messages(),
                (std::vector<RecordedMessage> {
                    { "Una suddivisione che scriveva '" + (Folder / "prova.000")
                            + "' era stata interrotta: è stata annullata, e ogni file è tornato "
                              "com'era prima.",
                        MessageKind::PlainMessage, "" } }));
        }
        EXPECT_EQ(Folder.Names(),
            (std::vector<std::string> {
                "prova.000", "prova.001", "prova.002", "prova.zip", "prova.zip.xxh128" }));
        for (const char* Piece : { "prova.000", "prova.001", "prova.002", "prova.zip.xxh128" })
            ASSERT_EQ(::unlink((Folder / Piece).c_str()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, SplitFaultTest,
    ::testing::Values(CopyMethod::KernelFirst, CopyMethod::BufferOnly),
    [](const auto& Info) { return CopyMethodName(Info.param); });

TEST(SplitFileTest, ADiskThatFillsLeavesNoPieceBehind)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    ScriptedHost Host;
    Host.FileService.WrittenLimit = P100 + 16 + 16 + 5000;
    EXPECT_FALSE(SplitFile(Host, Path, 100));
    EXPECT_EQ(Host.Messages(),
        (std::vector<RecordedMessage> { { "Disco pieno: " + (Folder / "prova.001"),
            MessageKind::WarningMessage, "Errore #61" } }));
    EXPECT_EQ(Host.Captions().back(), "Splitta file : 0 (90 Kb)");
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.zip" });
}

// A set split before from an earlier version of the file stays whole when the
// new split fails, and never mixes with the new pieces.
TEST(SplitFileTest, AFailedSplitLeavesAnEarlierSetAsItWas)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000, 1));
    ScriptedHost Host;
    ASSERT_TRUE(SplitFile(Host, Path, 100));
    const std::string Earlier[] = { ReadAll(Folder / "prova.000"), ReadAll(Folder / "prova.001"),
        ReadAll(Folder / "prova.002"), ReadAll(Folder / "prova.zip.xxh128") };
    Folder.Write("prova.zip", PatternBytes(260000, 2));
    Host.FileService.FailOn(Operation::Copy, "prova.002", FailureKind::DiskFull);
    EXPECT_FALSE(SplitFile(Host, Path, 100));
    EXPECT_EQ(Host.Messages(),
        (std::vector<RecordedMessage> { { "Disco pieno: " + (Folder / "prova.002"),
            MessageKind::WarningMessage, "Errore #61" } }));
    EXPECT_TRUE(ReadAll(Folder / "prova.000") == Earlier[0]);
    EXPECT_TRUE(ReadAll(Folder / "prova.001") == Earlier[1]);
    EXPECT_TRUE(ReadAll(Folder / "prova.002") == Earlier[2]);
    EXPECT_TRUE(ReadAll(Folder / "prova.zip.xxh128") == Earlier[3]);
    EXPECT_EQ(Folder.Names().size(), 5u);
}

TEST(SplitFileTest, AnInterruptedSplitRemovesWhatItWroteAndTellsNothing)
{
    TempFolder Folder;
    const std::string Source = PatternBytes(250000);
    const std::string Path = Folder.Write("prova.zip", Source);
    ScriptedHost Host;
    Host.FileService.BeforeOperation = [](Operation Op, const std::string& File) {
        if (Op == Operation::Copy && File.ends_with("prova.002")) throw Interrupted(15);
    };
    EXPECT_THROW(SplitFile(Host, Path, 100), Interrupted);
    EXPECT_TRUE(Host.Messages().empty());
    EXPECT_EQ(Folder.Names(), std::vector<std::string> { "prova.zip" });
    EXPECT_EQ(Host.FileService.OpenHandles, 0);
}

#ifndef _WIN32
// Links at a piece's name, made just before the piece is created or after
// it was created under a temporary name (its name was taken by an earlier
// piece): one to the source is refused or replaced, one elsewhere replaced;
// neither is ever written through.
TEST(SplitFileTest, ALinkMadeAtAPiecesNameMeanwhileNeverReachesWhatItLeadsTo)
{
    struct Case {
        const char* What;
        bool ToSource;
        bool Hard;
        bool AfterCreation;
        bool Refused;
    };
    for (const Case& C : { Case { "a hard link to the source", true, true, false, true },
             Case { "a symbolic link to the source", true, false, false, true },
             Case { "a symbolic link elsewhere", false, false, false, false },
             Case { "a symbolic link to the source, after creation", true, false, true, false },
             Case { "a hard link to the source, after creation", true, true, true, false } }) {
        SCOPED_TRACE(C.What);
        TempFolder Folder;
        const std::string Source = PatternBytes(250000);
        const std::string Path = Folder.Write("prova.zip", Source);
        const std::string Elsewhere = Folder.Write("altrove", "intatto");
        const std::string LinkedTo = C.ToSource ? Path : Elsewhere;
        // An earlier piece bears the name: the new one is made as a temporary.
        if (C.AfterCreation) Folder.Write("prova.001", "SPLITIT001003zipvecchio");
        const std::string Name = Folder / "prova.001";
        ScriptedHost Host;
        Host.FileService.BeforeOperation = [&](Operation Op, const std::string& File) {
            const bool Now = C.AfterCreation
                ? Op == Operation::Copy && File.ends_with("prova.001")
                : Op == Operation::Create && File.ends_with("prova.001");
            if (!Now || Exists(Name + ".fatto")) return;
            Folder.Write("prova.001.fatto", "");
            ::unlink(Name.c_str());
            ASSERT_EQ(C.Hard ? ::link(LinkedTo.c_str(), Name.c_str())
                             : ::symlink(LinkedTo.c_str(), Name.c_str()),
                0);
        };
        EXPECT_EQ(SplitFile(Host, Path, 100), !C.Refused);
        const std::vector<RecordedMessage> Shown = Host.Messages();
        EXPECT_EQ(Shown.size(), C.Refused ? 1u : 0u);
        EXPECT_TRUE(ReadAll(Path) == Source);
        EXPECT_EQ(ReadAll(Elsewhere), "intatto");
        if (C.Refused) {
            EXPECT_EQ(Shown[0].Title, "Nome file non valido");
            EXPECT_FALSE(Exists(Folder / "prova.000"));
        } else {
            EXPECT_EQ(ReadAll(Name), "SPLITIT001003zip" + Source.substr(102400, 102400));
        }
    }
}

TEST(SplitFileTest, PiecesGrantNoMoreAccessThanTheSource)
{
    TempFolder Folder;
    const std::string Path = Folder.Write("privato.zip", PatternBytes(P100 + 1));
    ASSERT_EQ(::chmod(Path.c_str(), 0600), 0);
    ScriptedHost Host;
    ASSERT_TRUE(SplitFile(Host, Path, 100));
    for (const char* Piece : { "privato.000", "privato.001" }) {
        struct stat Status;
        ASSERT_EQ(::stat((Folder / Piece).c_str(), &Status), 0);
        EXPECT_EQ(Status.st_mode & 0777, 0600u) << Piece;
    }
}
#endif

} // namespace
#ifdef _WIN32
TEST(SplitFilePosixTest, LinksSparseFilesAndModesOnLinuxOnly)
{
    GTEST_SKIP() << "needs POSIX links, sparse files and permission bits: these cases run on Linux";
}
#endif

} // namespace fettarola::testing
