// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frm_about.h"
#include "engine/split_file.h"
#include "mainwindow/close_requests.h"
#include "mainwindow/form1.h"
#include "qthost/twips.h"
#include "tests/support/designed_qt.h"
#include "tests/support/recording_engine.h"
#include "tests/support/scoped_catalogue.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>
#include <xcb/xproto.h>

using namespace fettarola;
using namespace fettarola::testing;

namespace {

enum class Command { Browse, Split, Join, MenuSelect, MenuSplit, MenuJoin };

const QString Cancel = QStringLiteral("<annulla>");
const QString NoFile
    = QStringLiteral("message: Devi prima selezionare il file da suddividere o da ricomporre");
const QString Question = QStringLiteral("message: Ricompongo il file?");
const QString SplitFailed = QStringLiteral("message: Errore durante la suddivisione del file...");
const QString JoinFailed = QStringLiteral("message: Errore durante la ricomposizione del file...");

QStringList ToList(const std::vector<std::string>& Items, bool WithCaptions = false)
{
    QStringList Result;
    for (const std::string& Item : Items) {
        if (WithCaptions || !Item.starts_with("caption: ")) Result << QString::fromStdString(Item);
    }
    return Result;
}

// The window manager's close of Window, a WM_DELETE_WINDOW message, as the
// X11 event filters see it; true when a filter took it.
constexpr std::uint32_t ProtocolsAtom = 301;
constexpr std::uint32_t DeleteAtom = 302;
bool AskToClose(QWidget& Window)
{
    xcb_client_message_event_t Close {};
    Close.response_type = XCB_CLIENT_MESSAGE;
    Close.format = 32;
    Close.window = std::uint32_t(Window.winId());
    Close.type = ProtocolsAtom;
    Close.data.data32[0] = DeleteAtom;
    qintptr Result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent(
        "xcb_generic_event_t", &Close, &Result);
}

// The window with its scripted host, over a folder that holds prova.zip
// (250000 bytes) cut at 100 Kb into prova.000 to prova.002, and big.bin, a
// little larger than one piece of 1900 Kb.
struct Bench {
    Bench()
        : Window(Host)
        , Form(Host, Window, Engine)
    {
        ScriptedHost Splitter;
        if (!SplitFile(Splitter, Folder.Write("prova.zip", PatternBytes(250000)), 100))
            qFatal("cannot make the set");
        Folder.Write("big.bin", PatternBytes(1945600 + 1000, 2));
    }
    QString In(const QString& Text) const
    {
        return QString(Text).replace(QStringLiteral("$D"), QString::fromStdString(Folder.path()));
    }
    QStringList In(const QStringList& Texts) const
    {
        QStringList Made;
        for (const QString& Text : Texts)
            Made << In(Text);
        return Made;
    }
    void Run(Command Which)
    {
        switch (Which) {
        case Command::Browse:
            QTest::mouseClick(Form.Command1, Qt::LeftButton);
            break;
        case Command::Split:
            QTest::mouseClick(Form.Command2, Qt::LeftButton);
            break;
        case Command::Join:
            QTest::mouseClick(Form.Command3, Qt::LeftButton);
            break;
        case Command::MenuSelect:
            Form.mnuSeleziona->trigger();
            break;
        case Command::MenuSplit:
            Form.mnuSuddividi->trigger();
            break;
        case Command::MenuJoin:
            Form.mnuUnisci->trigger();
            break;
        }
    }

    TempFolder Folder;
    ScriptedHost Host;
    ScriptedWindow Window;
    RecordingEngine Engine;
    Form1 Form;
};

} // namespace

Q_DECLARE_METATYPE(Command)

class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyWith1900KbSelected();
    void takesTheSizeUnitFromTheCatalogue();
    void placesControlsInTwips();
    void centresTheFrame_data();
    void centresTheFrame();
    void commands_data();
    void commands();
    void saysWhenOnlyTheHeadersWereChecked_data();
    void saysWhenOnlyTheHeadersWereChecked();
    void typedSizes_data();
    void typedSizes();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void takesAGivenFile_data();
    void takesAGivenFile();
    void opensAFileGivenOnTheCommandLine_data();
    void opensAFileGivenOnTheCommandLine();
    void asksBeforeReplacingAnotherFilesSet();
    void closeWaitsForTheRunningCommand();
    void windowManagersCloseDuringACommand_data();
    void windowManagersCloseDuringACommand();
};

void Form1Test::startsEmptyWith1900KbSelected()
{
    Bench B;
    B.Form.ShowCentred();
    QCOMPARE(B.Form.windowTitle(), QStringLiteral("Fettarola"));
    QCOMPARE(B.Form.Text1->text(), QString());
    QCOMPARE(B.Form.focusWidget(), B.Form.Text1);
    QCOMPARE(B.Form.Combo1->count(), 19);
    for (int Entry = 0; Entry < 19; ++Entry) {
        QCOMPARE(B.Form.Combo1->itemText(Entry), QStringLiteral("%1 Kb").arg(100 * (Entry + 1)));
        QCOMPARE(B.Form.Combo1->itemData(Entry).toInt(), 100 * (Entry + 1));
    }
    QCOMPARE(B.Form.Combo1->currentIndex(), 18);
    QCOMPARE(B.Form.Combo1->currentText(), QStringLiteral("1900 Kb"));
    QCOMPARE(B.Form.Command1->text(), QStringLiteral("CERCA"));
    QCOMPARE(B.Form.Command3->toolTip(), QStringLiteral("Clicca qui per riassemblare il file"));
    QCOMPARE(B.Form.mnuAbout->text(), QStringLiteral("&Informazioni su.."));
    QVERIFY(!(B.Form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(B.Form.minimumSize(), B.Form.maximumSize());
    QVERIFY(!B.Form.windowIcon().isNull());

    // Tab walks the controls in their order, and no button is the default.
    QVERIFY(QTest::qWaitForWindowActive(&B.Form));
    const QList<QWidget*> Order { B.Form.Command1, B.Form.Command2, B.Form.Command3,
        B.Form.Combo1 };
    for (QWidget* Next : Order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* Focused = QApplication::focusWidget();
        QVERIFY(
            Focused == Next || Focused->focusProxy() == Next || Focused->parentWidget() == Next);
    }
    QVERIFY(!B.Form.Command2->isDefault());
}

void Form1Test::takesTheSizeUnitFromTheCatalogue()
{
    // The English catalogue's unit is the Italian one: a unit of the test's
    // own shows that the list takes it from the catalogue.
    const ScopedCatalogue Units { { " Kb", " KiB" } };
    Bench B;
    QCOMPARE(B.Form.Combo1->itemText(0), QStringLiteral("100 KiB"));
    QCOMPARE(B.Form.Combo1->currentText(), QStringLiteral("1900 KiB"));
    // The entry chosen is still its size.
    B.Form.Text1->setText(B.In(QStringLiteral("$D/big.bin")));
    B.Run(Command::Split);
    QCOMPARE(ToList(B.Engine.Calls), B.In(QStringList { "SplitFile($D/big.bin, 1900)" }));
    QCOMPARE(B.Host.Messages().size(), std::size_t(1));
}

void Form1Test::placesControlsInTwips()
{
    // 15 twips to the pixel at 96 dpi, rounded to the nearest.
    QCOMPARE(TwipsToPixels(1440, 96), 96);
    QCOMPARE(TwipsToPixels(22, 96), 1);
    QCOMPARE(TwipsToPixels(23, 96), 2);
    QCOMPARE(TwipsToPixels(1440, 120), 120);
    Bench B;
    CompareWithDesign(B.Form.centralWidget(), forms::Form1Design);

    // The window's own handles on its controls and menu entries are the
    // rows' of the description, which names them.
    using forms::Form1Control;
    const std::pair<QObject*, Form1Control> Controls[] = {
        { B.Form.Frame2, Form1Control::Frame2 },
        { B.Form.Text1, Form1Control::Text1 },
        { B.Form.Command1, Form1Control::Command1 },
        { B.Form.Command2, Form1Control::Command2 },
        { B.Form.Command3, Form1Control::Command3 },
        { B.Form.Frame3, Form1Control::Frame3 },
        { B.Form.Combo1, Form1Control::Combo1 },
    };
    for (const auto& [Made, Row] : Controls)
        QCOMPARE(Made->objectName(), QString::fromUtf8(forms::Design(Row).Name));
    using forms::Form1MenuEntry;
    const std::pair<QAction*, Form1MenuEntry> Entries[] = {
        { B.Form.mnuSeleziona, Form1MenuEntry::mnuSeleziona },
        { B.Form.mnuSuddividi, Form1MenuEntry::mnuSuddividi },
        { B.Form.mnuUnisci, Form1MenuEntry::mnuUnisci },
        { B.Form.mnuChiudi, Form1MenuEntry::mnuChiudi },
        { B.Form.mnuAbout, Form1MenuEntry::mnuAbout },
    };
    for (const auto& [Made, Row] : Entries) {
        QCOMPARE(Made->objectName(), QString::fromUtf8(forms::Design(Row).Name));
        QCOMPARE(Made->text(), InUse(forms::Design(Row).Caption));
    }
}

void Form1Test::centresTheFrame_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("frameAt");
    const QRect Screen(0, 0, 1024, 768);
    const QSize Client(236, 156);
    QTest::newRow("no frame yet") << Screen << Client << QMargins() << QPoint(394, 306);
    QTest::newRow("a title bar of 21 and borders of 2: the frame is centred, not the client")
        << Screen << Client << QMargins(2, 21, 2, 2) << QPoint(392, 294);
    QTest::newRow("a panel along the top")
        << QRect(0, 30, 1024, 738) << Client << QMargins(2, 21, 2, 2) << QPoint(392, 309);
}

void Form1Test::centresTheFrame()
{
    QFETCH(QRect, available);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, frameAt);
    QCOMPARE(CentredFramePosition(available, client, frame), frameAt);

    // Both windows, on this screen, with its frames.
    Bench B;
    B.Form.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&B.Form));
    B.Form.mnuAbout->trigger();
    QWidget* About = B.Form.About.data();
    QVERIFY(QTest::qWaitForWindowExposed(About));
    const QPoint Middle = B.Form.screen()->availableGeometry().center();
    for (const QWidget* Window :
        { static_cast<QWidget*>(&B.Form), static_cast<QWidget*>(B.Form.About) }) {
        const QPoint Off = Window->frameGeometry().center() - Middle;
        QVERIFY2(Off.manhattanLength() <= 1,
            qPrintable(QStringLiteral("%1 off by %2, %3")
                           .arg(Window->windowTitle())
                           .arg(Off.x())
                           .arg(Off.y())));
    }
    About->close();
}

void Form1Test::commands_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QList<bool>>("answers"); // true for Yes
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("boxAfter");

    const QString First = QStringLiteral("$D/prova.000");
    const QString Join0 = QStringLiteral("AssembleFile($D/prova.000)");

    QTest::newRow("empty box, split button, chooser cancelled")
        << QString() << Command::Split << QStringList { Cancel } << QList<bool> {}
        << QStringList { NoFile, "chooser",
               "message: Il nome del file deve avere almeno tre caratteri per poterne formare i "
               "nomi dei pezzi!",
               SplitFailed }
        << QStringList { "SplitFile(, 1900)" } << QString();
    QTest::newRow("empty box, join button, chooser cancelled")
        << QString() << Command::Join << QStringList { Cancel } << QList<bool> {}
        << QStringList { NoFile, "chooser",
               "message: Non è un'estensione valida per un file suddiviso. Devi selezionare il "
               "primo dei file, quello che termina con .000." }
        << QStringList {} << QString();
    QTest::newRow("empty box, join button, first piece chosen: two joins")
        << QString() << Command::Join << QStringList { First } << QList<bool> { false, true }
        << QStringList { NoFile, "chooser", Question, Question,
               "message: Operazione completata correttamente. il file è stato ricomposto." }
        << QStringList { Join0, Join0 } << First;
    QTest::newRow("empty box, split button, first piece chosen")
        << QString() << Command::Split << QStringList { First } << QList<bool> { false }
        << QStringList { NoFile, "chooser", Question,
               "message: Questo file è più piccolo della grandezza in cui va suddiviso!",
               SplitFailed }
        << QStringList { Join0, "SplitFile($D/prova.000, 1900)" } << First;
    QTest::newRow("browse button, first piece chosen: joins at once")
        << QString() << Command::Browse << QStringList { First } << QList<bool> { false }
        << QStringList { "chooser", Question } << QStringList { Join0 } << First;
    QTest::newRow("browse button cancelled over a first piece: joins it")
        << First << Command::Browse << QStringList { Cancel } << QList<bool> { false }
        << QStringList { "chooser", Question } << QStringList { Join0 } << First;
    QTest::newRow("browse button cancelled over another name: empties the box")
        << QStringLiteral("$D/prova.zip") << Command::Browse << QStringList { Cancel }
        << QList<bool> {} << QStringList { "chooser" } << QStringList {} << QString();
    const QString LongPath = QStringLiteral("$D/") + QString(300, u'a') + QStringLiteral(".zip");
    QTest::newRow("browse button, a path of over 255 bytes: taken whole")
        << QString() << Command::Browse << QStringList { LongPath } << QList<bool> {}
        << QStringList { "chooser" } << QStringList {} << LongPath;
    QTest::newRow("menu Seleziona File: a first piece only fills the box")
        << QString() << Command::MenuSelect << QStringList { First } << QList<bool> {}
        << QStringList { "chooser" } << QStringList {} << First;
    QTest::newRow("menu Seleziona File cancelled: the box stays")
        << QStringLiteral("$D/prova.zip") << Command::MenuSelect << QStringList { Cancel }
        << QList<bool> {} << QStringList { "chooser" } << QStringList {}
        << QStringLiteral("$D/prova.zip");
    QTest::newRow("join button, No to the question")
        << First << Command::Join << QStringList {} << QList<bool> { false }
        << QStringList { Question, JoinFailed } << QStringList { Join0 } << First;
    QTest::newRow("join menu succeeds")
        << First << Command::MenuJoin << QStringList {} << QList<bool> { true }
        << QStringList { Question, "message: File ricomposto!" } << QStringList { Join0 } << First;
    QTest::newRow("split menu, name typed with spaces, list untouched")
        << QStringLiteral("  $D/big.bin  ") << Command::MenuSplit << QStringList {}
        << QList<bool> {}
        << QStringList { "message: Operazione completata correttamente. Il file è stato "
                         "suddiviso." }
        << QStringList { "SplitFile($D/big.bin, 1900)" } << QStringLiteral("$D/big.bin");
    QTest::newRow("split button: no full stop")
        << QStringLiteral("$D/big.bin") << Command::Split << QStringList {} << QList<bool> {}
        << QStringList { "message: Operazione completata correttamente. Il file è stato suddiviso" }
        << QStringList { "SplitFile($D/big.bin, 1900)" } << QStringLiteral("$D/big.bin");
    QTest::newRow("join button, a name not ending in 000")
        << QStringLiteral("$D/prova.zip") << Command::Join << QStringList {} << QList<bool> {}
        << QStringList { "message: Non è un'estensione valida per un file suddiviso. Devi "
                         "selezionare il primo dei file, quello che termina con .000." }
        << QStringList {} << QStringLiteral("$D/prova.zip");
    QTest::newRow("join menu, a name not ending in 000")
        << QStringLiteral("$D/prova.zip") << Command::MenuJoin << QStringList {} << QList<bool> {}
        << QStringList { "message: Non è un'estensione valida per un file suddiviso. Devi "
                         "selezionare il primo dei file." }
        << QStringList {} << QStringLiteral("$D/prova.zip");
    QTest::newRow("join menu, a missing first piece, chooser cancelled")
        << QStringLiteral("$D/manca.000") << Command::MenuJoin << QStringList { Cancel }
        << QList<bool> { false, false }
        << QStringList { "message: Il file '$D/manca.000' non è stato trovato!", "chooser",
               Question, Question, JoinFailed }
        << QStringList { "AssembleFile($D/manca.000)", "AssembleFile($D/manca.000)" }
        << QStringLiteral("$D/manca.000");
}

void Form1Test::commands()
{
    QFETCH(QString, box);
    QFETCH(Command, command);
    QFETCH(QStringList, choices);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, events);
    QFETCH(QStringList, calls);
    QFETCH(QString, boxAfter);

    Bench B;
    B.Form.Text1->setText(B.In(box));
    for (const QString& Choice : choices) {
        if (Choice == Cancel)
            B.Window.Choices.push_back(std::nullopt);
        else
            B.Window.Choices.push_back(B.In(Choice).toStdString());
    }
    for (const bool Yes : answers)
        B.Host.Answers.push_back(Yes ? MessageAnswer::Yes : MessageAnswer::No);

    B.Run(command);

    QCOMPARE(ToList(B.Host.Events()), B.In(events));
    QCOMPARE(ToList(B.Engine.Calls), B.In(calls));
    QCOMPARE(B.Form.Text1->text(), B.In(boxAfter));
    QVERIFY(B.Host.Answers.empty());
    QVERIFY(B.Window.Choices.empty());
    QCOMPARE(B.Window.Flushes, 1);
}

void Form1Test::saysWhenOnlyTheHeadersWereChecked_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("success"); // what a join with sums says
    QTest::newRow("join button")
        << Command::Join
        << QStringLiteral("Operazione completata correttamente. il file è stato ricomposto.");
    QTest::newRow("join menu") << Command::MenuJoin << QStringLiteral("File ricomposto!");
}

// A set without its sums file joins by its headers, and the success says
// that nothing else was checked.
void Form1Test::saysWhenOnlyTheHeadersWereChecked()
{
    QFETCH(Command, command);
    QFETCH(QString, success);
    Bench B;
    QVERIFY(QFile::remove(B.In(QStringLiteral("$D/prova.zip.xxh128"))));
    QVERIFY(QFile::remove(B.In(QStringLiteral("$D/prova.zip"))));
    B.Form.Text1->setText(B.In(QStringLiteral("$D/prova.000")));
    B.Host.Answers = { MessageAnswer::Yes };

    B.Run(command);

    QCOMPARE(ToList(B.Host.Events()),
        QStringList({ Question,
            "message: " + success
                + " Accanto ai pezzi non c'era il file delle somme: sono state verificate solo le "
                  "loro intestazioni, non il contenuto." }));
    QCOMPARE(SizeOf(B.Folder / "prova.zip"), 250000);
}

void Form1Test::typedSizes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("last"); // the last message, or the title of a refusal
    const QString Done = QStringLiteral("Operazione completata correttamente. Il file è stato "
                                        "suddiviso");
    const QString Refused = QStringLiteral("Grandezza non valida");
    QTest::newRow("the list's own form")
        << QStringLiteral("700 Kb") << QStringList { "SplitFile($D/big.bin, 700)" } << Done;
    QTest::newRow("a bare number")
        << QStringLiteral("1500") << QStringList { "SplitFile($D/big.bin, 1500)" } << Done;
    QTest::newRow("a size off the list")
        << QStringLiteral("250 kb") << QStringList { "SplitFile($D/big.bin, 250)" } << Done;
    QTest::newRow("a unit of 1024")
        << QStringLiteral("1M") << QStringList { "SplitFile($D/big.bin, 1024)" } << Done;
    QTest::newRow("a unit of 1000")
        << QStringLiteral("1900KB") << QStringList { "SplitFile($D/big.bin, 1900000B)" } << Done;
    QTest::newRow("as large as the command line takes")
        << QStringLiteral("4G") << QStringList { "SplitFile($D/big.bin, 4194304)" }
        << QStringLiteral("Errore durante la suddivisione del file...");
    QTest::newRow("below one block") << QStringLiteral("5 Kb") << QStringList {} << Refused;
    QTest::newRow("no number") << QStringLiteral("grande") << QStringList {} << Refused;
    QTest::newRow("nothing") << QString() << QStringList {} << Refused;
}

void Form1Test::typedSizes()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, calls);
    QFETCH(QString, last);
    Bench B;
    B.Form.Text1->setText(B.In(QStringLiteral("$D/big.bin")));
    B.Form.Combo1->lineEdit()->clear();
    QTest::keyClicks(B.Form.Combo1->lineEdit(), typed);
    B.Run(Command::Split);
    QCOMPARE(ToList(B.Engine.Calls), B.In(calls));
    const std::vector<RecordedMessage> Shown = B.Host.Messages();
    QVERIFY(!Shown.empty());
    if (calls.isEmpty()) {
        QCOMPARE(Shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(Shown[0].Title), last);
    } else {
        QCOMPARE(QString::fromStdString(Shown.back().Text), last);
    }
}

void Form1Test::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("events");
    const QStringList Split { "message: Operazione completata correttamente. Il file è stato "
                              "suddiviso" };
    QTest::newRow("Enter on Suddividi splits") << "Command2" << int(Qt::Key_Return) << Split;
    QTest::newRow("keypad Enter on Suddividi splits") << "Command2" << int(Qt::Key_Enter) << Split;
    QTest::newRow("Enter on CERCA browses")
        << "Command1" << int(Qt::Key_Return) << QStringList { "chooser" };
    QTest::newRow("Enter on Unisci joins")
        << "Command3" << int(Qt::Key_Return)
        << QStringList { "message: Non è un'estensione valida per un file suddiviso. Devi "
                         "selezionare il primo dei file, quello che termina con .000." };
    QTest::newRow("Enter in the name box: no default button")
        << "Text1" << int(Qt::Key_Return) << QStringList {};
    QTest::newRow("Enter in the size list: no default button")
        << "Combo1" << int(Qt::Key_Return) << QStringList {};
}

void Form1Test::enterPressesTheFocusedButton()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QStringList, events);
    Bench B;
    B.Form.Text1->setText(B.In(QStringLiteral("$D/big.bin")));
    B.Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&B.Form));
    auto* Control = B.Form.findChild<QWidget*>(control);
    Control->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(ToList(B.Host.Events()), events);
}

void Form1Test::takesAGivenFile_data()
{
    // The control the files are dropped on, as URLs.
    QTest::addColumn<QString>("onto");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("boxAfter");
    QTest::newRow("dropped on the name box: a path, not a URL")
        << "Text1" << QStringList { "file://$D/prova%20uno.zip" }
        << QStringLiteral("$D/prova uno.zip");
    QTest::newRow("dropped on the size list: still the name box")
        << "Combo1" << QStringList { "file://$D/prova.zip" } << QStringLiteral("$D/prova.zip");
    QTest::newRow("dropped on a frame of the window")
        << "Frame3" << QStringList { "file://$D/prova.zip" } << QStringLiteral("$D/prova.zip");
    QTest::newRow("two dropped: the first local one")
        << "Command2"
        << QStringList { "https://www.example.org/a.zip", "file://$D/b.zip", "file://$D/c.zip" }
        << QStringLiteral("$D/b.zip");
    QTest::newRow("a web address dropped: the box keeps its text")
        << "Frame3" << QStringList { "https://www.example.org/a.zip" } << QStringLiteral("prima");
}

void Form1Test::takesAGivenFile()
{
    QFETCH(QString, onto);
    QFETCH(QStringList, given);
    QFETCH(QString, boxAfter);
    Bench B;
    B.Form.Text1->setText(QStringLiteral("prima"));
    B.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&B.Form));
    QList<QUrl> Urls;
    for (const QString& Url : given)
        Urls << QUrl(B.In(Url));
    // A file manager offers the URLs as text too, which a text box
    // would take as it stands.
    QMimeData Data;
    Data.setUrls(Urls);
    Data.setText(B.In(given.join(u'\n')));
    // Through the window, as a file manager's drop arrives: the window
    // finds the control under the point.
    auto* Control = B.Form.findChild<QWidget*>(onto);
    // A frame's corner, clear of the controls in it.
    const QPoint Inside = qobject_cast<QGroupBox*>(Control)
        ? Control->rect().bottomRight() - QPoint(2, 2)
        : Control->rect().center();
    const QPoint At = Control->mapTo(&B.Form, Inside);
    // Shift proposes a move; only the path is read, so the answer is
    // a copy.
    const Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent Enter(At, Offered, &Data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(B.Form.windowHandle(), &Enter);
    QDropEvent Drop(At, Offered, &Data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(B.Form.windowHandle(), &Drop);
    const bool Taken = boxAfter != u"prima";
    QCOMPARE(Drop.isAccepted(), Taken);
    if (Taken) QCOMPARE(Drop.dropAction(), Qt::CopyAction);
    QCOMPARE(B.Form.Text1->text(), B.In(boxAfter));
    QCOMPARE(B.Form.Combo1->currentText(), QStringLiteral("1900 Kb"));
    // Only the box changes: no command runs.
    QVERIFY(B.Host.Events().empty());
    QVERIFY(B.Engine.Calls.empty());
}

void Form1Test::opensAFileGivenOnTheCommandLine_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QList<bool>>("answers"); // true for Yes
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("joined"); // prova.zip made again from its pieces

    const QString Join0 = QStringLiteral("AssembleFile($D/prova.000)");
    QTest::newRow("a plain file: only the box")
        << "$D/big.bin" << QList<bool> {} << QStringList {} << QStringList {} << false;
    QTest::newRow("a first piece, Yes: joined at once")
        << "$D/prova.000" << QList<bool> { true } << QStringList { Question }
        << QStringList { Join0 } << true;
    QTest::newRow("a first piece, No: nothing joined")
        << "$D/prova.000" << QList<bool> { false } << QStringList { Question }
        << QStringList { Join0 } << false;
    QTest::newRow("a second piece: only the box")
        << "$D/prova.001" << QList<bool> {} << QStringList {} << QStringList {} << false;
    QTest::newRow("a missing file: as if typed")
        << "$D/manca.zip" << QList<bool> {} << QStringList {} << QStringList {} << false;
    QTest::newRow("a missing first piece: as if typed")
        << "$D/manca.000" << QList<bool> {} << QStringList {} << QStringList {} << false;
}

// "fettarola FILE": the name goes into the box at once, and a first piece is
// joined as the browse button joins one chosen, once the event loop runs.
void Form1Test::opensAFileGivenOnTheCommandLine()
{
    QFETCH(QString, given);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, events);
    QFETCH(QStringList, calls);
    QFETCH(bool, joined);
    Bench B;
    QVERIFY(QFile::remove(B.In(QStringLiteral("$D/prova.zip"))));
    for (const bool Yes : answers)
        B.Host.Answers.push_back(Yes ? MessageAnswer::Yes : MessageAnswer::No);

    B.Form.OpenGivenFile(QFile::encodeName(B.In(given)).toStdString());
    B.Form.ShowCentred();
    QCOMPARE(B.Form.Text1->text(), B.In(given));
    QVERIFY2(B.Host.Events().empty(), "asked before the event loop ran");
    QTRY_COMPARE(B.Window.Flushes, 1);

    QCOMPARE(ToList(B.Host.Events()), B.In(events));
    QCOMPARE(ToList(B.Engine.Calls), B.In(calls));
    QVERIFY(B.Host.Answers.empty());
    QCOMPARE(QFileInfo::exists(B.In(QStringLiteral("$D/prova.zip"))), joined);
    if (joined) QCOMPARE(QFileInfo(B.In(QStringLiteral("$D/prova.zip"))).size(), 250000);
    QCOMPARE(B.Form.Text1->text(), B.In(given));
}

// prova.iso's pieces would take the names of prova.zip's: the window asks,
// and No leaves prova.zip's set whole.
void Form1Test::asksBeforeReplacingAnotherFilesSet()
{
    Bench B;
    B.Folder.Write("prova.iso", PatternBytes(150000, 3));
    const std::string Earlier = ReadAll(B.Folder / "prova.000");
    B.Form.Text1->setText(B.In(QStringLiteral("$D/prova.iso")));
    B.Form.Combo1->setCurrentIndex(0); // 100 Kb
    const QString Asked = QStringLiteral("message: Il file '")
        + B.In(QStringLiteral("$D/prova.000"))
        + QStringLiteral("' è un pezzo della suddivisione di '")
        + B.In(QStringLiteral("$D/prova.zip"))
        + QStringLiteral("', un altro file. Sostituire quella suddivisione con questa?");
    B.Host.Answers = { MessageAnswer::No };
    B.Run(Command::Split);
    QCOMPARE(ToList(B.Host.Events()), (QStringList { Asked, SplitFailed }));
    QVERIFY(ReadAll(B.Folder / "prova.000") == Earlier);

    B.Host.Answers = { MessageAnswer::Yes };
    B.Run(Command::Split);
    QCOMPARE(ToList(B.Host.Events()).first(), Asked);
    QCOMPARE(ReadAll(B.Folder / "prova.000").substr(0, 16), std::string("SPLITIT000002iso"));
    // Nothing of prova.zip's set is left to mix with the new one.
    QCOMPARE(SizeOf(B.Folder / "prova.002"), -1);
    QCOMPARE(SizeOf(B.Folder / "prova.zip.xxh128"), -1);
    QVERIFY(SizeOf(B.Folder / "prova.iso.xxh128") > 0);
}

void Form1Test::closeWaitsForTheRunningCommand()
{
    // A join whose question closes the window: the window stays until the
    // command has shown its last message.
    struct ClosingHost : ScriptedHost {
        QWidget* Window = nullptr;
        MessageAnswer ShowMessage(
            const std::string& Text, MessageKind Kind, const std::string& Title) override
        {
            if (Kind == MessageKind::ConfirmQuestion) {
                Window->close();
                Visible.push_back(Window->isVisible());
            }
            return ScriptedHost::ShowMessage(Text, Kind, Title);
        }
        std::vector<bool> Visible;
    };
    TempFolder Folder;
    ClosingHost Host;
    Host.Answers = { MessageAnswer::Yes };
    ScriptedWindow Window(Host);
    PieceEngine Engine;
    Form1 Form(Host, Window, Engine);
    Host.Window = &Form;
    Form.show();
    Form.Text1->setText(QString::fromStdString(Folder.Write("x.000", "niente")));
    Form.mnuUnisci->trigger();
    QCOMPARE(Host.Visible, std::vector<bool> { true });
    QCOMPARE(Host.Messages().size(), std::size_t(3));
    QVERIFY(!Form.isVisible());
}

void Form1Test::windowManagersCloseDuringACommand_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("closeAt"); // the message that is open then
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("names"); // the folder's afterwards
    const QStringList Before { "big.bin", "prova.000", "prova.001", "prova.002", "prova.zip",
        "prova.zip.xxh128" };
    QTest::newRow("split, at its result message")
        << QStringLiteral("$D/big.bin") << Command::Split << QStringLiteral("Operazione")
        << QStringList { "message: Operazione completata correttamente. Il file è stato "
                         "suddiviso" }
        << QStringList { "big.000", "big.001", "big.bin.xxh128" } + Before;
    QTest::newRow("join, at its question")
        << QStringLiteral("$D/prova.000") << Command::MenuJoin << QStringLiteral("Ricompongo")
        << QStringList { Question, "message: File ricomposto!" } << Before;
    QTest::newRow("split that fails, at its refusal")
        << QStringLiteral("$D/prova.001") << Command::Split << QStringLiteral("Questo")
        << QStringList { "message: Questo file è più piccolo della grandezza in cui va suddiviso!",
               SplitFailed }
        << Before;
}

void Form1Test::windowManagersCloseDuringACommand()
{
    QFETCH(QString, box);
    QFETCH(Command, command);
    QFETCH(QString, closeAt);
    QFETCH(QStringList, events);
    QFETCH(QStringList, names);

    // The window manager's close arrives while a box of the command is
    // open; Qt itself would drop it then.
    struct ClosingHost : ScriptedHost {
        QString CloseAt;
        QWidget* Window = nullptr;
        std::vector<bool> Taken;
        MessageAnswer ShowMessage(
            const std::string& Text, MessageKind Kind, const std::string& Title) override
        {
            if (QString::fromStdString(Text).startsWith(CloseAt)) {
                Taken.push_back(AskToClose(*Window));
                Taken.push_back(Window->isVisible());
            }
            return ScriptedHost::ShowMessage(Text, Kind, Title);
        }
    };
    Bench B;
    ClosingHost Host;
    Host.CloseAt = closeAt;
    if (command == Command::MenuJoin) Host.Answers = { MessageAnswer::Yes };
    ScriptedWindow Window(Host);
    Form1 Form(Host, Window, B.Engine);
    Host.Window = &Form;
    CloseRequestFilter Filter(
        Form, ProtocolsAtom, DeleteAtom, [&] { return Form.HoldCloseRequest(); });
    QCoreApplication::instance()->installNativeEventFilter(&Filter);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    Form.Text1->setText(B.In(box));

    switch (command) {
    case Command::Split:
        QTest::mouseClick(Form.Command2, Qt::LeftButton);
        break;
    default:
        Form.mnuUnisci->trigger();
        break;
    }

    // Taken, with the window still open, and carried out once the command
    // had shown all its messages; the files on disk are whole.
    QCOMPARE(Host.Taken, (std::vector<bool> { true, true }));
    QCOMPARE(ToList(Host.Events()), events);
    QVERIFY(!Form.isVisible());
    QStringList Names;
    for (const std::string& Name : B.Folder.Names())
        Names << QString::fromStdString(Name);
    names.sort();
    QCOMPARE(Names, names);
    QCOMPARE(SizeOf(B.Folder / "big.000"), names.contains("big.000") ? 16 + 1945600 : -1);
    QCOMPARE(SizeOf(B.Folder / "big.001"), names.contains("big.001") ? 16 + 1000 : -1);
    QCOMPARE(ReadAll(B.Folder / "prova.zip"), PatternBytes(250000));

    // With no command running, the close goes its usual way.
    Form.show();
    QVERIFY(!AskToClose(Form));
    QVERIFY(Form.isVisible());
    Form.close();
}

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
