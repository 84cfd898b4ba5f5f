// SPDX-License-Identifier: GPL-3.0-or-later

#include "qthost/qt_catalogue.h"
#include "tests/support/temp_folder.h"
#include "tests/window/user_locale.h"

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <latch>
#include <thread>

using namespace fettarola;
using namespace fettarola::testing;

namespace {

// Texts as msgfmt --qt has to store them: Italian beyond ASCII, a
// translation beyond ISO-8859-1 and beyond UTF-16's first plane, contexts,
// a line end, and a text that the lookup must not reach through a "?".
constexpr char Fixture[] = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: en\n"

msgid "CERCA"
msgstr "LOOK FOR"

msgid "' non è stato trovato!"
msgstr "' was not found! ✓ 🙂"

msgid ","
msgstr ";"

msgctxt "decimali"
msgid ","
msgstr "."

msgid "riga\n"
msgstr "line\n"

msgid "a ? b"
msgstr "question mark"
)";

// msgfmt --qt's output for Po, in Folder.
QString CompileForQt(const TempFolder& Folder, const std::string& Po, const std::string& Name)
{
    // Writes the .po source beside the output, then runs msgfmt with --check and --qt. A timeout
    // over 30 seconds or a non-zero exit aborts the whole test run and prints msgfmt's standard
    // error.
    const std::string Source = Folder.Write(Name + ".po", Po);
    const QString Compiled = QString::fromStdString(Folder / (Name + ".qm"));
    QProcess Msgfmt;
    Msgfmt.start(QStringLiteral(FETTAROLA_MSGFMT),
        { QStringLiteral("--check"), QStringLiteral("--qt"), QStringLiteral("-o"), Compiled,
            QString::fromStdString(Source) });
    if (!Msgfmt.waitForFinished(30000) || Msgfmt.exitCode() != 0)
        qFatal("msgfmt failed: %s", Msgfmt.readAllStandardError().constData());
    return Compiled;
}

// The English catalogue as fettarola-cli reads it, straight from gettext's
// file: every text and its translation, the header left out.
std::vector<std::pair<std::string, std::string>> GettextEntries(const char* File)
{
    // Reads the .mo file whole. Word reads a 32-bit value at an offset in host byte order and
    // gives 0 past the end, so a truncated file yields zeros rather than reading out of bounds.
    std::ifstream Stream(File, std::ios::binary);
    const std::string Mo { std::istreambuf_iterator<char>(Stream), {} };
    const auto Word = [&Mo](std::size_t At) {
        std::uint32_t Value = 0;
        if (At + 4 <= Mo.size()) std::memcpy(&Value, Mo.data() + At, 4);
        return std::size_t(Value);
    };
    // The qFatal message gives the reason: anything but a little-endian gettext catalogue is
    // refused before its tables are read.
    if (Word(0) != 0x950412de) qFatal("%s is not a little-endian gettext catalogue", File);
    const auto String = [&](std::size_t Table, std::size_t Index) {
        // Entry Index of a table sits at Table + 8 * Index, length first and offset second; substr
        // takes the offset, then the length.
        return Mo.substr(Word(Table + 8 * Index + 4), Word(Table + 8 * Index));
    };
    std::vector<std::pair<std::string, std::string>> Entries;
    // Offset 8 holds the entry count, offset 12 the table of texts and offset 16 the table of
    // translations; the empty text is the header, so it is skipped.
    for (std::size_t Index = 0; Index < Word(8); ++Index) {
        std::string Id = String(Word(12), Index);
        if (!Id.empty()) Entries.emplace_back(std::move(Id), String(Word(16), Index));
    }
    return Entries;
}

} // namespace

class QtCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void findsWhatMsgfmtStored_data();
    void findsWhatMsgfmtStored();
    void agreesWithGettextOnEveryEnglishText();
    void viewsLiveAsLongAsTheCatalogueOnAnyThread();
    void unreadableCataloguesAreNamed();
    void findsTheUsersCatalogueBesideTheProgram_data();
    void findsTheUsersCatalogueBesideTheProgram();
};

// Lookup is exact: a line end, a trailing NUL or any extra character makes a miss, and the empty
// text must not return the header. A context is joined to its text with byte 0x04, as gettext
// joins msgctxt.
void QtCatalogueTest::findsWhatMsgfmtStored_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("ASCII") << QByteArray("CERCA") << QByteArray("LOOK FOR");
    QTest::newRow("Italian beyond ASCII, translated beyond ISO-8859-1")
        << QByteArray("' non è stato trovato!") << QByteArray("' was not found! ✓ 🙂");
    QTest::newRow("no context") << QByteArray(",") << QByteArray(";");
    QTest::newRow("a context") << QByteArray("decimali\x04,") << QByteArray(".");
    QTest::newRow("a context the catalogue lacks") << QByteArray("migliaia\x04,") << QByteArray();
    QTest::newRow("a line end") << QByteArray("riga\n") << QByteArray("line\n");
    QTest::newRow("without its line end") << QByteArray("riga") << QByteArray();
    QTest::newRow("a longer text that starts as one there") << QByteArray("CERCA!") << QByteArray();
    // An explicit size of 7 keeps the NUL and the x, which a char pointer alone would cut at the
    // NUL.
    QTest::newRow("one there, then a NUL") << QByteArray("CERCA\0x", 7) << QByteArray();
    QTest::newRow("beyond ISO-8859-1, which no entry can be")
        << QByteArray("a € b") << QByteArray();
    QTest::newRow("not UTF-8") << QByteArray("a \xff b") << QByteArray();
    QTest::newRow("not there") << QByteArray("Unisci") << QByteArray();
    QTest::newRow("empty: not the header") << QByteArray() << QByteArray();
}

void QtCatalogueTest::findsWhatMsgfmtStored()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, found);
    TempFolder Folder;
    const auto Catalogue = QtCatalogue::Load(CompileForQt(Folder, Fixture, "prova"), "en");
    QVERIFY(Catalogue != nullptr);
    QCOMPARE(Catalogue->Language(), std::string_view("en"));
    // Find returns a view, empty on a miss, which each row compares as bytes.
    const std::string_view Found = Catalogue->Find(std::string_view(id.constData(), id.size()));
    QCOMPARE(QByteArray(Found.data(), qsizetype(Found.size())), found);
}

// Every non-header English text from gettext's file must look up to the same translation in the Qt
// catalogue; more than 50 entries shows that the .mo was not read empty or cut short.
void QtCatalogueTest::agreesWithGettextOnEveryEnglishText()
{
    const auto Entries = GettextEntries(FETTAROLA_EN_MO);
    QVERIFY(Entries.size() > 50);
    const auto Catalogue = QtCatalogue::Load(QStringLiteral(FETTAROLA_EN_QM), "en");
    QVERIFY(Catalogue != nullptr);
    for (const auto& [Id, English] : Entries) {
        QVERIFY2(Catalogue->Find(Id) == English,
            qPrintable(QStringLiteral("\"%1\" gives \"%2\", not \"%3\"")
                           .arg(QString::fromStdString(Id))
                           .arg(QString::fromUtf8(Catalogue->Find(Id)))
                           .arg(QString::fromStdString(English))));
    }
}

// The engine asks from its worker while the window asks too: each thread
// gets the same translations, and a view handed out earlier still reads
// the same after thousands of other texts were asked for. The earliest is
// a short one, which a string keeps inside itself: a cache that moved its
// strings as it grew would leave it dangling.
void QtCatalogueTest::viewsLiveAsLongAsTheCatalogueOnAnyThread()
{
    const auto Entries = GettextEntries(FETTAROLA_EN_MO);
    const auto Catalogue = QtCatalogue::Load(QStringLiteral(FETTAROLA_EN_QM), "en");
    QVERIFY(Catalogue != nullptr);
    // Picks the entry with the shortest translation, which must stay under 15 bytes for the
    // small-string case the comment above describes.
    const auto& [ShortId, ShortEnglish] = *std::ranges::min_element(
        Entries, {}, [](const auto& Entry) { return Entry.second.size(); });
    QVERIFY(ShortEnglish.size() < 15);
    const std::string_view Early = Catalogue->Find(ShortId);
    // One counter per thread, each written only by its own thread, so the counters need no
    // locking.
    std::vector<int> Wrong(4, 0);
    // All four threads wait on the latch and start together, to make concurrent lookups as likely
    // as possible.
    std::latch Start(std::ptrdiff_t(Wrong.size()));
    std::vector<std::thread> Threads;
    for (std::size_t Thread = 0; Thread < Wrong.size(); ++Thread) {
        Threads.emplace_back([&, Thread] {
            Start.arrive_and_wait();
            for (int Round = 0; Round < 200; ++Round) {
                // Each thread from its own start, and texts no entry has.
                for (std::size_t At = 0; At < Entries.size(); ++At) {
                    const auto& [Id, English]
                        = Entries[(At + Thread * Entries.size() / 4) % Entries.size()];
                    if (Catalogue->Find(Id) != English) ++Wrong[Thread];
                    // A text with the round number appended must miss, so the catalogue is also
                    // asked about ids it does not hold.
                    if (!Catalogue->Find(Id + std::to_string(Round)).empty()) ++Wrong[Thread];
                }
            }
        });
    }
    for (std::thread& Thread : Threads)
        Thread.join();
    QCOMPARE(Wrong, std::vector<int>(4, 0));
    QCOMPARE(Early, std::string_view(ShortEnglish));
    // Besides having the same contents, the view must still point at the same bytes, so nothing
    // behind it moved.
    QCOMPARE(static_cast<const void*>(Catalogue->Find(ShortId).data()),
        static_cast<const void*>(Early.data()));
}

// A missing file gives null with no warning expected, a file that is not a Qt catalogue gives a
// warning naming its path, and a folder gives a warning with any reason.
void QtCatalogueTest::unreadableCataloguesAreNamed()
{
    TempFolder Folder;
    QVERIFY(QtCatalogue::Load(QString::fromStdString(Folder / "fettarola_en.qm"), "en") == nullptr);

    const std::string NotQt = Folder.Write("fettarola_de.qm", "REGEDIT4\n");
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("fettarola: %1: non è un catalogo di Qt; i testi restano in "
                                  "italiano")
                       .arg(QString::fromStdString(NotQt))));
    QVERIFY(QtCatalogue::Load(QString::fromStdString(NotQt), "de") == nullptr);

    const QString AFolder = QString::fromStdString(Folder / "fettarola_fr.qm");
    QVERIFY(QDir().mkdir(AFolder));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^fettarola: %1: .+; i testi restano in italiano$")
                               .arg(QRegularExpression::escape(AFolder))));
    QVERIFY(QtCatalogue::Load(AFolder, "fr") == nullptr);
}

// The rows show that the build tree's catalogue is preferred over the installed one, and that the
// C and German locales get no catalogue even when an English one is present.
void QtCatalogueTest::findsTheUsersCatalogueBesideTheProgram_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("buildTree"); // what bin/locale holds: "fixture", "english" or ""
    QTest::addColumn<QString>("installed"); // and share/fettarola/translations
    QTest::addColumn<QString>("browse"); // "CERCA" as the catalogue found says it; "" for none
    QTest::newRow("English, a build tree") << QByteArray("en_US.UTF-8") << "english"
                                           << ""
                                           << "BROWSE";
    QTest::newRow("English, installed") << QByteArray("en_US.UTF-8") << ""
                                        << "english"
                                        << "BROWSE";
    QTest::newRow("English, both: the build tree's") << QByteArray("en_US.UTF-8") << "fixture"
                                                     << "english"
                                                     << "LOOK FOR";
    QTest::newRow("English, neither") << QByteArray("en_US.UTF-8") << ""
                                      << ""
                                      << "";
    QTest::newRow("C locale: Italian, with English beside") << QByteArray("C.UTF-8") << "english"
                                                            << "english"
                                                            << "";
    QTest::newRow("German: no catalogue, Italian") << QByteArray("de_DE.UTF-8") << "english"
                                                   << "english"
                                                   << "";
}

// The language is the one gettext chooses for fettarola-cli, from the
// program's own folder (the symbolic link tests/locale stands for the
// build's, beside this test); the file, the one found from the folder given.
void QtCatalogueTest::findsTheUsersCatalogueBesideTheProgram()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, buildTree);
    QFETCH(QString, installed);
    QFETCH(QString, browse);
    // The case is skipped rather than failed when the machine lacks the locale it needs.
    if (!UserLocale::Installed(locale.constData()))
        QSKIP(qPrintable(QStringLiteral("this case needs the %1 locale (Debian package "
                                        "locales-all)")
                             .arg(QString::fromLatin1(locale))));
    TempFolder Folder;
    const QString Top = QString::fromStdString(Folder.path());
    // Index 0 is the fixture, which gives "LOOK FOR" for CERCA; index 1 is the real English
    // catalogue, expected to give "BROWSE".
    const QString Fixtures[]
        = { CompileForQt(Folder, Fixture, "fixture"), QStringLiteral(FETTAROLA_EN_QM) };
    const auto Put = [&](const QString& What, const QString& Where) {
        if (What.isEmpty()) return;
        QVERIFY(QDir().mkpath(Top + Where));
        // Either source is copied under the name fettarola_en.qm, so only the folder it sits in
        // tells the two apart.
        QVERIFY(QFile::copy(Fixtures[What == u"english"], Top + Where + "/fettarola_en.qm"));
    };
    Put(buildTree, QStringLiteral("/bin/locale"));
    Put(installed, QStringLiteral("/share/fettarola/translations"));

    // The UserLocale exists only inside this lambda, so it is in force during the search alone and
    // gone before the checks.
    const auto Found = [&] {
        const UserLocale User(locale.constData());
        // The search starts from Top/bin, while the fixtures sit in Top/bin/locale and
        // Top/share/fettarola/translations.
        return FindUserQtCatalogue(Top + QStringLiteral("/bin"));
    }();
    if (browse.isEmpty()) {
        QVERIFY(Found == nullptr);
        return;
    }
    QVERIFY(Found != nullptr);
    QCOMPARE(Found->Language(), std::string_view("en"));
    QCOMPARE(QString::fromUtf8(Found->Find("CERCA")), browse);
}

QTEST_GUILESS_MAIN(QtCatalogueTest)
#include "qt_catalogue_test.moc"
