// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QTranslator;

namespace fettarola {

// Loads Qt's own texts for the default locale, so that standard buttons and
// dialogs speak the desktop's language ("Sì" and "No" on an Italian one).
// Returns false when there are none for that language.
bool InstallQtTranslations(QTranslator& Translator);

} // namespace fettarola
