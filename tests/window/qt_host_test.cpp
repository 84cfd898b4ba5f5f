// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "mainwindow/form1.h"
#include "qthost/qt_host.h"
#include "qthost/qt_translations.h"
#include "tests/support/faulty_files.h"
#include "tests/support/recording_engine.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <cstdio>

using namespace fettarola;
using namespace fettarola::testing;

namespace {

// The real host with a clock that moves only when told, and boxes that are
// recorded and answered instead of shown.
struct FrozenHost : QtHost {
    FrozenHost()
        : QtHost([this] { return Time; })
    {
    }
    int RunBox(QMessageBox& Box) override
    {
        TitlesWhenBoxOpened << (MainWindow() ? MainWindow()->windowTitle() : QString());
        Texts << Box.text();
        return Box.icon() == QMessageBox::Question ? QMessageBox::Yes : QMessageBox::Ok;
    }
    std::chrono::steady_clock::time_point Time { std::chrono::hours(1) };
    QStringList TitlesWhenBoxOpened;
    QStringList Texts;
};

} // namespace

Q_DECLARE_METATYPE(MessageKind)

class QtHostTest : public QObject {
    Q_OBJECT
private slots:
    void messageBoxes_data();
    void messageBoxes();
    void boxesAreWideEnoughForTheirTitles_data();
    void boxesAreWideEnoughForTheirTitles();
    void standardButtonsSpeakTheDesktopsLanguage();
    void captionsReachTheScreenOncePerFrame();
    void theLatestCaptionIsOnTheTitleAfterASplit();
    void theCaptionIsTrueAndLiveOnASlowDisk();
};

void QtHostTest::messageBoxes_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QString>("shownTitle");
    QTest::newRow("plain, no title")
        << MessageKind::PlainMessage << QString() << int(QMessageBox::NoIcon)
        << int(QMessageBox::Ok) << 0 << QStringLiteral("Fettarola 2.0");
    QTest::newRow("warning with a title")
        << MessageKind::WarningMessage << QStringLiteral("Errore #53") << int(QMessageBox::Warning)
        << int(QMessageBox::Ok) << 0 << QStringLiteral("Errore #53");
    QTest::newRow("question: No is the default")
        << MessageKind::ConfirmQuestion << QStringLiteral("Ricomponi") << int(QMessageBox::Question)
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
        << QStringLiteral("Ricomponi");
}

void QtHostTest::messageBoxes()
{
    QFETCH(MessageKind, kind);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QString, shownTitle);
    const auto Box = CreateMessageBox(
        "Il file <b>x</b> è già stato suddiviso!", kind, title.toStdString(), nullptr);
    QCOMPARE(Box->windowTitle(), shownTitle);
    QCOMPARE(Box->text(), QStringLiteral("Il file <b>x</b> è già stato suddiviso!"));
    QCOMPARE(Box->textFormat(), Qt::PlainText);
    QCOMPARE(int(Box->icon()), icon);
    QCOMPARE(int(Box->standardButtons()), buttons);
    if (defaultButton != 0)
        QCOMPARE(Box->defaultButton(), Box->button(QMessageBox::StandardButton(defaultButton)));
}

void QtHostTest::boxesAreWideEnoughForTheirTitles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("a short text under the application title")
        << QStringLiteral("File ricomposto!") << MessageKind::PlainMessage << QString();
    QTest::newRow("a question") << QStringLiteral("Ricompongo il file?")
                                << MessageKind::ConfirmQuestion << QString();
    QTest::newRow("a long title over a short text") << QStringLiteral(
        "x") << MessageKind::WarningMessage << QStringLiteral("Nessun file selezionato!");
    QTest::newRow("a long text") << QStringLiteral(
        "Operazione completata correttamente. Il file è stato suddiviso")
                                 << MessageKind::PlainMessage << QString();
}

void QtHostTest::boxesAreWideEnoughForTheirTitles()
{
    QFETCH(QString, text);
    QFETCH(MessageKind, kind);
    QFETCH(QString, title);
    const auto Box = CreateMessageBox(text.toStdString(), kind, title.toStdString(), nullptr);
    Box->show();
    const QString Shown = Box->windowTitle();
    // More room than the box's own allowance for its title, which left
    // "Fettarola 2.0" cut short.
    QVERIFY(TitleBarWidth(Shown, Box->font())
        > QFontMetrics(Box->font()).horizontalAdvance(Shown) + 50);
    QVERIFY2(Box->width() >= TitleBarWidth(Shown, Box->font()),
        qPrintable(QStringLiteral("%1 px for \"%2\"").arg(Box->width()).arg(Shown)));
    // The text still decides the width when it needs more.
    QVERIFY(Box->width() >= QFontMetrics(Box->font()).horizontalAdvance(text));
    Box->hide();
}

void QtHostTest::standardButtonsSpeakTheDesktopsLanguage()
{
    const QLocale Before;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator Translator;
    const bool Installed = InstallQtTranslations(Translator);
    QLocale::setDefault(Before);
    QVERIFY(Installed);
    const auto Box = CreateMessageBox(
        "Ricompongo il file?", MessageKind::ConfirmQuestion, "Ricomponi", nullptr);
    QCOMPARE(Box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Sì"));
    QCOMPARE(Box->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("No"));
    QCoreApplication::removeTranslator(&Translator);
}

void QtHostTest::captionsReachTheScreenOncePerFrame()
{
    FrozenHost Host;
    QWidget Window;
    Host.SetMainWindow(&Window);
    for (int Caption = 0; Caption < 1000; ++Caption)
        Host.SetCaption("Splitta file : 0 (" + std::to_string(Caption) + " Kb)");
    QCOMPARE(Host.CaptionPushes(), 1);
    QCOMPARE(Window.windowTitle(), QStringLiteral("Splitta file : 0 (0 Kb)"));
    Host.FlushCaption();
    QCOMPARE(Host.CaptionPushes(), 2);
    QCOMPARE(Window.windowTitle(), QStringLiteral("Splitta file : 0 (999 Kb)"));
    Host.FlushCaption();
    QCOMPARE(Host.CaptionPushes(), 2);
    Host.Time += std::chrono::milliseconds(16);
    Host.SetCaption("Terminato");
    QCOMPARE(Host.CaptionPushes(), 3);
    QCOMPARE(Window.windowTitle(), QStringLiteral("Terminato"));
}

void QtHostTest::theLatestCaptionIsOnTheTitleAfterASplit()
{
    TempFolder Folder;
    FrozenHost Host;
    PieceEngine Engine;
    Form1 Form(Host, Host, Engine);
    Host.SetMainWindow(&Form);
    Form.Text1->setText(QString::fromStdString(Folder.Write("dati.bin", PatternBytes(5000000))));
    QTest::mouseClick(Form.Command2, Qt::LeftButton);
    // About 490 captions, and the clock never moved: the first one and the
    // last, pushed before the result box opened.
    QCOMPARE(Host.Texts,
        QStringList { "Operazione completata correttamente. Il file è stato suddiviso" });
    QCOMPARE(Host.TitlesWhenBoxOpened, QStringList { "Terminato" });
    QCOMPARE(Form.windowTitle(), QStringLiteral("Terminato"));
    QCOMPARE(Host.CaptionPushes(), 2);
}

// A disk that takes 20 ms for every copy, on the host's clock: the title,
// read before each copy, never counts more kilobytes than the piece it names
// holds, and keeps moving within each piece of 1900 Kb.
void QtHostTest::theCaptionIsTrueAndLiveOnASlowDisk()
{
    TempFolder Folder;
    FaultyFiles Files;
    std::chrono::steady_clock::time_point Time { std::chrono::hours(1) };
    QtHost Host([&Time] { return Time; }, &Files);
    QWidget Window;
    Host.SetMainWindow(&Window);
    QStringList Seen;
    int Untrue = 0;
    Files.BeforeOperation = [&](Operation Op, const std::string&) {
        if (Op != Operation::Copy) return;
        const QString Title = Window.windowTitle();
        int Piece = 0, Kilobytes = 0;
        if (std::sscanf(Title.toUtf8().constData(), "Splitta file : %d (%d Kb)", &Piece, &Kilobytes)
            == 2) {
            const std::string Name = Folder / ("dati." + FormatPieceNumber(Piece));
            if (Files.WrittenTo[Name] < std::int64_t(Kilobytes) * 1024) ++Untrue;
            if (Seen.isEmpty() || Seen.back() != Title) Seen << Title;
        }
        Time += std::chrono::milliseconds(20);
    };
    QVERIFY(SplitFileInto(Host, Folder.Write("dati.bin", PatternBytes(5000000)), 1945600, {}));
    QCOMPARE(Untrue, 0);
    // Piece 0 is seen at several figures, counting up, every 512 KiB.
    QStringList FirstPiece = Seen.filter(QStringLiteral("Splitta file : 0 ("));
    QCOMPARE(FirstPiece,
        (QStringList { "Splitta file : 0 (0 Kb)", "Splitta file : 0 (520 Kb)",
            "Splitta file : 0 (1040 Kb)", "Splitta file : 0 (1560 Kb)" }));
    Host.FlushCaption(); // as the command does when it returns
    QCOMPARE(Window.windowTitle(), QStringLiteral("Terminato"));
}

QTEST_MAIN(QtHostTest)
#include "qt_host_test.moc"
