#include "host/posix_files.h"

#include "host/failures.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola {

namespace {

// Large enough that the fallback costs few system calls, and fixed, so
// memory stays the same whatever the size of the files.
constexpr std::size_t FallbackBufferSize = 128 * 1024;

// copy_file_range hands back at most this much per call anyway.
constexpr std::int64_t KernelChunk = std::int64_t(1) << 30;

// Where copy_file_range says one of these, read and write still work:
// another file system, a device such as /dev/full, an old kernel.
bool CopyRefused(int Error)
{
    return Error == EXDEV || Error == ENOSYS || Error == EINVAL || Error == EOPNOTSUPP
        || Error == EBADF || Error == ETXTBSY || Error == EPERM;
}

// Folder ends in "/".
std::string TemporaryName(const std::string& Folder)
{
    static std::mt19937_64 Generator(std::random_device {}()
        ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string Name = Folder + ".fettarola-";
    for (int I = 0; I < 8; ++I)
        Name += Letters[Generator() % (sizeof Letters - 1)];
    return Name + ".tmp";
}

void WriteAll(int Descriptor, std::string_view Bytes, const std::string& Path)
{
    while (!Bytes.empty()) {
        const ssize_t Put = ::write(Descriptor, Bytes.data(), Bytes.size());
        if (Put < 0 && errno == EINTR) continue;
        if (Put < 0) throw FailureFromErrno(errno, Path);
        Bytes.remove_prefix(std::size_t(Put));
    }
}

} // namespace

PosixFiles::PosixFiles() = default;

PosixFiles::~PosixFiles()
{
    Release(FileNumber::Read);
    Release(FileNumber::Written);
}

PosixFiles::OpenFile& PosixFiles::Slot(FileNumber Number)
{
    return Slots[Number == FileNumber::Read ? 0 : 1];
}

PosixFiles::OpenFile& PosixFiles::OpenSlot(FileNumber Number)
{
    OpenFile& File = Slot(Number);
    if (File.Descriptor < 0) throw MakeFailure(FailureKind::InvalidArgument);
    return File;
}

void PosixFiles::Open(FileNumber Number, const std::string& Path)
{
    OpenFile& File = Slot(Number);
    if (File.Descriptor >= 0) throw MakeFailure(FailureKind::InvalidArgument, File.Path);
    const int Flags = Number == FileNumber::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    const int Descriptor = ::open(Path.c_str(), Flags | O_CLOEXEC, 0666);
    if (Descriptor < 0) throw FailureFromErrno(errno, Path);
    File = { Descriptor, Path };
}

std::string PosixFiles::OpenTemporary(const std::string& Target)
{
    const auto Slash = Target.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "." : Target.substr(0, Slash + 1);
    OpenFile& File = Slot(FileNumber::Written);
    if (File.Descriptor >= 0) throw MakeFailure(FailureKind::InvalidArgument, File.Path);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        std::string Path = TemporaryName(Folder);
        const int Descriptor = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Descriptor >= 0) {
            File = { Descriptor, Target };
            return Path;
        }
        if (errno != EEXIST) throw FailureFromErrno(errno, Target);
    }
    throw MakeFailure(FailureKind::FileExists, Target);
}

std::int64_t PosixFiles::Length(FileNumber Number)
{
    OpenFile& File = OpenSlot(Number);
    struct stat Status;
    if (::fstat(File.Descriptor, &Status) != 0) throw FailureFromErrno(errno, File.Path);
    return Status.st_size;
}

std::string PosixFiles::Read(FileNumber Number, std::size_t Count)
{
    OpenFile& File = OpenSlot(Number);
    std::string Bytes(Count, '\0');
    std::size_t Done = 0;
    while (Done < Count) {
        const ssize_t Got = ::read(File.Descriptor, Bytes.data() + Done, Count - Done);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) throw FailureFromErrno(errno, File.Path);
        if (Got == 0) break;
        Done += std::size_t(Got);
    }
    Bytes.resize(Done);
    return Bytes;
}

bool PosixFiles::AtEnd(FileNumber Number)
{
    OpenFile& File = OpenSlot(Number);
    const off_t Position = ::lseek(File.Descriptor, 0, SEEK_CUR);
    if (Position < 0) throw FailureFromErrno(errno, File.Path);
    return Position >= Length(Number);
}

void PosixFiles::Write(FileNumber Number, std::string_view Bytes)
{
    OpenFile& File = OpenSlot(Number);
    WriteAll(File.Descriptor, Bytes, File.Path);
}

std::int64_t PosixFiles::Copy(FileNumber From, FileNumber To, std::int64_t Count)
{
    OpenFile& Source = OpenSlot(From);
    OpenFile& Target = OpenSlot(To);
    std::int64_t Done = 0;
    while (Done < Count) {
        const std::size_t Chunk = std::size_t(std::min(Count - Done, KernelChunk));
        const ssize_t Moved
            = ::copy_file_range(Source.Descriptor, nullptr, Target.Descriptor, nullptr, Chunk, 0);
        if (Moved > 0) {
            Done += Moved;
            continue;
        }
        if (Moved < 0 && errno == EINTR) continue;
        if (Moved < 0 && !CopyRefused(errno)) {
            // The kernel does not say which side failed: a full disk or a
            // quota is the target's, anything else is taken as the source's.
            const int Error = errno;
            const bool TargetSide = Error == ENOSPC || Error == EDQUOT || Error == EFBIG;
            throw FailureFromErrno(Error, TargetSide ? Target.Path : Source.Path);
        }
        // Refused, or nothing moved: some files report no length to the
        // kernel, so only a plain read can tell the end for certain.
        return Done + CopyThroughBuffer(Source, Target, Count - Done);
    }
    return Done;
}

std::int64_t PosixFiles::CopyThroughBuffer(OpenFile& Source, OpenFile& Target, std::int64_t Count)
{
    if (Buffer.empty()) Buffer.resize(FallbackBufferSize);
    std::int64_t Done = 0;
    while (Done < Count) {
        const std::size_t Want = std::size_t(std::min<std::int64_t>(Count - Done, Buffer.size()));
        const ssize_t Got = ::read(Source.Descriptor, Buffer.data(), Want);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) throw FailureFromErrno(errno, Source.Path);
        if (Got == 0) break;
        WriteAll(Target.Descriptor, std::string_view(Buffer.data(), std::size_t(Got)), Target.Path);
        Done += Got;
    }
    return Done;
}

void PosixFiles::Close(FileNumber Number)
{
    OpenFile& File = Slot(Number);
    if (File.Descriptor < 0) return;
    const int Descriptor = File.Descriptor;
    const std::string Path = File.Path;
    File = {};
    // After EINTR the descriptor is gone on Linux: closing again could
    // close a file that someone else has just opened.
    if (::close(Descriptor) != 0 && errno != EINTR) throw FailureFromErrno(errno, Path);
}

void PosixFiles::Release(FileNumber Number) noexcept
{
    OpenFile& File = Slot(Number);
    if (File.Descriptor >= 0) ::close(File.Descriptor);
    File = {};
}

FileIdentity PosixFiles::Identify(FileNumber Number)
{
    OpenFile& File = OpenSlot(Number);
    struct stat Status;
    if (::fstat(File.Descriptor, &Status) != 0) throw FailureFromErrno(errno, File.Path);
    return { std::uint64_t(Status.st_dev), std::uint64_t(Status.st_ino) };
}

std::optional<FileIdentity> PosixFiles::Identify(const std::string& Path)
{
    struct stat Status;
    if (::stat(Path.c_str(), &Status) != 0) return std::nullopt;
    return FileIdentity { std::uint64_t(Status.st_dev), std::uint64_t(Status.st_ino) };
}

void PosixFiles::Rename(const std::string& From, const std::string& To)
{
    if (::rename(From.c_str(), To.c_str()) != 0) throw FailureFromErrno(errno, To);
}

void PosixFiles::Discard(const std::string& Path) noexcept { ::unlink(Path.c_str()); }

bool IsRegularFile(const std::string& Path)
{
    struct stat Status;
    return ::stat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode);
}

} // namespace fettarola
