// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every text the engine shows, in one place: older sets and older users
// know them word for word.

#include <string>
#include <string_view>

namespace fettarola::texts {

inline constexpr std::string_view SplitCaption = "Splitta file : ";
inline constexpr std::string_view JoinCaption = "Assembla file : ";
inline constexpr std::string_view DoneCaption = "Terminato";
inline constexpr std::string_view FailureTitle = "Errore #";

inline constexpr std::string_view TooSmall
    = "Questo file è più piccolo della grandezza in cui va suddiviso!";
inline constexpr std::string_view SizeTitle = "Grandezza file";
inline constexpr std::string_view AlreadySplit = "Il file è già stato suddiviso!";
inline constexpr std::string_view TooManyPieces
    = "Il file è troppo grande per questa grandezza: servirebbero più di 999 pezzi. "
      "Scegli una grandezza maggiore.";
inline constexpr std::string_view NameTooShort
    = "Il nome del file deve avere almeno tre caratteri per poterne formare i nomi dei pezzi!";
inline constexpr std::string_view PieceWouldOverwriteSource
    = "Uno dei pezzi avrebbe il nome del file da suddividere e lo cancellerebbe. "
      "Rinomina il file e riprova.";
inline constexpr std::string_view NameTitle = "Nome file non valido";

inline constexpr std::string_view JoinQuestion = "Ricompongo il file?";
inline constexpr std::string_view JoinTitle = "Ricomponi";
inline constexpr std::string_view FirstNotSplit
    = "Questo non è un file suddiviso! Devi selezionare il "
      "primo dei files, quello che termina con .000";
inline constexpr std::string_view NotFirstPiece
    = "Questo non è il primo file della sequenza! Seleziona il file con estensione .000";
inline constexpr std::string_view PieceNotSplit = "Questo non è un file suddiviso! ";
inline constexpr std::string_view OutOfSequenceBefore = "Il file '";
inline constexpr std::string_view OutOfSequenceAfter = "' è fuori dalla sequenza!";
inline constexpr std::string_view DamagedHeaderAfter = "' ha un'intestazione danneggiata!";
inline constexpr std::string_view OtherSetAfter = "' appartiene a un'altra suddivisione!";
inline constexpr std::string_view WrongLengthAfter
    = "' non ha la lunghezza che la suddivisione richiede: è incompleto o danneggiato!";
inline constexpr std::string_view SetCannotBeJoined
    = "Questo file suddiviso è danneggiato: il suo primo pezzo non indica un file "
      "che si possa ricomporre!";
inline constexpr std::string_view TailNotSpelled
    = "Il nome del file ricomposto conterrebbe un carattere che questo sistema non sa "
      "scrivere in un nome di file: il file non può essere ricomposto.";
inline constexpr std::string_view OutputWouldOverwritePiece
    = "Il file ricomposto prenderebbe il posto di uno dei pezzi che deve leggere. "
      "Rinomina i pezzi e riprova.";

// A split whose names are taken by another file's set, or by files that are
// no pieces, asks before replacing them.
inline constexpr std::string_view ReplaceTitle = "Sostituisci";
inline constexpr std::string_view ForeignSetBefore = "Il file '";
inline constexpr std::string_view ForeignSetMiddle = "' è un pezzo della suddivisione di '";
inline constexpr std::string_view ForeignSetAfter
    = "', un altro file. Sostituire quella suddivisione con questa?";
inline constexpr std::string_view ForeignFileBefore = "Il file '";
inline constexpr std::string_view ForeignFileAfter
    = "' esiste già e non è un pezzo di questo file. Sostituirlo con un pezzo della nuova "
      "suddivisione?";

// A join whose file's name is taken asks before replacing it.
inline constexpr std::string_view OutputTakenBefore = "Il file '";
inline constexpr std::string_view OutputDiffersAfter
    = "' esiste già, con un contenuto diverso da quello ricomposto. Sostituirlo?";
inline constexpr std::string_view OutputTakenAfter
    = "' esiste già. Sostituirlo con il file ricomposto?";

// The sums beside a set.
inline constexpr std::string_view VerifyTitle = "Verifica non riuscita";
inline constexpr std::string_view NotJoined = " Il file non è stato ricomposto.";
inline constexpr std::string_view PieceDamagedBefore = "Il file '";
inline constexpr std::string_view PieceDamagedMiddle
    = "' è danneggiato: il suo contenuto non corrisponde alla somma registrata in '";
inline constexpr std::string_view PieceNotInSumsMiddle = "' non compare nel file delle somme '";
inline constexpr std::string_view PieceNotInSumsAfter = "': non si può verificare.";
inline constexpr std::string_view SumsBefore = "Il file delle somme '";
inline constexpr std::string_view SumsUnreadableMiddle = "' non si può leggere (";
inline constexpr std::string_view SumsProblemAfter
    = ": i pezzi non si possono verificare. Se sono integri, rimuovi il file delle somme "
      "per ricomporli senza verifica.";
inline constexpr std::string_view JoinedMismatchBefore
    = "Ogni pezzo corrisponde alla sua somma, ma il file ricomposto non corrisponde a quella "
      "registrata in '";
inline constexpr std::string_view JoinedMismatchAfter = "': il file delle somme è danneggiato.";
inline constexpr std::string_view SetChanged
    = "I pezzi sono cambiati mentre venivano letti: un'altra suddivisione li ha sostituiti. "
      "Il file non è stato ricomposto; riprova.";

} // namespace fettarola::texts
