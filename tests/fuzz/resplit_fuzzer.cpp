// SPDX-License-Identifier: GPL-3.0-or-later

// Splits a source over an earlier set of the same names, in memory, with a
// fault at one operation of the second split (a failure, the user asking
// to stop, or a kill) and maybe a second one during its clean-up (or, after
// a kill, during the recovery that the next command makes). Whatever
// happens, the check and the join agree on what the names hold, and what
// they hold is the earlier set whole, the new one whole, or something both
// refuse. Without a failed clean-up (or with one new file that could not be
// removed) it is what the split said: the new set when it returned true, the
// earlier one when it returned false, one of the two when it was
// interrupted or killed; and no temporary is left, nor, after a kill, the
// record once the check has put the set right.

#include "engine/assemble_file.h"
#include "engine/intent_record.h"
#include "engine/set_check.h"
#include "engine/split_file.h"
#include "tests/support/memory_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::testing {
namespace {

// The pieces go into their own folder, the joined file into another, so
// that the join never meets a name that is taken.
constexpr const char* NewSource = "in/datafile.bin";
constexpr const char* OtherSource = "in/datafile.dat"; // the same pieces' names
constexpr const char* FirstPiece = "set/datafile.000";
constexpr const char* PieceFolder = "set";
constexpr const char* JoinFolder = "out";

// Answers every question Yes, so that a split replaces another source's set
// and a join goes ahead; keeps every message for the report of a violation.
class AnsweringHost final : public HostServices {
public:
    explicit AnsweringHost(MemoryFiles& Files)
        : m_Files(Files)
    {
    }
    MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title) override
    {
        Messages.push_back(Title + ": " + Text);
        return Kind == MessageKind::ConfirmQuestion ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    void SetCaption(const std::string&) override { }
    FileServices& Files() override { return m_Files; }

    std::vector<std::string> Messages;

private:
    MemoryFiles& m_Files;
};

// What the input asks for.
struct Scenario {
    std::string Earlier; // the bytes the earlier set was split from
    std::string Newer; // the bytes split over it
    std::string EarlierSource; // NewSource, or another source whose pieces bear the same names
    std::int64_t EarlierPieceSize = 0;
    std::int64_t NewerPieceSize = 0;
    SumsChoice EarlierSums = SumsChoice::Write; // Skip: a set from before sums files
    std::int64_t FaultAt = 0;
    FaultKind Fault = FaultKind::Failure;
    // A second fault, a few operations later: a clean-up that fails.
    std::optional<std::int64_t> SecondAt;
    FaultKind Second = FaultKind::Failure;
};

// Length bytes that follow Pattern, stirred by Salt: two versions drawn
// with different salts from the same input differ nearly everywhere. A word
// at a time: the fuzzer runs this on every input, over tens of kilobytes.
std::string MakeBytes(std::size_t Length, std::string_view Pattern, std::uint64_t Salt)
{
    std::string Bytes(Length, '\0');
    for (std::size_t At = 0; !Pattern.empty() && At < Length; At += Pattern.size())
        Pattern.copy(Bytes.data() + At, Length - At);
    for (std::size_t At = 0; At < Length; At += 8) {
        std::uint64_t Stir = (At + 1) * 0x9E3779B97F4A7C15u ^ Salt * 0xBF58476D1CE4E5B9u;
        Stir ^= Stir >> 31;
        Stir *= 0x94D049BB133111EBu;
        Stir ^= Stir >> 29;
        std::uint64_t Word = 0;
        const std::size_t Count = std::min<std::size_t>(8, Length - At);
        std::memcpy(&Word, Bytes.data() + At, Count);
        Word ^= Stir;
        std::memcpy(Bytes.data() + At, &Word, Count);
    }
    return Bytes;
}

// A few whole pieces and a remainder, so that some sources are an exact
// multiple of the piece size and end in a piece that holds its header alone.
// Always more than one piece: a split refuses a source that fits in one.
std::size_t SourceLength(std::int64_t PieceSize, std::uint8_t Whole, std::uint16_t Remainder)
{
    const std::int64_t Rest = (Whole & 0x80) != 0 ? 0 : Remainder % PieceSize;
    const std::int64_t Pieces = std::max<std::int64_t>(1 + Whole % 4, Rest == 0 ? 2 : 1);
    return std::size_t(PieceSize * Pieces + Rest);
}

std::string FileNameOf(const std::string& Path) { return Path.substr(Path.rfind('/') + 1); }

Scenario ReadScenario(std::string_view Input)
{
    std::uint8_t Head[12] = {};
    for (std::size_t At = 0; At < sizeof Head && At < Input.size(); ++At)
        Head[At] = std::uint8_t(Input[At]);
    const std::string_view Pattern = Input.size() > sizeof Head ? Input.substr(sizeof Head) : "";
    const std::uint8_t Flags = Head[1];

    Scenario Run;
    // A split of a handful of pieces counts well under a hundred operations:
    // a fault numbered past them is none, and the split must finish.
    Run.FaultAt = Head[0] & 0x7F;
    Run.Fault = (Flags & 0x40) != 0 ? FaultKind::Kill
        : (Flags & 0x01) != 0       ? FaultKind::Interruption
                                    : FaultKind::Failure;
    if ((Head[0] & 0x80) != 0) Run.SecondAt = Run.FaultAt + 1 + Head[2] % 32;
    Run.Second = (Flags & 0x02) != 0 ? FaultKind::Interruption : FaultKind::Failure;
    Run.EarlierSource = (Flags & 0x04) != 0 ? OtherSource : NewSource;
    Run.EarlierSums = (Flags & 0x08) != 0 ? SumsChoice::Skip : SumsChoice::Write;
    Run.NewerPieceSize = 10240 + std::int64_t(Head[3]) * 20;
    Run.EarlierPieceSize
        = (Flags & 0x20) != 0 ? Run.NewerPieceSize : 10240 + std::int64_t(Head[4]) * 20;

    Run.Newer = MakeBytes(
        SourceLength(Run.NewerPieceSize, Head[5], std::uint16_t(Head[6] | Head[7] << 8)), Pattern,
        1);
    const std::size_t EarlierLength
        = SourceLength(Run.EarlierPieceSize, Head[8], std::uint16_t(Head[9] | Head[10] << 8));
    if ((Flags & 0x10) != 0) {
        Run.Earlier = MakeBytes(EarlierLength, Pattern, 2);
    } else {
        // The same bytes but one, as after a small edit: every piece but
        // one alike in both sets.
        Run.Earlier = MakeBytes(EarlierLength, Pattern, 1);
        Run.Earlier[Head[11] * EarlierLength / 256] ^= 0x01;
    }
    return Run;
}

// What a violation prints before the process stops, for the crash report.
struct Diary {
    std::vector<std::string> Lines;
    void Note(std::string Line) { Lines.push_back(std::move(Line)); }
};

[[noreturn]] void Violated(const char* What, const Diary& Notes)
{
    std::fprintf(stderr, "resplit_fuzzer: %s\n", What);
    for (const std::string& Line : Notes.Lines)
        std::fprintf(stderr, "  %s\n", Line.c_str());
    std::abort();
}

void Require(bool Condition, const char* What, const Diary& Notes)
{
    if (!Condition) Violated(What, Notes);
}

enum class Outcome { Done, Refused, Interrupted, Killed };

// What the pieces' names hold, as the join finds it.
enum class Holds { Nothing, Earlier, Newer };

const char* OutcomeName(Outcome Result)
{
    switch (Result) {
    case Outcome::Done:
        return "true";
    case Outcome::Refused:
        return "false";
    case Outcome::Interrupted:
        return "interrotto";
    case Outcome::Killed:
        break;
    }
    return "ucciso";
}

std::vector<std::string> FilesUnder(const MemoryFiles& Files, std::string_view Folder)
{
    std::vector<std::string> Found;
    for (const auto& [Name, File] : Files.Files()) {
        if (Name.starts_with(Folder) && Name.size() > Folder.size() && Name[Folder.size()] == '/')
            Found.push_back(Name);
    }
    return Found;
}

void NoteFiles(Diary& Notes, const MemoryFiles& Files)
{
    for (const auto& [Name, File] : Files.Files())
        Notes.Note("file " + Name + " (" + std::to_string(File->Bytes.size()) + " bytes)");
}

} // namespace
} // namespace fettarola::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    using namespace fettarola;
    using namespace fettarola::testing;
    const Scenario Run = ReadScenario(std::string_view(reinterpret_cast<const char*>(Data), Size));
    Diary Notes;
    Notes.Note("earlier: " + Run.EarlierSource + ", " + std::to_string(Run.Earlier.size())
        + " bytes, pieces of " + std::to_string(Run.EarlierPieceSize)
        + (Run.EarlierSums == SumsChoice::Skip ? ", no sums" : ""));
    Notes.Note("newer: " + std::to_string(Run.Newer.size()) + " bytes, pieces of "
        + std::to_string(Run.NewerPieceSize));

    MemoryFiles Files;
    AnsweringHost Host(Files);
    Files.Put(Run.EarlierSource, Run.Earlier);
    Require(
        SplitFileInto(Host, Run.EarlierSource, Run.EarlierPieceSize, PieceFolder, Run.EarlierSums),
        "the earlier split, without faults, failed", Notes);
    Files.Put(NewSource, Run.Newer);
    Host.Messages.clear();

    Files.ResetFaults();
    Files.PlanFault(Run.FaultAt, Run.Fault);
    if (Run.SecondAt) Files.PlanFault(*Run.SecondAt, Run.Second);
    Files.BeforeOperation = [&Notes](std::int64_t Number, std::string_view Operation,
                                const std::string& Path) {
        Notes.Note("op " + std::to_string(Number) + " " + std::string(Operation) + " " + Path);
    };
    Outcome Result = Outcome::Refused;
    try {
        if (SplitFileInto(Host, NewSource, Run.NewerPieceSize, PieceFolder)) Result = Outcome::Done;
    } catch (const Interrupted&) {
        Result = Outcome::Interrupted;
    } catch (const Killed&) {
        Result = Outcome::Killed;
    }
    // A kill in a clean-up that lets no failure through ends the program all
    // the same, whatever the split would have gone on to answer.
    if (Files.Dead()) Result = Outcome::Killed;
    int FailedCleanUps = 0;
    bool OnlyDiscardsFailed = true;
    for (const MetFault& Met : Files.FaultsMet()) {
        Notes.Note(std::string(Met.Kind == FaultKind::Failure ? "failure"
                           : Met.Kind == FaultKind::Kill      ? "kill"
                                                              : "interruption")
            + " at op " + std::to_string(Met.Number) + " " + Met.Operation + " " + Met.Path);
        if (Met.Kind == FaultKind::Failure && Met.Role == OperationRole::CleanUp) {
            ++FailedCleanUps;
            OnlyDiscardsFailed = OnlyDiscardsFailed && Met.Operation == "Discard"
                && !Met.Path.ends_with(".xxh128");
        }
    }
    // A new piece that could not be removed once changes nothing that
    // matters: the earlier file is put back over it, or it lies at a name
    // that no piece of the earlier set bore, or a destructor removes it. Not
    // so a new sums file beside an earlier set that had none: it stays, and
    // the check and the join refuse the set it does not describe, and that
    // is all that can be asked once a removal fails.
    const bool CleanUpFinished = FailedCleanUps == 0 || (FailedCleanUps == 1 && OnlyDiscardsFailed);
    const bool FaultMet = !Files.FaultsMet().empty();
    Files.ResetFaults();
    if (Result == Outcome::Killed && Run.SecondAt) {
        // The next command is killed too, in the middle of its recovery: the
        // one after it finishes the work.
        Files.PlanFault(*Run.SecondAt - Run.FaultAt - 1, FaultKind::Kill);
        try {
            CheckSet(Files, FirstPiece);
        } catch (const Killed&) {
        }
        for (const MetFault& Met : Files.FaultsMet())
            Notes.Note("kill during the recovery at op " + std::to_string(Met.Number) + " "
                + Met.Operation + " " + Met.Path);
        Files.ResetFaults();
    }
    Files.BeforeOperation = nullptr;
    Notes.Note(std::string("split returned ") + OutcomeName(Result));
    for (const std::string& Message : Host.Messages)
        Notes.Note("split said " + Message);
    NoteFiles(Notes, Files);

    Require(Files.Files().at(NewSource)->Bytes == Run.Newer
            && (Run.EarlierSource == NewSource
                || Files.Files().at(Run.EarlierSource)->Bytes == Run.Earlier),
        "a split changed a source", Notes);
    Require(FaultMet || Result == Outcome::Done, "a split without a fault did not finish", Notes);
    const auto NoTemporaryLeft = [&] {
        for (const auto& [Name, File] : Files.Files())
            Require(Name.find("/.fettarola-") == std::string::npos, "a temporary was left", Notes);
    };
    if (CleanUpFinished && Result != Outcome::Killed) NoTemporaryLeft();

    Host.Messages.clear();
    const SetReport Report = CheckSet(Files, FirstPiece);
    if (Result == Outcome::Killed) {
        Notes.Note("the check put right: " + std::to_string(int(Report.Recovered)));
        Require(Report.Problem != SetProblem::Busy && Report.Problem != SetProblem::NotPutRight,
            "the check could not put a killed split right", Notes);
        NoTemporaryLeft();
        Require(!Files.Files().count(IntentRecordPath(FirstPiece)), "the record was left", Notes);
        Require(Report.JoinWouldSucceed(), "a killed split left no whole set", Notes);
    }
    const JoinOutcome Outcome = AssembleFileInto(Host, FirstPiece, JoinFolder);
    const bool Joined = Outcome != JoinOutcome::NotJoined;
    for (const std::string& Message : Host.Messages)
        Notes.Note("join said " + Message);
    Require(Joined == Report.JoinWouldSucceed(), "the check and the join disagree", Notes);
    Require(!Joined
            || (Outcome == JoinOutcome::HeadersOnly) == (Report.Sums.State == SumsState::Absent),
        "the check and the join found different sums", Notes);

    const std::vector<std::string> Output = FilesUnder(Files, JoinFolder);
    Holds Set = Holds::Nothing;
    if (Joined) {
        Require(Output.size() == 1, "a join left other than one file", Notes);
        const std::string& Bytes = Files.Files().at(Output.front())->Bytes;
        const std::string Name = Output.front().substr(std::string_view(JoinFolder).size() + 1);
        Require(Report.Output == std::string(PieceFolder) + "/" + Name,
            "the check and the join name different files", Notes);
        if (Name == FileNameOf(NewSource) && Bytes == Run.Newer)
            Set = Holds::Newer;
        else if (Name == FileNameOf(Run.EarlierSource) && Bytes == Run.Earlier)
            Set = Holds::Earlier;
        Require(Set != Holds::Nothing, "the join gave back neither version", Notes);
    } else {
        Require(Output.empty(), "a join that failed left a file", Notes);
    }

    // Once its clean-up is done, the split's answer tells what the names hold.
    // An interruption may have come before the new set stood or after it:
    // either set may be there, but one of them is.
    if (CleanUpFinished) {
        switch (Result) {
        case Outcome::Done:
            Require(Set == Holds::Newer, "a split that returned true left no new set", Notes);
            break;
        case Outcome::Refused:
            Require(Set == Holds::Earlier,
                "a split that returned false did not leave the earlier set", Notes);
            break;
        case Outcome::Interrupted:
        case Outcome::Killed:
            Require(Set != Holds::Nothing, "a stopped split left neither set", Notes);
            break;
        }
    }
    return 0;
}
