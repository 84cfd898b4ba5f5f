#include "about/frm_about.h"
#include "mainwindow/form1.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"
#include "tests/window/scripted_window.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace fettarola;
using namespace fettarola::testing;

namespace {

// The main window over a registry whose first location names "strumento".
struct Bench {
    Bench()
        : Window(Host.Events)
        , Form(Host, Window, Engine,
              Folder.Write("registry.reg",
                  "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                  "\"PATH\"=\"strumento --tutto\"\n"))
    {
    }
    frmAbout* OpenAbout()
    {
        Form.mnuAbout->trigger();
        return Form.About.data();
    }
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TempFolder Folder;
    ScriptedHost Host;
    ScriptedWindow Window;
    PieceEngine Engine;
    Form1 Form;
};

int AboutBoxes()
{
    int Count = 0;
    for (QWidget* Widget : QApplication::topLevelWidgets())
        Count += qobject_cast<frmAbout*>(Widget) && Widget->isVisible() ? 1 : 0;
    return Count;
}

} // namespace

class FrmAboutTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnceWithTheFocusOnSystemInfo();
    void enterStartsTheToolAndEscCloses();
    void outlivesTheMainWindow();
    void startsAgainFromItsDesignedState();
    void placesControlsInTwips();
};

void FrmAboutTest::opensOnceWithTheFocusOnSystemInfo()
{
    Bench B;
    B.Form.show();
    frmAbout* About = B.OpenAbout();
    QVERIFY(About);
    QCOMPARE(B.OpenAbout(), About);
    QCOMPARE(AboutBoxes(), 1);
    QCOMPARE(About->parentWidget(), nullptr);
    QVERIFY(!About->isModal());
    QCOMPARE(About->windowTitle(), QStringLiteral("Fettarola 2.0"));
    QVERIFY(About->windowFlags() & Qt::Tool);
    QVERIFY(
        !(About->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(About->focusWidget(), About->cmdSysInfo);
    QVERIFY(About->cmdOK->autoDefault());
    QCOMPARE(About->cmdSysInfo->text(), QStringLiteral("&System Info..."));
    QCOMPARE(About->Text1->toPlainText().split(u'\n').size(), 9);
    QVERIFY(About->Text1->toPlainText().startsWith(
        QStringLiteral("Grazie per aver installato Fettarola 2.0\n\n")));
    About->close();
}

void FrmAboutTest::enterStartsTheToolAndEscCloses()
{
    Bench B;
    QPointer<frmAbout> About = B.OpenAbout();
    QVERIFY(QTest::qWaitForWindowActive(About));
    QTest::keyClick(About->focusWidget(), Qt::Key_Return);
    QCOMPARE(B.Host.Launched, std::vector<std::string> { "strumento --tutto" });
    QVERIFY(B.Host.Messages.empty());
    QVERIFY(About->isVisible());
    QTest::keyClick(About->Text1, Qt::Key_Escape);
    Bench::Settle();
    QVERIFY(About.isNull());
}

void FrmAboutTest::outlivesTheMainWindow()
{
    // The program runs its own event loop here, as it does for real: it
    // must end when the About box closes, not when the main window does.
    Bench B;
    QSignalSpy LastClosed(qApp, &QGuiApplication::lastWindowClosed);
    B.Form.show();
    QPointer<frmAbout> About = B.OpenAbout();
    bool AboutOpenAfterMain = false;
    QTimer::singleShot(0, &B.Form, [&] {
        B.Form.mnuChiudi->trigger();
        QTimer::singleShot(0, About, [&] {
            AboutOpenAfterMain = About && About->isVisible() && LastClosed.count() == 0;
            QTest::mouseClick(About->cmdSysInfo, Qt::LeftButton);
            QTest::mouseClick(About->cmdOK, Qt::LeftButton);
        });
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(AboutOpenAfterMain);
    QVERIFY(!B.Form.isVisible());
    QCOMPARE(B.Host.Launched.size(), std::size_t(1));
    QCOMPARE(LastClosed.count(), 1);
    Bench::Settle();
    QVERIFY(About.isNull());
}

void FrmAboutTest::startsAgainFromItsDesignedState()
{
    Bench B;
    frmAbout* First = B.OpenAbout();
    First->Text1->setPlainText(QStringLiteral("cambiato"));
    First->close();
    Bench::Settle();
    frmAbout* Second = B.OpenAbout();
    QVERIFY(Second->Text1->toPlainText().startsWith(QStringLiteral("Grazie")));
    Second->close();
}

void FrmAboutTest::placesControlsInTwips()
{
    ScriptedHost Host;
    frmAbout About(Host, "/nessun/registro");
    if (About.logicalDpiX() != 96 || About.logicalDpiY() != 96)
        QSKIP("the screen is not at 96 dpi");
    QCOMPARE(About.size(), QSize(397, 281));
    QCOMPARE(About.Label1->geometry(), QRect(42, 8, 135, 26));
    QCOMPARE(About.Frame1->geometry(), QRect(260, 17, 110, 51));
    QCOMPARE(About.Text1->geometry(), QRect(25, 109, 345, 110));
    QCOMPARE(About.cmdOK->geometry(), QRect(126, 235, 76, 23));
    QCOMPARE(About.cmdSysInfo->geometry(), QRect(218, 235, 75, 23));
    QVERIFY(About.Label1->font().bold());
    QCOMPARE(About.Label1->font().pointSizeF(), 12.96);
    QCOMPARE(About.Image2->pixmap().size(), QSize(78, 24));
    QCOMPARE(About.Image1->pixmap().size(), QSize(32, 32));
    // With no registry at all, the button says the tool is not available.
    About.cmdSysInfo->click();
    QCOMPARE(Host.Messages.size(), std::size_t(1));
    QCOMPARE(Host.Messages[0].Text, std::string("Informazioni sul sistema non disponibili"));
}

QTEST_MAIN(FrmAboutTest)
#include "frm_about_test.moc"
