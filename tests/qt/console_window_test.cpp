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

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>

using namespace trevanic::qt;

namespace {

// Records every report the console window makes. The plain presses are counts. The toggles and
// failed saves are lists that keep each value in order, so a test can compare a whole sequence in
// one check.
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
    // All monitor reports share one list, each tagged ("on", "rate 9600", "expect ok", "stop"), so
    // the order across different controls is checked as well.
    QStringList monitorEvents;
    void MonitorToggled(bool checked) override { monitorEvents << (checked ? "on" : "off"); }
    void MonitorRateChosen(const std::string& rate) override {
        monitorEvents << "rate " + QString::fromStdString(rate);
    }
    void ExpectTextChanged(const std::string& text) override {
        monitorEvents << "expect " + QString::fromStdString(text);
    }
    void ExpectTimeoutChanged(const std::string& seconds) override {
        monitorEvents << "within " + QString::fromStdString(seconds);
    }
    void MonitorStopPressed() override { monitorEvents << "stop"; }
    void ResetPressed() override { monitorEvents << "reset"; }
};

// Looks a control up by object name among the window's descendants. A missing name stops the whole
// run with qFatal, since every later step would go through the reference.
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
        // Applies the same step to the widget and to the model. One generic lambda serves both
        // because TerminalView and TerminalText take the same calls. After each step the view must
        // hold exactly the model's text.
        const auto both = [&](auto&& step) {
            step(console);
            step(model);
        };
        both([](auto& t) { t.AppendNote("avrdude -v"); });
        // The carriage return rewrites the open line in place, so "Writing | ##" gives way to
        // "Writing | ####" instead of staying beside it.
        both([](auto& t) { t.AppendOutput("Writing | ##\rWriting | ####"); });
        both([](auto& t) { t.AppendNote(">> The board does not answer."); });
        QCOMPARE(console.toPlainText(), QString::fromStdU16String(model.Text()));
        // Pieces of 1, 3000 and 12000 lines drive the document through small and large appends.
        // After all of them, the view's block count must stay within TerminalText::kMaxLines, the
        // model's cap.
        for (const int linesPerPiece : {1, 3000, 12000}) {
            QByteArray piece;
            for (int line = 0; line < linesPerPiece; ++line)
                piece += "line " + QByteArray::number(line) + '\n';
            both([&](auto& t) { t.AppendOutput(std::string_view(piece.constData(), piece.size())); });
            QCOMPARE(console.toPlainText(), QString::fromStdU16String(model.Text()));
        }
        QVERIFY(console.document()->blockCount() <= static_cast<int>(trevanic::TerminalText::kMaxLines));
        // After Clear, the next output is the whole document: nothing from before it remains.
        console.Clear();
        console.AppendOutput("new");
        QCOMPARE(console.toPlainText(), "new");
    }

    void theControlsReportToTheProgram() {
        Events events;
        ConsoleWindow console(events);
        // Begin both shows the window and gives it the title it is passed.
        console.Begin("avrdude - Trevanic", "trevanic-uno.log");
        QVERIFY(console.isVisible());
        QCOMPARE(console.windowTitle(), "avrdude - Trevanic");
        auto& button = Find<QPushButton>(console, "StopOrClose");
        console.SetStopOrCloseCaption("Cancel");
        QCOMPARE(button.text(), "Cancel");
        button.click();
        QCOMPARE(events.stopOrClose, 1);
        // Escape is only reported. The window stays visible until the program itself calls Hide.
        QTest::keyClick(&console, Qt::Key_Escape);
        QCOMPARE(events.escapes, 1);
        QVERIFY(console.isVisible());
        console.Hide();
        QVERIFY(!console.isVisible());

        console.Begin("tool", "log");
        // Closing the window reports ConsoleClosed once. The earlier Hide reported nothing, since
        // the count was still zero when close() ran.
        console.close();
        QCOMPARE(events.closes, 1);
    }

    void theVerifyBoxReportsTheUsersClicksOnly() {
        Events events;
        ConsoleWindow console(events);
        auto& box = Find<QCheckBox>(console, "Verify");
        // A state set by the program must not echo back as a VerifyToggled event. Only the user's
        // click reports, and it reports the new state: false.
        console.SetVerifyChecked(true);
        QVERIFY(box.isChecked());
        QCOMPARE(events.verifyToggles, QList<bool>{});
        box.click();
        QCOMPARE(events.verifyToggles, QList<bool>{false});
    }

    // The settings arrive quietly; the user's own clicks and keys each report one event.
    void theMonitorControlsShowTheOptionsAndReportTheUsersChanges() {
        Events events;
        ConsoleWindow console(events);
        console.SetMonitorRates({"9600", "74880", "115200"});
        // The options set the box, the chosen rate, the expected text and the timeout (2.5, shown
        // as "2.5") without a single event. The rate is picked from among the rates offered just
        // before.
        console.SetMonitorOptions({true, 74880, "READY", 2.5});
        auto& box = Find<QCheckBox>(console, "Monitor");
        auto& rate = Find<QComboBox>(console, "MonitorRate");
        auto& expect = Find<QLineEdit>(console, "ExpectText");
        auto& within = Find<QLineEdit>(console, "ExpectTimeout");
        auto& stop = Find<QPushButton>(console, "MonitorStop");
        auto& reset = Find<QPushButton>(console, "Reset");
        QVERIFY(box.isChecked());
        QCOMPARE(rate.currentText(), "74880");
        QCOMPARE(rate.count(), 3);
        QCOMPARE(expect.text(), "READY");
        QCOMPARE(within.text(), "2.5");
        QVERIFY(!stop.isEnabled());
        QVERIFY(!reset.isEnabled());
        QCOMPARE(events.monitorEvents, QStringList{});

        console.Begin("avrdude - Trevanic", "trevanic-uno.log");
        // Stop and Reset are enabled only while monitoring, as the checks before and after this
        // call show.
        console.SetMonitoring(true);
        QVERIFY(stop.isEnabled() && reset.isEnabled());
        box.click();
        rate.setFocus();
        // Emitting textActivated stands in for a choice from the popup, and the rate is reported
        // as its text.
        emit rate.textActivated("9600");
        expect.clear();
        // keyClicks types one key at a time, so the expected text reports after each key: "o",
        // then "ok". The clear() before it reports nothing, since no empty "expect " entry
        // appears.
        QTest::keyClicks(&expect, "ok");
        within.clear();
        QTest::keyClicks(&within, "3");
        reset.click();
        stop.click();
        QCOMPARE(events.monitorEvents,
                 (QStringList{"off", "rate 9600", "expect o", "expect ok", "within 3", "reset", "stop"}));
        console.SetMonitoring(false);
        QVERIFY(!stop.isEnabled() && !reset.isEnabled());
    }

    void theProgressBarShowsThePercentOrThatTheToolIsBusy() {
        Events events;
        ConsoleWindow console(events);
        auto& bar = Find<QProgressBar>(console, "Progress");
        // A negative percent makes the bar busy: a maximum of 0 is Qt's indeterminate mode.
        console.SetProgress("Connecting", -1);
        QCOMPARE(bar.maximum(), 0);
        // A real percent brings the maximum back to 100 and sets the value to the percent. The
        // stage label takes the text unchanged.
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
        // In the saved log, a carriage-return rewrite keeps only the line's last version, each
        // note sits on its own line, and the file ends with a newline.
        console.AppendOutput("Writing | ##\rWriting | #### | 100%\n");
        console.AppendNote("Upload OK");
        QTemporaryDir folder;
        const QString path = folder.filePath(console.ProposedLogFileName());
        QVERIFY(console.SaveLogTo(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()),
                 "avrdude -v -Uflash:w:/tmp/fw.hex:i\nWriting | #### | 100%\nUpload OK\n");
        // Saving into a folder that does not exist returns false.
        QVERIFY(!console.SaveLogTo(folder.filePath("no such folder/x.log")));
    }
};

QTEST_MAIN(ConsoleWindowTest)
#include "console_window_test.moc"
