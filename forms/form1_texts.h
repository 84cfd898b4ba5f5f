// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the main window says, the same whichever toolkit draws it: its
// caption, the frames, buttons and tooltips, the size list's unit and the
// menus, in UTF-8.

namespace fettarola::form_texts {

inline constexpr char Caption[] = "Fettarola";
inline constexpr char Frame2[] = "Seleziona il file";
inline constexpr char Text1Tip[] = "Seleziona il file da suddividere o da ricomporre";
inline constexpr char Command1[] = "CERCA";
inline constexpr char Command1Tip[]
    = "Clicca qui per cercare il file da suddividere o da ricomporre";
inline constexpr char Command2[] = "Suddividi";
inline constexpr char Command2Tip[] = "Clicca qui per iniziare la suddivisione";
inline constexpr char Command3[] = "Unisci";
inline constexpr char Command3Tip[] = "Clicca qui per riassemblare il file";
inline constexpr char Frame3[] = "Seleziona le dimensioni";
inline constexpr char Combo1Tip[] = "Seleziona la grandezza dei nuovi files";
// Behind each size in the list: "1900 Kb".
inline constexpr char SizeUnit[] = " Kb";

inline constexpr char mnuFile[] = "&File";
inline constexpr char mnuSeleziona[] = "Seleziona File";
inline constexpr char mnuSuddividi[] = "Suddividi";
inline constexpr char mnuUnisci[] = "Unisci";
inline constexpr char mnuChiudi[] = "Chiudi";
inline constexpr char mnuInfo[] = "&?";
inline constexpr char mnuAbout[] = "&Informazioni su..";

} // namespace fettarola::form_texts
