#pragma once

// Files held in memory, by name: for the fuzz targets, which build a set of
// pieces from their input and must not touch the disk.

#include "host/host_services.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fettarola::testing {

class MemoryFiles final : public FileServices {
public:
    struct File {
        std::string Bytes;
        std::uint64_t Inode = 0;
    };

    // Puts a file under Name, replacing what was there.
    void Put(const std::string& Name, std::string Bytes);
    // The files by name; temporaries included while they exist.
    const std::map<std::string, std::shared_ptr<File>>& Files() const { return m_Files; }

    std::unique_ptr<ReadFile> OpenRead(const std::string& Path) override;
    std::unique_ptr<WrittenFile> CreateBeside(const std::string& Target, std::uint32_t Permissions,
        Placement Where = Placement::Temporary) override;
    std::optional<FileIdentity> Identify(const std::string& Path) override;
    std::unique_ptr<SetAsideFile> SetAside(const std::string& Path) override;
    // Also for the handles: a file is removed.
    void Remove(const std::string& Path) override { m_Files.erase(Path); }
    void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) override;
    void FlushFolder(const std::string& Folder) override;
    std::vector<std::string> TemporariesIn(const std::string& Folder) override;

    // For the handles: a file is renamed or removed.
    void Rename(const std::string& From, const std::string& To);

private:
    std::map<std::string, std::shared_ptr<File>> m_Files;
    std::uint64_t m_NextInode = 1;
};

} // namespace fettarola::testing
