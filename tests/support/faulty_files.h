// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Real files that fail where a test says: an operation on a file whose
// path ends in a given text, or a disk that fills after so many bytes. It
// also counts the handles still open and lets a test act just before any
// operation (to make a link at a piece's name in the middle of a split).

#include "host/failures.h"
#include "system/system_files.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fettarola::testing {

// WriteAt is the header written over a piece's first bytes; Rename is a
// commit, SetAside and Restore the moves of an earlier file away from its
// name and back (a rename in the Work role and one in the CleanUp role,
// named by the file moved and by the name it gets back); Remove covers
// Discard and Remove; Record the intent record's writes.
enum class Operation {
    Open,
    Create,
    Read,
    Write,
    WriteAt,
    Copy,
    Flush,
    Close,
    Rename,
    SetAside,
    Restore,
    Remove,
    FlushFolder,
    Record,
};

class FaultyFiles final : public FileServices {
public:
    explicit FaultyFiles(CopyMethod Method = CopyMethod::KernelFirst);

    // Fails Operation on any file whose path ends in PathEnding: for a
    // written file its target's path, for Copy either the file read or the
    // file written, whichever matches.
    void FailOn(Operation Op, std::string PathEnding, FailureKind Kind);
    void ClearFaults() { m_Faults.clear(); }
    // The disk is full once this many bytes in all have gone into written
    // files.
    std::optional<std::int64_t> WrittenLimit;
    // Called before every operation with the path it concerns.
    std::function<void(Operation, const std::string&)> BeforeOperation;
    // Every path opened for reading, and every target created, in order.
    std::vector<std::string> Opened;
    // Handles made and not yet gone.
    int OpenHandles = 0;
    // Bytes that reached each written file so far, by target.
    std::map<std::string, std::int64_t> WrittenTo;

    std::unique_ptr<ReadFile> OpenRead(const std::string& Path) override;
    std::unique_ptr<WrittenFile> CreateBeside(const std::string& Target, std::uint32_t Permissions,
        Placement Where = Placement::Temporary) override;
    std::optional<FileIdentity> Identify(const std::string& Path) override
    {
        return m_Real->Identify(Path);
    }
    bool NameTaken(const std::string& Path) override { return m_Real->NameTaken(Path); }
    bool IsLink(const std::string& Path) override { return m_Real->IsLink(Path); }
    std::string TemporaryBeside(const std::string& Path) override
    {
        return m_Real->TemporaryBeside(Path);
    }
    void Rename(const std::string& From, const std::string& To, MoveRole Role) override;
    std::unique_ptr<IntentRecord> HoldIntentRecord(const std::string& Path) override;
    void Remove(const std::string& Path) override;
    void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) override;
    void FlushFolder(const std::string& Folder, MoveRole Role) override;
    std::vector<std::string> TemporariesIn(const std::string& Folder) override;
    // Names are the real files' names.
    NameCharacters CharactersOfNames() const override { return m_Real->CharactersOfNames(); }
    std::string HeaderTailFor(std::string_view Tail) const override
    {
        return m_Real->HeaderTailFor(Tail);
    }
    std::optional<std::string> TailFromHeader(std::string_view HeaderTail) const override
    {
        return m_Real->TailFromHeader(HeaderTail);
    }

    // Runs the hook, then throws when a fault matches.
    void Check(Operation Op, const std::string& Path);
    // Counts Bytes into the disk; throws "disk full" naming Path past the limit.
    void CountWritten(std::int64_t Bytes, const std::string& Path);
    std::int64_t Room() const;

private:
    struct Fault {
        Operation Op;
        std::string PathEnding;
        FailureKind Kind;
    };

    std::unique_ptr<FileServices> m_Real;
    std::vector<Fault> m_Faults;
    std::int64_t m_Written = 0;
};

} // namespace fettarola::testing
