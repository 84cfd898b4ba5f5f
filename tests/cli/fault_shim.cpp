// SPDX-License-Identifier: GPL-3.0-or-later

// Real faults for fettarola-cli, loaded into it with LD_PRELOAD: its closes,
// writes, kernel copies and flushes fail as they do on a worn stick or a
// full disk, and it has to cope with them as it would there. Linux only. The
// program's own calls pass through here first; what is not faulted goes on
// to the C library (dlsym, RTLD_NEXT).
//
// Driven by the environment of the program it is loaded into:
//   FETTAROLA_FAULT_PATH   a pattern (fnmatch, "*" crosses "/"): only files
//                          opened for writing under a matching name are
//                          touched, so reading pieces and folders never is
//   FETTAROLA_FAULT_CLOSE  an errno name: close() frees the descriptor, as
//                          Linux always does, then reports the error
//   FETTAROLA_FAULT_WRITE  an errno name for write(), pwrite() and
//                          copy_file_range() into the file ...
//   FETTAROLA_FAULT_AFTER  ... once the file has taken this many bytes (0
//                          when unset); the call that crosses the mark is
//                          cut short, as on a disk that fills up
//   FETTAROLA_FAULT_COPY   an errno name: copy_file_range() into the file
//                          fails at once: ENOSYS or EXDEV as a kernel that
//                          refuses, EIO as a real failure
//   FETTAROLA_FAULT_SYNC   an errno name for fdatasync(), fsync() and syncfs()
//   FETTAROLA_FAULT_RENAME_AT  which of the program's renames is acted on,
//                          counting from 1: rename(), renameat() and
//                          renameat2() are counted together, whatever the
//                          file
//   FETTAROLA_FAULT_RENAME what happens there: an errno name (EIO, EACCES)
//                          fails it with nothing moved; "kill-before" and
//                          "kill-after" end the program with SIGKILL, as a
//                          power cut or the kernel's out-of-memory killer
//                          would, the rename not made or made; "interrupt"
//                          makes it, then raises SIGINT, as a Ctrl+C that
//                          lands there
//   FETTAROLA_FAULT_STEP_AT  which of the program's steps that change names
//                          or make them durable is acted on, counting from 1:
//                          renames, removals (unlink, unlinkat) and flushes
//                          (fsync, fdatasync, syncfs) are counted together,
//                          whatever the file
//   FETTAROLA_FAULT_STEP   what happens there: "kill-before" or "kill-after",
//                          the step not made or made; or "interrupt", made,
//                          then SIGINT raised
//   FETTAROLA_FAULT_LOG    a file that gets "loaded" when the shim is in,
//                          then a line for every fault it made:
//                          "CALL ERRNO copied=N written=N PATH", with the
//                          bytes the kernel copied and the bytes written into
//                          that file so far, which tell the two copy paths
//                          apart; and a line for every rename, acted on or
//                          not: "rename N WHAT FROM TO", WHAT being "made",
//                          "refused ERRNO" (by the system), or the action
//                          asked for, written before the program is killed;
//                          and a line for every step: "step N WHAT CALL
//                          PATH", WHAT being "made", "refused ERRNO" or the
//                          action asked for (a flush names its descriptor)
//
// fettarola-cli writes its files from one thread, so the table of
// descriptors and the count of renames have no lock.

#undef _FORTIFY_SOURCE // the C library's inline open() would clash with ours

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Watched {
    char* Path; // the name it was opened under; null when not watched
    long long Copied; // bytes copy_file_range() put into it
    long long Written; // bytes write() and pwrite() put into it
};

constexpr int MostDescriptors = 4096;
Watched Files[MostDescriptors];

template <typename Function> Function Real(const char* Name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, Name));
}

// The errno that the named variable asks for, or 0.
int FaultFor(const char* Variable)
{
    const char* Name = getenv(Variable);
    if (Name == nullptr) return 0;
    static const struct {
        const char* Name;
        int Number;
    } Known[] = { { "EIO", EIO }, { "ENOSPC", ENOSPC }, { "ENOSYS", ENOSYS }, { "EXDEV", EXDEV },
        { "EDQUOT", EDQUOT }, { "EACCES", EACCES } };
    for (const auto& Entry : Known) {
        if (strcmp(Name, Entry.Name) == 0) return Entry.Number;
    }
    return 0;
}

void Log(const char* Line)
{
    const char* Path = getenv("FETTAROLA_FAULT_LOG");
    if (Path == nullptr) return;
    static auto* RealOpen = Real<int (*)(const char*, int, ...)>("open");
    static auto* RealWrite = Real<ssize_t (*)(int, const void*, size_t)>("write");
    static auto* RealClose = Real<int (*)(int)>("close");
    const int Descriptor = RealOpen(Path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (Descriptor < 0) return;
    RealWrite(Descriptor, Line, strlen(Line));
    RealClose(Descriptor);
}

__attribute__((constructor)) void Loaded() { Log("loaded\n"); }

Watched* WatchedFile(int Descriptor)
{
    if (Descriptor < 0 || Descriptor >= MostDescriptors) return nullptr;
    return Files[Descriptor].Path != nullptr ? &Files[Descriptor] : nullptr;
}

// Sets errno to Error, writes the fault down and returns -1.
int Fail(const char* Call, int Error, const Watched& File)
{
    char Line[4200];
    snprintf(Line, sizeof Line, "%s %s copied=%lld written=%lld %s\n", Call, strerrorname_np(Error),
        File.Copied, File.Written, File.Path);
    Log(Line);
    errno = Error;
    return -1;
}

// Every descriptor handed out is looked at: one of ours that was closed
// behind our back (by the C library itself) may come back for another file.
int Opened(int Descriptor, const char* Path, int Flags)
{
    if (Descriptor < 0 || Descriptor >= MostDescriptors) return Descriptor;
    Watched& File = Files[Descriptor];
    free(File.Path);
    File = {};
    const char* Pattern = getenv("FETTAROLA_FAULT_PATH");
    // Folders too: a set is flushed through its folder.
    const bool Watches = (Flags & O_ACCMODE) != O_RDONLY || (Flags & O_DIRECTORY) != 0;
    if (Watches && Pattern != nullptr && fnmatch(Pattern, Path, 0) == 0) File.Path = strdup(Path);
    return Descriptor;
}

mode_t ModeOf(int Flags, va_list Rest)
{
    return (Flags & O_CREAT) != 0 || (Flags & O_TMPFILE) == O_TMPFILE ? va_arg(Rest, mode_t) : 0;
}

// The count a write of Count bytes may go on with, or -1 with errno set
// once the file is "full".
ssize_t Allowed(Watched* File, size_t Count, const char* Call)
{
    const int Error = File != nullptr ? FaultFor("FETTAROLA_FAULT_WRITE") : 0;
    if (Error == 0) return ssize_t(Count);
    const char* After = getenv("FETTAROLA_FAULT_AFTER");
    const long long Room = (After != nullptr ? atoll(After) : 0) - File->Copied - File->Written;
    if (Room <= 0) return Fail(Call, Error, *File);
    return ssize_t(Count < size_t(Room) ? Count : size_t(Room));
}

// Writes down how a call that was made came out: refused, with its errno,
// or as What says.
template <typename Noting> void NoteOutcome(int Result, int Error, const char* What, Noting&& Note)
{
    if (Result == 0) {
        Note(What);
        return;
    }
    char Refused[64];
    snprintf(Refused, sizeof Refused, "refused %s", strerrorname_np(Error));
    Note(Refused);
}

// Ends the program as asked, after the call was made: "kill-after" as a
// power cut would, "interrupt" as a Ctrl+C would.
void StopAfter(bool Here, const char* Asked)
{
    if (Here && strcmp(Asked, "kill-after") == 0 && kill(getpid(), SIGKILL) != 0)
        Log("kill SIGKILL failed\n");
    if (Here && strcmp(Asked, "interrupt") == 0 && kill(getpid(), SIGINT) != 0)
        Log("kill SIGINT failed\n");
}

long Steps = 0; // renames, removals and flushes made so far

// Counts every step and kills the program before or after the one asked
// for; Make makes the real call.
template <typename Making> int Step(const char* Call, const char* Path, Making&& Make)
{
    const long Number = ++Steps;
    const char* At = getenv("FETTAROLA_FAULT_STEP_AT");
    const char* Asked = getenv("FETTAROLA_FAULT_STEP");
    const bool Here = At != nullptr && Asked != nullptr && atol(At) == Number;
    char Line[4400];
    auto Note = [&](const char* What) {
        snprintf(Line, sizeof Line, "step %ld %s %s %s\n", Number, What, Call, Path);
        Log(Line);
    };
    if (Here && strcmp(Asked, "kill-before") == 0) {
        Note(Asked);
        if (kill(getpid(), SIGKILL) != 0) Log("kill SIGKILL failed\n");
    }
    const int Result = Make();
    const int Error = errno;
    NoteOutcome(Result, Error, Here ? Asked : "made", Note);
    StopAfter(Here, Asked);
    errno = Error;
    return Result;
}

// A flush's descriptor, as its step names it.
template <typename Making> int FlushStep(const char* Call, int Descriptor, Making&& Make)
{
    char Name[32];
    snprintf(Name, sizeof Name, "fd%d", Descriptor);
    return Step(Call, Name, Make);
}

long Renames = 0; // made so far, of every kind: one count for the three calls

// Counts every rename and does at the one asked for what was asked; Rename
// makes the real one.
template <typename Making> int Renaming(const char* From, const char* To, Making&& Rename)
{
    const long Number = ++Renames;
    const char* At = getenv("FETTAROLA_FAULT_RENAME_AT");
    const char* Asked = getenv("FETTAROLA_FAULT_RENAME");
    const bool Here = At != nullptr && Asked != nullptr && atol(At) == Number;
    char Line[8400];
    auto Note = [&](const char* What) {
        snprintf(Line, sizeof Line, "rename %ld %s %s %s\n", Number, What, From, To);
        Log(Line);
    };
    // The program sees what a system that fails it would show: nothing moved.
    if (const int Error = Here ? FaultFor("FETTAROLA_FAULT_RENAME") : 0; Error != 0) {
        Note(Asked);
        errno = Error;
        return -1;
    }
    if (Here && strcmp(Asked, "kill-before") == 0) {
        Note(Asked);
        if (kill(getpid(), SIGKILL) != 0) Log("kill SIGKILL failed\n");
    }
    const int Result = Step("rename", To, Rename);
    const int Error = errno;
    NoteOutcome(Result, Error, Here ? Asked : "made", Note);
    StopAfter(Here, Asked);
    errno = Error;
    return Result;
}

} // namespace

extern "C" {

int open(const char* Path, int Flags, ...)
{
    va_list Rest;
    va_start(Rest, Flags);
    const mode_t Mode = ModeOf(Flags, Rest);
    va_end(Rest);
    static auto* RealOpen = Real<int (*)(const char*, int, ...)>("open");
    return Opened(RealOpen(Path, Flags, Mode), Path, Flags);
}

int open64(const char* Path, int Flags, ...)
{
    va_list Rest;
    va_start(Rest, Flags);
    const mode_t Mode = ModeOf(Flags, Rest);
    va_end(Rest);
    static auto* RealOpen = Real<int (*)(const char*, int, ...)>("open64");
    return Opened(RealOpen(Path, Flags, Mode), Path, Flags);
}

int openat(int Folder, const char* Path, int Flags, ...)
{
    va_list Rest;
    va_start(Rest, Flags);
    const mode_t Mode = ModeOf(Flags, Rest);
    va_end(Rest);
    static auto* RealOpenAt = Real<int (*)(int, const char*, int, ...)>("openat");
    return Opened(RealOpenAt(Folder, Path, Flags, Mode), Path, Flags);
}

int openat64(int Folder, const char* Path, int Flags, ...)
{
    va_list Rest;
    va_start(Rest, Flags);
    const mode_t Mode = ModeOf(Flags, Rest);
    va_end(Rest);
    static auto* RealOpenAt = Real<int (*)(int, const char*, int, ...)>("openat64");
    return Opened(RealOpenAt(Folder, Path, Flags, Mode), Path, Flags);
}

int close(int Descriptor)
{
    static auto* RealClose = Real<int (*)(int)>("close");
    Watched* File = WatchedFile(Descriptor);
    if (File == nullptr) return RealClose(Descriptor);
    const Watched Was = *File;
    *File = {};
    const int Result = RealClose(Descriptor);
    const int Error = FaultFor("FETTAROLA_FAULT_CLOSE");
    const int Reported = Result == 0 && Error != 0 ? Fail("close", Error, Was) : Result;
    free(Was.Path);
    return Reported;
}

ssize_t write(int Descriptor, const void* Bytes, size_t Count)
{
    static auto* RealWrite = Real<ssize_t (*)(int, const void*, size_t)>("write");
    Watched* File = WatchedFile(Descriptor);
    const ssize_t May = Allowed(File, Count, "write");
    if (May < 0) return May;
    const ssize_t Put = RealWrite(Descriptor, Bytes, size_t(May));
    if (File != nullptr && Put > 0) File->Written += Put;
    return Put;
}

ssize_t pwrite(int Descriptor, const void* Bytes, size_t Count, off_t Offset)
{
    static auto* RealPwrite = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Watched* File = WatchedFile(Descriptor);
    const ssize_t May = Allowed(File, Count, "pwrite");
    if (May < 0) return May;
    const ssize_t Put = RealPwrite(Descriptor, Bytes, size_t(May), Offset);
    if (File != nullptr && Put > 0) File->Written += Put;
    return Put;
}

ssize_t pwrite64(int Descriptor, const void* Bytes, size_t Count, off64_t Offset)
{
    return pwrite(Descriptor, Bytes, Count, Offset);
}

ssize_t copy_file_range(
    int From, off_t* FromOffset, int To, off_t* ToOffset, size_t Count, unsigned Flags)
{
    static auto* RealCopy
        = Real<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
    Watched* File = WatchedFile(To);
    const int Refused = File != nullptr ? FaultFor("FETTAROLA_FAULT_COPY") : 0;
    if (Refused != 0) return Fail("copy_file_range", Refused, *File);
    const ssize_t May = Allowed(File, Count, "copy_file_range");
    if (May < 0) return May;
    const ssize_t Moved = RealCopy(From, FromOffset, To, ToOffset, size_t(May), Flags);
    if (File != nullptr && Moved > 0) File->Copied += Moved;
    return Moved;
}

int fdatasync(int Descriptor)
{
    static auto* RealSync = Real<int (*)(int)>("fdatasync");
    Watched* File = WatchedFile(Descriptor);
    const int Error = File != nullptr ? FaultFor("FETTAROLA_FAULT_SYNC") : 0;
    if (Error != 0) return Fail("fdatasync", Error, *File);
    return FlushStep("fdatasync", Descriptor, [&] { return RealSync(Descriptor); });
}

int syncfs(int Descriptor)
{
    static auto* RealSync = Real<int (*)(int)>("syncfs");
    Watched* File = WatchedFile(Descriptor);
    const int Error = File != nullptr ? FaultFor("FETTAROLA_FAULT_SYNC") : 0;
    if (Error != 0) return Fail("syncfs", Error, *File);
    return FlushStep("syncfs", Descriptor, [&] { return RealSync(Descriptor); });
}

int fsync(int Descriptor)
{
    static auto* RealSync = Real<int (*)(int)>("fsync");
    Watched* File = WatchedFile(Descriptor);
    const int Error = File != nullptr ? FaultFor("FETTAROLA_FAULT_SYNC") : 0;
    if (Error != 0) return Fail("fsync", Error, *File);
    return FlushStep("fsync", Descriptor, [&] { return RealSync(Descriptor); });
}

int unlink(const char* Path) noexcept
{
    static auto* RealUnlink = Real<int (*)(const char*)>("unlink");
    return Step("unlink", Path, [&] { return RealUnlink(Path); });
}

int unlinkat(int Folder, const char* Path, int Flags) noexcept
{
    static auto* RealUnlinkAt = Real<int (*)(int, const char*, int)>("unlinkat");
    return Step("unlinkat", Path, [&] { return RealUnlinkAt(Folder, Path, Flags); });
}

int rename(const char* From, const char* To) noexcept
{
    static auto* RealRename = Real<int (*)(const char*, const char*)>("rename");
    return Renaming(From, To, [&] { return RealRename(From, To); });
}

int renameat(int FromFolder, const char* From, int ToFolder, const char* To) noexcept
{
    static auto* RealRenameAt = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return Renaming(From, To, [&] { return RealRenameAt(FromFolder, From, ToFolder, To); });
}

int renameat2(
    int FromFolder, const char* From, int ToFolder, const char* To, unsigned Flags) noexcept
{
    static auto* RealRenameAt2
        = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return Renaming(From, To, [&] { return RealRenameAt2(FromFolder, From, ToFolder, To, Flags); });
}

} // extern "C"
