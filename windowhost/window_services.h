// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the windows take from their host beyond the engine's services: the
// open-file record and the call that answers it, the existence test and the
// launch. Each window toolkit's host answers them; tests answer them from a
// script. No toolkit here: the system-information launcher uses them too.

#include <cstdint>
#include <string>

namespace fettarola {

// The record's size as the program has always filled it in.
inline constexpr std::uint32_t OpenFileNameSize = 76;

struct OpenFileName {
    std::uint32_t StructSize = 0;
    // The owner window, as the toolkit knows it (a QWidget*, an HWND).
    void* Owner = nullptr;
    // The instance whose resources the chooser may use; null for the
    // program's own.
    const void* Instance = nullptr;
    // Description and pattern, each followed by a NUL; the list ends where
    // the text ends, with the NUL behind it, so the chooser sees two NULs.
    std::string Filter;
    std::uint32_t FilterIndex = 0; // 1 for the first entry
    std::string File; // buffer: the chosen path is written here, then a NUL
    std::uint32_t MaxFile = 0; // at most MaxFile - 1 bytes of path fit
    std::string FileTitle; // buffer: the bare file name, then a NUL
    std::uint32_t MaxFileTitle = 0;
    std::string InitialDir; // empty: the platform's default folder
    std::string Title;
    std::uint32_t Flags = 0; // none asked for: a typed name need not exist
    std::string DefExt;
};

// What the window takes from its host beyond the engine's services.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    // Shows the open-file chooser that Record describes, modal to its
    // owner. True when the user chose a path, which then stands in File;
    // false on cancel or when the chooser fails (a path too long for File
    // included).
    virtual bool GetOpenFileName(OpenFileName& Record) = 0;
    // Pushes a caption that is still waiting to the screen.
    virtual void FlushCaption() = 0;
    // True when Path names a regular file (links followed).
    virtual bool FileExists(const std::string& Path) = 0;
    // Starts CommandLine as a program of its own and returns at once; throws
    // HostFailure when it cannot be started.
    virtual void Launch(const std::string& CommandLine) = 0;
};

} // namespace fettarola
