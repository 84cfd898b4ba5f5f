// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Files on POSIX descriptors. Bytes move from file to file inside the kernel
// with copy_file_range where it is allowed, and through one fixed buffer
// where it is not, so memory does not grow with the files.

#include "host/host_services.h"
#include "system/system_files.h"

#include <string>
#include <vector>

namespace fettarola {

class PosixFiles final : public FileServices {
public:
    explicit PosixFiles(CopyMethod Method = CopyMethod::KernelFirst);
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    std::unique_ptr<ReadFile> OpenRead(const std::string& Path) override;
    std::unique_ptr<WrittenFile> CreateBeside(const std::string& Target, std::uint32_t Permissions,
        Placement Where = Placement::Temporary) override;
    std::unique_ptr<WrittenFile> StandardOutput() override;
    std::optional<FileIdentity> Identify(const std::string& Path) override;
    bool NameTaken(const std::string& Path) override;
    bool IsLink(const std::string& Path) override;
    std::string TemporaryBeside(const std::string& Path) override;
    void Rename(const std::string& From, const std::string& To, MoveRole Role) override;
    std::unique_ptr<IntentRecord> HoldIntentRecord(const std::string& Path) override;
    void Remove(const std::string& Path) override;
    void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) override;
    void FlushFolder(const std::string& Folder, MoveRole Role = MoveRole::Work) override;
    std::vector<std::string> TemporariesIn(const std::string& Folder) override;

    CopyMethod Method() const { return m_Method; }
    // The one buffer every copy through read and write uses; the handles
    // this service made use it and must not outlive it.
    std::vector<char>& CopyBuffer();

private:
    CopyMethod m_Method;
    std::vector<char> m_Buffer;
};

} // namespace fettarola
