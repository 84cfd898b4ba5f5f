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

HostFailure FailureFromErrno(int Error, const std::string& Path)
{
    switch (Error) {
    case ENOENT:
        return MakeFailure(FailureKind::FileNotFound, Path);
    case ENOTDIR:
    case ELOOP:
        return MakeFailure(FailureKind::PathNotFound, Path);
    case ENAMETOOLONG:
        return MakeFailure(FailureKind::BadFileName, Path);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return MakeFailure(FailureKind::AccessDenied, Path);
    case ENOSPC:
    case EDQUOT:
        return MakeFailure(FailureKind::DiskFull, Path);
    case EFBIG:
        return MakeFailure(FailureKind::FileTooLarge, Path);
    case EISDIR:
        return MakeFailure(FailureKind::IsFolder, Path);
    case EEXIST:
        return MakeFailure(FailureKind::FileExists, Path);
    case EMFILE:
    case ENFILE:
        return MakeFailure(FailureKind::TooManyFiles, Path);
    case ENOMEM:
        return MakeFailure(FailureKind::OutOfMemory, Path);
    case EOVERFLOW:
        return MakeFailure(FailureKind::Overflow, Path);
    default:
        return MakeFailure(FailureKind::InputOutput, Path);
    }
}

} // namespace fettarola
