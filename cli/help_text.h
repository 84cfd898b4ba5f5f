// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What fettarola-cli --help and --version print: lines of at most 80
// columns, as a terminal shows them without wrapping, in every language.

#include "host/user_text.h"

namespace fettarola::texts::cli {

// TRANSLATORS: the version's number, then the licence as GNU programs state
// it.
inline constexpr UserText VersionText
    = "fettarola-cli (Fettarola) %s\n"
      "Licenza GPLv3+: GNU GPL versione 3 o successiva <https://gnu.org/licenses/gpl.html>.\n"
      "Questo è software libero: sei libero di modificarlo e ridistribuirlo.\n"
      "Non c'è ALCUNA GARANZIA, nei limiti consentiti dalla legge.\n";

// TRANSLATORS: each line at most 80 columns, with as many lines as the
// Italian.
inline constexpr UserText HelpText
    = "Uso:\n"
      "  fettarola-cli split [OPZIONI] FILE\n"
      "  fettarola-cli split [OPZIONI] - --name NOME\n"
      "      Suddivide FILE in pezzi numerati, con nomi che terminano con 000, 001,\n"
      "      ...; accanto ai pezzi va FILE.xxh128, le somme con cui si verificano.\n"
      "      Con -, legge lo standard input (una pipe, non un terminale) e fa la\n"
      "      serie che farebbe un file chiamato NOME, accanto a NOME o in CARTELLA;\n"
      "      i pezzi sono tagliati man mano che i byte arrivano.\n"
      "      -b, --bytes=GRANDEZZA  i dati di ogni pezzo, letti come da split -b: un\n"
      "                             numero semplice è in byte; K, M, G, T (anche k,\n"
      "                             m, KiB, MiB, ...) sono potenze di 1024 e KB, MB,\n"
      "                             GB, TB potenze di 1000 (1m, 700M, 650MB)\n"
      "          --size=GRANDEZZA   come -b, ma un numero semplice è in kilobyte\n"
      "                             (1 Kb = 1024 byte), come nell'elenco della\n"
      "                             finestra\n"
      "      -n, --pieces=N         N pezzi (da 2 a 999) della stessa grandezza,\n"
      "                             l'ultimo più corto\n"
      "      -t, --into=CARTELLA    i pezzi vanno in CARTELLA invece che accanto a\n"
      "                             FILE\n"
      "      -f, --force            sostituisce la serie di un altro file, o file\n"
      "                             che non sono pezzi, che occupano i nomi dei\n"
      "                             pezzi; senza, il comando si rifiuta\n"
      "      Senza grandezza, 1900 Kb. Almeno 10240 byte per pezzo e al massimo 999\n"
      "      pezzi. Le grandezze abituali vanno da 100 a 1900 Kb, a passi di 100;\n"
      "      le serie con pezzi di più di 1900 Kb si ricompongono solo con\n"
      "      programmi che gestiscono grandezze simili.\n"
      "  fettarola-cli join [OPZIONI] PRIMO_PEZZO\n"
      "      Ricompone il file dal primo pezzo, quello che termina con 000. Con le\n"
      "      somme, ogni pezzo è verificato mentre viene copiato.\n"
      "      -y, --yes              risponde Sì alla conferma e alla sostituzione di\n"
      "                             un file diverso con lo stesso nome; senza, la\n"
      "                             conferma è chiesta sul terminale, e senza\n"
      "                             terminale la risposta è No\n"
      "      -t, --into=CARTELLA    il file ricomposto va in CARTELLA\n"
      "      -c, --stdout           scrive i byte ricomposti sullo standard output,\n"
      "                             senza domande (mai su un terminale); un pezzo\n"
      "                             danneggiato ferma l'unione con stato 1\n"
      "  Con split e join:\n"
      "      -q, --quiet            non dice nulla quando riesce\n"
      "      -v, --verbose          nomina ogni file man mano che lo crea\n"
      "  fettarola-cli check PRIMO_PEZZO\n"
      "      Legge i pezzi senza scrivere nulla e dice, pezzo per pezzo, che cosa\n"
      "      troverebbe l'unione: con le somme legge ogni byte, senza solo le\n"
      "      intestazioni.\n"
      "  fettarola-cli -h, --help\n"
      "      Mostra questo aiuto, anche dopo un comando.\n"
      "  fettarola-cli --version\n"
      "      Mostra la versione e la licenza.\n"
      "\n"
      "Stato di uscita: 0 se riesce, 1 se rifiutato o fallito, 2 per un errore d'uso,\n"
      "130 o 143 se interrotto (SIGINT o SIGTERM): i file già scritti sono rimossi.\n"
      "Lo standard output porta solo i dati: i byte di join --stdout, il rapporto di\n"
      "check, l'aiuto e la versione. Gli altri messaggi vanno sullo standard error,\n"
      "dove l'avanzamento compare solo se è un terminale, largo quanto il terminale,\n"
      "con le grandezze in KiB, MiB e GiB (potenze di 1024: 1 KiB = 1024 byte) e,\n"
      "appena si può stimare, il tempo che manca.\n";

} // namespace fettarola::texts::cli
