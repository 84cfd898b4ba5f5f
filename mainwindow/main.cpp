// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow/form1.h"
#include "qthost/qt_host.h"

#include "qthost/qt_catalogue.h"
#include "qthost/qt_translations.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fettarola"));
    QApplication::setApplicationDisplayName(QString());
    // The language fettarola-cli would speak; Qt's own texts follow it, so
    // that no dialog speaks another language than the window's.
    const std::unique_ptr<fettarola::Catalogue> Texts
        = fettarola::FindUserQtCatalogue(QCoreApplication::applicationDirPath());
    fettarola::UseCatalogue(Texts.get());
    QTranslator QtTexts;
    fettarola::InstallQtTranslations(QtTexts);

    fettarola::QtHost Host;
    fettarola::PieceEngine Engine;
    fettarola::Form1 Window(Host, Host, Engine);
    Host.SetMainWindow(&Window);
    // "fettarola FILE", as the desktop entry starts it for "Open with": Qt
    // has taken its own options out of argv by now.
    if (argc > 1) Window.OpenGivenFile(argv[1]);
    Window.ShowCentred();
    return QApplication::exec();
}
