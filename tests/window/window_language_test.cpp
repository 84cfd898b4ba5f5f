// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frm_about.h"
#include "engine/split_file.h"
#include "forms/about_design.h"
#include "mainwindow/form1.h"
#include "qthost/qt_catalogue.h"
#include "qthost/qt_host.h"
#include "qthost/qt_translations.h"
#include "tests/support/designed_qt.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"
#include "tests/window/user_locale.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <cstdio>

using namespace fettarola;
using namespace fettarola::testing;

namespace {

// The program's start for a user of Locale, as fettarola's main makes it:
// the catalogue gettext's choice names, from beside the program (this
// test's folder holds the build's catalogues as fettarola's does), then
// Qt's own texts; all undone at the end.
struct Speaking {
    explicit Speaking(const char* Locale)
        : User(Locale)
    {
        Texts = FindUserQtCatalogue(QCoreApplication::applicationDirPath());
        UseCatalogue(Texts.get());
        QtInstalled = InstallQtTranslations(QtTexts);
    }
    ~Speaking()
    {
        UseCatalogue(nullptr);
        QCoreApplication::removeTranslator(&QtTexts);
        QLocale::setDefault(Before);
    }
    std::string_view Language() const { return Texts ? Texts->Language() : std::string_view(); }

    QLocale Before;
    UserLocale User;
    std::unique_ptr<Catalogue> Texts;
    QTranslator QtTexts;
    bool QtInstalled = false;
};

QString Plain(QString Text) { return Text.remove(u'&'); }

// The real host, its boxes and chooser made as the user gets them, then
// read and answered here instead of shown: Yes to a question, the chooser
// cancelled.
struct AnsweringHost : QtHost {
    int RunBox(QMessageBox& Box) override
    {
        QStringList Buttons;
        for (const QMessageBox::StandardButton Button :
            { QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok }) {
            if (Box.button(Button)) Buttons << Plain(Box.button(Button)->text());
        }
        Boxes << QStringList { Box.windowTitle(), Box.text(), Buttons.join(u'/') };
        return Box.standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    }
    int RunChooser(QFileDialog& Chooser) override
    {
        const auto Label = [&Chooser](const char* Name) {
            const auto* Found = Chooser.findChild<QLabel*>(QString::fromLatin1(Name));
            return Found ? Plain(Found->text()) : QStringLiteral("<no %1>").arg(Name);
        };
        const auto* Buttons = Chooser.findChild<QDialogButtonBox*>();
        const auto Button = [Buttons](QDialogButtonBox::StandardButton Which) {
            return Buttons && Buttons->button(Which) ? Plain(Buttons->button(Which)->text())
                                                     : QStringLiteral("<none>");
        };
        Choosers << QStringList { Chooser.windowTitle(), Chooser.nameFilters().join(u'|'),
            Label("lookInLabel"), Label("fileNameLabel"), Label("fileTypeLabel"),
            Button(QDialogButtonBox::Open), Button(QDialogButtonBox::Cancel) };
        return QDialog::Rejected;
    }
    QList<QStringList> Boxes;
    QList<QStringList> Choosers;
};

// The main window over a folder that holds the pieces of prova.zip, whose
// source has gone.
struct Bench {
    Bench()
        : Form(Host, Host, Engine)
    {
        ScriptedHost Splitter;
        if (!SplitFile(Splitter, Folder.Write("prova.zip", PatternBytes(250000)), 100))
            qFatal("cannot make the set");
        std::remove((Folder / "prova.zip").c_str());
        Host.SetMainWindow(&Form);
    }
    TempFolder Folder;
    AnsweringHost Host;
    PieceEngine Engine;
    Form1 Form;
};

void Languages()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("language"); // the catalogue's: "" for Italian
    QTest::newRow("English") << QByteArray("en_US.UTF-8") << QStringLiteral("en");
    QTest::newRow("C locale: Italian") << QByteArray("C") << QString();
    QTest::newRow("a German desktop: Italian, for there is no German")
        << QByteArray("de_DE.UTF-8") << QString();
}

// One text as each language shows it.
QString In(const QString& Language, const char* Italian, const char* English)
{
    return QString::fromUtf8(Language == u"en" ? English : Italian);
}

} // namespace

class WindowLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void mainWindow_data() { Languages(); }
    void mainWindow();
    void messageBoxesAndTheirButtons_data() { Languages(); }
    void messageBoxesAndTheirButtons();
    void fileChooser_data() { Languages(); }
    void fileChooser();
    void aboutBox_data() { Languages(); }
    void aboutBox();
};

void WindowLanguageTest::init()
{
    QFETCH(QByteArray, locale);
    if (!UserLocale::Installed(locale.constData()))
        QSKIP(qPrintable(QStringLiteral("needs the %1 locale (Debian package locales-all)")
                             .arg(QString::fromLatin1(locale))));
}

void WindowLanguageTest::mainWindow()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, language);
    const Speaking User(locale.constData());
    QCOMPARE(QString::fromUtf8(User.Language()), language);
    QVERIFY(User.QtInstalled);
    Bench B;
    QCOMPARE(B.Form.windowTitle(), QStringLiteral("Fettarola"));
    QCOMPARE(B.Form.Frame2->title(), In(language, "Seleziona il file", "Select the file"));
    QCOMPARE(B.Form.Command1->text(), In(language, "CERCA", "BROWSE"));
    QCOMPARE(B.Form.Command2->toolTip(),
        In(language, "Clicca qui per iniziare la suddivisione", "Click here to start splitting"));
    QCOMPARE(B.Form.mnuSeleziona->text(), In(language, "Seleziona File", "Select File"));
    QCOMPARE(B.Form.mnuAbout->text(), In(language, "&Informazioni su..", "&About.."));
    QCOMPARE(B.Form.Combo1->currentText(), QStringLiteral("1900 Kb"));
    // And every other control its description's text, in that language.
    CompareWithDesign(B.Form.centralWidget(), forms::Form1Design);
}

void WindowLanguageTest::messageBoxesAndTheirButtons()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, language);
    const Speaking User(locale.constData());
    Bench B;
    B.Form.Text1->setText(QString::fromStdString(B.Folder / "prova.000"));
    QTest::mouseClick(B.Form.Command3, Qt::LeftButton);
    const QList<QStringList> Expected {
        { In(language, "Ricomponi", "Join"), In(language, "Ricompongo il file?", "Join the file?"),
            In(language, "Sì/No", "Yes/No") },
        { QStringLiteral("Fettarola 2.0"),
            In(language, "Operazione completata correttamente. il file è stato ricomposto.",
                "Operation completed successfully. The file has been joined."),
            QStringLiteral("OK") },
    };
    QCOMPARE(B.Host.Boxes, Expected);
    QCOMPARE(B.Form.windowTitle(), In(language, "Terminato", "Done"));
    QVERIFY(Exists(B.Folder / "prova.zip"));
}

void WindowLanguageTest::fileChooser()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, language);
    const Speaking User(locale.constData());
    QCOMPARE(QLocale().language(), language == u"en" ? QLocale::English : QLocale::Italian);
    Bench B;
    QTest::mouseClick(B.Form.Command1, Qt::LeftButton);
    const QStringList Expected = language == u"en"
        ? QStringList { "Select a file", "Files to split *.* (*)|Files to join *.000 (*.000)",
              "Look in:", "File name:", "Files of type:", "Open", "Cancel" }
        : QStringList { "Seleziona un file",
              "File da suddividere *.* (*)|File da ricomporre *.000 (*.000)",
              "Cerca in:", "Nome del file:", "File di tipo:", "Apri", "Annulla" };
    QCOMPARE(B.Host.Choosers, QList<QStringList> { Expected });
    QVERIFY(B.Host.Boxes.isEmpty());
}

void WindowLanguageTest::aboutBox()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, language);
    const Speaking User(locale.constData());
    Bench B;
    B.Form.mnuAbout->trigger();
    frmAbout* About = B.Form.About.data();
    QVERIFY(About != nullptr);
    QCOMPARE(About->windowTitle(), QStringLiteral("Fettarola 2.0"));
    QCOMPARE(About->Label2->text(),
        In(language, "Programma freeware realizzato da ", "Freeware program made by "));
    QCOMPARE(About->Text1->toPlainText().section(u'\n', 0, 0),
        In(language, "Grazie per aver installato Fettarola 2.0",
            "Thank you for installing Fettarola 2.0"));
    QCOMPARE(About->Frame1->toolTip(),
        In(language, "Esempio - il sito degli esempi", "Esempio - the site of examples"));
    CompareWithDesign(About, forms::AboutDesign);
    About->close();
}

QTEST_MAIN(WindowLanguageTest)
#include "window_language_test.moc"
