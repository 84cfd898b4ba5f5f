// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QTranslator;

namespace fettarola {

// Loads Qt's own texts in the program's language, that of the catalogue it
// chose (UseCatalogue), Italian without one, and makes that language
// QLocale's default: standard buttons and Qt's dialogs speak as the program
// does ("Sì" and "No" beside Italian texts, the C locale's included). Qt's
// texts are written in English, so English needs no file of Qt's, though
// one is loaded when the machine has it. Returns false when Qt has no texts
// for that language here.
bool InstallQtTranslations(QTranslator& Translator);

} // namespace fettarola
