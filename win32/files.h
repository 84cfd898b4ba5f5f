// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Files on Win32 handles, through the wide API so that any name the file
// system holds can be reached. A file being read is shared for reading only:
// while it is split or joined nobody may change it, and a file that another
// program is writing is refused at once. Bytes move through one fixed buffer,
// so memory does not grow with the files.

#include "host/host_services.h"
#include "system/system_files.h"

#include <string>
#include <vector>

namespace fettarola {

class Win32Files final : public FileServices {
public:
    Win32Files() = default;
    Win32Files(const Win32Files&) = delete;
    Win32Files& operator=(const Win32Files&) = delete;

    std::unique_ptr<ReadFile> OpenRead(const std::string& Path) override;
    // The read-only attribute is not carried over from Permissions: the
    // owner keeps the right to write what it made, as on POSIX, so that a set
    // of a read-only source can be replaced by the next split.
    std::unique_ptr<WrittenFile> CreateBeside(const std::string& Target, std::uint32_t Permissions,
        Placement Where = Placement::Temporary) override;
    std::unique_ptr<WrittenFile> StandardOutput() override;
    std::optional<FileIdentity> Identify(const std::string& Path) override;
    bool NameTaken(const std::string& Path) override;
    // A reparse point: a symbolic link or a junction.
    bool IsLink(const std::string& Path) override;
    std::string TemporaryBeside(const std::string& Path) override;
    // A read-only file is renamed, but not removed: Remove refuses it, as
    // Windows' own tools do. A file held open without FILE_SHARE_DELETE
    // neither moves nor is replaced; the failure names that file.
    void Rename(const std::string& From, const std::string& To, MoveRole Role) override;
    // The record is held open without sharing: a second opener, in this
    // process or another, is refused until the handle goes, which the system
    // closes however the process ends.
    std::unique_ptr<IntentRecord> HoldIntentRecord(const std::string& Path) override;
    void Remove(const std::string& Path) override;
    void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) override;
    void FlushFolder(const std::string& Folder, MoveRole Role = MoveRole::Work) override;
    std::vector<std::string> TemporariesIn(const std::string& Folder) override;
    // A name is UTF-8 characters; the header keeps the name tail in the
    // system's ANSI code page, one byte a character, as Windows programs
    // always wrote it.
    NameCharacters CharactersOfNames() const override { return NameCharacters::Utf8; }
    std::string HeaderTailFor(std::string_view Tail) const override;
    std::optional<std::string> TailFromHeader(std::string_view HeaderTail) const override;

    // The one buffer every copy uses; the handles this service made use it
    // and must not outlive it.
    std::vector<char>& CopyBuffer();

private:
    std::vector<char> m_Buffer;
};

} // namespace fettarola
