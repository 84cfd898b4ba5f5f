// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/modulo1.h"
#include "qthost/qt_host.h"
#include "tests/support/recording_engine.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"

#include <QtTest>

using namespace fettarola;
using namespace fettarola::testing;

namespace {
// Copies with an explicit length so that embedded NULs survive; building a QByteArray from a bare
// char pointer would stop at the first one.
QByteArray Bytes(const std::string& Text)
{
    return QByteArray(Text.data(), qsizetype(Text.size()));
}
// The reverse copy, also length-based, so NULs in the bytes reach the std::string.
std::string Str(const QByteArray& Text)
{
    return std::string(Text.constData(), std::size_t(Text.size()));
}
// A one-byte array holding a NUL; a "\0" literal given as a char pointer would give an empty
// array.
const QByteArray Nul(1, '\0');
} // namespace

class Modulo1Test : public QObject {
    Q_OBJECT
private slots:
    void replaceAll_data();
    void replaceAll();
    void filterForTheChooser_data();
    void filterForTheChooser();
    void fillsTheRecordAndTrimsTheChoice();
};

// Rows cover the callers' '|' to NUL filter, absent, empty and adjacent matches, case sensitivity,
// a replacement that contains the search text, and the position limit. A bar after 32766 x's sits
// at 1-based position 32767 and is replaced; after 32767 x's it sits at 32768 and the whole result
// comes back empty.
void Modulo1Test::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("search");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("the callers' filter")
        << QByteArray("A *.*|*.*|B *.000|*.000|") << QByteArray("|") << Nul
        << QByteArray("A *.*") + Nul + "*.*" + Nul + "B *.000" + Nul + "*.000" + Nul;
    QTest::newRow("no occurrence")
        << QByteArray("abc") << QByteArray("|") << Nul << QByteArray("abc");
    QTest::newRow("empty text") << QByteArray() << QByteArray("|") << Nul << QByteArray();
    QTest::newRow("adjacent occurrences")
        << QByteArray("a||b") << QByteArray("|") << Nul << QByteArray("a") + Nul + Nul + "b";
    QTest::newRow("case counts") << QByteArray("aAa") << QByteArray("a") << QByteArray("x")
                                 << QByteArray("xAx");
    QTest::newRow("a replacement that holds the search text")
        << QByteArray("a-b") << QByteArray("-") << QByteArray("--+") << QByteArray();
    QTest::newRow("an occurrence beyond 32767")
        << QByteArray(32767, 'x') + "|" << QByteArray("|") << Nul << QByteArray();
    QTest::newRow("an occurrence at 32767")
        << QByteArray(32766, 'x') + "|" << QByteArray("|") << Nul << QByteArray(32766, 'x') + Nul;
}

// Goes through std::string both ways, so the NULs in text, replacement and result are compared
// byte for byte.
void Modulo1Test::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, search);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, result);
    QCOMPARE(Bytes(ReplaceAll(Str(text), Str(search), Str(replacement))), result);
}

// Each '|' becomes a NUL, one NUL is added when the filter does not end with one, and an empty
// filter becomes a single NUL. Name filters show each description followed by its patterns in
// parentheses, with "*.*" as "*" and ';' as a space.
void Modulo1Test::filterForTheChooser_data()
{
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArray>("dialogForm");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("the callers' filter")
        << QByteArray("File da suddividere *.*|*.*|File da ricomporre *.000|*.000|")
        << QByteArray("File da suddividere *.*") + Nul + "*.*" + Nul + "File da ricomporre *.000"
            + Nul + "*.000" + Nul
        << QStringList { "File da suddividere *.* (*)", "File da ricomporre *.000 (*.000)" };
    QTest::newRow("last separator missing: one NUL appended")
        << QByteArray("Testi|*.txt;*.md") << QByteArray("Testi") + Nul + "*.txt;*.md" + Nul
        << QStringList { "Testi (*.txt *.md)" };
    QTest::newRow("an empty filter: a single NUL") << QByteArray() << Nul << QStringList {};
}

// ShowOpenDialog rewrites Filter in place, so it is checked afterwards along with the copy the
// window recorded; with no choice scripted the result is empty and no message is shown.
void Modulo1Test::filterForTheChooser()
{
    QFETCH(QByteArray, filter);
    QFETCH(QByteArray, dialogForm);
    QFETCH(QStringList, nameFilters);
    ScriptedHost Host;
    ScriptedWindow Window(Host);
    std::string Filter = Str(filter);
    QCOMPARE(ShowOpenDialog(Host, Window, Filter, "Seleziona un file", "", nullptr), std::string());
    QCOMPARE(Bytes(Filter), dialogForm);
    QCOMPARE(Bytes(Window.Records.at(0).Filter), dialogForm);
    QCOMPARE(NameFiltersFromList(Window.Records.at(0).Filter), nameFilters);
    QVERIFY(Host.Messages().empty());
}

void Modulo1Test::fillsTheRecordAndTrimsTheChoice()
{
    ScriptedHost Host;
    ScriptedWindow Window(Host);
    QWidget Owner;
    // Spaces around the scripted choice must be trimmed from the returned path.
    Window.Choices = { std::string("  /dati/prova.000 ") };
    std::string Filter = "A|*.*|";
    QCOMPARE(ShowOpenDialog(Host, Window, Filter, "Seleziona un file", "", &Owner),
        std::string("/dati/prova.000"));
    const OpenFileName& Record = Window.Records.at(0);
    QCOMPARE(Record.StructSize, 76u);
    QCOMPARE(Record.Owner, static_cast<void*>(&Owner));
    QCOMPARE(Record.FilterIndex, 1u);
    // Each buffer is one byte longer than its stated maximum: 4097 NULs against MaxFile 4096, and
    // 257 against MaxFileTitle 256.
    QCOMPARE(Record.File, std::string(4097, '\0'));
    QCOMPARE(Record.MaxFile, 4096u);
    QCOMPARE(Record.FileTitle, std::string(257, '\0'));
    QCOMPARE(Record.MaxFileTitle, 256u);
    QCOMPARE(Record.Title, std::string("Seleziona un file"));
    QCOMPARE(Record.DefExt, std::string());
    QCOMPARE(Record.InitialDir, std::string());
    QCOMPARE(Record.Flags, 0u);

    // Paths of 256 bytes and of 4095, the longest Linux has, are taken
    // whole; one byte more makes the chooser fail, which the caller sees as
    // a cancel.
    const std::string Name(250, 'b');
    // Every StoreChosenPath call starts from a fresh copy of the untouched record.
    OpenFileName Chooser = Record;
    QVERIFY(StoreChosenPath(Chooser, QString::fromStdString("/dati/" + Name)));
    // File holds the whole path followed by a NUL, while FileTitle holds only the last component,
    // 250 bytes, followed by its NUL.
    QCOMPARE(Chooser.File.substr(0, 257), "/dati/" + Name + '\0');
    QCOMPARE(Chooser.FileTitle.substr(0, 251), Name + '\0');
    const std::string Longest = "/" + std::string(4094, 'a');
    Chooser = Record;
    QVERIFY(StoreChosenPath(Chooser, QString::fromStdString(Longest)));
    // 1 + 4094 = 4095 bytes plus two NULs fills all 4097 bytes of File.
    QCOMPARE(Chooser.File, Longest + std::string(2, '\0'));
    Chooser = Record;
    // A path of 4096 bytes does not fit and is refused.
    QVERIFY(!StoreChosenPath(Chooser, QString::fromStdString(Longest + "a")));
    // An empty optional stands for a cancelled chooser: empty result, no message.
    Window.Choices = { std::nullopt };
    QCOMPARE(ShowOpenDialog(Host, Window, Filter, "Seleziona un file", "", &Owner), std::string());
    QVERIFY(Host.Messages().empty());
}

QTEST_MAIN(Modulo1Test)
#include "modulo1_test.moc"
