// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The commit that gives a split's new set its names, replacing an earlier
// set under them in one step: the plan goes into the set's intent record
// first, the files take their names, the folder is flushed; then the
// earlier files and the earlier set's pieces numbered past the new one go.
// Until the folder is flushed a failure or a stop rolls everything back.

#include "engine/intent_record.h"
#include "host/host_services.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fettarola {

// The files a split writes.
struct WrittenSet {
    std::vector<std::unique_ptr<WrittenFile>> Pieces; // in the order of their numbers
    std::unique_ptr<WrittenFile> Sums; // none when no sums are written
    // The earlier sums file's bytes, until the commit is over: the rollback
    // puts it back from this copy.
    std::unique_ptr<WrittenFile> SumsCopy;
};

// The pieces of an earlier set under PieceBase's names, numbered from
// PieceFiles (the new set's count of piece files) on, whose headers hold
// one of Tails and their own number: what the new set leaves behind. Files
// that are no pieces, or another set's, are left alone. Found before the
// commit, so that its record names them.
std::vector<std::string> StaleNames(FileServices& Files, const std::string& PieceBase,
    int PieceFiles, const std::vector<std::string>& Tails);

class SetCommit {
public:
    // Gives every file of Set, all written and on the device, its name in
    // Folder, the first piece last, with the plan in Record first; once the
    // new set stands, removes the earlier files and Stale. Throws when a step
    // fails or the user asks to stop before the new set stands; RollBack
    // then puts every name back.
    void Make(FileServices& Files, IntentRecord& Record, WrittenSet& Set,
        std::vector<std::string> Stale, const std::string& Folder);
    // Whether the new set stands: its names taken and on the device.
    bool Standing() const { return m_Standing; }
    // Whether a plan was recorded and the new set does not stand yet.
    bool UnderWay() const { return m_Plan.has_value(); }
    // Puts every name of the commit under way back as it was; returns the
    // failures. Never throws.
    std::vector<HostFailure> RollBack(FileServices& Files) noexcept;
    // What the clean-up after the new set stood could not do.
    std::vector<HostFailure> LateFailures;

private:
    CommitPlan Plan(FileServices& Files, const WrittenSet& Set, std::vector<std::string> Stale);
    void TakeNames(FileServices& Files, WrittenSet& Set, const CommitPlan& Plan);

    std::optional<CommitPlan> m_Plan; // the commit under way, to roll back
    bool m_Standing = false;
};

} // namespace fettarola
