#pragma once

// What fettarola-cli --help and --version print.

namespace fettarola {

inline constexpr const char* VersionText = "fettarola-cli (Fettarola) " FETTAROLA_VERSION "\n";

inline constexpr const char* HelpText
    = "Uso:\n"
      "  fettarola-cli split FILE [--size GRANDEZZA | --pieces N] [--into CARTELLA]\n"
      "                           [--force]\n"
      "      Suddivide FILE in pezzi numerati, con nomi che terminano con 000, 001, ...\n"
      "      GRANDEZZA: i dati di ciascun pezzo. Un numero semplice è in kilobyte\n"
      "      (1 Kb = 1024 byte); con un'unità, K, M, G sono potenze di 1024 e KB, MB, GB\n"
      "      potenze di 1000 (700M, 4G, 650MB, 1900K). Almeno 10240 byte; se manca,\n"
      "      1900 Kb. Le grandezze abituali vanno da 100 a 1900 Kb, a passi di 100.\n"
      "      Una serie ha al massimo 999 pezzi. Le serie con pezzi di più di 1900 Kb\n"
      "      si ricompongono solo con programmi che gestiscono grandezze simili.\n"
      "      --pieces N: N pezzi (da 1 a 999) della stessa grandezza, l'ultimo più corto.\n"
      "      --into CARTELLA: i pezzi vanno in CARTELLA invece che accanto al file.\n"
      "      Accanto ai pezzi va FILE.xxh128, le somme con cui si verificano.\n"
      "      --force: sostituisce la serie di un altro file, o file che non sono\n"
      "      pezzi, che occupano i nomi dei pezzi; senza, il comando si rifiuta.\n"
      "  fettarola-cli join PRIMO_PEZZO [--yes] [--into CARTELLA]\n"
      "      Ricompone il file dal primo pezzo, quello che termina con 000.\n"
      "      Senza --yes la conferma è chiesta sul terminale; senza terminale la risposta\n"
      "      è No. --yes risponde Sì anche alla sostituzione di un file diverso con lo\n"
      "      stesso nome. --into CARTELLA: il file ricomposto va in CARTELLA.\n"
      "      Con le somme, ogni pezzo è verificato mentre viene copiato.\n"
      "  fettarola-cli check PRIMO_PEZZO\n"
      "      Legge i pezzi senza scrivere nulla e dice, pezzo per pezzo, che cosa\n"
      "      troverebbe l'unione: con le somme legge ogni byte, senza solo le\n"
      "      intestazioni.\n"
      "  Con split e join: -q, --quiet non dice nulla quando riesce; -v, --verbose\n"
      "  nomina ogni file man mano che lo crea.\n"
      "  fettarola-cli -h, --help\n"
      "      Mostra questo aiuto.\n"
      "  fettarola-cli --version\n"
      "      Mostra la versione.\n"
      "\n"
      "Stato di uscita: 0 se riesce, 1 se rifiutato o fallito, 2 per un errore d'uso,\n"
      "130 o 143 se interrotto (SIGINT o SIGTERM): i file già scritti sono rimossi.\n"
      "Lo standard output porta solo il rapporto di check, l'aiuto e la versione; gli\n"
      "altri messaggi vanno sullo standard error, dove l'avanzamento compare solo se\n"
      "è un terminale.\n";

} // namespace fettarola
