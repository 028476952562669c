// SPDX-License-Identifier: MIT
// The console: its log drawn from the core's terminal text, and the controls around it, which only
// report to the program (the rules for them are the presenter's).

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

namespace {

struct Events : trevanic::ConsoleEvents {
    int stopOrClose = 0;
    int escapes = 0;
    int closes = 0;
    QList<bool> verifyToggles;
    QStringList failedSaves;
    void StopOrClosePressed() override { ++stopOrClose; }
    void EscapePressed() override { ++escapes; }
    void ConsoleClosed() override { ++closes; }
    void VerifyToggled(bool checked) override { verifyToggles << checked; }
    void LogSaveFailed(const std::string& path) override { failedSaves << QString::fromStdString(path); }
};

template <typename Control> Control& Find(const QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(name);
    if (!control)
        qFatal("no control named %s", name);
    return *control;
}

} // namespace

class ConsoleWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The document follows the text model through every kind of change: a line rewritten, a
    // note above an open line, lines falling off the top, a rewrite of everything.
    void theViewShowsWhatTheTerminalTextHolds() {
        TerminalView console;
        trevanic::TerminalText model;
        const auto both = [&](auto&& step) {
            step(console);
            step(model);
        };
        both([](auto& t) { t.AppendNote("avrdude -v"); });
        both([](auto& t) { t.AppendOutput("Writing | ##\rWriting | ####"); });
        both([](auto& t) { t.AppendNote(">> The board does not answer."); });
        QCOMPARE(console.toPlainText(), QString::fromStdU16String(model.Text()));
        for (const int linesPerPiece : {1, 3000, 12000}) {
            QByteArray piece;
            for (int line = 0; line < linesPerPiece; ++line)
                piece += "line " + QByteArray::number(line) + '\n';
            both([&](auto& t) { t.AppendOutput(std::string_view(piece.constData(), piece.size())); });
            QCOMPARE(console.toPlainText(), QString::fromStdU16String(model.Text()));
        }
        QVERIFY(console.document()->blockCount() <= static_cast<int>(trevanic::TerminalText::kMaxLines));
        console.Clear();
        console.AppendOutput("new");
        QCOMPARE(console.toPlainText(), "new");
    }

    void theControlsReportToTheProgram() {
        Events events;
        ConsoleWindow console(events);
        console.Begin("avrdude - Trevanic", "trevanic-uno.log");
        QVERIFY(console.isVisible());
        QCOMPARE(console.windowTitle(), "avrdude - Trevanic");
        auto& button = Find<QPushButton>(console, "StopOrClose");
        console.SetStopOrCloseCaption("Cancel");
        QCOMPARE(button.text(), "Cancel");
        button.click();
        QCOMPARE(events.stopOrClose, 1);
        QTest::keyClick(&console, Qt::Key_Escape);
        QCOMPARE(events.escapes, 1);
        QVERIFY(console.isVisible());
        console.Hide();
        QVERIFY(!console.isVisible());

        console.Begin("tool", "log");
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
