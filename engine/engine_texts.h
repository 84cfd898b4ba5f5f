// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every text the engine shows, in one place: older sets and older users
// know them word for word.

#include "host/user_text.h"

#include <string>
#include <string_view>

namespace fettarola::texts {

inline constexpr UserText SplitCaption = "Splitta file : ";
// TRANSLATORS: ends the split's caption, after the piece's number and the
// kilobytes written into it: "Splitta file : 3 (512 Kb)".
inline constexpr UserText SplitCaptionEnd = " Kb)";
inline constexpr UserText JoinCaption = "Assembla file : ";
inline constexpr UserText DoneCaption = "Terminato";
inline constexpr UserText FailureTitle = "Errore #";

inline constexpr UserText TooSmall
    = "Questo file è più piccolo della grandezza in cui va suddiviso!";
inline constexpr UserText SizeTitle = "Grandezza file";
inline constexpr UserText AlreadySplit = "Il file è già stato suddiviso!";
inline constexpr UserText TooManyPieces
    = "Il file è troppo grande per questa grandezza: servirebbero più di 999 pezzi. "
      "Scegli una grandezza maggiore.";
inline constexpr UserText NameTooShort
    = "Il nome del file deve avere almeno tre caratteri per poterne formare i nomi dei pezzi!";
inline constexpr UserText PieceWouldOverwriteSource
    = "Uno dei pezzi avrebbe il nome del file da suddividere e lo cancellerebbe. "
      "Rinomina il file e riprova.";
inline constexpr UserText NameTitle = "Nome file non valido";

inline constexpr UserText JoinQuestion = "Ricompongo il file?";
inline constexpr UserText JoinTitle = "Ricomponi";
inline constexpr UserText FirstNotSplit = "Questo non è un file suddiviso! Devi selezionare il "
                                          "primo dei files, quello che termina con .000";
inline constexpr UserText NotFirstPiece
    = "Questo non è il primo file della sequenza! Seleziona il file con estensione .000";
inline constexpr UserText PieceNotSplit = "Questo non è un file suddiviso! ";
inline constexpr UserText OutOfSequenceBefore = "Il file '";
inline constexpr UserText OutOfSequenceAfter = "' è fuori dalla sequenza!";
inline constexpr UserText DamagedHeaderAfter = "' ha un'intestazione danneggiata!";
inline constexpr UserText OtherSetAfter = "' appartiene a un'altra suddivisione!";
inline constexpr UserText WrongLengthAfter
    = "' non ha la lunghezza che la suddivisione richiede: è incompleto o danneggiato!";
inline constexpr UserText SetCannotBeJoined
    = "Questo file suddiviso è danneggiato: il suo primo pezzo non indica un file "
      "che si possa ricomporre!";
inline constexpr UserText TailNotSpelled
    = "Il nome del file ricomposto conterrebbe un carattere che questo sistema non sa "
      "scrivere in un nome di file: il file non può essere ricomposto.";
inline constexpr UserText OutputWouldOverwritePiece
    = "Il file ricomposto prenderebbe il posto di uno dei pezzi che deve leggere. "
      "Rinomina i pezzi e riprova.";

// A split whose names are taken by another file's set, or by files that are
// no pieces, asks before replacing them.
inline constexpr UserText ReplaceTitle = "Sostituisci";
inline constexpr UserText ForeignSetBefore = "Il file '";
inline constexpr UserText ForeignSetMiddle = "' è un pezzo della suddivisione di '";
inline constexpr UserText ForeignSetAfter
    = "', un altro file. Sostituire quella suddivisione con questa?";
inline constexpr UserText ForeignFileBefore = "Il file '";
inline constexpr UserText ForeignFileAfter
    = "' esiste già e non è un pezzo di questo file. Sostituirlo con un pezzo della nuova "
      "suddivisione?";

// A join whose file's name is taken asks before replacing it.
inline constexpr UserText OutputTakenBefore = "Il file '";
inline constexpr UserText OutputDiffersAfter
    = "' esiste già, con un contenuto diverso da quello ricomposto. Sostituirlo?";
inline constexpr UserText OutputTakenAfter = "' esiste già. Sostituirlo con il file ricomposto?";

// The sums beside a set.
inline constexpr UserText VerifyTitle = "Verifica non riuscita";
inline constexpr UserText NotJoined = " Il file non è stato ricomposto.";
inline constexpr UserText PieceDamagedBefore = "Il file '";
inline constexpr UserText PieceDamagedMiddle
    = "' è danneggiato: il suo contenuto non corrisponde alla somma registrata in '";
inline constexpr UserText PieceNotInSumsMiddle = "' non compare nel file delle somme '";
inline constexpr UserText PieceNotInSumsAfter = "': non si può verificare.";
inline constexpr UserText SumsBefore = "Il file delle somme '";
inline constexpr UserText SumsUnreadableMiddle = "' non si può leggere (";
inline constexpr UserText SumsProblemAfter
    = ": i pezzi non si possono verificare. Se sono integri, rimuovi il file delle somme "
      "per ricomporli senza verifica.";
inline constexpr UserText JoinedMismatchBefore
    = "Ogni pezzo corrisponde alla sua somma, ma il file ricomposto non corrisponde a quella "
      "registrata in '";
inline constexpr UserText JoinedMismatchAfter = "': il file delle somme è danneggiato.";
// What is wrong with a sums file, told after its name.
inline constexpr UserText SumsEmpty = "è vuoto";
inline constexpr UserText SumsTooLarge = "è troppo grande per essere un file di somme";
inline constexpr UserText SumsNotText = "non è un file di testo";
inline constexpr UserText SumsMalformed = "ha una riga che non è nella forma \"somma  nome\"";
inline constexpr UserText SumsTwiceNamed = "nomina due volte lo stesso file";
// TRANSLATORS: then the number of the line and ")".
inline constexpr UserText SumsLineBefore = " (riga ";
// TRANSLATORS: then a file's name, then the next text.
inline constexpr UserText SumsNamesOtherBefore = "nomina ";
inline constexpr UserText SumsNamesOtherAfter = ", che non fa parte di questa suddivisione";
// TRANSLATORS: then the name of the file the set joins into.
inline constexpr UserText SumsLacksJoined = "non nomina ";
// A set whose last change was stopped half-way is put right by the next
// run, which says so; a set that another run is changing now is left alone.
// TRANSLATORS: then the first piece's name, then one of the two texts after.
inline constexpr UserText RecoveredBefore = "Una suddivisione che scriveva '";
inline constexpr UserText RolledBackAfter
    = "' era stata interrotta: è stata annullata, e ogni file è tornato com'era prima.";
inline constexpr UserText CompletedAfter
    = "' era stata interrotta: è stata completata, e la nuova suddivisione è intera al suo "
      "posto.";
inline constexpr UserText SetBusyBefore = "Un'altra suddivisione sta scrivendo '";
inline constexpr UserText SetBusyAfter = "' proprio ora: riprova quando sarà finita.";
inline constexpr UserText SetBusyTitle = "Suddivisione in corso";
inline constexpr UserText SourceChanged
    = "Il file è cambiato mentre veniva suddiviso: la suddivisione è stata annullata e i file "
      "di prima sono rimasti com'erano. Riprova quando il file non cambia più.";
inline constexpr UserText ForeignSumsBefore = "Il file '";
inline constexpr UserText ForeignSumsAfter
    = "' esiste già e non è il file delle somme di questo file. Sostituirlo con le somme della "
      "nuova suddivisione?";
inline constexpr UserText SetChanged
    = "I pezzi sono cambiati mentre venivano letti: un'altra suddivisione li ha sostituiti. "
      "Il file non è stato ricomposto; riprova.";

} // namespace fettarola::texts
