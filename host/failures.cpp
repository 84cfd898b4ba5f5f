// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/failures.h"

#include "host/failure_texts.h"

#include <cerrno>

namespace fettarola {

namespace {

UserText Reason(FailureKind Kind)
{
    switch (Kind) {
    case FailureKind::InvalidArgument:
        return texts::failures::InvalidArgument;
    case FailureKind::Overflow:
        return texts::failures::Overflow;
    case FailureKind::OutOfMemory:
        return texts::failures::OutOfMemory;
    case FailureKind::BadFileName:
        return texts::failures::BadFileName;
    case FailureKind::FileNotFound:
        return texts::failures::FileNotFound;
    case FailureKind::NotRegularFile:
        return texts::failures::NotRegularFile;
    case FailureKind::InputOutput:
        return texts::failures::InputOutput;
    case FailureKind::FileExists:
        return texts::failures::FileExists;
    case FailureKind::DiskFull:
        return texts::failures::DiskFull;
    case FailureKind::UnexpectedEnd:
        return texts::failures::UnexpectedEnd;
    case FailureKind::FileTooLarge:
        return texts::failures::FileTooLarge;
    case FailureKind::TooManyFiles:
        return texts::failures::TooManyFiles;
    case FailureKind::AccessDenied:
        return texts::failures::AccessDenied;
    case FailureKind::IsFolder:
        return texts::failures::IsFolder;
    case FailureKind::PathNotFound:
        return texts::failures::PathNotFound;
    case FailureKind::CannotStart:
        return texts::failures::CannotStart;
    }
    return texts::failures::Unknown;
}

} // namespace

std::string FailureReason(FailureKind Kind) { return std::string(std::string_view(Reason(Kind))); }

HostFailure MakeFailure(FailureKind Kind, const std::string& Path)
{
    std::string Description = FailureReason(Kind);
    if (!Path.empty()) Description += ": " + Path;
    return HostFailure(static_cast<std::int32_t>(Kind), Description);
}

FailureKind KindFromErrno(int Error)
{
    switch (Error) {
    case ENOENT:
        return FailureKind::FileNotFound;
    case ENOTDIR:
    case ELOOP:
        return FailureKind::PathNotFound;
    case ENAMETOOLONG:
        return FailureKind::BadFileName;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FailureKind::AccessDenied;
    case ENOSPC:
#ifdef EDQUOT // not in Windows's C runtime
    case EDQUOT:
#endif
        return FailureKind::DiskFull;
    case EFBIG:
        return FailureKind::FileTooLarge;
    case EISDIR:
        return FailureKind::IsFolder;
    case EEXIST:
        return FailureKind::FileExists;
    case EMFILE:
    case ENFILE:
        return FailureKind::TooManyFiles;
    case ENOMEM:
        return FailureKind::OutOfMemory;
    case EOVERFLOW:
        return FailureKind::Overflow;
    default:
        return FailureKind::InputOutput;
    }
}

HostFailure FailureFromErrno(int Error, const std::string& Path)
{
    return MakeFailure(KindFromErrno(Error), Path);
}

} // namespace fettarola
