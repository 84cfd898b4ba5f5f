// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "engine/sums_file.h"
#include "host/failures.h"
#include "tests/support/engine_cases.h"
#include "tests/support/fault_table.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

// The confirmation each join in these tests answers first; Asked puts it ahead of whatever message
// a case expects next.
const RecordedMessage Question { "Ricompongo il file?", MessageKind::ConfirmQuestion, "Ricomponi" };

// prova.zip of 250000 bytes cut at 100 Kb into prova.000, .001 and .002.
class AssembleFileTest : public ::testing::Test {
protected:
    // Builds a 250000-byte pattern as prova.zip and splits it with its own host, so Host starts
    // with nothing recorded; each full piece then holds P100 data bytes after its 16-byte header,
    // as the join-into-a-folder test checks for prova.001. A fatal failure here skips the test
    // body.
    void SetUp() override
    {
        Source = PatternBytes(250000);
        Output = Folder.Write("prova.zip", Source);
        ScriptedHost Splitter;
        ASSERT_TRUE(SplitFile(Splitter, Output, 100));
    }

    // The original stays beside the pieces, so that a failed join shows
    // whether it destroyed it.
    void ExpectOriginalUntouchedAndNoTemporary()
    {
        // EXPECT_TRUE over == keeps a failure from printing two 250000-byte strings.
        EXPECT_TRUE(ReadAll(Output) == Source);
        // Any extra name, such as a temporary the join left behind, makes the lists differ.
        EXPECT_EQ(Folder.Names(), SetNames());
    }

    // The names a sound set leaves in the folder; the sums file counts only while WithSums holds.
    std::vector<std::string> SetNames() const
    {
        std::vector<std::string> Names { "prova.000", "prova.001", "prova.002", "prova.zip" };
        if (WithSums) Names.push_back("prova.zip.xxh128");
        return Names;
    }

    // A set as older splitters left it: the headers alone tell.
    void DropSums()
    {
        // ASSERT so that WithSums stays true if the sums file could not be removed.
        ASSERT_EQ(::unlink((Folder / "prova.zip.xxh128").c_str()), 0);
        WithSums = false;
    }

    // A join that passes its question records Question first, so a refusal or warning is expected
    // as the second message.
    std::vector<RecordedMessage> Asked(RecordedMessage Then)
    {
        return { Question, std::move(Then) };
    }

    // Holds the pieces, the sums file and prova.zip for each test.
    TempFolder Folder;
    // The bytes prova.zip held before the split, compared with whatever a join writes.
    std::string Source;
    std::string Output;
    // The host every join in a fixture test uses, kept apart from the host in SetUp that split the
    // file.
    ScriptedHost Host;
    // Cleared by DropSums; SetNames reads it.
    bool WithSums = true;
};

// Removing prova.zip first means the join creates it fresh, so no replace question is asked.
TEST_F(AssembleFileTest, JoinsTheSetUnderTheSourcesName)
{
    ASSERT_EQ(::unlink(Output.c_str()), 0);
    EXPECT_TRUE(JoinSaidYes(Host, Folder / "prova.000"));
    EXPECT_TRUE(ReadAll(Output) == Source);
    // One caption per piece number, 0 to 2, then the closing caption, all after the question.
    EXPECT_EQ(Host.Events(),
        (std::vector<std::string> { "message: Ricompongo il file?", "caption: Assembla file : 0",
            "caption: Assembla file : 1", "caption: Assembla file : 2", "caption: Terminato" }));
    EXPECT_EQ(Host.Messages(), std::vector<RecordedMessage> { Question });
    // The progress knows the whole from the first piece on, though the last
    // piece is shorter than the others.
    ASSERT_FALSE(Host.Progress.empty());
    // Every progress entry carries 250000 as its total, even while piece 000 is copied.
    for (const auto& [Done, Total] : Host.Progress)
        EXPECT_EQ(Total, 250000) << "at " << Done;
}

// A file of another content at the joined file's name is replaced only once
// the user says so, and only when the join succeeds; one that holds the
// joined bytes already is replaced without a question.
TEST_F(AssembleFileTest, ReplacesAnExistingFileOnlyWhenTheUserSaysSo)
{
    // The question expected when prova.zip exists with bytes that differ from the joined ones.
    const RecordedMessage Replace { "Il file '" + Output
            + "' esiste già, con un contenuto diverso da quello ricomposto. Sostituirlo?",
        MessageKind::ConfirmQuestion, "Sostituisci" };
    Folder.Write("prova.zip", "una versione vecchia");
    // Answers are taken in order: yes to the join, then no to replacing, which must leave the old
    // bytes and no temporary.
    Host.Answers = { MessageAnswer::Yes, MessageAnswer::No };
    EXPECT_EQ(AssembleFile(Host, Folder / "prova.000"), JoinOutcome::NotJoined);
    EXPECT_EQ(Host.Messages(), Asked(Replace));
    EXPECT_EQ(ReadAll(Output), "una versione vecchia");
    EXPECT_EQ(Folder.Names(), SetNames());

    // So that the next run's messages are compared without the first run's.
    Host.Forget();
    Host.Answers = { MessageAnswer::Yes, MessageAnswer::Yes };
    // Verified, since the sums file from the split is still beside the pieces.
    EXPECT_EQ(AssembleFile(Host, Folder / "prova.000"), JoinOutcome::Verified);
    EXPECT_EQ(Host.Messages(), Asked(Replace));
    ExpectOriginalUntouchedAndNoTemporary();

    // Now it holds the joined bytes: nothing to ask.
    Host.Forget();
    // prova.zip now matches the joined bytes, so only the join question is expected.
    EXPECT_TRUE(JoinSaidYes(Host, Folder / "prova.000"));
    EXPECT_EQ(Host.Messages(), std::vector<RecordedMessage> { Question });
    ExpectOriginalUntouchedAndNoTemporary();
}

// A no to the first question must stop the join before any piece is opened or any caption set.
TEST_F(AssembleFileTest, ANoOpensNothingAndLeavesTheCaption)
{
    Host.Answers = { MessageAnswer::No };
    EXPECT_EQ(AssembleFile(Host, Folder / "prova.000"), JoinOutcome::NotJoined);
    EXPECT_EQ(Host.Messages(), std::vector<RecordedMessage> { Question });
    EXPECT_TRUE(Host.Captions().empty());
    EXPECT_TRUE(Host.FileService.Opened.empty());
}

// The headers here are 16 bytes as the cases show: "SPLITIT", a three-digit piece number, a
// three-digit count and a three-byte name tail. Lowercase magic is refused like none, a later
// number is told apart, and a zero count, a tail with a slash or one with a NUL is taken as
// damage.
TEST_F(AssembleFileTest, RefusesAFirstPieceThatIsNoFirstPiece)
{
    struct Case {
        const char* What;
        std::string Header;
        std::string Text;
    };
    // The NUL case builds its string with an explicit length of 16, since building from the
    // literal alone would stop at the NUL.
    const Case Cases[] = {
        { "no magic", "splitit000003zip",
            "Questo non è un file suddiviso! Devi selezionare il primo dei files, quello che "
            "termina con .000" },
        { "shorter than a header", "SPLITIT00",
            "Questo non è un file suddiviso! Devi selezionare il primo dei files, quello che "
            "termina con .000" },
        { "a later piece renamed", "SPLITIT001003zip",
            "Questo non è il primo file della sequenza! Seleziona il file con estensione .000" },
        { "no pieces counted", "SPLITIT000000zip",
            "Questo file suddiviso è danneggiato: il suo primo pezzo non indica un file che si "
            "possa ricomporre!" },
        { "a tail that leaves the folder", "SPLITIT000003a/b",
            "Questo file suddiviso è danneggiato: il suo primo pezzo non indica un file che si "
            "possa ricomporre!" },
        { "a tail with a NUL byte", std::string("SPLITIT000003z\0p", 16),
            "Questo file suddiviso è danneggiato: il suo primo pezzo non indica un file che si "
            "possa ricomporre!" },
    };
    // Each case gets its own folder and host, so that a refusal is checked with no earlier files
    // or messages; the folder must still hold x.000 alone.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TempFolder Other;
        const std::string First = Other.Write("x.000", C.Header);
        ScriptedHost Fresh;
        EXPECT_FALSE(JoinSaidYes(Fresh, First));
        EXPECT_EQ(Fresh.Messages(), Asked({ C.Text, MessageKind::PlainMessage, "" }));
        // No caption: the first piece is refused before any piece's progress is shown.
        EXPECT_TRUE(Fresh.Captions().empty());
        EXPECT_EQ(Other.Names(), std::vector<std::string> { "x.000" });
    }
}

// Only prova.001 is rewritten, so piece 000 is copied and the join stops at piece 1, caption
// "Assembla file : 1".
TEST_F(AssembleFileTest, StopsAtAPieceOutOfSequenceOrWithoutHeader)
{
    struct Case {
        const char* What;
        std::string Replacement; // what prova.001 holds
        std::string Text;
    };
    const std::string Piece1 = Folder / "prova.001";
    // Copying piece 2 over piece 1 puts number 002 where 001 is expected; an empty piece is
    // refused like one without magic.
    const Case Cases[] = {
        { "piece 2 copied over piece 1", ReadAll(Folder / "prova.002"),
            "Il file '" + Piece1 + "' è fuori dalla sequenza!" },
        { "no magic", "SPLITXX001003zip and more", "Questo non è un file suddiviso! " + Piece1 },
        { "an empty piece", "", "Questo non è un file suddiviso! " + Piece1 },
    };
    // Kept so that the sound piece is written back after the cases.
    const std::string Original = ReadAll(Piece1);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Folder.Write("prova.001", C.Replacement);
        ScriptedHost Fresh;
        EXPECT_FALSE(JoinSaidYes(Fresh, Folder / "prova.000"));
        EXPECT_EQ(Fresh.Messages(), Asked({ C.Text, MessageKind::PlainMessage, "" }));
        EXPECT_EQ(Fresh.Captions().back(), "Assembla file : 1");
        // prova.zip is the old output here: none of these stops may touch it or leave a temporary.
        ExpectOriginalUntouchedAndNoTemporary();
    }
    Folder.Write("prova.001", Original);
}

// Operation, file and failure -> the messages after the question, the caption
// when it stopped. Whatever fails, the original beside the pieces is
// untouched and no temporary is left.
class JoinFaultTest : public AssembleFileTest, public ::testing::WithParamInterface<CopyMethod> { };

// Each fault names the operation, the file it strikes, the failure, the expected warnings and the
// last caption. Failures before the first caption, such as opening piece 000 or creating the
// output, leave no caption; a failed close or rename comes after piece 2 is copied.
TEST_P(JoinFaultTest, EveryFailureLeavesTheOldOutputAndNothingOpen)
{
    const FileFault Faults[] = {
        { "first piece missing", Operation::Open, "prova.000", FailureKind::FileNotFound,
            { { "Errore #53", "prova.000" } }, "" },
        { "a header unreadable", Operation::Read, "prova.001", FailureKind::InputOutput,
            { { "Errore #57", "prova.001" } }, "Assembla file : 1" },
        { "output not creatable", Operation::Create, "prova.zip", FailureKind::AccessDenied,
            { { "Errore #70", "prova.zip" } }, "" },
        { "piece unreadable", Operation::Copy, "prova.001", FailureKind::InputOutput,
            { { "Errore #57", "prova.001" } }, "Assembla file : 1" },
        { "output not writable", Operation::Copy, "prova.zip", FailureKind::DiskFull,
            { { "Errore #61", "prova.zip" } }, "Assembla file : 0" },
        { "output not closed", Operation::Close, "prova.zip", FailureKind::InputOutput,
            { { "Errore #57", "prova.zip" } }, "Assembla file : 2" },
        { "output not renamed", Operation::Rename, "prova.zip", FailureKind::AccessDenied,
            { { "Errore #70", "prova.zip" } }, "Assembla file : 2" },
    };
    // One host for all the faults: if a failed join left a handle open, the next clean join on it
    // would show it.
    ScriptedHost Same(GetParam());
    for (const FileFault& Fault : Faults) {
        SCOPED_TRACE(Fault.What);
        // Clears what the previous fault's runs recorded before the next fault is armed.
        Same.Forget();
        Same.FileService.FailOn(Fault.Op, Fault.Where, Fault.Kind);
        EXPECT_FALSE(JoinSaidYes(Same, Folder / "prova.000"));
        std::vector<RecordedMessage> Expected { Question };
        for (const RecordedMessage& Warning : FaultWarnings(Folder, Fault))
            Expected.push_back(Warning);
        EXPECT_EQ(Same.Messages(), Expected);
        // With no caption set, the expected last caption is the empty string.
        EXPECT_EQ(Same.Captions().empty() ? "" : Same.Captions().back(), Fault.LastCaption);
        ExpectOriginalUntouchedAndNoTemporary();
        EXPECT_EQ(Same.FileService.OpenHandles, 0);

        // Nothing was left open: the same host joins at once.
        Same.FileService.ClearFaults();
        // After clearing the fault, a join with the same host must succeed at once and leave the
        // set as before.
        ASSERT_TRUE(JoinSaidYes(Same, Folder / "prova.000"));
        ExpectOriginalUntouchedAndNoTemporary();
    }
}

// Runs every fault once per copy method; the name generator turns each method into the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(BothWays, JoinFaultTest,
    ::testing::Values(CopyMethod::KernelFirst, CopyMethod::BufferOnly),
    [](const auto& Info) { return CopyMethodName(Info.param); });

// Copying prova.002 fails, then the removal afterwards that matches prova.zip fails too; its
// warning must come third, after the question and the copy failure.
TEST_F(AssembleFileTest, AFailedCleanUpIsToldAfterTheFailure)
{
    Host.FileService.FailOn(Operation::Copy, "prova.002", FailureKind::InputOutput);
    Host.FileService.FailOn(Operation::Remove, "prova.zip", FailureKind::AccessDenied);
    EXPECT_FALSE(JoinSaidYes(Host, Folder / "prova.000"));
    ASSERT_EQ(Host.Messages().size(), 3u);
    EXPECT_EQ(Host.Messages()[1].Title, "Errore #57");
    EXPECT_EQ(Host.Messages()[2],
        (RecordedMessage {
            "Autorizzazione negata: " + Output, MessageKind::WarningMessage, "Errore #70" }));
}

// A piece deleted between the question and its copy, and a write limit below the 250000 bytes to
// write, must both leave prova.zip as it was.
TEST_F(AssembleFileTest, AMissingPieceOrADiskThatFillsLeavesNoPartialOutput)
{
    {
        SCOPED_TRACE("a missing piece");
        const std::string Piece2 = Folder / "prova.002";
        const std::string Kept = ReadAll(Piece2);
        ASSERT_EQ(::unlink(Piece2.c_str()), 0);
        ScriptedHost Fresh;
        EXPECT_FALSE(JoinSaidYes(Fresh, Folder / "prova.000"));
        EXPECT_EQ(Fresh.Messages(),
            Asked({ "File non trovato: " + Piece2, MessageKind::WarningMessage, "Errore #53" }));
        EXPECT_EQ(Fresh.Captions().back(), "Assembla file : 2");
        // Written back before the check, since the expected folder names include prova.002.
        Folder.Write("prova.002", Kept);
        ExpectOriginalUntouchedAndNoTemporary();
    }
    {
        SCOPED_TRACE("the disk fills");
        ScriptedHost Fresh;
        // Writes past 150000 bytes fail as a full disk, partway through the join.
        Fresh.FileService.WrittenLimit = 150000;
        EXPECT_FALSE(JoinSaidYes(Fresh, Folder / "prova.000"));
        EXPECT_EQ(Fresh.Messages(),
            Asked({ "Disco pieno: " + Output, MessageKind::WarningMessage, "Errore #61" }));
        ExpectOriginalUntouchedAndNoTemporary();
    }
}

#ifndef _WIN32
// A FIFO at the output name is refused before any piece is read, so no caption is set; a directory
// there is refused too, with its own title.
TEST_F(AssembleFileTest, OnlyARegularFileOrNothingIsReplacedAsTheOutput)
{
    ASSERT_EQ(::unlink(Output.c_str()), 0);
    ASSERT_EQ(::mkfifo(Output.c_str(), 0644), 0);
    EXPECT_FALSE(JoinSaidYes(Host, Folder / "prova.000"));
    EXPECT_EQ(Host.Messages(),
        Asked({ "Non è un file ordinario: " + Output, MessageKind::WarningMessage, "Errore #54" }));
    EXPECT_TRUE(Host.Captions().empty());
    ASSERT_EQ(::unlink(Output.c_str()), 0);
    ASSERT_EQ(::mkdir(Output.c_str(), 0755), 0);
    // A fresh host, so that the second message is this run's warning and not the FIFO's.
    ScriptedHost Fresh;
    EXPECT_FALSE(JoinSaidYes(Fresh, Folder / "prova.000"));
    EXPECT_EQ(Fresh.Messages()[1].Title, "Errore #75");
    // The three pieces, the sums file and the directory named prova.zip: nothing was added.
    EXPECT_EQ(Folder.Names().size(), 5u);
}
#endif

TEST_F(AssembleFileTest, AnInterruptedJoinLeavesNoTemporaryAndTellsNothing)
{
    // Throws from inside the copy of piece 1, to stand for an interruption mid-join.
    Host.FileService.BeforeOperation = [](Operation Op, const std::string& Path) {
        if (Op == Operation::Copy && Path.ends_with("prova.001")) throw Interrupted(2);
    };
    // The interruption must reach the caller as an exception and no warning be shown for it.
    EXPECT_THROW(JoinSaidYes(Host, Folder / "prova.000"), Interrupted);
    EXPECT_EQ(Host.Messages(), std::vector<RecordedMessage> { Question });
    ExpectOriginalUntouchedAndNoTemporary();
    EXPECT_EQ(Host.FileService.OpenHandles, 0);
}

#ifndef _WIN32
// The joined name comes from the header's tail, so a tail of "001" names x.001, which is itself a
// piece; a hard link from prova.zip to prova.001 makes the output the same file as a piece. Both
// are refused before anything is written.
TEST_F(AssembleFileTest, RefusesAnOutputThatWouldTakeAPiecesPlace)
{
    const std::string Refused = "Il file ricomposto prenderebbe il posto di uno dei pezzi che deve "
                                "leggere. Rinomina i pezzi e riprova.";
    {
        SCOPED_TRACE("a name tail of a piece's number");
        TempFolder Other;
        // 16 header bytes plus 10 of data: the 26 bytes checked below show piece 1 was not
        // overwritten.
        const std::string Piece1 = Other.Write("x.001", "SPLITIT001002001" + PatternBytes(10));
        Other.Write("x.000", "SPLITIT000002001" + PatternBytes(P100));
        ScriptedHost Fresh;
        EXPECT_FALSE(JoinSaidYes(Fresh, Other / "x.000"));
        EXPECT_EQ(Fresh.Messages(),
            Asked({ Refused, MessageKind::WarningMessage, "Nome file non valido" }));
        EXPECT_EQ(ReadAll(Piece1).size(), 26u);
        // Neither a joined file nor a temporary was added beside x.000 and x.001.
        EXPECT_EQ(Other.Names().size(), 2u);
    }
    {
        SCOPED_TRACE("an output that is a link to a piece");
        ASSERT_EQ(::unlink(Output.c_str()), 0);
        ASSERT_EQ(::link((Folder / "prova.001").c_str(), Output.c_str()), 0);
        EXPECT_FALSE(JoinSaidYes(Host, Folder / "prova.000"));
        EXPECT_EQ(Host.Messages(),
            Asked({ Refused, MessageKind::WarningMessage, "Nome file non valido" }));
        EXPECT_TRUE(Host.Captions().empty());
    }
}
#endif

// Splitting 204790 bytes at 100 leaves dati.002 holding only a header, which the asserted size of
// 16 confirms. The join must rebuild the file from dati.000 and dati.001 without ever opening
// dati.002.
TEST_F(AssembleFileTest, NeverOpensTheHeaderOnlyPieceBeyondTheCount)
{
    TempFolder Other;
    const std::string Original = PatternBytes(204790);
    const std::string Path = Other.Write("dati.bin", Original);
    ScriptedHost Splitter;
    ASSERT_TRUE(SplitFile(Splitter, Path, 100));
    ASSERT_EQ(SizeOf(Other / "dati.002"), 16);
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    ASSERT_TRUE(JoinSaidYes(Host, Other / "dati.000"));
    EXPECT_TRUE(ReadAll(Path) == Original);
    // Counts the opens recorded for dati.002; zero is expected.
    EXPECT_EQ(std::count(Host.FileService.Opened.begin(), Host.FileService.Opened.end(),
                  Other / "dati.002"),
        0);
}

#ifndef _WIN32
// The third argument chooses the folder for the joined file; the pieces and prova.zip beside them
// stay as they were.
TEST_F(AssembleFileTest, TheJoinedFileGoesIntoTheFolderAskedFor)
{
    TempFolder Into;
    ASSERT_TRUE(JoinSaidYes(Host, Folder / "prova.000", Into.path()));
    EXPECT_TRUE(ReadAll(Into / "prova.zip") == Source);
    ExpectOriginalUntouchedAndNoTemporary();
    // The last progress report shows all 250000 bytes done out of 250000.
    EXPECT_EQ(Host.Progress.back(), std::make_pair(std::int64_t(250000), std::int64_t(250000)));

    // There, a name that is a link to one of the pieces is refused.
    TempFolder Linked;
    // A hard link in the target folder makes the output name the same file as prova.001.
    ASSERT_EQ(::link((Folder / "prova.001").c_str(), (Linked / "prova.zip").c_str()), 0);
    ScriptedHost Refusing;
    EXPECT_FALSE(JoinSaidYes(Refusing, Folder / "prova.000", Linked.path()));
    EXPECT_EQ(Refusing.Messages()[1].Title, "Nome file non valido");
    // prova.001 still holds its header and P100 data bytes: the refusal wrote nothing into it.
    EXPECT_EQ(SizeOf(Folder / "prova.001"), P100 + 16);
}
#endif

// A set whose pieces disagree is refused at the piece that shows it, before
// the joined file takes its name: by the headers alone, as for a set without
// sums.
TEST_F(AssembleFileTest, RefusesASetWhosePiecesDisagree)
{
    // With no sums, only the headers and the pieces' lengths can show the disagreement.
    DropSums();
    struct Case {
        const char* What;
        std::string Piece; // the piece rewritten
        std::function<std::string(std::string)> Change;
        std::string Named; // the piece the message names
        std::string After; // what the message says of it
    };
    // Makes a change that overwrites a piece's first 16 bytes, its header, with Field.
    const auto Header = [](std::string Field) {
        return [Field](std::string Piece) { return Piece.replace(0, 16, Field); };
    };
    const std::string Damaged = "' ha un'intestazione danneggiata!";
    const std::string Other = "' appartiene a un'altra suddivisione!";
    const std::string Length
        = "' non ha la lunghezza che la suddivisione richiede: è incompleto o danneggiato!";
    // A wrong length is named at the piece itself, a count or tail differing from piece 000 at the
    // later piece, and a letter in a count field is damage.
    const Case Cases[] = {
        { "a middle piece 100 bytes short", "prova.001",
            [](std::string Piece) { return Piece.substr(0, Piece.size() - 100); }, "prova.001",
            Length },
        { "the last piece longer than the first", "prova.002",
            [](std::string Piece) { return Piece + PatternBytes(P100); }, "prova.002", Length },
        { "a piece of another set", "prova.001", Header("SPLITIT001007zip"), "prova.001", Other },
        { "a piece of another name", "prova.001", Header("SPLITIT001003rar"), "prova.001", Other },
        { "the count lowered below the pieces", "prova.000", Header("SPLITIT000002zip"),
            "prova.001", Other },
        { "a count with a letter", "prova.000", Header("SPLITIT0001a3zip"), "prova.000", Damaged },
        { "a later count with a letter", "prova.001", Header("SPLITIT00100xzip"), "prova.001",
            Damaged },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // Each case starts from the sound piece and writes it back afterwards, so the cases do not
        // add up.
        const std::string Kept = ReadAll(Folder / C.Piece);
        Folder.Write(C.Piece, C.Change(Kept));
        ScriptedHost Fresh;
        EXPECT_FALSE(JoinSaidYes(Fresh, Folder / "prova.000"));
        EXPECT_EQ(Fresh.Messages(),
            Asked({ "Il file '" + (Folder / C.Named) + C.After, MessageKind::PlainMessage, "" }));
        ExpectOriginalUntouchedAndNoTemporary();
        Folder.Write(C.Piece, Kept);
    }
    // A blank where a digit would stand is as old sets have it.
    Folder.Write("prova.001", "SPLITIT 01 03zip" + ReadAll(Folder / "prova.001").substr(16));
    Host.Answers.push_back(MessageAnswer::Yes); // and yes, it replaces the original
    // Blanks in the number and count fields are read as leading zeros, so the join succeeds.
    EXPECT_TRUE(JoinSaidYes(Host, Folder / "prova.000"));
}

// Files in memory, with every message kept and a standard output that
// keeps what was sent.
class MemoryHost final : public HostServices {
public:
    // The files the join reads, and where what goes to the standard output is kept in Sent.
    MemoryFiles Memory;
    std::vector<std::string> Shown;
    // Records each message's text and answers every one with Ok.
    MessageAnswer ShowMessage(const std::string& Text, MessageKind, const std::string&) override
    {
        Shown.push_back(Text);
        return MessageAnswer::Ok;
    }
    // Captions are dropped; these tests check only the bytes sent and the messages.
    void SetCaption(const std::string&) override { }
    FileServices& Files() override { return Memory; }
};

// dati.bin cut into Count pieces in set/, dati.000 and on, Bytes of data
// each, and their sums. Returns each piece's data.
std::vector<std::string> PutSet(MemoryFiles& Memory, int Count, std::int64_t Bytes)
{
    // Pieces are added with a header before their data; the sums hold one line per piece, over
    // header and data, after a first line for dati.bin.
    std::vector<std::string> Data;
    std::vector<SumsLine> Lines { { "dati.bin", {} } };
    Hasher Joined;
    for (int Number = 0; Number < Count; ++Number) {
        // PatternBytes is given 3 + Number, a different second argument for each piece.
        Data.push_back(PatternBytes(Bytes, unsigned(3 + Number)));
        const std::string Name = "dati." + FormatPieceNumber(Number);
        const std::string Piece = BuildPieceHeader(Number, Count, "bin") + Data.back();
        Hasher Sum;
        Sum.Add(Piece);
        Joined.Add(Data.back());
        Lines.push_back({ Name, Sum.Result() });
        Memory.Put("set/" + Name, Piece);
    }
    // The first line's sum is filled last, once Joined has seen every piece's data and only that.
    Lines.front().Sum = Joined.Result();
    Memory.Put("set/dati.bin.xxh128", ComposeSums(Lines));
    return Data;
}

// Bytes sent to the standard output cannot be called back: a piece is
// checked whole before any of its bytes go out, held in memory when it is
// small (the one before it going out meanwhile), read twice when it is
// not. Whatever stops the join at a piece, the reader gets the pieces
// before it exactly, and nothing of it, though the byte at fault is its
// last.
TEST(AssembleToOutputTest, SendsThePiecesBeforeOneAtFaultAndNothingOfIt)
{
    // LastByte flips one bit after the sums were taken, so only the sum check can catch it;
    // OtherNumber overwrites the three bytes after "SPLITIT", the piece number, with "000".
    enum class Fault { None, LastByte, Missing, OtherNumber };
    struct Case {
        const char* What;
        int Count;
        std::int64_t Bytes; // each piece's data
        int At; // the piece at fault
        Fault Kind;
        std::string Told; // how the message starts, after the piece's name
    };
    const std::string Damaged = "' è danneggiato";
    // One past LargestHeldPiece by 1000 bytes, so the piece is read twice rather than held.
    const std::int64_t Large = LargestHeldPiece + 1000;
    const Case Cases[] = {
        { "held, sound", 3, 100000, 0, Fault::None, "" },
        { "held, the first damaged", 3, 100000, 0, Fault::LastByte, Damaged },
        { "held, the second damaged", 3, 100000, 1, Fault::LastByte, Damaged },
        { "held, the last damaged", 3, 100000, 2, Fault::LastByte, Damaged },
        { "held, the second missing", 3, 100000, 1, Fault::Missing, "" },
        { "held, the last out of sequence", 3, 100000, 2, Fault::OtherNumber,
            "' è fuori dalla sequenza!" },
        { "read twice, sound", 2, Large, 0, Fault::None, "" },
        { "read twice, the first damaged", 2, Large, 0, Fault::LastByte, Damaged },
        { "read twice, the second damaged", 2, Large, 1, Fault::LastByte, Damaged },
        { "read twice, the second missing", 2, Large, 1, Fault::Missing, "" },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        MemoryHost Host;
        const std::vector<std::string> Data = PutSet(Host.Memory, C.Count, C.Bytes);
        // Builds names such as set/dati.001, which holds for At below 10.
        const std::string Piece = "set/dati.00" + std::to_string(C.At);
        std::string Before;
        // The data of the pieces before the one at fault: exactly what the reader must have
        // received.
        for (int Number = 0; Number < C.At; ++Number)
            Before += Data[std::size_t(Number)];
        switch (C.Kind) {
        case Fault::None:
            break;
        case Fault::LastByte:
            // Bytes is reached through Files(), so the change lands on the stored piece the join
            // will read.
            Host.Memory.Files().at(Piece)->Bytes.back() ^= 1;
            break;
        case Fault::Missing:
            Host.Memory.Erase(Piece);
            break;
        case Fault::OtherNumber:
            Host.Memory.Files().at(Piece)->Bytes.replace(7, 3, "000");
            break;
        }

        const JoinOutcome Outcome = AssembleFileToOutput(Host, "set/dati.000");
        // A sound set sends all data in piece order with no message.
        if (C.Kind == Fault::None) {
            EXPECT_EQ(Outcome, JoinOutcome::Verified);
            std::string Whole;
            for (const std::string& Each : Data)
                Whole += Each;
            EXPECT_TRUE(Host.Memory.Sent == Whole);
            EXPECT_TRUE(Host.Shown.empty());
            continue;
        }
        EXPECT_EQ(Outcome, JoinOutcome::NotJoined);
        EXPECT_TRUE(Host.Memory.Sent == Before) << Host.Memory.Sent.size() << " bytes sent";
        ASSERT_EQ(Host.Shown.size(), 1u);
        // A missing piece is told as a file not found; the other faults name the piece and then
        // say what is wrong with it.
        const std::string Told = C.Kind == Fault::Missing ? "File non trovato: " + Piece
                                                          : "Il file '" + Piece + C.Told;
        EXPECT_TRUE(Host.Shown[0].starts_with(Told)) << Host.Shown[0];
    }
}

// A piece read twice that changes between the reads is refused: its data
// after its bytes went out, its header before.
TEST(AssembleToOutputTest, RefusesAPieceThatChangesBetweenItsReads)
{
    // The change toggles a byte between a blank and '0' on the second opening of dati.001. Byte 21
    // lies in its data, past the 16-byte header, so its bytes have gone out when the change is
    // found; byte 7 is the first digit of the piece number, where the blank still reads as number
    // 001, yet the piece is refused before any of it is sent.
    struct Case {
        const char* What;
        std::size_t At; // the byte of dati.001 changed
        bool SentBefore; // its bytes went out before the refusal
    };
    const Case Cases[] = {
        { "a byte of its data", 16 + 5, true },
        // A blank for a leading zero: the header still reads right.
        { "a byte of its header", 7, false },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        MemoryHost Host;
        const std::vector<std::string> Data = PutSet(Host.Memory, 2, LargestHeldPiece + 1000);
        bool ReadOnce = false;
        bool Changed = false;
        Host.Memory.BeforeOperation
            = [&](std::int64_t, std::string_view Operation, const std::string& Path) {
                  // Only dati.001 is watched, and only until the one change is made.
                  if (Path != "set/dati.001" || Changed) return;
                  if (Operation == "Read") ReadOnce = true;
                  // The piece opened again once it was read: the second read.
                  if (Operation != "OpenRead" || !ReadOnce) return;
                  std::string& Bytes = Host.Memory.Files().at(Path)->Bytes;
                  Bytes[C.At] = Bytes[C.At] == ' ' ? '0' : ' ';
                  Changed = true;
              };

        EXPECT_EQ(AssembleFileToOutput(Host, "set/dati.000"), JoinOutcome::NotJoined);
        ASSERT_TRUE(Changed);
        // Piece 0 always goes out whole; piece 1's data only when the changed byte lies past its
        // header.
        EXPECT_EQ(Host.Memory.Sent.size(), Data[0].size() + (C.SentBefore ? Data[1].size() : 0));
        EXPECT_TRUE(Host.Memory.Sent.starts_with(Data[0]));
        ASSERT_EQ(Host.Shown.size(), 1u);
        EXPECT_TRUE(Host.Shown[0].starts_with("Il file 'set/dati.001' è danneggiato"))
            << Host.Shown[0];
    }
}

} // namespace
#ifdef _WIN32
// On Windows the cases needing FIFOs and hard links are not compiled; this test reports itself as
// skipped in their place.
TEST(AssembleFilePosixTest, FifosAndHardLinksOnLinuxOnly)
{
    GTEST_SKIP() << "needs POSIX FIFOs and hard links: these cases run on Linux";
}
#endif

} // namespace fettarola::testing
