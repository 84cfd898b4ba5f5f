#include "mainwindow/form1.h"
#include "mainwindow/qt_host.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fettarola"));
    QApplication::setApplicationDisplayName(QString());
    // Standard buttons and dialogs speak the desktop's language.
    QTranslator QtTexts;
    if (QtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&QtTexts);

    fettarola::QtHost Host;
    fettarola::PieceEngine Engine;
    fettarola::Form1 Window(Host, Host, Engine);
    Host.SetMainWindow(&Window);
    Window.ShowCentred();
    return QApplication::exec();
}
