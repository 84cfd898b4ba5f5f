// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32/files.h"

#include "host/failures.h"
#include "system/copy_through_buffer.h"
#include "system/interruption.h"
#include "system/temporary_name.h"
#include "win32/paths.h"

#include <algorithm>
#include <optional>
#include <windows.h>
#include <winternl.h>

namespace fettarola {

namespace {

// Large enough that a copy costs few system calls, and fixed, so memory
// stays the same whatever the size of the files.
constexpr std::size_t CopyBufferSize = 1024 * 1024;

// ReadFile and WriteFile count in 32 bits.
constexpr std::size_t LargestCall = std::size_t(1) << 30;

HostFailure LastFailure(const std::string& Path)
{
    return FailureFromWin32Error(::GetLastError(), Path);
}

void WriteAll(HANDLE File, std::string_view Bytes, const std::string& Path)
{
    while (!Bytes.empty()) {
        DWORD Put = 0;
        const DWORD Want = DWORD(std::min(Bytes.size(), LargestCall));
        if (!::WriteFile(File, Bytes.data(), Want, &Put, nullptr)) throw LastFailure(Path);
        if (Put == 0) throw MakeFailure(FailureKind::InputOutput, Path);
        Bytes.remove_prefix(Put);
    }
}

// Reads up to Count bytes into Bytes; fewer only at the end of the file.
std::size_t ReadUpTo(HANDLE File, char* Bytes, std::size_t Count, const std::string& Path)
{
    std::size_t Done = 0;
    while (Done < Count) {
        DWORD Got = 0;
        const DWORD Want = DWORD(std::min(Count - Done, LargestCall));
        if (!::ReadFile(File, Bytes + Done, Want, &Got, nullptr)) {
            // A pipe whose writer has gone ends there.
            const DWORD Error = ::GetLastError();
            if (Error == ERROR_HANDLE_EOF || Error == ERROR_BROKEN_PIPE) break;
            throw LastFailure(Path);
        }
        if (Got == 0) break;
        Done += Got;
    }
    return Done;
}

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE File, const std::string& Path)
{
    BY_HANDLE_FILE_INFORMATION Information;
    if (!::GetFileInformationByHandle(File, &Information)) throw LastFailure(Path);
    return Information;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& Information)
{
    return { Information.dwVolumeSerialNumber,
        (std::uint64_t(Information.nFileIndexHigh) << 32) | Information.nFileIndexLow };
}

// The file's number on its volume. A file made here is known again, when
// reopened by its name in the same folder, by that number alone: its
// volume cannot have changed. Asking for it alone spares the volume's
// serial number, which the system reads from the volume on every call
// (under Wine about 0.7 ms, three times a piece).
// Nothing when the system cannot tell it.
std::optional<std::uint64_t> IndexOf(HANDLE File)
{
    IO_STATUS_BLOCK Status {};
    FILE_INTERNAL_INFORMATION Internal {};
    if (::NtQueryInformationFile(File, &Status, &Internal, sizeof Internal, FileInternalInformation)
        < 0)
        return std::nullopt;
    return std::uint64_t(Internal.IndexNumber.QuadPart);
}

class Win32ReadFile final : public ReadFile {
public:
    Win32ReadFile(HANDLE File, std::string Path)
        : m_File(File)
        , m_Path(std::move(Path))
    {
    }
    ~Win32ReadFile() override { ::CloseHandle(m_File); }
    Win32ReadFile(const Win32ReadFile&) = delete;
    Win32ReadFile& operator=(const Win32ReadFile&) = delete;

    const std::string& Path() const override { return m_Path; }
    std::int64_t Length() override
    {
        LARGE_INTEGER Size;
        if (!::GetFileSizeEx(m_File, &Size)) throw LastFailure(m_Path);
        return Size.QuadPart;
    }
    std::string Read(std::size_t Count) override
    {
        ThrowIfInterrupted();
        std::string Bytes(Count, '\0');
        Bytes.resize(ReadUpTo(m_File, Bytes.data(), Count, m_Path));
        return Bytes;
    }
    std::size_t ReadInto(char* Bytes, std::size_t Count) override
    {
        ThrowIfInterrupted();
        return ReadUpTo(m_File, Bytes, Count, m_Path);
    }
    FileIdentity Identity() override { return IdentityOf(InformationOf(m_File, m_Path)); }
    // Windows has one right to tell: whether the file may be written.
    std::uint32_t Permissions() override
    {
        return (InformationOf(m_File, m_Path).dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0
            ? 0444
            : 0666;
    }
    // The length, and the last write time the system keeps for the open
    // file, in its 100-nanosecond units.
    FileStamp Stamp() override
    {
        FILE_BASIC_INFO Basic {};
        if (!::GetFileInformationByHandleEx(m_File, FileBasicInfo, &Basic, sizeof Basic))
            throw LastFailure(m_Path);
        return { Length(), Basic.LastWriteTime.QuadPart };
    }
    HANDLE Handle() const { return m_File; }

private:
    HANDLE m_File;
    std::string m_Path;
};

// Moves up to Count bytes from Source to the handle Target through Files'
// one buffer, Watcher seeing each byte; failures of the target name
// TargetName. Returns how many, fewer only at the end of Source.
std::int64_t CopyIntoHandle(Win32Files& Files, ReadFile& Source, std::int64_t Count,
    ByteWatcher* Watcher, HANDLE Target, const std::string& TargetName)
{
    auto* Win32 = dynamic_cast<Win32ReadFile*>(&Source);
    return CopyThroughBuffer(
        Files.CopyBuffer(), Source, Win32 != nullptr, Count,
        [&](char* Bytes, std::size_t Want) {
            return ReadUpTo(Win32->Handle(), Bytes, Want, Source.Path());
        },
        [&](std::string_view Bytes) {
            if (Watcher != nullptr) Watcher->See(Bytes);
            WriteAll(Target, Bytes, TargetName);
        });
}

class Win32WrittenFile final : public WrittenFile {
public:
    Win32WrittenFile(Win32Files& Files, HANDLE File, std::string Temporary, std::string Target,
        std::optional<FileIdentity> Replaced)
        : m_Files(Files)
        , m_File(File)
        , m_Temporary(std::move(Temporary))
        , m_Target(std::move(Target))
        , m_Replaces(Replaced)
        , m_Index(IndexOf(File))
    {
    }
    ~Win32WrittenFile() override
    {
        if (m_File != INVALID_HANDLE_VALUE) ::CloseHandle(m_File);
        if (!m_Committed && !m_Temporary.empty()) {
            try {
                ::DeleteFileW(SystemPath(m_Temporary).c_str());
            } catch (const HostFailure&) {
                // The name was made here from a valid folder: it converts.
            }
        }
    }
    Win32WrittenFile(const Win32WrittenFile&) = delete;
    Win32WrittenFile& operator=(const Win32WrittenFile&) = delete;

    const std::string& Target() const override { return m_Target; }
    const std::string& Name() const override { return m_Committed ? m_Target : m_Temporary; }
    std::optional<FileIdentity> Replaces() const override { return m_Replaces; }

    void Write(std::string_view Bytes) override
    {
        ThrowIfInterrupted();
        m_Unflushed = true;
        WriteAll(OpenHandle(), Bytes, m_Target);
    }

    void WriteAt(std::int64_t Offset, std::string_view Bytes) override
    {
        ThrowIfInterrupted();
        const HANDLE File = ReopenedHandle();
        m_Unflushed = true;
        LARGE_INTEGER Here {};
        LARGE_INTEGER There {};
        There.QuadPart = Offset;
        if (!::SetFilePointerEx(File, LARGE_INTEGER {}, &Here, FILE_CURRENT)
            || !::SetFilePointerEx(File, There, nullptr, FILE_BEGIN))
            throw LastFailure(m_Target);
        WriteAll(File, Bytes, m_Target);
        if (!::SetFilePointerEx(File, Here, nullptr, FILE_BEGIN)) throw LastFailure(m_Target);
    }

    std::int64_t CopyFrom(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher) override
    {
        m_Unflushed = true;
        return CopyIntoHandle(m_Files, Source, Count, Watcher, OpenHandle(), m_Target);
    }

    // A file closed since its last flush, with nothing written since, is on
    // the device already: only whether its name still leads to it is
    // checked, as a flush through the name would.
    void Flush() override
    {
        ThrowIfInterrupted();
        if (m_File == INVALID_HANDLE_VALUE && !m_Unflushed) {
            CheckStillNamed();
            return;
        }
        if (!::FlushFileBuffers(ReopenedHandle())) throw LastFailure(m_Target);
        m_Unflushed = false;
    }

    // A file is flushed before its handle goes when bytes were written since
    // its last flush. The pieces are flushed once all are written, then
    // again once their headers are: each file would otherwise be opened
    // again, by its name, for each of those flushes, which under Wine costs
    // more than the flushes themselves. A flush made sooner keeps every
    // promise one made later did.
    void Close() override
    {
        if (m_File == INVALID_HANDLE_VALUE) return;
        const HANDLE File = m_File;
        m_File = INVALID_HANDLE_VALUE;
        if (m_Unflushed && !::FlushFileBuffers(File)) {
            const HostFailure Failure = LastFailure(m_Target);
            ::CloseHandle(File);
            throw Failure;
        }
        m_Unflushed = false;
        if (!::CloseHandle(File)) throw LastFailure(m_Target);
    }

    void Commit() override
    {
        Close();
        if (m_Committed || m_Temporary.empty()) throw MakeFailure(FailureKind::InvalidArgument);
        ThrowIfInterrupted();
        // Replaces a file or a link at the name in one step; what a link led
        // to is left alone. Written through, the new name is on the disk
        // when the call returns. A file made under its target's name bears
        // it.
        if (m_Temporary != m_Target
            && !::MoveFileExW(SystemPath(m_Temporary).c_str(), SystemPath(m_Target).c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw LastFailure(m_Target);
        m_Committed = true;
    }

    void Discard() override
    {
        if (m_File != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_File);
            m_File = INVALID_HANDLE_VALUE;
        }
        const std::string Name = m_Committed ? m_Target : m_Temporary;
        if (Name.empty()) return;
        if (!::DeleteFileW(SystemPath(Name).c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            throw LastFailure(Name);
        m_Temporary.clear();
        m_Committed = false;
    }

    std::unique_ptr<ReadFile> ReadBack() override
    {
        const std::string& Name = m_Committed ? m_Target : m_Temporary;
        if (Name.empty()) throw MakeFailure(FailureKind::InvalidArgument, m_Target);
        const HANDLE File = ::CreateFileW(SystemPath(Name).c_str(), GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (File == INVALID_HANDLE_VALUE) throw LastFailure(m_Target);
        auto Read = std::make_unique<Win32ReadFile>(File, m_Target);
        if (!m_Index || IndexOf(Read->Handle()) != m_Index)
            throw MakeFailure(FailureKind::FileNotFound, m_Target);
        return Read;
    }

private:
    // The file open again after Close, for a header written last or a
    // flush made once every piece is written: by the name it bears now,
    // and only if that name still leads to the file this handle made.
    HANDLE ReopenedHandle()
    {
        if (m_File != INVALID_HANDLE_VALUE) return m_File;
        const std::string& Name = m_Committed ? m_Target : m_Temporary;
        if (Name.empty()) throw MakeFailure(FailureKind::InvalidArgument, m_Target);
        const HANDLE File = ::CreateFileW(SystemPath(Name).c_str(), GENERIC_WRITE, 0, nullptr,
            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (File == INVALID_HANDLE_VALUE) throw LastFailure(m_Target);
        if (!m_Index || IndexOf(File) != m_Index) {
            ::CloseHandle(File);
            throw MakeFailure(FailureKind::FileNotFound, m_Target);
        }
        m_File = File;
        return m_File;
    }

    // Throws FileNotFound unless the name the file bears now leads to it.
    // No access is asked: no sharing forbids the look.
    void CheckStillNamed() const
    {
        const std::string& Name = m_Committed ? m_Target : m_Temporary;
        if (Name.empty()) throw MakeFailure(FailureKind::InvalidArgument, m_Target);
        const HANDLE File = ::CreateFileW(SystemPath(Name).c_str(), 0,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (File == INVALID_HANDLE_VALUE) throw LastFailure(m_Target);
        const bool Same = m_Index && IndexOf(File) == m_Index;
        ::CloseHandle(File);
        if (!Same) throw MakeFailure(FailureKind::FileNotFound, m_Target);
    }

    HANDLE OpenHandle() const
    {
        if (m_File == INVALID_HANDLE_VALUE)
            throw MakeFailure(FailureKind::InvalidArgument, m_Target);
        return m_File;
    }

    Win32Files& m_Files;
    HANDLE m_File;
    std::string m_Temporary;
    std::string m_Target;
    std::optional<FileIdentity> m_Replaces;
    // The file as made, to know it again when reopened; nothing when the
    // system could not tell, and then a reopened file is never taken for it.
    std::optional<std::uint64_t> m_Index;
    bool m_Committed = false;
    // Bytes may have been written since the last flush; a new file has not
    // been flushed at all.
    bool m_Unflushed = true;
};

// What may be replaced by a new file: nothing, a link (the link goes, what it
// leads to is untouched) or a regular file that is neither read-only nor held
// open by a program that does not let it be replaced. Checked before anything
// is written, so that a long split does not end in a refusal.
void CheckReplaceable(const std::string& Target, const std::wstring& Wide)
{
    const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw MakeFailure(FailureKind::IsFolder, Target);
    if ((Attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw MakeFailure(FailureKind::AccessDenied, Target);
    // Asking for the right to delete meets the same sharing rules as the
    // replacement will; devices such as NUL are no disk file.
    const HANDLE File = ::CreateFileW(Wide.c_str(), DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (File == INVALID_HANDLE_VALUE) throw LastFailure(Target);
    const DWORD Type = ::GetFileType(File);
    ::CloseHandle(File);
    if (Type != FILE_TYPE_DISK) throw MakeFailure(FailureKind::NotRegularFile, Target);
}

// A folder of its own, not a link to one: links of either kind are names
// like any file's.
bool IsFolderItself(DWORD Attributes)
{
    return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Nothing bears a name whose file, or whose folder, is missing.
bool NameIsFree(DWORD Error)
{
    return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND;
}

// Removes the name Wide: a file, or a link, never what it leads to. A link
// to a folder goes as a folder does, which leaves the folder it leads to
// alone. Returns the error, NO_ERROR when it went.
DWORD RemoveName(const std::wstring& Wide)
{
    if (::DeleteFileW(Wide.c_str())) return NO_ERROR;
    const DWORD Error = ::GetLastError();
    const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
    if (Error == ERROR_ACCESS_DENIED && Attributes != INVALID_FILE_ATTRIBUTES
        && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (::RemoveDirectoryW(Wide.c_str())) return NO_ERROR;
        return ::GetLastError();
    }
    return Error;
}

// Which file a failed rename of From to To is about: the one that was
// missing, is a folder, or is held open by a program that does not let it
// be moved. Error is what the rename said.
HostFailure RenameFailure(DWORD Error, const std::string& From, const std::wstring& WideFrom,
    const std::string& To, const std::wstring& WideTo)
{
    if (NameIsFree(Error)) return FailureFromWin32Error(Error, From);
    const DWORD Attributes = ::GetFileAttributesW(WideTo.c_str());
    if (Attributes != INVALID_FILE_ATTRIBUTES && IsFolderItself(Attributes))
        return MakeFailure(FailureKind::IsFolder, To);
    if (Error == ERROR_ACCESS_DENIED || Error == ERROR_SHARING_VIOLATION) {
        // Asking for the right to delete From meets the same sharing rules
        // as its move did: when it is refused, From is the file held.
        const HANDLE File = ::CreateFileW(WideFrom.c_str(), DELETE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (File == INVALID_HANDLE_VALUE) return LastFailure(From);
        ::CloseHandle(File);
    }
    return FailureFromWin32Error(Error, To);
}

// The standard output, for a join that writes there: the handle as the
// program was given it, never closed here. A pipe whose reader went away
// fails the next write, naming the output.
class Win32StandardOutput final : public WrittenFile {
public:
    explicit Win32StandardOutput(Win32Files& Files)
        : m_Files(Files)
    {
    }

    const std::string& Target() const override { return m_Name; }
    const std::string& Name() const override { return m_Name; }
    std::optional<FileIdentity> Replaces() const override { return std::nullopt; }
    void Write(std::string_view Bytes) override { WriteAll(Handle(), Bytes, m_Name); }
    void WriteAt(std::int64_t, std::string_view) override
    {
        throw MakeFailure(FailureKind::InvalidArgument, m_Name);
    }
    std::int64_t CopyFrom(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher) override
    {
        return CopyIntoHandle(m_Files, Source, Count, Watcher, Handle(), m_Name);
    }
    // A file behind the output reaches the device as any joined file does;
    // a pipe or a console has nothing to flush.
    void Flush() override
    {
        const HANDLE Output = Handle();
        if (::GetFileType(Output) != FILE_TYPE_DISK) return;
        if (!::FlushFileBuffers(Output)) throw LastFailure(m_Name);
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
    HANDLE Handle() const
    {
        const HANDLE Output = ::GetStdHandle(STD_OUTPUT_HANDLE);
        if (Output == INVALID_HANDLE_VALUE || Output == nullptr)
            throw MakeFailure(FailureKind::InvalidArgument, m_Name);
        return Output;
    }

    Win32Files& m_Files;
    std::string m_Name = "standard output";
};

// The intent record: a handle that shares nothing, so that while it is open
// no other opener gets the file, and which the system closes however the
// process ends, so a killed run never leaves a set locked. It may delete
// the file, so that the record goes while it is still held.
class Win32IntentRecord final : public IntentRecord {
public:
    Win32IntentRecord(HANDLE File, std::string Path)
        : m_File(File)
        , m_Path(std::move(Path))
    {
    }
    ~Win32IntentRecord() override { ::CloseHandle(m_File); }
    Win32IntentRecord(const Win32IntentRecord&) = delete;
    Win32IntentRecord& operator=(const Win32IntentRecord&) = delete;

    std::string Read() override
    {
        MoveTo(0, FILE_BEGIN);
        std::string Text;
        char Part[4096];
        for (;;) {
            const std::size_t Got = ReadUpTo(m_File, Part, sizeof Part, m_Path);
            Text.append(Part, Got);
            if (Got < sizeof Part) break;
        }
        // No name holds a NUL byte: the first one ends what was noted. A
        // record noted on Linux, through a mapping, may end in zeros.
        return Text.substr(0, Text.find('\0'));
    }
    void Append(std::string_view Bytes) override
    {
        MoveTo(0, FILE_END);
        WriteAll(m_File, Bytes, m_Path);
    }
    void Replace(std::string_view Bytes) override
    {
        MoveTo(0, FILE_BEGIN);
        if (!::SetEndOfFile(m_File)) throw LastFailure(m_Path);
        WriteAll(m_File, Bytes, m_Path);
        if (!::FlushFileBuffers(m_File)) throw LastFailure(m_Path);
    }
    // The name goes when the handle does; until then every opener is
    // refused, as while the record is held, so no other run slips in
    // between.
    void Remove() override
    {
        FILE_DISPOSITION_INFO Disposition { TRUE };
        if (!::SetFileInformationByHandle(
                m_File, FileDispositionInfo, &Disposition, sizeof Disposition))
            throw LastFailure(m_Path);
    }

private:
    void MoveTo(std::int64_t Offset, DWORD From)
    {
        LARGE_INTEGER Distance {};
        Distance.QuadPart = Offset;
        if (!::SetFilePointerEx(m_File, Distance, nullptr, From)) throw LastFailure(m_Path);
    }

    HANDLE m_File;
    std::string m_Path;
};

} // namespace

std::vector<char>& Win32Files::CopyBuffer()
{
    if (m_Buffer.empty()) m_Buffer.resize(CopyBufferSize);
    return m_Buffer;
}

std::unique_ptr<ReadFile> Win32Files::OpenRead(const std::string& Path)
{
    ThrowIfInterrupted();
    const std::wstring Wide = SystemPath(Path);
    // Backup semantics lets a folder open too, so that it is told from a
    // file the user may not read.
    const HANDLE File = ::CreateFileW(Wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        const DWORD Error = ::GetLastError();
        const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw MakeFailure(FailureKind::IsFolder, Path);
        throw FailureFromWin32Error(Error, Path);
    }
    auto Opened = std::make_unique<Win32ReadFile>(File, Path);
    // Consoles, pipes and devices are refused before anything waits on them.
    const DWORD Type = ::GetFileType(File);
    if (Type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) throw LastFailure(Path);
    if (Type != FILE_TYPE_DISK) throw MakeFailure(FailureKind::NotRegularFile, Path);
    if ((InformationOf(File, Path).dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw MakeFailure(FailureKind::IsFolder, Path);
    return Opened;
}

std::unique_ptr<ReadFile> OpenStandardInput()
{
    // A handle of its own, which the file closes when it goes.
    HANDLE Input = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_INPUT_HANDLE),
            ::GetCurrentProcess(), &Input, 0, FALSE, DUPLICATE_SAME_ACCESS))
        throw LastFailure("standard input");
    return std::make_unique<Win32ReadFile>(Input, "standard input");
}

std::unique_ptr<WrittenFile> Win32Files::CreateBeside(
    const std::string& Target, std::uint32_t Permissions, Placement Where)
{
    (void)Permissions;
    ThrowIfInterrupted();
    if (Where == Placement::TargetWhenFree) {
        // CREATE_NEW fails on any name that is taken: then the file is made
        // as a temporary, as for any other target.
        const HANDLE File = ::CreateFileW(SystemPath(Target).c_str(), GENERIC_WRITE, 0, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File != INVALID_HANDLE_VALUE)
            return std::make_unique<Win32WrittenFile>(*this, File, Target, Target, std::nullopt);
        const DWORD Error = ::GetLastError();
        if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS)
            throw FailureFromWin32Error(Error, Target);
    }
    CheckReplaceable(Target, SystemPath(Target));
    const std::optional<FileIdentity> Replaced = Identify(Target);
    const std::string Folder = FolderOf(Target);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        std::string Temporary = TemporaryName(Folder);
        // Nobody else may open it while it is written: it is nobody's yet.
        const HANDLE File = ::CreateFileW(SystemPath(Temporary).c_str(), GENERIC_WRITE, 0, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File != INVALID_HANDLE_VALUE)
            return std::make_unique<Win32WrittenFile>(*this, File, Temporary, Target, Replaced);
        const DWORD Error = ::GetLastError();
        if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS)
            throw FailureFromWin32Error(Error, Target);
    }
    throw MakeFailure(FailureKind::FileExists, Target);
}

std::unique_ptr<WrittenFile> Win32Files::StandardOutput()
{
    return std::make_unique<Win32StandardOutput>(*this);
}

std::optional<FileIdentity> Win32Files::Identify(const std::string& Path)
{
    std::wstring Wide;
    try {
        Wide = SystemPath(Path);
    } catch (const HostFailure&) {
        return std::nullopt;
    }
    // No access asked: only the attributes are read, which no sharing
    // forbids.
    const HANDLE File
        = ::CreateFileW(Wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (File == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION Information;
    const bool Known = ::GetFileInformationByHandle(File, &Information) != 0;
    ::CloseHandle(File);
    if (!Known) return std::nullopt;
    return IdentityOf(Information);
}

bool Win32Files::NameTaken(const std::string& Path)
{
    std::wstring Wide;
    try {
        Wide = SystemPath(Path);
    } catch (const HostFailure&) {
        // No file can bear a name the system cannot spell.
        return false;
    }
    // The attributes of the name itself: a link's own, whatever it leads to.
    if (::GetFileAttributesW(Wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD Error = ::GetLastError();
    if (NameIsFree(Error)) return false;
    throw FailureFromWin32Error(Error, Path);
}

std::string Win32Files::HeaderTailFor(std::string_view Tail) const
{
    return CodePageTail(Tail, ::GetACP());
}

std::optional<std::string> Win32Files::TailFromHeader(std::string_view HeaderTail) const
{
    return Utf8FromCodePageTail(HeaderTail, ::GetACP());
}

std::unique_ptr<FileServices> MakeSystemFiles(CopyMethod Method)
{
    (void)Method;
    return std::make_unique<Win32Files>();
}

bool IsRegularFile(const std::string& Path)
{
    std::wstring Wide;
    try {
        Wide = SystemPath(Path);
    } catch (const HostFailure&) {
        return false;
    }
    // Opened, links followed, for nothing but its kind.
    HANDLE File
        = ::CreateFileW(Wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (File == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION Information {};
    const bool Regular = ::GetFileType(File) == FILE_TYPE_DISK
        && ::GetFileInformationByHandle(File, &Information)
        && (Information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    ::CloseHandle(File);
    return Regular;
}

std::string FolderOf(const std::string& Path)
{
    const auto Separator = Path.find_last_of("/\\");
    if (Separator != std::string::npos) return Path.substr(0, Separator + 1);
    // "C:prova.zip" is prova.zip in drive C's current folder.
    if (Path.size() >= 2 && Path[1] == ':') return Path.substr(0, 2);
    return {};
}

bool Win32Files::IsLink(const std::string& Path)
{
    std::wstring Wide;
    try {
        Wide = SystemPath(Path);
    } catch (const HostFailure&) {
        return false;
    }
    const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES
        && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string Win32Files::TemporaryBeside(const std::string& Path)
{
    const std::string Folder = FolderOf(Path);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        std::string Temporary = TemporaryName(Folder);
        if (::GetFileAttributesW(SystemPath(Temporary).c_str()) == INVALID_FILE_ATTRIBUTES
            && NameIsFree(::GetLastError()))
            return Temporary;
    }
    throw MakeFailure(FailureKind::FileExists, Path);
}

void Win32Files::Rename(const std::string& From, const std::string& To, MoveRole Role)
{
    if (Role == MoveRole::Work) ThrowIfInterrupted();
    const std::wstring WideFrom = SystemPath(From);
    const std::wstring WideTo = SystemPath(To);
    const DWORD Attributes = ::GetFileAttributesW(WideFrom.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) throw LastFailure(From);
    // MoveFileEx would move a whole folder.
    if (IsFolderItself(Attributes)) throw MakeFailure(FailureKind::IsFolder, From);
    // A rename moves the name, never what a link leads to, and replaces a
    // file or a link at To in one step. Written through, the new name is on
    // the disk when the call returns.
    if (!::MoveFileExW(
            WideFrom.c_str(), WideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw RenameFailure(::GetLastError(), From, WideFrom, To, WideTo);
}

std::unique_ptr<IntentRecord> Win32Files::HoldIntentRecord(const std::string& Path)
{
    ThrowIfInterrupted();
    const std::wstring Wide = SystemPath(Path);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        // Opened as it is, a link included, never what a link leads to.
        const HANDLE File = ::CreateFileW(Wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (File != INVALID_HANDLE_VALUE) {
            auto Record = std::make_unique<Win32IntentRecord>(File, Path);
            if (::GetFileType(File) != FILE_TYPE_DISK
                || (InformationOf(File, Path).dwFileAttributes
                       & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
                    != 0)
                throw MakeFailure(FailureKind::NotRegularFile, Path);
            return Record;
        }
        const DWORD Error = ::GetLastError();
        if (Error == ERROR_SHARING_VIOLATION) return nullptr;
        const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && IsFolderItself(Attributes))
            throw MakeFailure(FailureKind::IsFolder, Path);
        if (Error != ERROR_ACCESS_DENIED && Error != ERROR_DELETE_PENDING)
            throw FailureFromWin32Error(Error, Path);
        // A record that its holder removed keeps its name until the holder
        // lets go of it, and Windows refuses every opening meanwhile, even
        // one that asks for no access (Wine reports the sharing instead).
        // A record that is only forbidden to this user still opens so.
        const HANDLE Look
            = ::CreateFileW(Wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (Look != INVALID_HANDLE_VALUE) {
            ::CloseHandle(Look);
            throw FailureFromWin32Error(Error, Path);
        }
        const DWORD LookError = ::GetLastError();
        if (LookError == ERROR_ACCESS_DENIED || LookError == ERROR_DELETE_PENDING) return nullptr;
        // Gone meanwhile, or never there and not to be made by this user:
        // the next attempt tells.
        if (!NameIsFree(LookError)) throw FailureFromWin32Error(Error, Path);
    }
    throw FailureFromWin32Error(ERROR_ACCESS_DENIED, Path);
}

void Win32Files::Remove(const std::string& Path)
{
    const std::wstring Wide = SystemPath(Path);
    const DWORD Error = RemoveName(Wide);
    if (Error == NO_ERROR || NameIsFree(Error)) return;
    // Windows refuses a folder as it refuses a file it protects: the user is
    // told which it was, as on POSIX.
    const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
    if (Attributes != INVALID_FILE_ATTRIBUTES && IsFolderItself(Attributes))
        throw MakeFailure(FailureKind::IsFolder, Path);
    throw FailureFromWin32Error(Error, Path);
}

void Win32Files::FlushAll(const std::vector<WrittenFile*>& Written, const std::string& /*Folder*/)
{
    // Windows flushes a file at a time: there is no flush of a whole
    // volume that an ordinary user may ask for.
    for (WrittenFile* File : Written)
        File->Flush();
}

void Win32Files::FlushFolder(const std::string& Folder, MoveRole Role)
{
    if (Role == MoveRole::Work) ThrowIfInterrupted();
    // "" is the current folder, and "C:" drive C's current one.
    std::string Name = Folder;
    if (Name.empty() || (Name.size() == 2 && Name[1] == ':')) Name += ".";
    // A folder opens only with backup semantics; flushing asks for the right
    // to write, which on a folder is the right to add names to it.
    const HANDLE Handle = ::CreateFileW(SystemPath(Name).c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    DWORD Error = NO_ERROR;
    if (Handle == INVALID_HANDLE_VALUE) {
        Error = ::GetLastError();
    } else {
        if (!::FlushFileBuffers(Handle)) Error = ::GetLastError();
        ::CloseHandle(Handle);
    }
    // NTFS flushes a folder as it flushes a file. Others refuse: FAT and
    // network folders do not implement it, and a folder whose rights let the
    // user add files but not everything writing means cannot be opened for
    // it. That is still sound. Every file was
    // flushed before it took its name, and every rename was written through
    // (MOVEFILE_WRITE_THROUGH), so a power cut can at worst lose a rename
    // the device had not yet taken: a piece then still bears its temporary
    // name, whole, where the next run finds it (TemporariesIn), and never a
    // name that leads to bytes that are not all there.
    if (Error == NO_ERROR || Error == ERROR_INVALID_FUNCTION || Error == ERROR_NOT_SUPPORTED
        || Error == ERROR_INVALID_PARAMETER || Error == ERROR_ACCESS_DENIED)
        return;
    throw FailureFromWin32Error(Error, Name);
}

std::vector<std::string> Win32Files::TemporariesIn(const std::string& Folder)
{
    std::vector<std::string> Found;
    std::wstring Pattern;
    try {
        Pattern = SystemPath(Folder + ".fettarola-*.tmp");
    } catch (const HostFailure&) {
        return Found;
    }
    WIN32_FIND_DATAW Entry;
    // The pattern also meets short names (8.3): each long name is checked.
    const HANDLE Listing = ::FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &Entry,
        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (Listing == INVALID_HANDLE_VALUE) return Found;
    do {
        const std::string Name = Utf8FromWide(Entry.cFileName);
        // A folder is never one of ours; a link set aside is.
        if (IsTemporaryName(Name) && !IsFolderItself(Entry.dwFileAttributes))
            Found.push_back(Folder + Name);
    } while (::FindNextFileW(Listing, &Entry));
    ::FindClose(Listing);
    std::sort(Found.begin(), Found.end());
    return Found;
}

} // namespace fettarola
