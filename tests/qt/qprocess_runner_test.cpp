// SPDX-License-Identifier: MIT
// The runner against small shell scripts standing in for the flashing tools.

#include "qt/qprocess_runner.h"

#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace trevanic;
using namespace trevanic::qt;

Q_DECLARE_METATYPE(RunResult::Ending)

namespace {

Command CommandOf(const QStringList& words) {
    std::vector<Argument> arguments;
    for (const QString& word : words)
        arguments.push_back({ArgumentPiece{word.toStdString(), false}});
    return Command(std::move(arguments));
}

// Runs an action again and again while a tool runs, until it says it is done.
void WhileRunning(const std::function<bool()>& action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (action()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

class QProcessRunnerTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    QProcessRunner runner_;

    // A tool that waits, at most five seconds, until the test lets it go on.
    static constexpr const char* kWaitForRelease =
        "i=0; while [ ! -e \"$0.go\" ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n";

    QString Script(const QString& name, const QByteArray& body,
                   QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) {
        const QString path = folder_.filePath(name);
        QFile::remove(path + ".go");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(permissions);
        return path;
    }
    static void Release(const QString& script) {
        QFile go(script + ".go");
        go.open(QIODevice::WriteOnly);
    }
    QString ConsoleText() { return runner_.Console().toPlainText(); }

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    void reportsHowTheToolEnded_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<RunResult::Ending>("ending");
        QTest::addColumn<int>("status");
        QTest::newRow("exit 0") << QByteArray("exit 0\n") << RunResult::Ending::Exited << 0;
        QTest::newRow("exit 1") << QByteArray("echo 'programmer is not responding' >&2\nexit 1\n")
                                << RunResult::Ending::Exited << 1;
        QTest::newRow("exit 3") << QByteArray("exit 3\n") << RunResult::Ending::Exited << 3;
        QTest::newRow("killed") << QByteArray("kill -9 $$\n") << RunResult::Ending::EndedAbnormally << 0;
        QTest::newRow("terminated") << QByteArray("kill -TERM $$\n") << RunResult::Ending::EndedAbnormally
                                    << 0;
    }
    void reportsHowTheToolEnded() {
        QFETCH(QByteArray, body);
        QFETCH(RunResult::Ending, ending);
        QFETCH(int, status);
        const RunResult result = runner_.Run(CommandOf({Script("tool", body)}));
        QCOMPARE(result.ending, ending);
        QCOMPARE(result.exitStatus, status);
        if (ending == RunResult::Ending::EndedAbnormally) {
            QVERIFY(!result.reason.empty());
            QVERIFY(ConsoleText().contains(QString::fromStdString(result.reason)));
        }
    }

    void aToolThatCannotStartIsReported_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << folder_.filePath("tools/avrdude");
        QTest::newRow("not executable") << Script("plain", "exit 0\n", QFile::ReadOwner | QFile::WriteOwner);
        QTest::newRow("a folder") << folder_.path();
    }
    void aToolThatCannotStartIsReported() {
        QFETCH(QString, program);
        const RunResult result = runner_.Run(CommandOf({program, "-v"}));
        QCOMPARE(result.ending, RunResult::Ending::CouldNotStart);
        QVERIFY(!result.reason.empty());
        QVERIFY(runner_.Console().isVisible());
        QCOMPARE(ConsoleText().split('\n').mid(0, 2),
                 QStringList({program + " -v", QString::fromStdString(result.reason)}));
    }

    void showsTheCommandAndBothOutputs() {
        const QString tool = Script("tool", "echo to stdout\necho to stderr >&2\n");
        runner_.Run(CommandOf({tool, "-P/dev/ttyUSB0"}));
        QCOMPARE(ConsoleText(), tool + " -P/dev/ttyUSB0\nto stdout\nto stderr\n");
        QCOMPARE(runner_.Console().windowTitle(), tool);
    }

    void argumentsReachTheToolUnchanged() {
        const QString tool = Script("tool", "printf '[%s]\\n' \"$@\"\n");
        const QStringList arguments{"a b", "'quoted'", "$(touch pwned)", "*", "", "x;y"};
        runner_.Run(CommandOf(QStringList{tool} + arguments));
        QStringList shown;
        for (const QString& argument : arguments)
            shown << '[' + argument + ']';
        QCOMPARE(ConsoleText().split('\n').mid(1, arguments.size()), shown);
        QVERIFY(!QFile::exists("pwned"));
    }

    void toolsWriteWithoutColourOrBuffering() {
        runner_.Run(
            CommandOf({Script("tool", "echo \"NO_COLOR=$NO_COLOR PYTHONUNBUFFERED=$PYTHONUNBUFFERED\"\n")}));
        QVERIFY(ConsoleText().contains("NO_COLOR=1 PYTHONUNBUFFERED=1"));
    }

    // avrdude's progress: single '#' characters with no line break until the end.
    void outputShowsWhileTheToolRuns() {
        const QString tool = Script("tool", QByteArray("printf 'Writing | #'\n") + kWaitForRelease +
                                                "printf '## | 100%%\\n'\n");
        bool seenRunning = false;
        WhileRunning([&] {
            if (!ConsoleText().endsWith("Writing | #"))
                return false;
            seenRunning = true;
            Release(tool);
            return true;
        });
        const RunResult result = runner_.Run(CommandOf({tool}));
        QVERIFY(seenRunning);
        QCOMPARE(result.exitStatus, 0);
        QVERIFY(ConsoleText().endsWith("\nWriting | ### | 100%\n"));
    }

    void otherWindowsTakeNoInputWhileTheToolRuns() {
        QPushButton other("Upload");
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        int clicks = 0;
        connect(&other, &QPushButton::clicked, [&] { ++clicks; });
        const QString tool = Script("tool", kWaitForRelease);
        bool stillOpen = false;
        WhileRunning([&] {
            QTest::mouseClick(&other, Qt::LeftButton);
            QTest::keyClick(&other, Qt::Key_Space);
            other.close();
            stillOpen = other.isVisible();
            Release(tool);
            return true;
        });
        runner_.Run(CommandOf({tool}));
        QCOMPARE(clicks, 0);
        QVERIFY(stillOpen);
        QTest::mouseClick(&other, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void otherWindowsKeepPaintingWhileTheToolRuns() {
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        other.installEventFilter(&counter);
        const QString tool = Script("tool", kWaitForRelease);
        WhileRunning([&] {
            if (counter.paints == 0) {
                other.update();
                return false;
            }
            Release(tool);
            return true;
        });
        runner_.Run(CommandOf({tool}));
        QVERIFY(counter.paints > 0);
    }

    void closingTheConsoleStopsTheTool() {
        const QString tool = Script("tool", "exec sleep 30\n");
        WhileRunning([&] {
            runner_.Console().close();
            return true;
        });
        QElapsedTimer clock;
        clock.start();
        const RunResult result = runner_.Run(CommandOf({tool}));
        QCOMPARE(result.ending, RunResult::Ending::EndedAbnormally);
        QVERIFY(clock.elapsed() < 10000);
    }

    void theConsoleStaysOpenAtTheEndAfterTheRun() {
        const QString tool = Script("tool", "i=0; while [ $i -lt 300 ]; do echo line $i; i=$((i+1)); done\n");
        runner_.Run(CommandOf({tool}));
        ConsoleWindow& console = runner_.Console();
        QVERIFY(console.isVisible());
        QVERIFY(ConsoleText().endsWith("line 299\n"));
        QCOMPARE(console.verticalScrollBar()->value(), console.verticalScrollBar()->maximum());
        QVERIFY(console.verticalScrollBar()->maximum() > 0);
    }

    void aFloodOfOutputKeepsTheConsoleBounded() {
        const QString tool = Script("tool", "yes 'avrdude: writing flash' | head -n 200000\n"
                                            "head -c 300000 /dev/zero | tr '\\0' '#'\n");
        const RunResult result = runner_.Run(CommandOf({tool}));
        QCOMPARE(result.exitStatus, 0);
        const QTextDocument& document = *runner_.Console().document();
        QVERIFY(document.blockCount() <= ConsoleWindow::kMaxLines);
        QVERIFY(document.characterCount() <= ConsoleWindow::kMaxLines * (ConsoleWindow::kMaxLineLength + 1));
        QVERIFY(ConsoleText().endsWith('#'));
    }
};

QTEST_MAIN(QProcessRunnerTest)
#include "qprocess_runner_test.moc"
