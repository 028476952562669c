// SPDX-License-Identifier: MIT
// The runner against small shell scripts standing in for the flashing tools: what the Linux runner
// does beyond the contract both runners keep (runner_contract_test).

#include "qt/qprocess_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace trevanic;
using namespace trevanic::qt;

// Lets the Ending enum be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(RunResult::Ending)

namespace {

// Each word becomes one argument made of a single piece, so the runner receives exactly the words
// given.
Command CommandOf(const QStringList& words) {
    std::vector<Argument> arguments;
    for (const QString& word : words)
        arguments.push_back({ArgumentPiece{word.toStdString(), false}});
    return Command(std::move(arguments));
}

// Keeps what a run tells, as the presenter would hear it.
struct Recorder : ToolRunListener {
    QByteArray output;
    int pieces = 0;
    std::optional<RunResult> ending;
    int endings = 0;

    void ToolOutput(std::string_view chunk) override {
        output.append(chunk.data(), static_cast<qsizetype>(chunk.size()));
        ++pieces;
    }
    void ToolEnded(const RunResult& result) override {
        ending = result;
        ++endings;
    }
};

} // namespace

class QProcessRunnerTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // One runner serves every test in turn, so each test also checks that the runner can start
    // again after the test before it.
    QProcessRunner runner_;
    Recorder recorder_;

    // A tool that waits, at most five seconds, until the test lets it go on.
    static constexpr const char* kWaitForRelease =
        "i=0; while [ ! -e \"$0.go\" ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n";

    QString Script(const QString& name, const QByteArray& body,
                   QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) {
        const QString path = folder_.filePath(name);
        // Removing a leftover .go marker stops a wait loop from passing at once in a script that
        // reuses the name.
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
    bool WaitForEnd(int milliseconds = 10000) {
        // qWaitFor keeps the event loop turning, which the runner needs in order to deliver output
        // and the ending.
        return QTest::qWaitFor([&] { return recorder_.ending.has_value(); }, milliseconds);
    }
    RunResult Run(const QStringList& words) {
        runner_.Start(CommandOf(words), recorder_);
        if (!WaitForEnd())
            return RunResult::CouldNotStart("the test gave up waiting");
        return *recorder_.ending;
    }

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        // A fresh Recorder clears the output, the counts and the ending left by the previous test.
        recorder_ = Recorder();
    }

    void reportsHowTheToolEnded_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<RunResult::Ending>("ending");
        QTest::addColumn<int>("status");
        QTest::newRow("exit 0") << QByteArray("exit 0\n") << RunResult::Ending::Exited << 0;
        QTest::newRow("exit 1") << QByteArray("echo 'programmer is not responding' >&2\nexit 1\n")
                                << RunResult::Ending::Exited << 1;
        QTest::newRow("exit 3") << QByteArray("exit 3\n") << RunResult::Ending::Exited << 3;
        // A process killed by a signal is reported as Crashed with status 0. Only an Exited result
        // has an empty reason.
        QTest::newRow("killed") << QByteArray("kill -9 $$\n") << RunResult::Ending::Crashed << 0;
        QTest::newRow("terminated") << QByteArray("kill -TERM $$\n") << RunResult::Ending::Crashed << 0;
    }
    void reportsHowTheToolEnded() {
        QFETCH(QByteArray, body);
        QFETCH(RunResult::Ending, ending);
        QFETCH(int, status);
        const RunResult result = Run({Script("tool", body)});
        QCOMPARE(result.ending, ending);
        QCOMPARE(result.exitStatus, status);
        QCOMPARE(result.reason.empty(), ending == RunResult::Ending::Exited);
        QCOMPARE(recorder_.endings, 1);
    }

    void aToolThatCannotStartIsReportedLater_data() {
        QTest::addColumn<QString>("program");
        // Three ways a start can fail: the file is missing, it lacks execute permission, or it is
        // a folder.
        QTest::newRow("missing") << folder_.filePath("tools/avrdude");
        QTest::newRow("not executable") << Script("plain", "exit 0\n", QFile::ReadOwner | QFile::WriteOwner);
        QTest::newRow("a folder") << folder_.path();
    }
    void aToolThatCannotStartIsReportedLater() {
        QFETCH(QString, program);
        runner_.Start(CommandOf({program, "-v"}), recorder_);
        // The failure must come later through the event loop, so a listener never hears the ending
        // while Start is still running.
        QVERIFY(!recorder_.ending); // never from inside Start
        QVERIFY(WaitForEnd());
        QCOMPARE(recorder_.ending->ending, RunResult::Ending::CouldNotStart);
        QVERIFY(!recorder_.ending->reason.empty());
        // The extra wait gives a duplicate ending the time to arrive, if one were sent.
        QTest::qWait(50);
        QCOMPARE(recorder_.endings, 1);
    }

    void bothOutputsArriveMerged() {
        Run({Script("tool", "echo to stdout\necho to stderr >&2\n")});
        // stdout and stderr arrive as one stream in the order the script wrote them.
        QCOMPARE(recorder_.output, "to stdout\nto stderr\n");
    }

    void argumentsReachTheToolUnchanged() {
        const QString tool = Script("tool", "printf '[%s]\\n' \"$@\"\n");
        // The arguments include spaces, quotes, command substitution, a glob, an empty string and
        // a semicolon. printf echoes each one in brackets, and the file pwned would appear only if
        // some shell had read the words.
        const QStringList arguments{"a b", "'quoted'", "$(touch pwned)", "*", "", "x;y"};
        Run(QStringList{tool} + arguments);
        QStringList shown;
        for (const QString& argument : arguments)
            shown << '[' + argument + ']';
        QCOMPARE(QString::fromUtf8(recorder_.output).split('\n').mid(0, arguments.size()), shown);
        QVERIFY(!QFile::exists("pwned"));
    }

    void toolsWriteWithoutColourOrBuffering() {
        // The runner must set NO_COLOR and PYTHONUNBUFFERED to 1 in the tool's environment.
        Run({Script("tool", "echo \"NO_COLOR=$NO_COLOR PYTHONUNBUFFERED=$PYTHONUNBUFFERED\"\n")});
        QVERIFY(recorder_.output.contains("NO_COLOR=1 PYTHONUNBUFFERED=1"));
    }

    // avrdude's progress: single '#' characters with no line break until the end.
    void outputArrivesWhileTheToolRuns() {
        const QString tool = Script("tool", QByteArray("printf 'Writing | #'\n") + kWaitForRelease +
                                                "printf '## | 100%%\\n'\n");
        runner_.Start(CommandOf({tool}), recorder_);
        // The first chunk has no newline and the script is still waiting, so it must arrive while
        // the run has not ended.
        QTRY_COMPARE(recorder_.output, "Writing | #");
        QVERIFY(!recorder_.ending);
        Release(tool);
        QVERIFY(WaitForEnd());
        QCOMPARE(recorder_.output, "Writing | ### | 100%\n");
        QCOMPARE(recorder_.ending->exitStatus, 0);
    }

    // The second script's own exit status, 4, and only its own output must be reported, with
    // nothing carried over from the first run.
    void aNewRunAfterTheLastOneEndsNormally() {
        Run({Script("first", "echo one\n")});
        recorder_ = Recorder();
        const RunResult second = Run({Script("second", "echo two\nexit 4\n")});
        QCOMPARE(second.exitStatus, 4);
        QCOMPARE(recorder_.output, "two\n");
    }

    void aFloodOfOutputArrivesWhole() {
        const QString tool = Script("tool", "yes 'avrdude: writing flash' | head -n 200000\n");
        const RunResult result = Run({tool});
        QCOMPARE(result.exitStatus, 0);
        // Each line is 22 characters plus a newline, so 23 bytes, and 200000 lines make 4600000
        // bytes, none of which may be lost.
        QCOMPARE(recorder_.output.size(), qsizetype(200000) * 23);
    }
};

QTEST_MAIN(QProcessRunnerTest)
#include "qprocess_runner_test.moc"
