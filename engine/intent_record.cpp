// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/intent_record.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/piece_header.h"
#include "engine/set_sums.h"
#include "engine/sums_file.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace fettarola {

namespace {

constexpr std::string_view Heading = "fettarola-intent 1\n";
constexpr std::string_view RecordExtension = ".fettarola-intent";

// A name as it stands in the record: its length, a colon and its bytes, so
// that a name holding blanks or line feeds reads back whole.
std::string Field(std::string_view Path)
{
    const std::string_view Name = FileNamePart(Path);
    return std::to_string(Name.size()) + ":" + std::string(Name);
}

char KindLetter(CommitStep::Earlier Kind)
{
    switch (Kind) {
    case CommitStep::Earlier::MovedAside:
        return 'm';
    case CommitStep::Earlier::CopiedBefore:
        return 'c';
    case CommitStep::Earlier::None:
        break;
    }
    return '-';
}

// Reads a record's text from the front; any shortfall leaves it failed.
class RecordText {
public:
    explicit RecordText(std::string_view Text)
        : m_Text(Text)
    {
    }

    bool AtEnd() const { return m_At >= m_Text.size(); }
    std::size_t Position() const { return m_At; }
    bool Failed() const { return m_Failed; }

    // The word up to the next blank or line end.
    std::string_view Word()
    {
        const std::size_t End = std::min(m_Text.find_first_of(" \n", m_At), m_Text.size());
        const std::string_view Found = m_Text.substr(m_At, End - m_At);
        m_At = End;
        if (Found.empty()) m_Failed = true;
        return Found;
    }
    std::uint64_t Number()
    {
        const std::string_view Digits = Word();
        std::uint64_t Value = 0;
        const auto [End, Error]
            = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
        if (Error != std::errc() || End != Digits.data() + Digits.size()) m_Failed = true;
        return Value;
    }
    // A name written by Field, as a path in Folder; "" stays "".
    std::string Name(const std::string& Folder)
    {
        const std::size_t Colon = m_Text.find(':', m_At);
        if (Colon == std::string_view::npos) {
            m_Failed = true;
            return {};
        }
        std::size_t Length = 0;
        const std::string_view Digits = m_Text.substr(m_At, Colon - m_At);
        const auto [End, Error]
            = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Length);
        if (Digits.empty() || Error != std::errc() || End != Digits.data() + Digits.size()
            || Length > m_Text.size() - Colon - 1) {
            m_Failed = true;
            return {};
        }
        const std::string_view Bytes = m_Text.substr(Colon + 1, Length);
        m_At = Colon + 1 + Length;
        if (Bytes.empty()) return {};
        if (Bytes.find_first_of("/\\") != std::string_view::npos || Bytes == "." || Bytes == "..")
            m_Failed = true;
        return Folder + std::string(Bytes);
    }
    void Blank() { Expect(' '); }
    void LineEnd() { Expect('\n'); }

private:
    void Expect(char Wanted)
    {
        if (m_At < m_Text.size() && m_Text[m_At] == Wanted)
            ++m_At;
        else
            m_Failed = true;
    }

    std::string_view m_Text;
    std::size_t m_At = 0;
    bool m_Failed = false;
};

std::optional<CommitPlan> ReadCommit(
    RecordText& Text, std::string_view Whole, const std::string& Folder)
{
    CommitPlan Plan;
    Text.Blank();
    Plan.Last.Device = Text.Number();
    Text.Blank();
    Plan.Last.Inode = Text.Number();
    Text.LineEnd();
    while (!Text.Failed() && !Text.AtEnd()) {
        const std::size_t LineStart = Text.Position();
        const std::string_view Word = Text.Word();
        if (Word == "step") {
            CommitStep Step;
            Text.Blank();
            const std::string_view Kind = Text.Word();
            Step.Kind = Kind == "m" ? CommitStep::Earlier::MovedAside
                : Kind == "c"       ? CommitStep::Earlier::CopiedBefore
                                    : CommitStep::Earlier::None;
            if (Kind != "m" && Kind != "c" && Kind != "-") return std::nullopt;
            Text.Blank();
            Step.Name = Text.Name(Folder);
            Text.Blank();
            Step.New = Text.Name(Folder);
            Text.Blank();
            Step.Aside = Text.Name(Folder);
            Text.LineEnd();
            if (Step.Name.empty() || (Step.Kind == CommitStep::Earlier::None) != Step.Aside.empty())
                return std::nullopt;
            Plan.Steps.push_back(std::move(Step));
        } else if (Word == "stale") {
            Text.Blank();
            Plan.Stale.push_back(Text.Name(Folder));
            Text.LineEnd();
            if (Plan.Stale.back().empty()) return std::nullopt;
        } else if (Word == "end") {
            Text.Blank();
            const std::optional<Digest> Sum = DigestFromText(Text.Word());
            Text.LineEnd();
            Hasher Check;
            Check.Add(Whole.substr(0, LineStart));
            if (Text.Failed() || !Sum || *Sum != Check.Result() || Plan.Steps.empty())
                return std::nullopt;
            return Plan;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Which of a folder's temporaries exist now, by name: one listing answers
// for a whole plan. A name the listing misses is asked of the system, in
// case the folder could not be listed.
class Temporaries {
public:
    Temporaries(FileServices& Files, const std::string& Folder)
        : m_Files(Files)
    {
        for (const std::string& Path : Files.TemporariesIn(Folder))
            m_Names.insert(std::string(FileNamePart(Path)));
    }
    bool Exist(const std::string& Path)
    {
        if (Path.empty()) return false;
        return m_Names.count(std::string(FileNamePart(Path))) != 0
            || m_Files.Identify(Path).has_value();
    }

private:
    FileServices& m_Files;
    std::set<std::string> m_Names;
};

template <typename Action> void Collect(std::vector<HostFailure>& Failures, Action&& Run) noexcept
{
    try {
        Run();
    } catch (const HostFailure& Failure) {
        Failures.push_back(Failure);
    } catch (...) {
    }
}

std::string PlanFolder(const CommitPlan& Plan)
{
    const std::string& Name = Plan.Steps.front().Name;
    return Name.substr(0, Name.size() - FileNamePart(Name).size());
}

} // namespace

std::string IntentRecordPath(const std::string& FirstPiece)
{
    return FirstPiece + std::string(RecordExtension);
}

std::string RecordHeading() { return std::string(Heading); }

std::string MadeNote(const std::string& Path) { return "made " + Field(Path) + "\n"; }

std::string ComposeCommit(const CommitPlan& Plan)
{
    std::string Text(Heading);
    Text += "commit " + std::to_string(Plan.Last.Device) + " " + std::to_string(Plan.Last.Inode)
        + "\n";
    for (const CommitStep& Step : Plan.Steps) {
        Text += "step ";
        Text += KindLetter(Step.Kind);
        // Appended piece by piece: GCC 12 takes `" " + a temporary` for an
        // overlapping copy and warns.
        Text += ' ';
        Text += Field(Step.Name);
        Text += ' ';
        Text += Step.New.empty() ? std::string("0:") : Field(Step.New);
        Text += ' ';
        Text += Step.Aside.empty() ? std::string("0:") : Field(Step.Aside);
        Text += '\n';
    }
    for (const std::string& Name : Plan.Stale)
        Text += "stale " + Field(Name) + "\n";
    Hasher Sum;
    Sum.Add(Text);
    return Text + "end " + DigestText(Sum.Result()) + "\n";
}

RecordReading ReadRecord(std::string_view Text, const std::string& Folder)
{
    RecordReading Reading;
    if (!Text.starts_with(Heading)) return Reading;
    RecordText Lines(Text);
    Lines.Word();
    Lines.Blank();
    Lines.Word();
    Lines.LineEnd();
    while (!Lines.AtEnd()) {
        const std::string_view Word = Lines.Word();
        if (Word == "commit") {
            Reading.Commit = ReadCommit(Lines, Text, Folder);
            return Reading;
        }
        if (Word != "made") break;
        Lines.Blank();
        std::string Made = Lines.Name(Folder);
        Lines.LineEnd();
        // A note that a stop cut short names nothing for sure.
        if (Lines.Failed() || Made.empty()) break;
        Reading.Made.push_back(std::move(Made));
    }
    return Reading;
}

std::vector<HostFailure> RollBack(FileServices& Files, const CommitPlan& Plan) noexcept
{
    std::vector<HostFailure> Failures;
    if (Plan.Steps.empty()) return Failures;
    std::optional<Temporaries> There;
    Collect(Failures, [&] { There.emplace(Files, PlanFolder(Plan)); });
    if (!There) return Failures;
    // The new first piece leaves its name before anything else moves, and
    // the earlier one comes back after everything else: meanwhile the names
    // hold no set that a join accepts.
    const CommitStep& First = Plan.Steps.back();
    if (There->Exist(First.New))
        Collect(Failures, [&] { Files.Remove(First.New); });
    else if (Files.Identify(First.Name) == Plan.Last)
        Collect(Failures, [&] { Files.Remove(First.Name); });
    for (auto Step = Plan.Steps.rbegin() + 1; Step != Plan.Steps.rend(); ++Step) {
        const bool NewWaits = There->Exist(Step->New);
        Collect(Failures, [&] {
            switch (Step->Kind) {
            case CommitStep::Earlier::MovedAside:
                // Back over the new file, when that took the name already.
                if (There->Exist(Step->Aside))
                    Files.Rename(Step->Aside, Step->Name, MoveRole::CleanUp);
                break;
            case CommitStep::Earlier::CopiedBefore:
                // While the new file waits, the name still holds the earlier
                // one itself; the copy is only needed once it was replaced.
                if (!There->Exist(Step->Aside)) break;
                if (NewWaits)
                    Files.Remove(Step->Aside);
                else
                    Files.Rename(Step->Aside, Step->Name, MoveRole::CleanUp);
                break;
            case CommitStep::Earlier::None:
                // The name was free: whatever bears it now is the new file.
                if (!NewWaits) Files.Remove(Step->Name);
                break;
            }
        });
        if (NewWaits) Collect(Failures, [&] { Files.Remove(Step->New); });
    }
    if (First.Kind != CommitStep::Earlier::None && There->Exist(First.Aside))
        Collect(Failures, [&] { Files.Rename(First.Aside, First.Name, MoveRole::CleanUp); });
    Collect(Failures, [&] { Files.FlushFolder(PlanFolder(Plan), MoveRole::CleanUp); });
    return Failures;
}

std::vector<HostFailure> FinishCommit(FileServices& Files, const CommitPlan& Plan) noexcept
{
    std::vector<HostFailure> Failures;
    if (Plan.Steps.empty()) return Failures;
    std::optional<Temporaries> There;
    Collect(Failures, [&] { There.emplace(Files, PlanFolder(Plan)); });
    if (!There) return Failures;
    for (const CommitStep& Step : Plan.Steps) {
        if (Step.Kind != CommitStep::Earlier::None && There->Exist(Step.Aside))
            Collect(Failures, [&] { Files.Remove(Step.Aside); });
    }
    for (const std::string& Name : Plan.Stale)
        Collect(Failures, [&] { Files.Remove(Name); });
    Collect(Failures, [&] { Files.FlushFolder(PlanFolder(Plan), MoveRole::CleanUp); });
    return Failures;
}

RecoveryResult PutRight(
    FileServices& Files, IntentRecord& Record, const std::string& Folder, RecordAfter After)
{
    const std::string Text = Record.Read();
    const RecordReading Reading = ReadRecord(Text, Folder);
    RecoveryResult Result;
    if (Reading.Commit) {
        const bool Stands
            = Files.Identify(Reading.Commit->Steps.back().Name) == Reading.Commit->Last;
        Result.Done = Stands ? Recovery::Completed : Recovery::RolledBack;
        Result.Failures
            = Stands ? FinishCommit(Files, *Reading.Commit) : RollBack(Files, *Reading.Commit);
    } else if (!Reading.Made.empty()) {
        Result.Done = Recovery::RolledBack;
        for (auto Made = Reading.Made.rbegin(); Made != Reading.Made.rend(); ++Made)
            Collect(Result.Failures, [&] { Files.Remove(*Made); });
    }
    if (!Result.Failures.empty()) return Result;
    if (After == RecordAfter::Remove)
        Record.Remove();
    else if (Text.empty())
        Record.Append(Heading);
    else if (Text != Heading)
        Record.Replace(Heading);
    return Result;
}

std::string RecoveryMessage(Recovery Done, const std::string& FirstPiece)
{
    switch (Done) {
    case Recovery::RolledBack:
        return std::string(texts::RecoveredBefore) + FirstPiece
            + std::string(texts::RolledBackAfter);
    case Recovery::Completed:
        return std::string(texts::RecoveredBefore) + FirstPiece
            + std::string(texts::CompletedAfter);
    case Recovery::None:
        break;
    }
    return {};
}

std::string BusyMessage(const std::string& FirstPiece)
{
    return std::string(texts::SetBusyBefore) + FirstPiece + std::string(texts::SetBusyAfter);
}

SetRecovery RecoverSet(FileServices& Files, const std::string& FirstPiece)
{
    SetRecovery Result;
    const std::string Path = IntentRecordPath(FirstPiece);
    std::unique_ptr<IntentRecord> Record;
    try {
        if (!Files.NameTaken(Path)) return Result;
        Record = Files.HoldIntentRecord(Path);
    } catch (const HostFailure&) {
        // A stick locked against writing: nothing can be moved, and the join
        // and the check judge the names as they are.
        return Result;
    }
    if (!Record) {
        Result.State = SetState::Busy;
        return Result;
    }
    try {
        RecoveryResult Recovered
            = PutRight(Files, *Record, FolderPart(FirstPiece), RecordAfter::Remove);
        Result.Done = Recovered.Done;
        Result.Failures = std::move(Recovered.Failures);
    } catch (const HostFailure& Failure) {
        Result.Failures.push_back(Failure);
    }
    if (!Result.Failures.empty()) Result.State = SetState::Failed;
    return Result;
}

bool RecoverSetFor(HostServices& Host, const std::string& FirstPiece)
{
    const SetRecovery Result = RecoverSet(Host.Files(), FirstPiece);
    if (Result.Done != Recovery::None)
        Host.ShowMessage(RecoveryMessage(Result.Done, FirstPiece), MessageKind::PlainMessage);
    if (Result.State == SetState::Busy)
        Host.ShowMessage(
            BusyMessage(FirstPiece), MessageKind::WarningMessage, std::string(texts::SetBusyTitle));
    for (const HostFailure& Failure : Result.Failures)
        ReportFailure(Host, Failure);
    return Result.State == SetState::Ready;
}

} // namespace fettarola
