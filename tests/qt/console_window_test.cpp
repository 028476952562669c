// SPDX-License-Identifier: MIT
// The console: its log read as a terminal would show it (pieces of output, carriage returns, a cap
// on what it keeps), and the controls around it.

#include "qt/console_window.h"
#include "qt/terminal_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <QTest>
#include <QTextBlock>

using namespace trevanic::qt;

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

struct Events : trevanic::ConsoleEvents {
    int cancels = 0;
    int closes = 0;
    QList<bool> verifyToggles;
    void CancelPressed() override { ++cancels; }
    void ConsoleClosed() override { ++closes; }
    void VerifyToggled(bool checked) override { verifyToggles << checked; }
};

template <typename Control> Control& Find(const QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(name);
    if (!control)
        qFatal("no control named %s", name);
    return *control;
}

QStringList Lines(const TerminalView& console) {
    return console.toPlainText().split('\n');
}

} // namespace

class ConsoleWindowTest : public QObject {
    Q_OBJECT

private slots:
    void outputReadsAsOnATerminal_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("lines") << QList<QByteArray>{"one\ntwo\n"} << QStringList{"one", "two", ""};
        QTest::newRow("a line in pieces") << QList<QByteArray>{"Wri", "ting | ", "#", "#", "# | 100%\n"}
                                          << QStringList{"Writing | ### | 100%", ""};
        QTest::newRow("progress still running")
            << QList<QByteArray>{"Reading | ", "##"} << QStringList{"Reading | ##"};
        QTest::newRow("carriage return redraws")
            << QList<QByteArray>{"Writing at 0x1000 (10 %)\r", "Writing at 0x2000 (20 %)\r",
                                 "Writing at 0x3000 (30 %)\n"}
            << QStringList{"Writing at 0x3000 (30 %)", ""};
        QTest::newRow("a shorter redraw keeps the rest")
            << QList<QByteArray>{"abcdef\rXY"} << QStringList{"XYcdef"};
        QTest::newRow("CR LF ends a line")
            << QList<QByteArray>{"done\r\n", "next"} << QStringList{"done", "next"};
        QTest::newRow("a character split between pieces")
            << QList<QByteArray>{"caf\xc3", "\xa9\n"} << QStringList{"caf\u00e9", ""};
    }
    void outputReadsAsOnATerminal() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, lines);
        TerminalView console;
        console.Clear();
        console.AppendLine("tool");
        for (const QByteArray& piece : pieces)
            console.AppendOutput(piece);
        QCOMPARE(Lines(console).mid(1), lines);
    }

    void aMessageStartsALineOfItsOwn() {
        TerminalView console;
        console.Clear();
        console.AppendLine("tool");
        console.AppendOutput("Writing | ##");
        console.AppendLine("Process crashed");
        QCOMPARE(Lines(console).mid(1), QStringList({"Writing | ##", "Process crashed", ""}));
    }

    void beginningAgainForgetsTheLastRun() {
        TerminalView console;
        console.Clear();
        console.AppendLine("first");
        console.AppendOutput("half a line\xc3");
        console.Clear();
        console.AppendLine("second");
        console.AppendOutput("new\n");
        QCOMPARE(Lines(console), QStringList({"second", "new", ""}));
    }

    void aFloodKeepsOnlyTheLastLines() {
        TerminalView console;
        console.Clear();
        console.AppendLine("tool");
        QByteArray piece;
        for (int line = 0; line < 2 * TerminalView::kMaxLines; ++line)
            piece += "line " + QByteArray::number(line) + '\n';
        console.AppendOutput(piece);
        console.AppendOutput("last");
        QVERIFY(console.document()->blockCount() <= TerminalView::kMaxLines);
        QCOMPARE(Lines(console).constLast(), "last");
        QCOMPARE(Lines(console).at(Lines(console).size() - 2),
                 "line " + QString::number(2 * TerminalView::kMaxLines - 1));
    }

    void outputWithoutLineBreaksIsBrokenIntoLines() {
        TerminalView console;
        console.Clear();
        console.AppendLine("tool");
        const QByteArray hashes(100, '#');
        for (int i = 0; i < 200; ++i)
            console.AppendOutput(hashes);
        qsizetype characters = 0;
        for (QTextBlock block = console.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= TerminalView::kMaxLineLength + 1);
            characters += block.text().count('#');
        }
        QCOMPARE(characters, 200 * 100);
    }

    void theButtonCancelsWhileRunningAndClosesAfter() {
        Events events;
        ConsoleWindow console(events);
        console.Begin("avrdude - Trevanic", "trevanic-uno.log");
        QVERIFY(console.isVisible());
        QCOMPARE(console.windowTitle(), "avrdude - Trevanic");
        auto& button = Find<QPushButton>(console, "StopOrClose");
        console.SetRunning(true);
        QCOMPARE(button.text(), "Cancel");
        button.click();
        QCOMPARE(events.cancels, 1);
        QVERIFY(console.isVisible());

        console.SetRunning(false);
        QCOMPARE(button.text(), "Close");
        button.click();
        QCOMPARE(events.cancels, 1);
        QVERIFY(!console.isVisible());
    }

    void escapeClosesOnlyWhenNoToolRuns() {
        Events events;
        ConsoleWindow console(events);
        console.Begin("tool", "log");
        console.SetRunning(true);
        QTest::keyClick(&console, Qt::Key_Escape);
        QVERIFY(console.isVisible());
        console.SetRunning(false);
        QTest::keyClick(&console, Qt::Key_Escape);
        QVERIFY(!console.isVisible());
        QCOMPARE(events.closes, 0);
    }

    void closingDuringARunTellsTheProgram() {
        Events events;
        ConsoleWindow console(events);
        console.Begin("tool", "log");
        console.SetRunning(true);
        console.close();
        QCOMPARE(events.closes, 1);
    }

    void theVerifyBoxReportsTheUsersClicksOnly() {
        Events events;
        ConsoleWindow console(events);
        auto& box = Find<QCheckBox>(console, "Verify");
        console.SetVerifyChecked(true);
        QVERIFY(box.isChecked());
        QCOMPARE(events.verifyToggles, QList<bool>{});
        box.click();
        QCOMPARE(events.verifyToggles, QList<bool>{false});
    }

    void theProgressBarShowsThePercentOrThatTheToolIsBusy() {
        Events events;
        ConsoleWindow console(events);
        console.SetRunning(true);
        auto& bar = Find<QProgressBar>(console, "Progress");
        console.SetProgress("Connecting", -1);
        QCOMPARE(bar.maximum(), 0);
        console.SetProgress("Writing 42 %", 42);
        QCOMPARE(bar.maximum(), 100);
        QCOMPARE(bar.value(), 42);
        QCOMPARE(Find<QLabel>(console, "Stage").text(), "Writing 42 %");
    }

    void theSavedLogHoldsTheCommandTheOutputAndTheVerdict() {
        Events events;
        ConsoleWindow console(events);
        console.Begin("tool", "trevanic-uno-2026-12-13-101500.log");
        console.AppendNote("avrdude -v -Uflash:w:/tmp/fw.hex:i");
        console.AppendOutput("Writing | ##\rWriting | #### | 100%\n");
        console.AppendNote("Upload OK");
        QTemporaryDir folder;
        const QString path = folder.filePath(console.ProposedLogFileName());
        QVERIFY(console.SaveLogTo(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()),
                 "avrdude -v -Uflash:w:/tmp/fw.hex:i\nWriting | #### | 100%\nUpload OK\n");
        QVERIFY(!console.SaveLogTo(folder.filePath("no such folder/x.log")));
    }
};

QTEST_MAIN(ConsoleWindowTest)
#include "console_window_test.moc"
