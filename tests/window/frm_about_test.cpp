// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frm_about.h"
#include "forms/about_design.h"
#include "mainwindow/form1.h"
#include "tests/support/designed_qt.h"
#include "tests/support/recording_engine.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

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

// A host whose message boxes hand the focus to the main window when they
// close, as some window managers do.
struct FocusStealingHost : ScriptedHost {
    // Stays null until Bench points it at its Form; while null, messages go straight to
    // ScriptedHost with no change of focus.
    QWidget* MainWindow = nullptr;
    // Hands the focus to the main window before the base class records the message, so the
    // keyboard row with no tool checks that the About box takes the focus back after its message.
    MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title) override
    {
        if (MainWindow) {
            MainWindow->activateWindow();
            // A failed wait only warns: the message is still recorded, and the test's own focus
            // checks decide the outcome.
            if (!QTest::qWaitForWindowActive(MainWindow))
                qWarning("the main window did not take the focus");
        }
        return ScriptedHost::ShowMessage(Text, Kind, Title);
    }
};

// Chooses what Bench writes into the registry file; it is declared as a metatype further down so
// keyboard_data can carry it in a column.
enum class Tool { Registered, Missing };

// The main window over a registry whose first location names "strumento",
// or names no tool at all.
struct Bench {
    // Members are built in declaration order (Folder, Host, Window, Engine, Form), so Folder
    // exists before the registry file is written into it and Host before Window and Form take it.
    // The Missing registry holds only the REGEDIT4 header line, with no key naming a tool.
    explicit Bench(Tool Which = Tool::Registered)
        : Window(Host)
        , Form(Host, Window, Engine,
              Folder.Write("registry.reg",
                  Which == Tool::Missing
                      ? std::string("REGEDIT4\n")
                      : std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared "
                                    "Tools\\MSINFO]\n\"PATH\"=\"strumento --tutto\"\n")))
    {
        // Set in the body because Form exists only once the initializer list has run; from here on
        // every message box moves the focus to Form.
        Host.MainWindow = &Form;
    }
    // Goes through the menu action, as a user would, and returns the box the form keeps; calling
    // it twice lets a test check that the same box is reused.
    frmAbout* OpenAbout()
    {
        Form.mnuAbout->trigger();
        return Form.About.data();
    }
    // Delivers only pending deferred deletions, without running a full event loop, so a box
    // deleted on close is gone and any QPointer to it reads null.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared first, so it is built before Form receives the registry path and destroyed after
    // every other member.
    TempFolder Folder;
    FocusStealingHost Host;
    ScriptedWindow Window;
    PieceEngine Engine;
    Form1 Form;
};

// Counts only visible frmAbout top-level widgets, so a box that was hidden but not yet deleted
// does not count.
int AboutBoxes()
{
    int Count = 0;
    for (QWidget* Widget : QApplication::topLevelWidgets())
        Count += qobject_cast<frmAbout*>(Widget) && Widget->isVisible() ? 1 : 0;
    return Count;
}

} // namespace

// Lets QTest data columns and QFETCH hold Tool values.
Q_DECLARE_METATYPE(Tool)

class FrmAboutTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnceWithTheFocusOnSystemInfo();
    void enterStartsTheToolAndEscCloses();
    // Each _data slot fills the rows that QtTest runs through the slot of the same name.
    void keyboard_data();
    void keyboard();
    void minimisedBox_data();
    void minimisedBox();
    void outlivesTheMainWindow();
    void startsAgainFromItsDesignedState();
    void placesControlsInTwips();
};

// A second menu trigger must return the same box, with only one visible. The box has no parent
// widget, is modeless, and is a tool window without minimise or maximise hints. It opens with the
// focus on System Info, and OK is auto-default.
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
    // Splitting on line ends gives one piece more than the number of breaks: 8 line ends give 9
    // pieces, and a trailing line end would add an empty ninth.
    QCOMPARE(About->Text1->toPlainText().split(u'\n').size(), 9);
    QVERIFY(About->Text1->toPlainText().startsWith(
        QStringLiteral("Grazie per aver installato Fettarola 2.0\n\n")));
    About->close();
}

// The main window is never shown here, so the box has to become active on its own.
void FrmAboutTest::enterStartsTheToolAndEscCloses()
{
    Bench B;
    QPointer<frmAbout> About = B.OpenAbout();
    QVERIFY(QTest::qWaitForWindowActive(About));
    // Enter on the focused System Info button launches the registered command line once, shows no
    // message and leaves the box open.
    QTest::keyClick(About->focusWidget(), Qt::Key_Return);
    QCOMPARE(B.Window.Launched, std::vector<std::string> { "strumento --tutto" });
    QVERIFY(B.Host.Messages().empty());
    QVERIFY(About->isVisible());
    // Esc is sent from the note rather than from a button; Settle then runs the deletion the close
    // queued, so the QPointer clears.
    QTest::keyClick(About->Text1, Qt::Key_Escape);
    Bench::Settle();
    QVERIFY(About.isNull());
}

void FrmAboutTest::keyboard_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("focusAfter"); // empty: the box has closed
    QTest::addColumn<bool>("launched");
    const auto Tab = QKeyCombination(Qt::Key_Tab);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the row sends the key that
    // way.
    const auto BackTab = QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab);
    const auto Enter = QKeyCombination(Qt::Key_Return);
    // The keypad's Enter arrives as Key_Enter with KeypadModifier, unlike the main Return key.
    const auto KeypadEnter = QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter);
    const auto Esc = QKeyCombination(Qt::Key_Escape);
    const Tool Registered = Tool::Registered;
    // Tab cycles System Info, OK, note and back to System Info; the Shift+Tab rows walk the same
    // cycle backwards.
    QTest::newRow("Tab: System Info to OK")
        << Registered << "cmdSysInfo" << Tab << "cmdOK" << false;
    QTest::newRow("Tab: OK to the note") << Registered << "cmdOK" << Tab << "Text1" << false;
    QTest::newRow("Tab: the note back to System Info")
        << Registered << "Text1" << Tab << "cmdSysInfo" << false;
    QTest::newRow("Shift+Tab: System Info back to the note")
        << Registered << "cmdSysInfo" << BackTab << "Text1" << false;
    QTest::newRow("Shift+Tab: the note to OK")
        << Registered << "Text1" << BackTab << "cmdOK" << false;
    QTest::newRow("Shift+Tab: OK to System Info")
        << Registered << "cmdOK" << BackTab << "cmdSysInfo" << false;
    QTest::newRow("Enter on System Info starts the tool")
        << Registered << "cmdSysInfo" << Enter << "cmdSysInfo" << true;
    QTest::newRow("Enter on OK closes") << Registered << "cmdOK" << Enter << "" << false;
    QTest::newRow("Enter in the note presses OK") << Registered << "Text1" << Enter << "" << false;
    QTest::newRow("keypad Enter in the note presses OK")
        << Registered << "Text1" << KeypadEnter << "" << false;
    QTest::newRow("Esc on System Info closes") << Registered << "cmdSysInfo" << Esc << "" << false;
    QTest::newRow("Esc in the note closes") << Registered << "Text1" << Esc << "" << false;
    // With no tool nothing is launched and one message is recorded, yet the focus must return to
    // System Info even though FocusStealingHost moved it to Form.
    QTest::newRow("no tool: the message, then the focus back in the box")
        << Tool::Missing << "cmdSysInfo" << Enter << "cmdSysInfo" << false;
}

void FrmAboutTest::keyboard()
{
    QFETCH(Tool, tool);
    QFETCH(QString, focused);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, focusAfter);
    QFETCH(bool, launched);
    Bench B(tool);
    B.Form.show();
    // The main window is made active first, so the About box has to take the focus away from an
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&B.Form));
    QPointer<frmAbout> About = B.OpenAbout();
    QVERIFY(QTest::qWaitForWindowActive(About));
    // Widgets are looked up by objectName, so each row names a widget exactly as its objectName.
    About->findChild<QWidget*>(focused)->setFocus();
    // Kept to prove that keys typed into the note, Tab and Enter included, never change its text.
    const QString Note = About->Text1->toPlainText();

    // The key goes to whichever widget really holds the focus, not to the one named in the row.
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());

    // The launch list is empty exactly when the row expects no launch.
    QCOMPARE(B.Window.Launched.empty(), !launched);
    if (focusAfter.isEmpty()) {
        Bench::Settle();
        QVERIFY(About.isNull());
        return;
    }
    QVERIFY(About->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(About));
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(About->Text1->toPlainText(), Note);
    // One message for the Missing row, none for any registered one.
    QCOMPARE(B.Host.Messages().size(), std::size_t(tool == Tool::Missing ? 1 : 0));
    About->close();
}

// Each steps value is a sequence of step words separated by ", ".
void FrmAboutTest::minimisedBox_data()
{
    // Minimised then the menu entry, minimised then the main window closed,
    // or the main window closed then minimised.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("the menu entry brings it back") << "minimise, menu" << true;
    QTest::newRow("main window closed: the program ends") << "minimise, close" << false;
    QTest::newRow("minimised once alone: the program ends") << "close, minimise" << false;
    QTest::newRow("alone and not minimised: it stays") << "close" << true;
}

void FrmAboutTest::minimisedBox()
{
    QFETCH(QString, steps);
    QFETCH(bool, boxShown);
    Bench B;
    B.Form.show();
    QPointer<frmAbout> About = B.OpenAbout();
    QVERIFY(QTest::qWaitForWindowExposed(About));
    // Steps run in order; any word other than minimise, menu and close is ignored.
    for (const QString& Step : steps.split(QStringLiteral(", "))) {
        if (Step == u"minimise") About->showMinimized();
        // The menu entry must bring back the existing minimised box rather than make a new one.
        if (Step == u"menu") QCOMPARE(B.OpenAbout(), About.data());
        if (Step == u"close") B.Form.mnuChiudi->trigger();
    }
    Bench::Settle();
    // Shown means the box still exists, is visible and is not minimised.
    QCOMPARE(!About.isNull() && About->isVisible() && !About->isMinimized(), boxShown);
    // With no window left open, minimised ones included, the program ends.
    int Open = 0;
    // Counts visible top-level windows apart from tooltips; some should remain exactly when the
    // box is expected on screen.
    for (QWindow* Window : QGuiApplication::topLevelWindows())
        Open += Window->isVisible() && Window->type() != Qt::ToolTip ? 1 : 0;
    QCOMPARE(Open > 0, boxShown);
    if (About) About->close();
}

void FrmAboutTest::outlivesTheMainWindow()
{
    // The program runs its own event loop here, as it does for real: it
    // must end when the About box closes, not when the main window does.
    Bench B;
    // Counts emissions of lastWindowClosed, which must not fire when the main window closes but
    // only once the box does.
    QSignalSpy LastClosed(qApp, &QGuiApplication::lastWindowClosed);
    B.Form.show();
    QPointer<frmAbout> About = B.OpenAbout();
    bool AboutOpenAfterMain = false;
    // Both steps run inside exec from zero-delay timers: first the main window closes through its
    // menu, then a later pass checks that the box is still open with no lastWindowClosed yet,
    // clicks System Info and closes the box with OK.
    QTimer::singleShot(0, &B.Form, [&] {
        B.Form.mnuChiudi->trigger();
        // With About as the timer's context, a box deleted earlier drops the callback, so
        // AboutOpenAfterMain stays false and the test fails instead of clicking a dangling widget.
        QTimer::singleShot(0, About, [&] {
            AboutOpenAfterMain = About && About->isVisible() && LastClosed.count() == 0;
            QTest::mouseClick(About->cmdSysInfo, Qt::LeftButton);
            QTest::mouseClick(About->cmdOK, Qt::LeftButton);
        });
    });
    // After ten seconds the loop exits with 99, so a loop that never ends fails the comparison
    // below instead of hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    // exec returns 0 only when the loop ends by itself after the last window closes.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(AboutOpenAfterMain);
    QVERIFY(!B.Form.isVisible());
    QCOMPARE(B.Window.Launched.size(), std::size_t(1));
    QCOMPARE(LastClosed.count(), 1);
    Bench::Settle();
    QVERIFY(About.isNull());
}

// Text changed in one box must not carry over: the box opened after the first is closed and
// deleted starts from the designed note.
void FrmAboutTest::startsAgainFromItsDesignedState()
{
    Bench B;
    frmAbout* First = B.OpenAbout();
    First->Text1->setPlainText(QStringLiteral("cambiato"));
    First->close();
    // Lets the closed box be deleted before the next menu trigger, so the second check reads a box
    // made after the first is gone.
    Bench::Settle();
    frmAbout* Second = B.OpenAbout();
    QVERIFY(Second->Text1->toPlainText().startsWith(QStringLiteral("Grazie")));
    Second->close();
}

// The box is built directly from a registry path that does not exist, with no main window
// involved.
void FrmAboutTest::placesControlsInTwips()
{
    ScriptedHost Host;
    ScriptedWindow Window(Host);
    frmAbout About(Host, Window, "/nessun/registro");
    // Stops once the geometry differs from the design, so pixmap and message checks never run on a
    // misplaced form.
    CompareWithDesign(&About, forms::AboutDesign);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(About.Image2->pixmap().size(), QSize(78, 24));
    QCOMPARE(About.Image1->pixmap().size(), QSize(32, 32));
    // With no registry at all, the button says the tool is not available.
    About.cmdSysInfo->click();
    QCOMPARE(Host.Messages().size(), std::size_t(1));
    QCOMPARE(Host.Messages()[0].Text, std::string("Informazioni sul sistema non disponibili"));
}

QTEST_MAIN(FrmAboutTest)
#include "frm_about_test.moc"
