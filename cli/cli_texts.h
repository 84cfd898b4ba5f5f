// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every text fettarola-cli writes itself, beside the engine's and the
// commands' that it also shows. Scripts and users read them word for word,
// so the Italian never changes; a text with %-directives is printf's format
// and its translation keeps them in the same order.

#include "host/user_text.h"

namespace fettarola::texts::cli {

// Usage errors: the reason, then the way to the help.
inline constexpr UserText UsageError
    = "fettarola-cli: %s\nUsa 'fettarola-cli --help' per l'aiuto.\n";
inline constexpr UserText MissingCommand = "manca il comando (split, join o check)";
inline constexpr UserText UnknownCommand = "comando sconosciuto: %s";
// TRANSLATORS: the command (split, join, check), then the option as typed.
inline constexpr UserText UnknownOption = "opzione sconosciuta per %s: %s";
inline constexpr UserText FlagTakesNoValue = "%s non vuole un valore";
inline constexpr UserText OptionNeedsValue = "%s vuole un valore";
inline constexpr UserText TooManyArguments = "troppi argomenti per %s";
inline constexpr UserText CommandNeedsFile = "%s vuole il nome di un file";
inline constexpr UserText SizesExclusive = "--size, --bytes e --pieces si escludono a vicenda";
inline constexpr UserText StdoutIntoExclusive = "--stdout e --into si escludono a vicenda";
inline constexpr UserText StreamNeedsName
    = "split - vuole --name NOME, il nome del file che i byte formano";
inline constexpr UserText StreamTakesNoCount
    = "--pieces vuole un file: la lunghezza di una pipe si sa solo alla fine";
inline constexpr UserText NameOnlyForStream = "--name va solo con split -";
// TRANSLATORS: the size as typed, then what is accepted.
inline constexpr UserText InvalidSize = "grandezza non valida: %s (%s)";
// What --bytes accepts.
inline constexpr UserText AcceptedBytes
    = "un numero di byte, come per split -b, oppure con un'unità: K, M, G, T (anche k, m, KiB, "
      "MiB, ...: potenze di 1024) o KB, MB, GB, TB (potenze di 1000), per esempio 1m, 700M, "
      "650MB; almeno 10240 byte per pezzo";
inline constexpr UserText InvalidPieceCount = "numero di pezzi non valido: %s (da 2 a 999)";

// Refusals before any work.
inline constexpr UserText TooSmallForCount
    = "fettarola-cli: il file è troppo piccolo per %d pezzi: ogni pezzo contiene almeno %lld "
      "byte\n";
inline constexpr UserText TooLargeForCount
    = "fettarola-cli: il file è troppo grande per %d pezzi: ogni pezzo contiene al massimo %lld "
      "byte\n";
inline constexpr UserText InputIsTerminal
    = "fettarola-cli: lo standard input è un terminale: split - legge i byte da una pipe o da un "
      "file (... | fettarola-cli split - --name NOME)\n";
inline constexpr UserText OutputIsTerminal
    = "fettarola-cli: lo standard output è un terminale: i byte ricomposti vanno in un file o in "
      "una pipe (... --stdout > FILE)\n";

// What a command that succeeded made.
// TRANSLATORS: the count (2 at least), then the first and the last piece.
inline constexpr UserText SplitDone = "Operazione completata correttamente. Il file è stato "
                                      "suddiviso in %d pezzi, da '%s' a '%s'.";
inline constexpr UserText JoinDone = "File ricomposto in '%s'.";
inline constexpr UserText JoinedToOutput = "File ricomposto sullo standard output.";

// The end of a run that did not finish as it should.
inline constexpr UserText Interrupted = "fettarola-cli: interrotto\n";
// TRANSLATORS: then the system's reason.
inline constexpr UserText OutputWriteFailedBecause
    = "fettarola-cli: errore di scrittura sullo standard output: %s\n";
inline constexpr UserText OutputWriteFailed
    = "fettarola-cli: errore di scrittura sullo standard output\n";

// -v, as GNU split's --verbose says it.
inline constexpr UserText CreatingFile = "creazione del file '%s'\n";

// A question: its title, its text, the answers it takes.
// TRANSLATORS: the title and the question, asked at the terminal; the
// letters are the answers, the capital one what a bare Enter gives.
inline constexpr UserText QuestionAsked = "%s: %s [s/N] ";
// TRANSLATORS: a question the user was not asked, answered No for them; the
// last %s is the option (--yes, --force) that answers Yes instead.
inline constexpr UserText QuestionAnsweredNo = "%s: %s [s/N] No (risponde Sì l'opzione %s)\n";
inline constexpr UserText QuestionAnsweredNoWithoutTerminal
    = "%s: %s [s/N] No (nessun terminale: risponde Sì l'opzione %s)\n";
// TRANSLATORS: the answers taken as Yes, separated by spaces, matched whole
// and with their case; any other answer is No. The Italian ones are taken
// in every language.
inline constexpr UserText YesAnswers = "s S si sì Si Sì y Y";

// fettarola-cli check: the set as a join would find it.
inline constexpr UserText CheckJoinedFile = "File ricomposto: %s\nPezzi: %d\n";
inline constexpr UserText CheckPieceLength = " (%lld byte)";
inline constexpr UserText PieceOk = "ok";
inline constexpr UserText PieceUnreadable = "mancante o illeggibile: l'unione si fermerebbe qui";
inline constexpr UserText PieceNotSplit
    = "non è un pezzo (intestazione SPLITIT assente): l'unione si fermerebbe qui";
inline constexpr UserText PieceOutOfSequence = "fuori sequenza: l'unione si fermerebbe qui";
inline constexpr UserText PieceDamagedHeader
    = "intestazione danneggiata (numeri con caratteri non validi): l'unione si fermerebbe qui";
inline constexpr UserText PieceOfOtherSet
    = "di un'altra suddivisione (numero di pezzi o finale del nome diversi): l'unione si "
      "fermerebbe qui";
inline constexpr UserText PieceWrongLength
    = "lunghezza che non si accorda con la suddivisione (incompleto o danneggiato): l'unione si "
      "fermerebbe qui";
inline constexpr UserText PieceBeyondCount
    = "oltre il numero dei pezzi, resto di un'altra suddivisione: l'unione lo ignora";
inline constexpr UserText PieceNotInSums
    = "non compare nel file delle somme, non si può verificare: l'unione si fermerebbe qui";
inline constexpr UserText PieceDamaged
    = "danneggiato (il contenuto non corrisponde alla sua somma): l'unione si fermerebbe qui";
inline constexpr UserText ExtraPiece = "pezzo aggiuntivo di sola intestazione, l'unione lo ignora";
inline constexpr UserText ExtraPieceDamaged
    = "pezzo aggiuntivo di sola intestazione, danneggiato; l'unione lo ignora";
inline constexpr UserText FirstUnreadable = "il primo pezzo non si può leggere";
inline constexpr UserText FirstNotSplit
    = "questo non è un file suddiviso (intestazione SPLITIT assente)";
inline constexpr UserText NotFirstPiece
    = "questo non è il primo file della sequenza (il suo numero non è 000)";
inline constexpr UserText FirstDamaged
    = "intestazione danneggiata (numeri con caratteri non validi)";
inline constexpr UserText CannotBeJoined
    = "il primo pezzo non indica un file che si possa ricomporre";
inline constexpr UserText TailNotSpelled
    = "il nome del file ricomposto conterrebbe un carattere che questo sistema non sa scrivere "
      "in un nome di file";
inline constexpr UserText OutputLeadsToPiece
    = "il file ricomposto prenderebbe il posto di uno dei pezzi";
inline constexpr UserText SumsAbsent
    = "Somme: nessun file %s; controllate solo le intestazioni, non il contenuto.\n";
inline constexpr UserText SumsUsable = "Somme: %s; ogni pezzo letto per intero e confrontato.\n";
inline constexpr UserText SumsJoinedMismatch
    = "%s: i pezzi corrispondono alle loro somme, ma non alla somma del file ricomposto: il "
      "file delle somme è danneggiato\n";
// TRANSLATORS: the sums file, then the system's reason.
inline constexpr UserText SumsUnreadable
    = "%s: il file delle somme non si può leggere (%s); l'unione si fermerebbe\n";
// TRANSLATORS: the sums file, then what is wrong with it ("è vuoto").
inline constexpr UserText SumsDamaged = "%s: il file delle somme %s; l'unione si fermerebbe\n";
inline constexpr UserText TemporaryFound
    = "%s: file temporaneo di una suddivisione o ricomposizione interrotta";
// TRANSLATORS: the piece's number, the count, the end of the name of the
// file it was split from.
inline constexpr UserText TemporaryHoldsPiece
    = ", contiene il pezzo %03d di %03d di un file che termina con \"%s\"";
inline constexpr UserText TemporaryHoldsSums = ", contiene le somme di una suddivisione";
inline constexpr UserText TemporaryNotRead = "; l'unione non lo legge\n";
inline constexpr UserText SetBusy
    = "un'altra suddivisione sta scrivendo questi pezzi proprio ora; riprova quando sarà finita";
inline constexpr UserText SetNotPutRight
    = "una suddivisione interrotta non si è potuta rimettere a posto";
inline constexpr UserText JoinWouldSucceed = "L'unione riuscirebbe.\n";
inline constexpr UserText JoinWouldFail = "L'unione non riuscirebbe.\n";

// The progress line: "52 %  0,91 di 1,75 GiB  296 MiB/s  mancano 0:03"
// after the caption. Its decimal separator is a text in context
// (cli_texts_in_context.h).
inline constexpr UserText ProgressShare = "%d %%";
// TRANSLATORS: the amount done, the whole amount, the unit (KiB, MiB, GiB).
inline constexpr UserText ProgressAmounts = "%s di %s %s";
inline constexpr UserText Kibibytes = "KiB";
inline constexpr UserText Mebibytes = "MiB";
inline constexpr UserText Gibibytes = "GiB";
inline constexpr UserText ProgressRate = "%s MiB/s";
// TRANSLATORS: the time left, as m:ss or h:mm:ss.
inline constexpr UserText ProgressLeft = "mancano %s";

} // namespace fettarola::texts::cli
