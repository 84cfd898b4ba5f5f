// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The intent record of a set: a small file beside its first piece
// ("prova.000.fettarola-intent") that the one writer of the set holds while
// it works. While a split writes, it notes each file it makes; before the
// first rename of its commit it replaces the notes with the whole plan of
// the commit (every name, where the new file waits, where the earlier one
// goes, what is removed after) and waits until the plan is on the device.
// A run that was stopped (killed, a crash, a power cut) leaves the record
// behind, and the next run on the set reads it first: before the new set's
// first piece took its name, everything goes back as it was; after, the
// commit is finished. Every step of either is safe to make twice, so a
// recovery that is itself stopped is finished by the next one.

#include "host/host_services.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola {

// The record of the set whose first piece is FirstPiece.
std::string IntentRecordPath(const std::string& FirstPiece);

// One name a commit gives a new file.
struct CommitStep {
    enum class Earlier {
        None, // the name was free
        MovedAside, // what bore the name is moved to Aside just before
        CopiedBefore, // a copy waits at Aside from the start; the name keeps
                      // its file until the new one replaces it in one rename
    };
    std::string Name; // the name the new file takes
    std::string New; // the temporary the new file waits under; empty when it bears Name already
    Earlier Kind = Earlier::None;
    std::string Aside; // where the earlier file waits; empty with Earlier::None
    friend bool operator==(const CommitStep&, const CommitStep&) = default;
};

// A commit: its steps in the order the names are taken, the last being the
// set's first piece; once the last name leads to Last, the new set stands.
struct CommitPlan {
    std::vector<CommitStep> Steps;
    FileIdentity Last;
    std::vector<std::string> Stale; // removed once the new set stands
    friend bool operator==(const CommitPlan&, const CommitPlan&) = default;
};

// What an empty record holds.
std::string RecordHeading();
// The note that a run made the file Path.
std::string MadeNote(const std::string& Path);
// The record of Plan, whose names all lie in one folder.
std::string ComposeCommit(const CommitPlan& Plan);

struct RecordReading {
    std::vector<std::string> Made; // the files noted as made, as paths in Folder
    std::optional<CommitPlan> Commit; // a plan whole to its last line
};
// Reads a record found in Folder. A note cut short, or a plan whose end and
// sum are not all there (it never reached the device, so no rename was
// made), counts as absent.
RecordReading ReadRecord(std::string_view Text, const std::string& Folder);

// Puts every name of Plan back as it was before the commit: the new files
// removed, the earlier ones back under their names. Returns the failures;
// never throws.
std::vector<HostFailure> RollBack(FileServices& Files, const CommitPlan& Plan) noexcept;
// The new set stands: the earlier files and the stale pieces go. Returns the
// failures; never throws.
std::vector<HostFailure> FinishCommit(FileServices& Files, const CommitPlan& Plan) noexcept;

enum class Recovery {
    None, // the record held nothing to put right
    RolledBack, // the set's names are as before the stopped run
    Completed, // the stopped run's set stands, its leftovers removed
};

struct RecoveryResult {
    Recovery Done = Recovery::None;
    std::vector<HostFailure> Failures; // the record stays while there are any
};

// Puts right what the held Record tells of, in Folder (the folder of the
// record and of the set), and empties the record: removed when Removal
// says so, else left empty for the holder's own notes. Throws only when the
// record cannot be read.
enum class RecordAfter { Remove, KeepEmpty };
RecoveryResult PutRight(
    FileServices& Files, IntentRecord& Record, const std::string& Folder, RecordAfter After);

// The one line that tells the user what a recovery did to the set whose
// first piece is FirstPiece; empty when it did nothing.
std::string RecoveryMessage(Recovery Done, const std::string& FirstPiece);

// The message that refuses to touch a set another run is changing now.
std::string BusyMessage(const std::string& FirstPiece);

enum class SetState {
    Ready, // nothing left to put right: the set's names hold what they say
    Busy, // another run holds the set now
    Failed, // what a stopped run left could not all be put right yet
};

struct SetRecovery {
    SetState State = SetState::Ready;
    Recovery Done = Recovery::None;
    std::vector<HostFailure> Failures;
};

// Before a join or a check reads the set whose first piece is FirstPiece:
// when a stopped run left its record, puts the set right from it and
// removes it. A set without a record is not touched, and one on a medium
// that cannot be written is read as it is. Throws only for an interruption.
SetRecovery RecoverSet(FileServices& Files, const std::string& FirstPiece);

// The same, telling Host what was done (the recovery's one line), or why
// nothing can be (a run under way, the failures): true when the set may be
// read.
bool RecoverSetFor(HostServices& Host, const std::string& FirstPiece);

} // namespace fettarola
