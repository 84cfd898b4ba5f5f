#pragma once

// Numbered files on POSIX descriptors. Bytes move from file to file inside
// the kernel with copy_file_range where it is allowed, and through one
// fixed buffer where it is not, so memory does not grow with the files.

#include "host/host_services.h"

#include <array>
#include <string>
#include <vector>

namespace fettarola {

class PosixFiles final : public FileServices {
public:
    PosixFiles();
    ~PosixFiles() override;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    void Open(FileNumber Number, const std::string& Path) override;
    std::string OpenTemporary(const std::string& Target) override;
    std::int64_t Length(FileNumber Number) override;
    std::string Read(FileNumber Number, std::size_t Count) override;
    bool AtEnd(FileNumber Number) override;
    void Write(FileNumber Number, std::string_view Bytes) override;
    std::int64_t Copy(FileNumber From, FileNumber To, std::int64_t Count) override;
    void Close(FileNumber Number) override;
    void Release(FileNumber Number) noexcept override;
    FileIdentity Identify(FileNumber Number) override;
    std::optional<FileIdentity> Identify(const std::string& Path) override;
    void Rename(const std::string& From, const std::string& To) override;
    void Discard(const std::string& Path) noexcept override;

private:
    struct OpenFile {
        int Descriptor = -1;
        std::string Path;
    };
    OpenFile& Slot(FileNumber Number);
    OpenFile& OpenSlot(FileNumber Number);
    std::int64_t CopyThroughBuffer(OpenFile& Source, OpenFile& Target, std::int64_t Count);

    std::array<OpenFile, 2> Slots;
    std::vector<char> Buffer;
};

// True when Path names a regular file, links followed.
bool IsRegularFile(const std::string& Path);

} // namespace fettarola
