// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/failures.h"

#include <cerrno>

namespace fettarola {

std::string FailureReason(FailureKind Kind)
{
    switch (Kind) {
    case FailureKind::InvalidArgument:
        return "Argomento non valido";
    case FailureKind::Overflow:
        return "Overflow";
    case FailureKind::OutOfMemory:
        return "Memoria esaurita";
    case FailureKind::BadFileName:
        return "Nome di file non valido";
    case FailureKind::FileNotFound:
        return "File non trovato";
    case FailureKind::NotRegularFile:
        return "Non è un file ordinario";
    case FailureKind::InputOutput:
        return "Errore di input/output";
    case FailureKind::FileExists:
        return "Il file esiste già";
    case FailureKind::DiskFull:
        return "Disco pieno";
    case FailureKind::UnexpectedEnd:
        return "Fine del file inattesa";
    case FailureKind::FileTooLarge:
        return "File troppo grande";
    case FailureKind::TooManyFiles:
        return "Troppi file aperti";
    case FailureKind::AccessDenied:
        return "Autorizzazione negata";
    case FailureKind::IsFolder:
        return "Il percorso indica una cartella";
    case FailureKind::PathNotFound:
        return "Percorso non trovato";
    case FailureKind::CannotStart:
        return "Impossibile avviare il programma";
    }
    return "Errore sconosciuto";
}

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
