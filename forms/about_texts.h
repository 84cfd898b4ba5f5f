// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the About box says, the same on every platform: its caption, the
// credits, the site's frame and the thank-you note, in UTF-8. Lines of the
// note end in "\n"; a toolkit that wants "\r\n" turns them itself.

namespace fettarola::about_texts {

inline constexpr char Caption[] = "Fettarola 2.0";
inline constexpr char Label1[] = "Fettarola 2.0";
inline constexpr char Label2[] = "Programma freeware realizzato da ";
inline constexpr char Label3[] = "il team Fettarola (info@example.org)";
inline constexpr char Label4[] = "per il sito Esempio (www.example.org)";
inline constexpr char Frame1[] = "www.example.org";
inline constexpr char Frame1Tooltip[] = "Esempio - il sito degli esempi";
inline constexpr char cmdOK[] = "OK";
inline constexpr char cmdSysInfo[] = "&System Info...";

// Nine lines, the last without a line end.
inline constexpr char ThankYouNote[] = "Grazie per aver installato Fettarola 2.0\n"
                                       "\n"
                                       "Il programma è nato per i visitatori del sito Esempio,\n"
                                       "ma puoi passarlo a chi vuoi, liberamente e gratis.\n"
                                       "Ogni suggerimento per migliorarlo è benvenuto.\n"
                                       "\n"
                                       "Altri programmi degli sviluppatori di Fettarola\n"
                                       "ti aspettano nella sezione dei programmi del sito:\n"
                                       "https://www.example.org/programmi/";

} // namespace fettarola::about_texts
