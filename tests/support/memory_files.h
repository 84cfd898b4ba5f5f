// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Files held in memory, by name: for the fuzz targets, which build a set of
// pieces from their input and must not touch the disk. They count every
// operation and can be told to fail, or to be interrupted, at a chosen one,
// so that a fuzz target reaches every step of a split's rollback.

#include "host/host_services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::testing {

// What a planned fault does to the operation it falls on.
enum class FaultKind {
    // The operation fails with an input/output error naming its file and
    // does nothing; the next one runs as usual.
    Failure,
    // The user asks to stop: this operation and every later one throw
    // Interrupted, as a real host does once a signal is caught. A clean-up
    // never does (see OperationRole): the interruption waits for the next
    // operation that may throw it.
    Interruption,
    // The program is killed before this operation: it and every later one
    // throw Killed, and no handle does anything as it goes, as after a
    // SIGKILL; the files stay as they are, and a hold on a record is let
    // go. Revive brings the files back to life for the next run.
    Kill,
};

// What a killed program's operations throw: nothing in the engine knows it.
struct Killed { };

// A clean-up is what a rollback must be able to finish: WrittenFile::Discard,
// a rename in the CleanUp role, FileServices::Remove and IntentRecord::Remove. It may fail, it is
// never interrupted.
enum class OperationRole { Work, CleanUp };

struct MetFault {
    std::int64_t Number = 0; // the operation's, counted as OperationCount counts
    FaultKind Kind = FaultKind::Failure;
    OperationRole Role = OperationRole::Work;
    std::string Operation; // its name: "Commit", "Restore", ...
    std::string Path; // the file it concerned
};

class MemoryFiles final : public FileServices {
public:
    struct File {
        std::string Bytes;
        std::uint64_t Inode = 0;
        std::int64_t Version = 0; // a test that writes into an open file counts it up
    };

    // Puts a file under Name, replacing what was there. No operation: a
    // test lays out its files with it.
    void Put(const std::string& Name, std::string Bytes);
    // The files by name; temporaries included while they exist.
    const std::map<std::string, std::shared_ptr<File>>& Files() const { return m_Files; }
    // What went to the standard output, in order: bytes that went there
    // stay, whatever happens after.
    std::string Sent;

    // Operation number At, counted from 0 since the last ResetFaults (or
    // since the files were made), meets Kind. Faults add up.
    void PlanFault(std::int64_t At, FaultKind Kind);
    // Drops the planned faults, the faults met and an interruption under
    // way, and counts operations from 0 again.
    void ResetFaults();
    // Operations counted so far: every OpenRead, Read, CreateBeside, Write,
    // WriteAt, CopyFrom, Flush, Close, Commit, Discard, Rename, Remove,
    // FlushAll, FlushFolder, HoldIntentRecord and the record's Read, Append,
    // Replace and Remove (the standard output's Commit and Discard do
    // nothing, and are not counted). Identify, IsLink, NameTaken,
    // TemporaryBeside and TemporariesIn only look, and are not counted.
    std::int64_t OperationCount() const { return m_Operations; }
    // The planned faults that operations have met so far, in order.
    const std::vector<MetFault>& FaultsMet() const { return m_Met; }
    // Called before every counted operation, with its number, name and file.
    std::function<void(std::int64_t, std::string_view, const std::string&)> BeforeOperation;

    std::unique_ptr<ReadFile> OpenRead(const std::string& Path) override;
    std::unique_ptr<WrittenFile> CreateBeside(const std::string& Target, std::uint32_t Permissions,
        Placement Where = Placement::Temporary) override;
    std::unique_ptr<WrittenFile> StandardOutput() override;
    std::optional<FileIdentity> Identify(const std::string& Path) override;
    bool IsLink(const std::string&) override { return false; }
    std::string TemporaryBeside(const std::string& Path) override;
    void Rename(const std::string& From, const std::string& To, MoveRole Role) override;
    std::unique_ptr<IntentRecord> HoldIntentRecord(const std::string& Path) override;

    // After a kill: the files work again, for the run that comes next.
    void Revive() { m_Dead = false; }
    bool Dead() const { return m_Dead; }
    // A record held now, by name.
    bool Holds(const std::string& Path) const { return m_Held.count(Path) != 0; }
    void LetGo(const std::string& Path) { m_Held.erase(Path); }
    void Remove(const std::string& Path) override;
    void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) override;
    void FlushFolder(const std::string& Folder, MoveRole Role) override;
    std::vector<std::string> TemporariesIn(const std::string& Folder) override;

    // For the handles: counts an operation on Path and throws the fault
    // planned for it, if any. A stream's split reads its pieces back on two
    // threads: they count one at a time.
    void Count(std::string_view Operation, const std::string& Path, OperationRole Role);
    // For the handles: a file is renamed, or removed, without counting.
    void Move(const std::string& From, const std::string& To);
    void Erase(const std::string& Path) { m_Files.erase(Path); }

private:
    std::map<std::string, std::shared_ptr<File>> m_Files;
    std::uint64_t m_NextInode = 1;
    std::int64_t m_Operations = 0;
    std::map<std::int64_t, FaultKind> m_Planned;
    std::vector<MetFault> m_Met;
    bool m_Interrupted = false;
    bool m_Dead = false;
    std::set<std::string> m_Held;
    std::recursive_mutex m_Counting; // a hook may call operations of its own
};

} // namespace fettarola::testing
