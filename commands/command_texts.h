// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the split and join commands say once the engine has returned: the
// window's buttons and menu entries, and the command-line companion.

#include "host/user_text.h"

#include <string_view>

namespace fettarola::texts {

inline constexpr UserText NoFileChosen
    = "Devi prima selezionare il file da suddividere o da ricomporre";
inline constexpr UserText NoFileChosenTitle = "Nessun file selezionato!";
inline constexpr UserText FileMissingBefore = "Il file '";
inline constexpr UserText FileMissingAfter = "' non è stato trovato!";
inline constexpr UserText FileMissingTitle = "File inesistente!";
inline constexpr UserText ChooserFilter
    = "File da suddividere *.*|*.*|File da ricomporre *.000|*.000|";
inline constexpr UserText ChooserTitle = "Seleziona un file";
// The chooser's own failure: the title is followed by its number.
inline constexpr UserText ChooserFailureTitle = "Errore ";
inline constexpr UserText InvalidSize
    = "Scegli la grandezza dall'elenco, oppure scrivila come nell'elenco: un numero intero di "
      "kilobyte da 10 in su, per esempio \"700 Kb\", o con un'unità: K, M, G (potenze di 1024) "
      "o KB, MB, GB (potenze di 1000), per esempio \"700M\" o \"650MB\".";
inline constexpr UserText InvalidSizeTitle = "Grandezza non valida";
// What a size may look like, for the command line's usage errors.
inline constexpr UserText AcceptedSizes
    = "un numero di kilobyte (1 Kb = 1024 byte), oppure con un'unità: K, M, G (potenze di "
      "1024) o KB, MB, GB (potenze di 1000), per esempio 700M, 4G, 650MB; almeno 10240 byte "
      "per pezzo";

inline constexpr UserText SplitDoneButton
    = "Operazione completata correttamente. Il file è stato suddiviso";
inline constexpr UserText SplitDoneMenu
    = "Operazione completata correttamente. Il file è stato suddiviso.";
inline constexpr UserText SplitFailed = "Errore durante la suddivisione del file...";
inline constexpr UserText WrongNameButton
    = "Non è un'estensione valida per un file suddiviso. Devi selezionare il primo dei file, "
      "quello che termina con .000.";
inline constexpr UserText WrongNameMenu
    = "Non è un'estensione valida per un file suddiviso. Devi selezionare il primo dei file.";
inline constexpr UserText WrongNameTitle = "Errore!";
inline constexpr UserText JoinDoneButton
    = "Operazione completata correttamente. il file è stato ricomposto.";
inline constexpr UserText JoinDoneMenu = "File ricomposto!";
inline constexpr UserText JoinFailed = "Errore durante la ricomposizione del file...";
// After the join's success, when no sums file lay beside the set.
inline constexpr UserText JoinedWithoutSums
    = "Accanto ai pezzi non c'era il file delle somme: sono state verificate solo le loro "
      "intestazioni, non il contenuto.";

} // namespace fettarola::texts
