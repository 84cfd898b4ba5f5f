// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the split and join commands say once the engine has returned: the
// window's buttons and menu entries, and the command-line companion.

#include <string_view>

namespace fettarola::texts {

inline constexpr std::string_view NoFileChosen
    = "Devi prima selezionare il file da suddividere o da ricomporre";
inline constexpr std::string_view NoFileChosenTitle = "Nessun file selezionato!";
inline constexpr std::string_view FileMissingBefore = "Il file '";
inline constexpr std::string_view FileMissingAfter = "' non è stato trovato!";
inline constexpr std::string_view FileMissingTitle = "File inesistente!";
inline constexpr std::string_view ChooserFilter
    = "File da suddividere *.*|*.*|File da ricomporre *.000|*.000|";
inline constexpr std::string_view ChooserTitle = "Seleziona un file";
inline constexpr std::string_view InvalidSize
    = "Scegli la grandezza dall'elenco, oppure scrivila come nell'elenco: un numero intero di "
      "kilobyte da 10 in su, per esempio \"700 Kb\", o con un'unità: K, M, G (potenze di 1024) "
      "o KB, MB, GB (potenze di 1000), per esempio \"700M\" o \"650MB\".";
inline constexpr std::string_view InvalidSizeTitle = "Grandezza non valida";
// What a size may look like, for the command line's usage errors.
inline constexpr std::string_view AcceptedSizes
    = "un numero di kilobyte (1 Kb = 1024 byte), oppure con un'unità: K, M, G (potenze di "
      "1024) o KB, MB, GB (potenze di 1000), per esempio 700M, 4G, 650MB; almeno 10240 byte "
      "per pezzo";

inline constexpr std::string_view SplitDoneButton
    = "Operazione completata correttamente. Il file è stato suddiviso";
inline constexpr std::string_view SplitDoneMenu
    = "Operazione completata correttamente. Il file è stato suddiviso.";
inline constexpr std::string_view SplitFailed = "Errore durante la suddivisione del file...";
inline constexpr std::string_view WrongNameButton
    = "Non è un'estensione valida per un file suddiviso. Devi selezionare il primo dei file, "
      "quello che termina con .000.";
inline constexpr std::string_view WrongNameMenu
    = "Non è un'estensione valida per un file suddiviso. Devi selezionare il primo dei file.";
inline constexpr std::string_view WrongNameTitle = "Errore!";
inline constexpr std::string_view JoinDoneButton
    = "Operazione completata correttamente. il file è stato ricomposto.";
inline constexpr std::string_view JoinDoneMenu = "File ricomposto!";
inline constexpr std::string_view JoinFailed = "Errore durante la ricomposizione del file...";

} // namespace fettarola::texts
