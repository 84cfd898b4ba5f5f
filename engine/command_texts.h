#pragma once

// What the split and join commands say once the engine has returned: the
// window's buttons and menu entries, and the command-line companion.

#include <string_view>

namespace fettarola::texts {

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
