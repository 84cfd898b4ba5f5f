// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The reasons of the failures in failures.h, as the user reads them after
// "Errore #<n>" or before the file's name.

#include "host/user_text.h"

namespace fettarola::texts::failures {

inline constexpr UserText InvalidArgument = "Argomento non valido";
inline constexpr UserText Overflow = "Overflow";
inline constexpr UserText OutOfMemory = "Memoria esaurita";
inline constexpr UserText BadFileName = "Nome di file non valido";
inline constexpr UserText FileNotFound = "File non trovato";
inline constexpr UserText NotRegularFile = "Non è un file ordinario";
inline constexpr UserText InputOutput = "Errore di input/output";
inline constexpr UserText FileExists = "Il file esiste già";
inline constexpr UserText DiskFull = "Disco pieno";
inline constexpr UserText UnexpectedEnd = "Fine del file inattesa";
inline constexpr UserText FileTooLarge = "File troppo grande";
inline constexpr UserText TooManyFiles = "Troppi file aperti";
inline constexpr UserText AccessDenied = "Autorizzazione negata";
inline constexpr UserText IsFolder = "Il percorso indica una cartella";
inline constexpr UserText PathNotFound = "Percorso non trovato";
inline constexpr UserText CannotStart = "Impossibile avviare il programma";
inline constexpr UserText Unknown = "Errore sconosciuto";

} // namespace fettarola::texts::failures
