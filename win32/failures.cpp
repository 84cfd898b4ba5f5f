// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/failures.h"

#include <windows.h>

namespace fettarola {

FailureKind KindFromWin32Error(std::uint32_t Error)
{
    switch (Error) {
    case ERROR_FILE_NOT_FOUND:
        return FailureKind::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
        return FailureKind::PathNotFound;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_NO_UNICODE_TRANSLATION:
        return FailureKind::BadFileName;
    // A file that another program holds open without sharing it is as
    // closed to us as one we may not touch.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
        return FailureKind::AccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return FailureKind::DiskFull;
    case ERROR_FILE_TOO_LARGE:
        return FailureKind::FileTooLarge;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return FailureKind::FileExists;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FailureKind::TooManyFiles;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return FailureKind::OutOfMemory;
    case ERROR_HANDLE_EOF:
        return FailureKind::UnexpectedEnd;
    case ERROR_INVALID_PARAMETER:
        return FailureKind::InvalidArgument;
    default:
        return FailureKind::InputOutput;
    }
}

HostFailure FailureFromWin32Error(std::uint32_t Error, const std::string& Path)
{
    return MakeFailure(KindFromWin32Error(Error), Path);
}

} // namespace fettarola
