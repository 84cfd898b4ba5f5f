// SPDX-License-Identifier: GPL-3.0-or-later

#include "posix/files.h"

#include "host/failures.h"
#include "system/copy_through_buffer.h"
#include "system/interruption.h"
#include "system/temporary_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola {

namespace {

// Fixed, so memory stays the same whatever the size of the files. A copy
// that is hashed goes through it: at 512 KiB a split of 1.8 GB took 7 %
// less time than at 128 KiB (fewer calls, and the bytes are hashed while
// they are still in the processor's cache).
constexpr std::size_t FallbackBufferSize = 512 * 1024;

// copy_file_range hands back at most this much per call anyway.
constexpr std::int64_t KernelChunk = std::int64_t(1) << 30;

// The kernel is asked to start writing a file's bytes to the device each
// time this many have gathered, and the rest when the file is closed. Large
// parts, so that a piece reaches the disk in few large requests: parts of
// 1 MiB cut each 1.9 MB piece in two, and the split took 0.25 s more on
// the disk than one request per piece.
constexpr std::int64_t WritebackPart = 8 << 20;

// Failures that can only be the written file's.
bool TargetSideFailure(int Error) { return Error == ENOSPC || Error == EDQUOT || Error == EFBIG; }

// A signal interrupts a system call that waits: the user asked to stop.
void RetryOrStop(int Error, const std::string& Path)
{
    if (Error != EINTR) throw FailureFromErrno(Error, Path);
    ThrowIfInterrupted();
}

// A file being created is made by the call itself: a name that leads
// nowhere means a folder on its path is missing, the path failure Windows
// gives in the same case.
void RetryOrStopCreating(int Error, const std::string& Path)
{
    if (Error == ENOENT) throw MakeFailure(FailureKind::PathNotFound, Path);
    RetryOrStop(Error, Path);
}

// A clean-up's call that a signal cut short is made again: it must finish
// whatever the user asked meanwhile. Returns the call's last result.
template <typename Call> int Uninterrupted(Call&& Run)
{
    int Result = 0;
    while ((Result = Run()) != 0 && errno == EINTR) { }
    return Result;
}

void WriteAll(int Descriptor, std::string_view Bytes, const std::string& Path)
{
    while (!Bytes.empty()) {
        const ssize_t Put = ::write(Descriptor, Bytes.data(), Bytes.size());
        if (Put < 0) {
            RetryOrStop(errno, Path);
            continue;
        }
        Bytes.remove_prefix(std::size_t(Put));
    }
}

// Asks the kernel to start writing Count bytes from Offset to the device now,
// without waiting: a large file then reaches a slow stick while it is
// written, progress follows what the device took, and the flush before its
// name is short. Only a hint: where the system refuses it, the flush does
// the work.
void StartWriteback(int Descriptor, std::int64_t Offset, std::int64_t Count)
{
#ifdef SYNC_FILE_RANGE_WRITE
    if (Count > 0)
        ::sync_file_range(Descriptor, off_t(Offset), off_t(Count), SYNC_FILE_RANGE_WRITE);
#else
    (void)Descriptor;
    (void)Offset;
    (void)Count;
#endif
}

// Reads up to Count bytes into Bytes; fewer only at the end of the file.
std::size_t ReadUpTo(int Descriptor, char* Bytes, std::size_t Count, const std::string& Path)
{
    std::size_t Done = 0;
    while (Done < Count) {
        const ssize_t Got = ::read(Descriptor, Bytes + Done, Count - Done);
        if (Got < 0) {
            RetryOrStop(errno, Path);
            continue;
        }
        if (Got == 0) break;
        Done += std::size_t(Got);
    }
    return Done;
}

struct stat StatusOf(int Descriptor, const std::string& Path)
{
    struct stat Status;
    if (::fstat(Descriptor, &Status) != 0) throw FailureFromErrno(errno, Path);
    return Status;
}

class PosixReadFile final : public ReadFile {
public:
    PosixReadFile(int Descriptor, std::string Path)
        : m_Descriptor(Descriptor)
        , m_Path(std::move(Path))
    {
    }
    // What the file was when opened: its type, length, identity and mode.
    void Examine() { m_Status = StatusOf(m_Descriptor, m_Path); }
    const struct stat& Status() const { return m_Status; }
    ~PosixReadFile() override { ::close(m_Descriptor); }
    PosixReadFile(const PosixReadFile&) = delete;
    PosixReadFile& operator=(const PosixReadFile&) = delete;

    const std::string& Path() const override { return m_Path; }
    std::int64_t Length() override { return m_Status.st_size; }
    std::string Read(std::size_t Count) override
    {
        ThrowIfInterrupted();
        std::string Bytes(Count, '\0');
        Bytes.resize(ReadUpTo(m_Descriptor, Bytes.data(), Count, m_Path));
        return Bytes;
    }
    std::size_t ReadInto(char* Bytes, std::size_t Count) override
    {
        ThrowIfInterrupted();
        return ReadUpTo(m_Descriptor, Bytes, Count, m_Path);
    }
    FileIdentity Identity() override
    {
        return { std::uint64_t(m_Status.st_dev), std::uint64_t(m_Status.st_ino) };
    }
    std::uint32_t Permissions() override { return std::uint32_t(m_Status.st_mode & 07777); }
    FileStamp Stamp() override
    {
        const struct stat Now = StatusOf(m_Descriptor, m_Path);
        return { std::int64_t(Now.st_size),
            std::int64_t(Now.st_mtim.tv_sec) * 1000000000 + Now.st_mtim.tv_nsec };
    }
    int Descriptor() const { return m_Descriptor; }

private:
    int m_Descriptor;
    std::string m_Path;
    struct stat m_Status = {};
};

// Moves up to Count bytes from Source to the descriptor Target through
// Files' one buffer, Watcher seeing each byte; failures of the target name
// TargetName. Returns how many, fewer only at the end of Source.
std::int64_t CopyIntoDescriptor(PosixFiles& Files, ReadFile& Source, std::int64_t Count,
    ByteWatcher* Watcher, int Target, const std::string& TargetName)
{
    auto* Posix = dynamic_cast<PosixReadFile*>(&Source);
    return CopyThroughBuffer(
        Files.CopyBuffer(), Source, Posix != nullptr, Count,
        [&](char* Bytes, std::size_t Want) {
            return ReadUpTo(Posix->Descriptor(), Bytes, Want, Source.Path());
        },
        [&](std::string_view Bytes) {
            if (Watcher != nullptr) Watcher->See(Bytes);
            WriteAll(Target, Bytes, TargetName);
        });
}

class PosixWrittenFile final : public WrittenFile {
public:
    PosixWrittenFile(PosixFiles& Files, int Descriptor, std::string Temporary, std::string Target,
        std::optional<FileIdentity> Replaced)
        : m_Files(Files)
        , m_Descriptor(Descriptor)
        , m_Temporary(std::move(Temporary))
        , m_Target(std::move(Target))
        , m_Replaces(Replaced)
        , m_Identity(StatusOf(Descriptor, m_Target))
    {
    }
    ~PosixWrittenFile() override
    {
        if (m_Descriptor >= 0) ::close(m_Descriptor);
        if (!m_Committed && !m_Temporary.empty()) ::unlink(m_Temporary.c_str());
    }
    PosixWrittenFile(const PosixWrittenFile&) = delete;
    PosixWrittenFile& operator=(const PosixWrittenFile&) = delete;

    const std::string& Target() const override { return m_Target; }
    const std::string& Name() const override { return m_Committed ? m_Target : m_Temporary; }
    std::optional<FileIdentity> Replaces() const override { return m_Replaces; }

    void Write(std::string_view Bytes) override
    {
        ThrowIfInterrupted();
        WriteAll(OpenDescriptor(), Bytes, m_Target);
        Written(std::int64_t(Bytes.size()));
    }

    void WriteAt(std::int64_t Offset, std::string_view Bytes) override
    {
        ThrowIfInterrupted();
        const int Descriptor = ReopenedDescriptor();
        while (!Bytes.empty()) {
            const ssize_t Put = ::pwrite(Descriptor, Bytes.data(), Bytes.size(), off_t(Offset));
            if (Put < 0) {
                RetryOrStop(errno, m_Target);
                continue;
            }
            Bytes.remove_prefix(std::size_t(Put));
            Offset += Put;
        }
    }

    std::int64_t CopyFrom(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher) override
    {
        ThrowIfInterrupted();
        const std::int64_t Moved = Move(Source, Count, Watcher);
        Written(Moved);
        return Moved;
    }

    void Flush() override
    {
        ThrowIfInterrupted();
        // fdatasync writes the bytes and whatever reading them back needs
        // (the length), and waits for the device.
        while (::fdatasync(ReopenedDescriptor()) != 0)
            RetryOrStop(errno, m_Target);
        m_WrittenBack = m_Position;
    }

private:
    // The bytes that went in since the last hint start on their way to the
    // device once a part's worth has gathered.
    void Written(std::int64_t Count)
    {
        m_Position += Count;
        if (m_Position - m_WrittenBack >= WritebackPart) {
            StartWriteback(m_Descriptor, m_WrittenBack, m_Position - m_WrittenBack);
            m_WrittenBack = m_Position;
        }
    }

    std::int64_t Move(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher)
    {
        auto* Posix = dynamic_cast<PosixReadFile*>(&Source);
        // Bytes that must be seen pass through the buffer: the kernel's copy
        // would hide them. Hashing them on a second thread, while the copy
        // goes on, made a split slower here: the bytes cross between two
        // processors' caches, and each hand-over wakes a sleeping thread.
        if (Posix == nullptr || Watcher != nullptr || m_Files.Method() == CopyMethod::BufferOnly)
            return CopyThroughBuffer(Source, Count, Watcher);
        const int Target = OpenDescriptor();
        std::int64_t Done = 0;
        while (Done < Count) {
            const std::size_t Chunk = std::size_t(std::min(Count - Done, KernelChunk));
            const ssize_t Moved
                = ::copy_file_range(Posix->Descriptor(), nullptr, Target, nullptr, Chunk, 0);
            if (Moved > 0) {
                Done += Moved;
                continue;
            }
            if (Moved < 0 && errno == EINTR) {
                ThrowIfInterrupted();
                continue;
            }
            if (Moved < 0 && TargetSideFailure(errno)) throw FailureFromErrno(errno, m_Target);
            // Refused, failed, or nothing moved. The kernel does not say which
            // file failed, and some files report no length to it: the plain
            // reads and writes of the fallback tell the end for certain and
            // name the file that fails, if it fails again.
            return Done + CopyThroughBuffer(Source, Count - Done, nullptr);
        }
        return Done;
    }

public:
    void Close() override
    {
        if (m_Descriptor < 0) return;
        if (m_Position > m_WrittenBack) {
            StartWriteback(m_Descriptor, m_WrittenBack, m_Position - m_WrittenBack);
            m_WrittenBack = m_Position;
        }
        const int Descriptor = m_Descriptor;
        m_Descriptor = -1;
        // After EINTR the descriptor is gone on Linux: closing again could
        // close a file that someone else has just opened.
        if (::close(Descriptor) != 0 && errno != EINTR) throw FailureFromErrno(errno, m_Target);
    }

    void Commit() override
    {
        Close();
        if (m_Committed || m_Temporary.empty()) throw MakeFailure(FailureKind::InvalidArgument);
        ThrowIfInterrupted();
        // A file made under its target's name already bears it.
        if (m_Temporary != m_Target && ::rename(m_Temporary.c_str(), m_Target.c_str()) != 0)
            throw FailureFromErrno(errno, m_Target);
        m_Committed = true;
    }

    void Discard() override
    {
        if (m_Descriptor >= 0) {
            ::close(m_Descriptor);
            m_Descriptor = -1;
        }
        const std::string Name = m_Committed ? m_Target : m_Temporary;
        if (Name.empty()) return;
        if (Uninterrupted([&] { return ::unlink(Name.c_str()); }) != 0 && errno != ENOENT)
            throw FailureFromErrno(errno, Name);
        m_Temporary.clear();
        m_Committed = false;
    }

    std::unique_ptr<ReadFile> ReadBack() override
    {
        const std::string& Name = m_Committed ? m_Target : m_Temporary;
        if (Name.empty()) throw MakeFailure(FailureKind::InvalidArgument, m_Target);
        std::unique_ptr<ReadFile> File = m_Files.OpenRead(Name);
        const FileIdentity Made { std::uint64_t(m_Identity.st_dev),
            std::uint64_t(m_Identity.st_ino) };
        if (File->Identity() != Made) throw MakeFailure(FailureKind::FileNotFound, m_Target);
        return File;
    }

private:
    // The file open again after Close, for a header written last or a flush
    // made once many files are written: by the name it bears now, and only
    // if that name still leads to the file this handle made.
    int ReopenedDescriptor()
    {
        if (m_Descriptor >= 0) return m_Descriptor;
        const std::string& Name = m_Committed ? m_Target : m_Temporary;
        if (Name.empty()) throw MakeFailure(FailureKind::InvalidArgument, m_Target);
        int Descriptor = -1;
        while (
            (Descriptor = ::open(Name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY)) < 0)
            RetryOrStop(errno, m_Target);
        struct stat Now;
        if (::fstat(Descriptor, &Now) != 0 || Now.st_dev != m_Identity.st_dev
            || Now.st_ino != m_Identity.st_ino) {
            ::close(Descriptor);
            throw MakeFailure(FailureKind::FileNotFound, m_Target);
        }
        m_Descriptor = Descriptor;
        return m_Descriptor;
    }

    int OpenDescriptor() const
    {
        if (m_Descriptor < 0) throw MakeFailure(FailureKind::InvalidArgument, m_Target);
        return m_Descriptor;
    }

    std::int64_t CopyThroughBuffer(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher)
    {
        return CopyIntoDescriptor(m_Files, Source, Count, Watcher, OpenDescriptor(), m_Target);
    }

    PosixFiles& m_Files;
    int m_Descriptor;
    std::string m_Temporary;
    std::string m_Target;
    std::optional<FileIdentity> m_Replaces;
    bool m_Committed = false;
    struct stat m_Identity; // the file as made, to know it again when reopened
    std::int64_t m_Position = 0; // bytes written by Write and CopyFrom
    std::int64_t m_WrittenBack = 0; // of which the kernel was asked to write back
};

// The intent record: a descriptor held with flock, which the kernel lets go
// of when the process ends however it ends, so a killed run never leaves a
// set locked. Notes go into a shared mapping of the file: a store there is in
// the system's cache of the file at once, where the next run reads it even
// after a SIGKILL, and costs no system call, where a split notes a file for
// every piece. A note may then be followed by zeros up to the mapping's end,
// which Read leaves out.
class PosixIntentRecord final : public IntentRecord {
public:
    PosixIntentRecord(int Descriptor, std::string Path)
        : m_Descriptor(Descriptor)
        , m_Path(std::move(Path))
    {
    }
    ~PosixIntentRecord() override
    {
        Unmap();
        ::close(m_Descriptor);
    }
    PosixIntentRecord(const PosixIntentRecord&) = delete;
    PosixIntentRecord& operator=(const PosixIntentRecord&) = delete;

    std::string Read() override
    {
        std::string Text;
        char Part[4096];
        for (off_t At = 0;;) {
            const ssize_t Got = ::pread(m_Descriptor, Part, sizeof Part, At);
            if (Got < 0) {
                if (errno == EINTR) continue;
                throw FailureFromErrno(errno, m_Path);
            }
            if (Got == 0) break;
            Text.append(Part, std::size_t(Got));
            At += Got;
        }
        // No name holds a NUL byte: the first one ends what was noted.
        return Text.substr(0, Text.find('\0'));
    }
    void Append(std::string_view Bytes) override
    {
        if (m_Used + Bytes.size() > m_Mapped && !Map(m_Used + Bytes.size())) {
            // Where the file cannot be mapped, a note costs a write.
            WriteAll(m_Descriptor, Bytes, m_Path);
            return;
        }
        std::memcpy(static_cast<char*>(m_Map) + m_Used, Bytes.data(), Bytes.size());
        m_Used += Bytes.size();
    }
    void Replace(std::string_view Bytes) override
    {
        Unmap();
        if (Uninterrupted([&] { return ::ftruncate(m_Descriptor, 0); }) != 0)
            throw FailureFromErrno(errno, m_Path);
        WriteAll(m_Descriptor, Bytes, m_Path);
        if (Uninterrupted([&] { return ::fdatasync(m_Descriptor); }) != 0)
            throw FailureFromErrno(errno, m_Path);
    }
    void Remove() override
    {
        if (Uninterrupted([&] { return ::unlink(m_Path.c_str()); }) != 0 && errno != ENOENT)
            throw FailureFromErrno(errno, m_Path);
    }

private:
    // Maps the file with room for at least Needed bytes of notes, the ones
    // it holds first; false where the system cannot, with nothing changed.
    bool Map(std::size_t Needed)
    {
        if (m_Map == nullptr) m_Used = std::size_t(StatusOf(m_Descriptor, m_Path).st_size);
        const std::size_t Size = std::max({ Needed, m_Used + 1, 2 * m_Mapped, MapStep });
        const std::size_t Rounded = (Size + MapStep - 1) / MapStep * MapStep;
        Unmap();
        if (Uninterrupted([&] { return ::ftruncate(m_Descriptor, off_t(Rounded)); }) != 0)
            throw FailureFromErrno(errno, m_Path);
        void* Map = ::mmap(nullptr, Rounded, PROT_READ | PROT_WRITE, MAP_SHARED, m_Descriptor, 0);
        if (Map == MAP_FAILED) {
            if (Uninterrupted([&] { return ::ftruncate(m_Descriptor, off_t(m_Used)); }) != 0)
                throw FailureFromErrno(errno, m_Path);
            return false;
        }
        m_Map = Map;
        m_Mapped = Rounded;
        return true;
    }
    void Unmap() noexcept
    {
        if (m_Map != nullptr) ::munmap(m_Map, m_Mapped);
        m_Map = nullptr;
        m_Mapped = 0;
    }

    static constexpr std::size_t MapStep = 64 * 1024;
    int m_Descriptor;
    std::string m_Path;
    void* m_Map = nullptr;
    std::size_t m_Mapped = 0; // bytes of the file mapped
    std::size_t m_Used = 0; // of which notes, while mapped
};

FileIdentity IdentityOf(const struct stat& Status)
{
    return { std::uint64_t(Status.st_dev), std::uint64_t(Status.st_ino) };
}

// What may be replaced by a new file: nothing, a link (the link goes, what it
// leads to is untouched) or a regular file that the user could write in
// place. Returns the file the name leads to, links followed, when there is
// one: one lstat for the common case, a name that is free or a file.
std::optional<FileIdentity> CheckReplaceable(const std::string& Target)
{
    struct stat Status;
    if (::lstat(Target.c_str(), &Status) != 0) return std::nullopt;
    if (S_ISLNK(Status.st_mode)) {
        if (::stat(Target.c_str(), &Status) != 0) return std::nullopt;
        return IdentityOf(Status);
    }
    if (S_ISDIR(Status.st_mode)) throw MakeFailure(FailureKind::IsFolder, Target);
    if (!S_ISREG(Status.st_mode)) throw MakeFailure(FailureKind::NotRegularFile, Target);
    if (::faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
        throw FailureFromErrno(errno, Target);
    return IdentityOf(Status);
}

// Whether a listed entry is a folder, links not followed.
bool IsFolderEntry(DIR* Listing, const dirent& Entry)
{
    if (Entry.d_type != DT_UNKNOWN) return Entry.d_type == DT_DIR;
    // Some file systems leave the type to be asked for.
    struct stat Status;
    return ::fstatat(::dirfd(Listing), Entry.d_name, &Status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(Status.st_mode);
}

// The standard output, for a join that writes there: descriptor 1 as the
// program was given it, never closed here (the program's end flushes and
// checks its streams). A reader that goes away ends the program with
// SIGPIPE, as it ends cat.
class PosixStandardOutput final : public WrittenFile {
public:
    explicit PosixStandardOutput(PosixFiles& Files)
        : m_Files(Files)
    {
#ifdef F_SETPIPE_SZ
        // A pipe that takes a whole buffer at once costs the writer fewer
        // waits for its reader; where the system refuses, the pipe stays as
        // it was, only slower.
        struct stat Status;
        if (::fstat(STDOUT_FILENO, &Status) == 0 && S_ISFIFO(Status.st_mode))
            ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, int(FallbackBufferSize));
#endif
    }

    const std::string& Target() const override { return m_Name; }
    const std::string& Name() const override { return m_Name; }
    std::optional<FileIdentity> Replaces() const override { return std::nullopt; }
    void Write(std::string_view Bytes) override { WriteAll(STDOUT_FILENO, Bytes, m_Name); }
    void WriteAt(std::int64_t, std::string_view) override
    {
        throw MakeFailure(FailureKind::InvalidArgument, m_Name);
    }
    std::int64_t CopyFrom(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher) override
    {
        return CopyIntoDescriptor(m_Files, Source, Count, Watcher, STDOUT_FILENO, m_Name);
    }
    // A file behind the output reaches the device as any joined file does;
    // a pipe or a terminal has nothing to flush.
    void Flush() override
    {
        struct stat Status;
        if (::fstat(STDOUT_FILENO, &Status) != 0 || !S_ISREG(Status.st_mode)) return;
        if (::fdatasync(STDOUT_FILENO) != 0) throw FailureFromErrno(errno, m_Name);
    }
    void Close() override { }
    void Commit() override { }
    void Discard() override { }
    // Bytes that went out are gone.
    std::unique_ptr<ReadFile> ReadBack() override
    {
        throw MakeFailure(FailureKind::InvalidArgument, "standard output");
    }

private:
    PosixFiles& m_Files;
    std::string m_Name = "standard output";
};

} // namespace

PosixFiles::PosixFiles(CopyMethod Method)
    : m_Method(Method)
{
}

std::vector<char>& PosixFiles::CopyBuffer()
{
    if (m_Buffer.empty()) m_Buffer.resize(FallbackBufferSize);
    return m_Buffer;
}

std::unique_ptr<ReadFile> PosixFiles::OpenRead(const std::string& Path)
{
    ThrowIfInterrupted();
    // Without O_NONBLOCK opening a FIFO waits for a writer: the type is
    // checked on the opened file before anything waits. Reads of a regular
    // file never wait, so the flag can stay.
    int Descriptor = -1;
    while ((Descriptor = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) < 0)
        RetryOrStop(errno, Path);
    auto File = std::make_unique<PosixReadFile>(Descriptor, Path);
    File->Examine();
    if (S_ISDIR(File->Status().st_mode)) throw MakeFailure(FailureKind::IsFolder, Path);
    if (!S_ISREG(File->Status().st_mode)) throw MakeFailure(FailureKind::NotRegularFile, Path);
    return File;
}

std::unique_ptr<ReadFile> OpenStandardInput()
{
    // A copy of the descriptor, which the file closes when it goes.
    const int Descriptor = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (Descriptor < 0) throw FailureFromErrno(errno, "standard input");
    auto File = std::make_unique<PosixReadFile>(Descriptor, "standard input");
    File->Examine();
    // A pipe of 1 MiB rather than 64 KiB: the writer and this program take
    // turns far less often. Only a hint; a pipe that stays small still works.
    if (S_ISFIFO(File->Status().st_mode)) ::fcntl(Descriptor, F_SETPIPE_SZ, 1 << 20);
    return File;
}

std::unique_ptr<WrittenFile> PosixFiles::CreateBeside(
    const std::string& Target, std::uint32_t Permissions, Placement Where)
{
    ThrowIfInterrupted();
    // The kernel takes the umask off the mode; the owner keeps what it needs
    // to write the file and read it back.
    const mode_t Mode = mode_t(Permissions & 0777) | S_IRUSR | S_IWUSR;
    if (Where == Placement::TargetWhenFree) {
        // O_EXCL fails on any name that is taken, a link included: then the
        // file is made as a temporary, as for any other target.
        const int Descriptor
            = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Descriptor >= 0)
            return std::make_unique<PosixWrittenFile>(
                *this, Descriptor, Target, Target, std::nullopt);
        if (errno != EEXIST) RetryOrStopCreating(errno, Target);
    }
    const std::optional<FileIdentity> Replaced = CheckReplaceable(Target);
    const std::string Folder = FolderOf(Target);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        std::string Temporary = TemporaryName(Folder);
        const int Descriptor
            = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Descriptor >= 0)
            return std::make_unique<PosixWrittenFile>(
                *this, Descriptor, Temporary, Target, Replaced);
        if (errno != EEXIST) RetryOrStopCreating(errno, Target);
    }
    throw MakeFailure(FailureKind::FileExists, Target);
}

std::unique_ptr<WrittenFile> PosixFiles::StandardOutput()
{
    return std::make_unique<PosixStandardOutput>(*this);
}

std::optional<FileIdentity> PosixFiles::Identify(const std::string& Path)
{
    struct stat Status;
    if (::stat(Path.c_str(), &Status) != 0) return std::nullopt;
    return FileIdentity { std::uint64_t(Status.st_dev), std::uint64_t(Status.st_ino) };
}

bool PosixFiles::NameTaken(const std::string& Path)
{
    struct stat Status;
    if (::lstat(Path.c_str(), &Status) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FailureFromErrno(errno, Path);
}

bool PosixFiles::IsLink(const std::string& Path)
{
    struct stat Status;
    return ::lstat(Path.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode);
}

std::string PosixFiles::TemporaryBeside(const std::string& Path)
{
    const std::string Folder = FolderOf(Path);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        std::string Temporary = TemporaryName(Folder);
        struct stat Taken;
        if (::lstat(Temporary.c_str(), &Taken) != 0 && errno == ENOENT) return Temporary;
    }
    throw MakeFailure(FailureKind::FileExists, Path);
}

void PosixFiles::Rename(const std::string& From, const std::string& To, MoveRole Role)
{
    if (Role == MoveRole::Work) ThrowIfInterrupted();
    if (Uninterrupted([&] { return ::rename(From.c_str(), To.c_str()); }) != 0)
        throw FailureFromErrno(errno, errno == ENOENT ? From : To);
}

std::unique_ptr<IntentRecord> PosixFiles::HoldIntentRecord(const std::string& Path)
{
    ThrowIfInterrupted();
    // The holder removes the record while it holds it: a run that opened the
    // file just before may lock one that no longer bears the name, and
    // tries again.
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        int Descriptor = -1;
        while ((Descriptor = ::open(Path.c_str(),
                    O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666))
            < 0)
            RetryOrStopCreating(errno, Path);
        auto Record = std::make_unique<PosixIntentRecord>(Descriptor, Path);
        if (Uninterrupted([&] { return ::flock(Descriptor, LOCK_EX | LOCK_NB); }) != 0) {
            if (errno == EWOULDBLOCK) return nullptr;
            throw FailureFromErrno(errno, Path);
        }
        const struct stat Held = StatusOf(Descriptor, Path);
        if (!S_ISREG(Held.st_mode)) throw MakeFailure(FailureKind::NotRegularFile, Path);
        struct stat Named;
        if (::lstat(Path.c_str(), &Named) == 0 && Named.st_dev == Held.st_dev
            && Named.st_ino == Held.st_ino)
            return Record;
    }
    throw MakeFailure(FailureKind::FileExists, Path);
}

void PosixFiles::Remove(const std::string& Path)
{
    if (Uninterrupted([&] { return ::unlink(Path.c_str()); }) != 0 && errno != ENOENT)
        throw FailureFromErrno(errno, Path);
}

namespace {

// Opens the folder Name and runs Sync on it; returns the error Sync met, 0
// when none.
int SyncFolder(const std::string& Name, int (*Sync)(int), MoveRole Role = MoveRole::Work)
{
    if (Role == MoveRole::Work) ThrowIfInterrupted();
    int Descriptor = -1;
    while ((Descriptor = ::open(Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0)
        RetryOrStop(errno, Name);
    int Result = 0;
    while ((Result = Sync(Descriptor)) != 0 && errno == EINTR) { }
    const int Error = Result != 0 ? errno : 0;
    ::close(Descriptor);
    return Error;
}

} // namespace

void PosixFiles::FlushAll(const std::vector<WrittenFile*>& /*Written*/, const std::string& Folder)
{
    // One flush of the whole file system costs what one file's does, where
    // a flush per piece would pay the device's round trip a thousand times.
    // Other programs' bytes on the same file system go with ours, as they
    // would with sync.
    const std::string Name = Folder.empty() ? std::string(".") : Folder;
    if (const int Error = SyncFolder(Name, ::syncfs); Error != 0)
        throw FailureFromErrno(Error, Name);
}

void PosixFiles::FlushFolder(const std::string& Folder, MoveRole Role)
{
    const std::string Name = Folder.empty() ? std::string(".") : Folder;
    // Some file systems cannot flush a folder at all; their names are as
    // durable as they can make them.
    if (const int Error = SyncFolder(Name, ::fsync, Role);
        Error != 0 && Error != EINVAL && Error != ENOTSUP)
        throw FailureFromErrno(Error, Name);
}

std::vector<std::string> PosixFiles::TemporariesIn(const std::string& Folder)
{
    std::vector<std::string> Found;
    DIR* Listing = ::opendir(Folder.empty() ? "." : Folder.c_str());
    if (Listing == nullptr) return Found;
    while (const dirent* Entry = ::readdir(Listing)) {
        const std::string_view Name = Entry->d_name;
        // A folder is never one of ours; a link set aside is.
        if (IsTemporaryName(Name) && !IsFolderEntry(Listing, *Entry))
            Found.push_back(Folder + std::string(Name));
    }
    ::closedir(Listing);
    std::sort(Found.begin(), Found.end());
    return Found;
}

bool IsRegularFile(const std::string& Path)
{
    struct stat Status;
    return ::stat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode);
}

std::unique_ptr<FileServices> MakeSystemFiles(CopyMethod Method)
{
    return std::make_unique<PosixFiles>(Method);
}

std::string FolderOf(const std::string& Path)
{
    const auto Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

} // namespace fettarola
