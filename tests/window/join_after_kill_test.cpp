// SPDX-License-Identifier: GPL-3.0-or-later

// The window's join of a set whose re-split was killed in its commit: a
// real fettarola-cli, killed by the fault shim (tests/cli/fault_shim.cpp)
// just before or just after its first piece took its name. The window
// shows in a box the one line saying what it put right, then joins: the
// earlier source or the new one, byte for byte, and nothing of the stopped
// split left.

#include "mainwindow/form1.h"
#include "tests/cli/cli_run.h"
#include "tests/cli/shim_probe.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>
#include <csignal>
#include <sstream>

using namespace fettarola;
using namespace fettarola::testing;

namespace {

// 50000 bytes at 10 Kb: pieces 000 to 004 in both sets, so that every name
// of the new set holds an earlier piece, and the earlier sums file stays
// at its name until the new one replaces it.
const std::string Earlier = PatternBytes(50000, 1);
const std::string New = PatternBytes(50000, 2);

// The earlier set of prova.zip in Folder, split by fettarola-cli, and the
// new bytes in prova.zip.
void MakeEarlierSet(const TempFolder& Folder)
{
    Folder.Write("prova.zip", Earlier);
    const CliRun Split = RunCli({ "split", Folder / "prova.zip", "--size", "10K" });
    if (Split.Status != 0) qFatal("cannot make the earlier set: %s", Split.Err.c_str());
    Folder.Write("prova.zip", New);
}

// Splits Folder/prova.zip over its earlier set under the shim, which
// writes what it sees into Log and acts as Asks says.
CliRun SplitUnderShim(
    const TempFolder& Folder, const std::string& Log, const std::vector<std::string>& Asks)
{
    RunOptions Options { .Environment
        = { "LD_PRELOAD=" FETTAROLA_FAULT_SHIM, "FETTAROLA_FAULT_LOG=" + Log } };
    Options.Environment.insert(Options.Environment.end(), Asks.begin(), Asks.end());
    return RunCli({ "split", Folder / "prova.zip", "--size", "10K" }, Options);
}

// The number of the rename that gives a re-split's first piece its name:
// the shim's count in a run left alone. 0 when the shim saw none.
int FirstPieceRename()
{
    TempFolder Folder;
    TempFolder Logs;
    MakeEarlierSet(Folder);
    const CliRun Split = SplitUnderShim(Folder, Logs / "log", {});
    if (Split.Status != 0) qFatal("the re-split failed: %s", Split.Err.c_str());
    std::istringstream Made(ReadAll(Logs / "log"));
    // "rename N made FROM TO"
    for (std::string Line; std::getline(Made, Line);) {
        std::istringstream Words(Line);
        std::string Call;
        std::string What;
        int Number = 0;
        if (Words >> Call >> Number >> What && Call == "rename" && What == "made"
            && Line.ends_with(" " + (Folder / "prova.000")))
            return Number;
    }
    return 0;
}

QStringList ToList(const std::vector<std::string>& Events)
{
    QStringList Result;
    for (const std::string& Event : Events) {
        if (!Event.starts_with("caption: ")) Result << QString::fromStdString(Event);
    }
    return Result;
}

} // namespace

class JoinAfterKillTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void joinsWhatTheRecoveryLeaves_data();
    void joinsWhatTheRecoveryLeaves();

private:
    int m_FirstPieceRename = 0;
};

void JoinAfterKillTest::initTestCase()
{
    if (const std::string Why = WhyNoFaultShim(); !Why.empty()) QSKIP(Why.c_str());
    m_FirstPieceRename = FirstPieceRename();
    QVERIFY2(m_FirstPieceRename > 0, "the shim saw no rename to the first piece's name");
}

void JoinAfterKillTest::joinsWhatTheRecoveryLeaves_data()
{
    QTest::addColumn<QString>("kill"); // the shim's action at the first piece's rename
    QTest::addColumn<bool>("given"); // given on the command line, else joined from the menu
    QTest::addColumn<QList<bool>>("answers"); // true for Yes
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("newBytes"); // the joined file holds the new source, else the earlier

    const QString Recovered = QStringLiteral(
        "message: Una suddivisione che scriveva '$D/prova.000' era stata interrotta: ");
    const QString RolledBack
        = Recovered + QStringLiteral("è stata annullata, e ogni file è tornato com'era prima.");
    const QString Completed = Recovered
        + QStringLiteral("è stata completata, e la nuova suddivisione è intera al suo posto.");
    const QString Question = QStringLiteral("message: Ricompongo il file?");
    const QString Done = QStringLiteral("message: File ricomposto!");
    // prova.zip holds the new bytes, which the earlier set's are not.
    const QString Replace = QStringLiteral("message: Il file '$D/prova.zip' esiste già, con un "
                                           "contenuto diverso da quello ricomposto. Sostituirlo?");
    // Killed before, the first piece's name is empty (the earlier piece
    // set aside), and the record alone tells of the set.
    QTest::newRow("killed before, menu: the earlier set back, joined over the new source")
        << QStringLiteral("kill-before") << false << QList<bool> { true, true }
        << QStringList { RolledBack, Question, Replace, Done } << false;
    QTest::newRow("killed after, menu: the new set completed, then joined")
        << QStringLiteral("kill-after") << false << QList<bool> { true }
        << QStringList { Completed, Question, Done } << true;
    // "fettarola prova.000": joined as the browse button joins, without a
    // message of the command's own.
    QTest::newRow("killed before, command line: the earlier set back, then joined")
        << QStringLiteral("kill-before") << true << QList<bool> { true, true }
        << QStringList { RolledBack, Question, Replace } << false;
    QTest::newRow("killed after, command line: the new set completed, then joined")
        << QStringLiteral("kill-after") << true << QList<bool> { true }
        << QStringList { Completed, Question } << true;
}

void JoinAfterKillTest::joinsWhatTheRecoveryLeaves()
{
    QFETCH(QString, kill);
    QFETCH(bool, given);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, events);
    QFETCH(bool, newBytes);

    TempFolder Folder;
    TempFolder Logs;
    MakeEarlierSet(Folder);
    const CliRun Killed = SplitUnderShim(Folder, Logs / "log",
        { "FETTAROLA_FAULT_RENAME_AT=" + std::to_string(m_FirstPieceRename),
            "FETTAROLA_FAULT_RENAME=" + kill.toStdString() });
    QCOMPARE(Killed.Status, 128 + SIGKILL);
    const std::string Acted
        = "rename " + std::to_string(m_FirstPieceRename) + " " + kill.toStdString() + " ";
    QVERIFY2(ReadAll(Logs / "log").find(Acted) != std::string::npos, ReadAll(Logs / "log").c_str());
    QVERIFY(Exists(Folder / "prova.000.fettarola-intent"));

    ScriptedHost Host;
    ScriptedWindow Window(Host);
    PieceEngine Engine;
    Form1 Form(Host, Window, Engine);
    for (const bool Yes : answers)
        Host.Answers.push_back(Yes ? MessageAnswer::Yes : MessageAnswer::No);
    if (given) {
        Form.OpenGivenFile(Folder / "prova.000");
        Form.ShowCentred();
        QTRY_COMPARE(Window.Flushes, 1);
    } else {
        Form.Text1->setText(QString::fromStdString(Folder / "prova.000"));
        Form.mnuUnisci->trigger();
    }

    const QString Path = QString::fromStdString(Folder.path());
    for (QString& Event : events)
        Event.replace(QStringLiteral("$D"), Path);
    const std::vector<RecordedMessage> Shown = Host.Messages();
    QVERIFY(!Shown.empty());
    // The recovery's line is a box of its own, before the join's question.
    QCOMPARE(Shown.front().Kind, MessageKind::PlainMessage);
    QCOMPARE(ToList(Host.Events()), events);
    QVERIFY(Host.Answers.empty());
    QVERIFY2(ReadAll(Folder / "prova.zip") == (newBytes ? New : Earlier),
        newBytes ? "the join did not give the new source back"
                 : "the join did not give the earlier source back");
    // No temporary, no record.
    const std::vector<std::string> Whole { "prova.000", "prova.001", "prova.002", "prova.003",
        "prova.004", "prova.zip", "prova.zip.xxh128" };
    QCOMPARE(Folder.Names(), Whole);
}

QTEST_MAIN(JoinAfterKillTest)
#include "join_after_kill_test.moc"
