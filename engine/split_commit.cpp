// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/split_commit.h"

#include "engine/piece_header.h"
#include "engine/set_sums.h"
#include "engine/split_names.h"
#include "host/failures.h"

#include <algorithm>

namespace fettarola {

namespace {

// A file's step in the commit: a name that holds anything now sends it
// aside, to a temporary's name chosen now, so that the record names it.
CommitStep StepFor(FileServices& Files, const WrittenFile& File)
{
    CommitStep Step;
    Step.Name = File.Target();
    if (File.Name() != File.Target()) {
        Step.New = File.Name();
        if (Files.NameTaken(Step.Name)) {
            Step.Kind = CommitStep::Earlier::MovedAside;
            Step.Aside = Files.TemporaryBeside(Step.Name);
        }
    }
    return Step;
}

} // namespace

std::vector<std::string> StaleNames(FileServices& Files, const std::string& PieceBase,
    int PieceFiles, const std::vector<std::string>& Tails)
{
    const NameCharacters Units = Files.CharactersOfNames();
    std::vector<std::string> Stale;
    // Up to the header-only piece that may follow a set of 999 pieces.
    for (int Number = PieceFiles; Number <= MaxPieceCount; ++Number) {
        const std::string Name = PieceName(PieceBase, Number, Units);
        if (!Files.Identify(Name)) continue;
        const PieceHeader Header = HeaderAt(Files, Name);
        if (Header.HasMagic && Header.PieceNumber == Number
            && std::find(Tails.begin(), Tails.end(), Header.NameTail) != Tails.end())
            Stale.push_back(Name);
    }
    return Stale;
}

// The pieces take their names only once all of them are written and on
// the device, in one commit whose plan the intent record holds first:
// the earlier set's first piece goes aside before anything else, so that
// from then on the names hold no set that a join or the check accepts
// until the new one is whole; the sums file replaces the earlier one in
// one rename, so that no mix of earlier and new pieces ever matches the
// sums at the name; the first piece comes last. A failure or a stop
// before the folder is flushed puts everything back (the next run does
// it after a kill); after, the commit is finished. A rename replaces
// whatever bears the name, a link to the source made meanwhile
// included, and never writes through it: the source's own name was
// refused before anything was written.
void SetCommit::Make(FileServices& Files, IntentRecord& Record, WrittenSet& Set,
    std::vector<std::string> Stale, const std::string& Folder)
{
    const CommitPlan Planned = Plan(Files, Set, std::move(Stale));
    Record.Replace(ComposeCommit(Planned));
    m_Plan = Planned;
    TakeNames(Files, Set, Planned);
    Files.FlushFolder(Folder);
    m_Standing = true;
    m_Plan.reset();
    Set.SumsCopy.reset();
    LateFailures = FinishCommit(Files, Planned);
}

// The steps in the order the names are taken: the pieces after the first,
// the sums file, the first piece.
CommitPlan SetCommit::Plan(
    FileServices& Files, const WrittenSet& Set, std::vector<std::string> Stale)
{
    CommitPlan Planned;
    for (std::size_t Number = 1; Number < Set.Pieces.size(); ++Number)
        Planned.Steps.push_back(StepFor(Files, *Set.Pieces[Number]));
    if (Set.Sums) {
        CommitStep Sums = StepFor(Files, *Set.Sums);
        if (Set.SumsCopy) {
            Sums.Kind = CommitStep::Earlier::CopiedBefore;
            Sums.Aside = Set.SumsCopy->Name();
        }
        Planned.Steps.push_back(std::move(Sums));
    }
    const WrittenFile& First = *Set.Pieces.front();
    Planned.Steps.push_back(StepFor(Files, First));
    const std::optional<FileIdentity> Last = Files.Identify(First.Name());
    if (!Last) throw MakeFailure(FailureKind::FileNotFound, First.Target());
    Planned.Last = *Last;
    Planned.Stale = std::move(Stale);
    return Planned;
}

// The earlier first piece goes aside before any other name changes; each
// later step sends what bears its name aside just before the new file
// takes it.
void SetCommit::TakeNames(FileServices& Files, WrittenSet& Set, const CommitPlan& Planned)
{
    const CommitStep& First = Planned.Steps.back();
    if (First.Kind == CommitStep::Earlier::MovedAside) Files.Rename(First.Name, First.Aside);
    std::size_t Number = 1;
    for (std::size_t Step = 0; Step + 1 < Planned.Steps.size(); ++Step) {
        const CommitStep& Taking = Planned.Steps[Step];
        WrittenFile& File = Number < Set.Pieces.size() ? *Set.Pieces[Number++] : *Set.Sums;
        if (Taking.Kind == CommitStep::Earlier::MovedAside) Files.Rename(Taking.Name, Taking.Aside);
        File.Commit();
    }
    Set.Pieces.front()->Commit();
}

std::vector<HostFailure> SetCommit::RollBack(FileServices& Files) noexcept
{
    if (!m_Plan) return {};
    std::vector<HostFailure> Failures = fettarola::RollBack(Files, *m_Plan);
    m_Plan.reset();
    return Failures;
}

} // namespace fettarola
