#pragma once

// What the engine takes from whoever runs it: message boxes, the caption,
// the file-existence test, the launch, and files by number. The window, the
// command-line companion and the tests each plug in their own host.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Files 1 and 2: the engine reads file 1 and writes file 2.
enum class FileNumber { Read = 1, Written = 2 };

// An unexpected failure: the host throws it from any service that cannot do
// its work, and the procedure's handler shows it as "Errore #<Number>".
class HostFailure : public std::runtime_error {
public:
    HostFailure(std::int32_t Number, std::string Description)
        : std::runtime_error(Description)
        , Number(Number)
        , Description(std::move(Description))
    {
    }
    std::int32_t Number;
    std::string Description;
};

// Which file a path leads to, links followed: two paths with the same
// identity are the same file, whatever their names.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Numbered files and the few whole-file operations the engine needs. Every
// operation throws HostFailure when it cannot be done; reaching the end of a
// file is no failure.
class FileServices {
public:
    virtual ~FileServices() = default;

    // Opens Path from its first byte: file 1 for reading (it must exist),
    // file 2 for writing (created when missing, emptied when not).
    virtual void Open(FileNumber Number, const std::string& Path) = 0;
    // Opens file 2 as a new, empty file beside Target under a name of its
    // own choosing, and returns that name. Failures while writing it name
    // Target, the file the user knows of.
    virtual std::string OpenTemporary(const std::string& Target) = 0;
    // Bytes in the open file.
    virtual std::int64_t Length(FileNumber Number) = 0;
    // The next Count bytes, fewer only when the end comes first.
    virtual std::string Read(FileNumber Number, std::size_t Count) = 0;
    // True when no byte is left to read.
    virtual bool AtEnd(FileNumber Number) = 0;
    // Writes at the current position, which moves past the bytes.
    virtual void Write(FileNumber Number, std::string_view Bytes) = 0;
    // Moves up to Count bytes from the current position of From to the
    // current position of To; returns how many, fewer only at the end of From.
    virtual std::int64_t Copy(FileNumber From, FileNumber To, std::int64_t Count) = 0;
    // Closes the file; closing a file that is not open does nothing.
    virtual void Close(FileNumber Number) = 0;
    // Closes the file and ignores any failure: for the way out of a failure
    // that is being reported already.
    virtual void Release(FileNumber Number) noexcept = 0;

    virtual FileIdentity Identify(FileNumber Number) = 0;
    // The file Path leads to, or nothing when there is none.
    virtual std::optional<FileIdentity> Identify(const std::string& Path) = 0;
    virtual void Rename(const std::string& From, const std::string& To) = 0;
    // Removes Path, ignoring a failure: for cleaning up after one.
    virtual void Discard(const std::string& Path) noexcept = 0;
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
    // True when Path names a regular file (links followed).
    virtual bool FileExists(const std::string& Path) = 0;
    // Starts CommandLine as a program of its own and returns at once; throws
    // HostFailure when it cannot be started.
    virtual void Launch(const std::string& CommandLine) = 0;
    virtual FileServices& Files() = 0;
};

} // namespace fettarola
