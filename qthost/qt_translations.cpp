// SPDX-License-Identifier: GPL-3.0-or-later

#include "qthost/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fettarola {

bool InstallQtTranslations(QTranslator& Translator)
{
    if (!Translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&Translator);
}

} // namespace fettarola
