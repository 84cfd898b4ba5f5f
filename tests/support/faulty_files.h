#pragma once

// Real POSIX files that fail where a test says: an operation on a file whose
// path ends in a given text, or a disk that fills after so many bytes.

#include "host/failures.h"
#include "host/posix_files.h"

#include <optional>
#include <string>
#include <vector>

namespace fettarola::testing {

enum class Operation { Open, Read, Write, Copy, Close, Rename };

class FaultyFiles final : public FileServices {
public:
    // Fails Operation on any file whose path ends in PathEnding; for Copy,
    // the file read from.
    void FailOn(Operation Op, std::string PathEnding, FailureKind Kind);
    // The disk is full once this many bytes in all have gone into file 2.
    std::optional<std::int64_t> WrittenLimit;
    // Every path opened, in order.
    std::vector<std::string> Opened;

    void Open(FileNumber Number, const std::string& Path) override;
    std::string OpenTemporary(const std::string& Target) override;
    std::int64_t Length(FileNumber Number) override { return Real.Length(Number); }
    std::string Read(FileNumber Number, std::size_t Count) override;
    bool AtEnd(FileNumber Number) override { return Real.AtEnd(Number); }
    void Write(FileNumber Number, std::string_view Bytes) override;
    std::int64_t Copy(FileNumber From, FileNumber To, std::int64_t Count) override;
    void Close(FileNumber Number) override;
    void Release(FileNumber Number) noexcept override;
    FileIdentity Identify(FileNumber Number) override { return Real.Identify(Number); }
    std::optional<FileIdentity> Identify(const std::string& Path) override
    {
        return Real.Identify(Path);
    }
    void Rename(const std::string& From, const std::string& To) override;
    void Discard(const std::string& Path) noexcept override { Real.Discard(Path); }

private:
    struct Fault {
        Operation Op;
        std::string PathEnding;
        FailureKind Kind;
    };
    void Check(Operation Op, const std::string& Path);
    std::string& PathOf(FileNumber Number);
    void CountWritten(std::int64_t Bytes);

    PosixFiles Real;
    std::vector<Fault> Faults;
    std::string Paths[2];
    std::int64_t Written = 0;
};

} // namespace fettarola::testing
