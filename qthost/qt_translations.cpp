// SPDX-License-Identifier: GPL-3.0-or-later

#include "qthost/qt_translations.h"

#include "host/user_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fettarola {

bool InstallQtTranslations(QTranslator& Translator)
{
    const Catalogue* Chosen = ChosenCatalogue();
    const QString Language = Chosen == nullptr
        ? QStringLiteral("it")
        : QString::fromUtf8(Chosen->Language().data(), qsizetype(Chosen->Language().size()));
    // The user's own variant of the language when the desktop speaks it
    // (it_CH, en_GB); otherwise its main one, whatever the desktop's.
    const QLocale Wanted(Language);
    const QLocale Desktop = QLocale::system();
    QLocale::setDefault(Desktop.language() == Wanted.language() ? Desktop : Wanted);
    // Qt installs a file without a text too (Debian's qtbase_en.qm has
    // none), but says it failed.
    const bool Installed = Translator.load(QStringLiteral("qtbase_") + Language,
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(&Translator);
    return Installed || Wanted.language() == QLocale::English;
}

} // namespace fettarola
