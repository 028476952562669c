// SPDX-License-Identifier: MIT
// The console as a terminal: pieces of output, carriage returns, and a cap on what it keeps.

#include "qt/console_window.h"

#include <QTest>
#include <QTextBlock>

using namespace trevanic::qt;

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

QStringList Lines(const ConsoleWindow& console) {
    return console.toPlainText().split('\n');
}

} // namespace

class ConsoleWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheCommandFirst() {
        ConsoleWindow console;
        console.Begin("/opt/trevanic/tools/avrdude", "/opt/trevanic/tools/avrdude -v");
        QVERIFY(console.isVisible());
        QCOMPARE(console.windowTitle(), "/opt/trevanic/tools/avrdude");
        QCOMPARE(Lines(console), QStringList({"/opt/trevanic/tools/avrdude -v", ""}));
    }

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
        ConsoleWindow console;
        console.Begin("tool", "tool");
        for (const QByteArray& piece : pieces)
            console.AppendOutput(piece);
        QCOMPARE(Lines(console).mid(1), lines);
    }

    void aMessageStartsALineOfItsOwn() {
        ConsoleWindow console;
        console.Begin("tool", "tool");
        console.AppendOutput("Writing | ##");
        console.AppendLine("Process crashed");
        QCOMPARE(Lines(console).mid(1), QStringList({"Writing | ##", "Process crashed", ""}));
    }

    void beginningAgainForgetsTheLastRun() {
        ConsoleWindow console;
        console.Begin("tool", "first");
        console.AppendOutput("half a line\xc3");
        console.Begin("tool", "second");
        console.AppendOutput("new\n");
        QCOMPARE(Lines(console), QStringList({"second", "new", ""}));
    }

    void aFloodKeepsOnlyTheLastLines() {
        ConsoleWindow console;
        console.Begin("tool", "tool");
        QByteArray piece;
        for (int line = 0; line < 2 * ConsoleWindow::kMaxLines; ++line)
            piece += "line " + QByteArray::number(line) + '\n';
        console.AppendOutput(piece);
        console.AppendOutput("last");
        QVERIFY(console.document()->blockCount() <= ConsoleWindow::kMaxLines);
        QCOMPARE(Lines(console).constLast(), "last");
        QCOMPARE(Lines(console).at(Lines(console).size() - 2),
                 "line " + QString::number(2 * ConsoleWindow::kMaxLines - 1));
    }

    void outputWithoutLineBreaksIsBrokenIntoLines() {
        ConsoleWindow console;
        console.Begin("tool", "tool");
        const QByteArray hashes(100, '#');
        for (int i = 0; i < 200; ++i)
            console.AppendOutput(hashes);
        qsizetype characters = 0;
        for (QTextBlock block = console.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= ConsoleWindow::kMaxLineLength + 1);
            characters += block.text().count('#');
        }
        QCOMPARE(characters, 200 * 100);
    }

    void closingTellsTheRunner() {
        ConsoleWindow console;
        console.Begin("tool", "tool");
        bool told = false;
        connect(&console, &ConsoleWindow::closed, [&] { told = true; });
        console.close();
        QVERIFY(told);
        QVERIFY(!console.isVisible());
    }
};

QTEST_MAIN(ConsoleWindowTest)
#include "console_window_test.moc"
