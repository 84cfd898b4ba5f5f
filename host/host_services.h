// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the engine takes from whoever runs it: message boxes, the caption and
// progress, and files. The window, the command-line companion and the tests
// each plug in their own host.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola {

// The title of a box that has none of its own.
inline constexpr std::string_view ApplicationTitle = "Fettarola 2.0";

// The values are the message-box flags the kinds have always had.
enum class MessageKind : std::uint32_t {
    PlainMessage = 0x0, // OK, no icon
    WarningMessage = 0x30, // OK, exclamation icon
    ConfirmQuestion = 0x124, // Yes and No, question icon, No is the default
};

enum class MessageAnswer { Ok, Yes, No };

// An unexpected failure: the host throws it from any service that cannot do
// its work, and the procedure's handler shows it as "Errore #<Number>".
class HostFailure : public std::runtime_error {
public:
    HostFailure(std::int32_t FailureNumber, std::string FailureDescription)
        : std::runtime_error(FailureDescription)
        , Number(FailureNumber)
        , Description(std::move(FailureDescription))
    {
    }
    std::int32_t Number;
    std::string Description;
};

// The user asked to stop (Ctrl-C, a termination request): the host throws it
// from the next file operation. Procedures clean up what they wrote and let
// it through without a message; whoever runs them decides how to end.
class Interrupted : public std::exception {
public:
    explicit Interrupted(int SignalNumber)
        : Signal(SignalNumber)
    {
    }
    const char* what() const noexcept override { return "interrotto"; }
    int Signal;
};

// Which file a path leads to, links followed: two paths with the same
// identity are the same file, whatever their names.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The length and last write time of a file as the system keeps them: any
// write changes one of them. A new link or a change of mode does not: the
// bytes are the same.
struct FileStamp {
    std::int64_t Length = 0;
    std::int64_t Modified = 0; // in the system's own units
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A regular file open for reading from its first byte. Closed when the
// handle goes.
class ReadFile {
public:
    virtual ~ReadFile() = default;
    // The path it was opened by, for messages.
    virtual const std::string& Path() const = 0;
    // Bytes in the file when it was opened.
    virtual std::int64_t Length() = 0;
    // The next Count bytes, fewer only when the end comes first.
    virtual std::string Read(std::size_t Count) = 0;
    // The same into Bytes, which holds Count: a long read then fills one
    // buffer again and again. Returns how many came.
    virtual std::size_t ReadInto(char* Bytes, std::size_t Count)
    {
        const std::string Part = Read(Count);
        std::copy(Part.begin(), Part.end(), Bytes);
        return Part.size();
    }
    virtual FileIdentity Identity() = 0;
    // Its permission bits (0777 and the like) when it was opened.
    virtual std::uint32_t Permissions() = 0;
    // What the system tells of the open file now: compared with what it told
    // at first, whether anyone wrote to it meanwhile.
    virtual FileStamp Stamp() = 0;
};

// Sees, in order, every byte a copy moves: the sums of a set are made from
// them as they pass.
class ByteWatcher {
public:
    virtual ~ByteWatcher() = default;
    virtual void See(std::string_view Bytes) = 0;
};

// A new file written under a temporary name beside the name it is meant to
// bear, its target: nobody takes it for finished until Commit gives it that
// name. A handle that goes without being committed removes its temporary;
// one that was committed leaves the file in place.
class WrittenFile {
public:
    virtual ~WrittenFile() = default;
    // The name the file is meant to bear; failures name it.
    virtual const std::string& Target() const = 0;
    // The name the file bears now: its temporary, or its target once
    // committed (or when it was made under it); empty once discarded.
    virtual const std::string& Name() const = 0;
    // The file the target's name led to when this one was created (links
    // followed), if any: what a commit would take the name from.
    virtual std::optional<FileIdentity> Replaces() const = 0;
    // Writes at the current position, which moves past the bytes.
    virtual void Write(std::string_view Bytes) = 0;
    // Writes over bytes already written, at Offset from the start; the
    // current position is left where it was. A closed file is opened again,
    // under whichever name it bears, if that still leads to it; Close closes
    // it once more.
    virtual void WriteAt(std::int64_t Offset, std::string_view Bytes) = 0;
    // Moves up to Count bytes from Source's current position to this file's;
    // returns how many, fewer only at the end of Source. Watcher, when given,
    // sees each byte moved, in order, before the call returns.
    virtual std::int64_t CopyFrom(
        ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher = nullptr)
        = 0;
    // Returns once every byte written so far is on the device, not only in
    // the system's memory: a file is flushed before it takes its header or
    // its name. A flush that fails is a write failure naming the target.
    // A closed file is opened again for it, as it is for WriteAt.
    virtual void Flush() = 0;
    // Closes the file, checking that every byte reached it; the bytes keep
    // their temporary name. Closing twice does nothing.
    virtual void Close() = 0;
    // Closes the file when still open and renames it to its target, which
    // it replaces whatever that name held (a link is replaced, never written
    // through).
    virtual void Commit() = 0;
    // Removes the file under whichever name it bears now: the temporary,
    // or the target once committed. Throws when it cannot, never for an
    // interruption: a clean-up must finish.
    virtual void Discard() = 0;
    // The bytes written so far, read from the first, under whichever name
    // the file bears now, if that still leads to it: a piece of a stream is
    // hashed once its header is known.
    virtual std::unique_ptr<ReadFile> ReadBack() = 0;
};

// The record of a set's changes, beside its first piece, held by one
// process at a time: the one writer of the set. While it is held nobody else
// changes the set's names; a record that nobody holds and that is not empty
// tells of a run that was stopped half-way, which the next run puts right
// from what it says. The hold ends when the handle goes; the file stays
// until Remove.
class IntentRecord {
public:
    virtual ~IntentRecord() = default;
    // Everything the record holds, from its first byte.
    virtual std::string Read() = 0;
    // Adds Bytes at the end, without waiting for the device: a note that a
    // power cut may lose.
    virtual void Append(std::string_view Bytes) = 0;
    // Replaces what the record holds with Bytes, and returns once they are
    // on the device.
    virtual void Replace(std::string_view Bytes) = 0;
    // Removes the record's file; the hold lasts until the handle goes.
    // Never throws for an interruption: a clean-up must finish.
    virtual void Remove() = 0;
};

// Whether a rename, or the flush that makes renames durable, may stop for the
// user's request to stop: the steps of a change may, those that finish one
// that stands or put things right after one never do.
enum class MoveRole { Work, CleanUp };

// Where a new file is made while it is written.
enum class Placement {
    Temporary, // beside the target, under a name of its own, until Commit
    // Under the target's name at once when nothing bears it, else as
    // Temporary. The caller keeps it from being taken for finished (a piece
    // gets its header last); Commit then has no name to give.
    TargetWhenFree,
};

// What the platform counts as one character of a file's name, where names
// are cut: the pieces are named, and the header's name tail taken, by the
// last three characters of a path.
enum class NameCharacters {
    Bytes, // POSIX: a name is bytes, whatever they spell
    Utf8, // Windows: a name is characters, each one to four bytes of UTF-8
};

// The files the engine reads and writes. Every operation throws HostFailure
// when it cannot be done (or Interrupted when the user asked to stop);
// reaching the end of a file is no failure.
class FileServices {
public:
    virtual ~FileServices() = default;

    // Opens Path, which must name a regular file (links followed): anything
    // else is refused at once, never waited on.
    virtual std::unique_ptr<ReadFile> OpenRead(const std::string& Path) = 0;
    // Creates a new, empty file beside Target under a temporary name (or,
    // with TargetWhenFree, under Target itself when that name is free),
    // readable and writable by its owner and granting no more than
    // Permissions (within the umask). Refuses a Target that holds anything
    // but a regular file, a link or nothing, and a regular file that the user
    // could not write in place.
    virtual std::unique_ptr<WrittenFile> CreateBeside(const std::string& Target,
        std::uint32_t Permissions, Placement Where = Placement::Temporary)
        = 0;
    // The program's standard output as a file being written: its bytes go
    // out as they are written and cannot be taken back, so Commit and
    // Discard do nothing, and failures name it "standard output". Nothing
    // where there is none to give.
    virtual std::unique_ptr<WrittenFile> StandardOutput() { return nullptr; }
    // The file Path leads to, or nothing when there is none.
    virtual std::optional<FileIdentity> Identify(const std::string& Path) = 0;
    // Whether anything bears the name Path, links not followed: a link that
    // leads nowhere, or round in a loop, bears its name as a file does.
    // Throws when that cannot be known (a folder on the way that cannot be
    // searched). Where there are no links, a name is taken when it leads to
    // a file.
    virtual bool NameTaken(const std::string& Path) { return Identify(Path).has_value(); }
    // Whether the name Path is a link (followed by every other service).
    virtual bool IsLink(const std::string& Path) = 0;
    // A temporary's name (".fettarola-XXXXXXXX.tmp") in the folder of Path
    // that nothing bears now.
    virtual std::string TemporaryBeside(const std::string& Path) = 0;
    // Gives what bears the name From (a file or a link, never followed) the
    // name To, in the same folder, replacing what bears To. A rename in the Work role throws
    // Interrupted, having moved nothing, once the user asked to stop; in the CleanUp role never.
    virtual void Rename(
        const std::string& From, const std::string& To, MoveRole Role = MoveRole::Work)
        = 0;
    // Holds the intent record at Path for this process alone, making it empty
    // when there is none; nothing when another process holds it.
    virtual std::unique_ptr<IntentRecord> HoldIntentRecord(const std::string& Path) = 0;
    // Removes what bears the name Path (a link, not what it leads to); a
    // free name is no failure. Never throws for an interruption.
    virtual void Remove(const std::string& Path) = 0;
    // Returns once the bytes of every file in Written, all of them made in
    // Folder, are on the device: the flush of a whole set, which costs the
    // device one round trip where a flush per file would cost one each.
    // Closed files are reopened where the platform needs them open.
    virtual void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) = 0;
    // Returns once the names in Folder ("" for the current folder) are on
    // the device: the renames, creations and removals made there so far
    // survive a power cut. In the Work role it throws Interrupted, having
    // flushed nothing, once the user asked to stop; in the CleanUp role (the
    // flush of a change that stands, or of a rollback) never.
    virtual void FlushFolder(const std::string& Folder, MoveRole Role = MoveRole::Work) = 0;
    // The temporaries (".fettarola-XXXXXXXX.tmp") that lie in Folder, as
    // paths, in the order of their names: what a run that was killed left.
    // Empty when the folder cannot be listed.
    virtual std::vector<std::string> TemporariesIn(const std::string& Folder) = 0;

    // How paths are cut into characters. Bytes unless the platform says
    // otherwise.
    virtual NameCharacters CharactersOfNames() const { return NameCharacters::Bytes; }
    // The header's name tail for Tail, the last three characters of a path:
    // one byte each, as the platform stores names in headers. The bytes as
    // they stand unless the platform says otherwise.
    virtual std::string HeaderTailFor(std::string_view Tail) const { return std::string(Tail); }
    // The characters of a name (as paths spell them) for a header's name
    // tail, or nothing when the platform cannot spell one of them. The bytes
    // as they stand unless the platform says otherwise.
    virtual std::optional<std::string> TailFromHeader(std::string_view HeaderTail) const
    {
        return std::string(HeaderTail);
    }
};

class HostServices {
public:
    virtual ~HostServices() = default;

    // A modal box; Title empty means the application title. Returns Yes or
    // No for ConfirmQuestion, Ok otherwise.
    virtual MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title = {})
        = 0;
    // Sets the main window's caption and redraws the window at once.
    virtual void SetCaption(const std::string& Text) = 0;
    // Done of Total bytes are written: for a progress line, and a chance for
    // a window to redraw while a long copy runs. Nothing by default.
    virtual void SetProgress(std::int64_t Done, std::int64_t Total)
    {
        (void)Done;
        (void)Total;
    }
    virtual FileServices& Files() = 0;
};

} // namespace fettarola
