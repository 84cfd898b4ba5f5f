// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The unexpected failures the user can meet, with stable numbers and
// descriptions in the user's language (failure_texts.h). The numbers are
// shown in "Errore #<n>" titles and must not change from one release to
// the next.

#include "host/host_services.h"

#include <cstdint>
#include <new>
#include <string>

namespace fettarola {

enum class FailureKind : std::int32_t {
    InvalidArgument = 5,
    Overflow = 6,
    OutOfMemory = 7,
    BadFileName = 52,
    FileNotFound = 53,
    NotRegularFile = 54,
    InputOutput = 57,
    FileExists = 58,
    DiskFull = 61,
    UnexpectedEnd = 62,
    FileTooLarge = 63,
    TooManyFiles = 67,
    AccessDenied = 70,
    IsFolder = 75,
    PathNotFound = 76,
    CannotStart = 80,
};

// The reason alone, in the user's language.
std::string FailureReason(FailureKind Kind);

// A failure about Path: its description names the reason and the file.
HostFailure MakeFailure(FailureKind Kind, const std::string& Path = {});

// The kind of failure a system call that set Error meets.
FailureKind KindFromErrno(int Error);

// The failure for a system call that set Error while working on Path.
HostFailure FailureFromErrno(int Error, const std::string& Path);

#ifdef _WIN32
// The kind of failure a Win32 call meets that left Error in GetLastError.
FailureKind KindFromWin32Error(std::uint32_t Error);

// The failure for a Win32 call that left Error while working on Path.
HostFailure FailureFromWin32Error(std::uint32_t Error, const std::string& Path);
#endif

// Runs Body, turning a lack of memory into the unexpected failure that the
// procedures' handlers show like any other.
template <typename Body> decltype(auto) WithMemoryAsFailure(Body&& Run)
{
    try {
        return Run();
    } catch (const std::bad_alloc&) {
        throw MakeFailure(FailureKind::OutOfMemory);
    }
}

} // namespace fettarola
