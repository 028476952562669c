// SPDX-License-Identifier: MIT
// The whole road of an upload through the real window and the real runner, with a script in
// place of avrdude.

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt/qprocess_runner.h"
#include "qt_test_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <csignal>

using namespace trevanic;
using namespace trevanic::qt;
using namespace trevanic::qt::testing;
using trevanic::testing::FakeFileDialog;
using trevanic::testing::FakePortInventory;
using trevanic::testing::FakeSettingsStore;

// Drives a real Form1 with a real QProcessRunner; only the settings, ports, file dialog, system
// facts, serial monitor and tool probe are fakes. The temporary folder is passed as the
// application folder, and the expected command line shows the form running avrdude from its tools
// subfolder, so a shell script written there plays the tool.
class Form1UploadTest : public QObject {
    Q_OBJECT

    QTemporaryDir application_;
    FakeSettingsStore settings_;
    FakePortInventory ports_;
    FakeFileDialog dialog_;
    QProcessRunner runner_;
    LazyConsole console_;
    trevanic::testing::FakeSystemFacts system_;
    trevanic::testing::FakeSerialMonitor monitor_;
    trevanic::testing::FakeToolProbe tools_; // says every tool is there: the runner meets the missing one
    std::unique_ptr<Form1> form_;

    // The body follows a #!/bin/sh line, and the owner-execute bit lets the runner start the file
    // directly. Because init deletes the script before each test, a test that never calls this
    // finds no tool at all.
    void InstallAvrdude(const QByteArray& body) {
        QDir(application_.path()).mkpath("tools");
        QFile tool(application_.filePath("tools/avrdude"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n" + body);
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The window must be active before clicks reach it. Picking entry 0 of Combo2 sets the board,
    // and the dialog answer is set before Command3 is clicked, so the click that asks for a file
    // gets blink.hex and the form ends up ready to upload.
    void OpenReadyForUno() {
        form_ = std::make_unique<Form1>(Form1Services{settings_, ports_, dialog_, runner_, console_, system_,
                                                      tools_, monitor_, application_.path().toStdString()});
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        ChooseFromList(Find<QComboBox>(*form_, "Combo2"), 0);
        dialog_.answer = ChosenFile{"/srv/fw/blink.hex", "blink.hex"};
        QTest::mouseClick(&Find<QPushButton>(*form_, "Command3"), Qt::LeftButton);
    }
    void PressUpload() { QTest::mouseClick(&Find<QPushButton>(*form_, "Command1"), Qt::LeftButton); }
    QString Status() { return Find<QLabel>(*form_, "Label1").text(); }
    // Found by name, as a test that only has the window would.
    static QString ConsoleText() {
        // The console window is searched for by its object name among all top-level widgets. When
        // none exists, the text "no console" is returned, so a failed comparison shows that value
        // instead of stopping the program.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "Console")
                return Find<QPlainTextEdit>(*window, "Terminal").toPlainText();
        }
        return "no console";
    }
    QPushButton& UploadButton() { return Find<QPushButton>(*form_, "Command1"); }
    // The tool waits, at most five seconds, until the test lets it go on.
    static QByteArray WaitForRelease() {
        // The loop checks for "$0.go", the script's own path plus .go, which is the file Release
        // creates. It stops after at most 500 passes of 0.01 s, which is 5 s, so a test that never
        // releases the tool does not leave it running for long.
        return "i=0; while [ ! -e \"$0.go\" ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n";
    }
    // Opening the file for writing creates an empty avrdude.go, and the QFile closes when it
    // leaves scope. The file existing is the only signal the script waits for.
    void Release() {
        QFile go(application_.filePath("tools/avrdude.go"));
        go.open(QIODevice::WriteOnly);
    }

private slots:
    // The dialog's chosen path is given contents in the fake system facts. The single fake port is
    // the one the expected command line names with -P.
    void initTestCase() {
        QVERIFY(application_.isValid());
        system_.files["/srv/fw/blink.hex"] = ":0400000001020304F2\n:00000001FF\n";
        ports_.ports = {{"/dev/ttyUSB0", "CP2102", std::nullopt}};
    }
    // Clears the tool, its release marker and the runs log, so no test inherits a script or a
    // marker from an earlier one.
    void init() {
        for (const char* file : {"tools/avrdude", "tools/avrdude.go", "runs"})
            QFile::remove(application_.filePath(file));
    }
    // Destroying the form after each test lets OpenReadyForUno build a fresh one with no state
    // left from the previous run.
    void cleanup() { form_.reset(); }

    void theToolsVerdictShowsInTheWindow_data() {
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("status");
        QTest::newRow("written") << 0 << "Upload OK";
        QTest::newRow("board not answering") << 1 << "Upload failed";
    }
    void theToolsVerdictShowsInTheWindow() {
        QFETCH(int, exitStatus);
        QFETCH(QString, status);
        // The script prints its progress in four printf calls with no newline until the last one,
        // and uses %% for a literal percent sign. The console must still show these pieces joined
        // as "Writing | ## | 100%".
        InstallAvrdude("printf 'Writing | '; printf '#'; printf '#'; printf ' | 100%%\\n'\nexit " +
                       QByteArray::number(exitStatus) + "\n");
        OpenReadyForUno();
        PressUpload();
        // The run ends through the event loop, so the status is polled until it matches, not read
        // once.
        QTRY_COMPARE(Status(), status);
        const QString tools = application_.filePath("tools");
        // The log ends with the verdict and what it must still say.
        const QString closing =
            exitStatus == 0
                ? "Upload OK\n>> The flash was written but not read back.\n>> To compare it with the "
                  "file, turn on \"Verify after writing\" in the console window (click the status "
                  "label to open it).\n"
                : "Upload failed\n";
        // The console log holds the full command line, then the tool's output, then the closing.
        // On success the closing says the flash was not read back, which matches the -V flag in
        // the command.
        QCOMPARE(ConsoleText(), tools + "/avrdude -C" + tools +
                                    "/avrdude.conf -v -V -patmega328p -carduino -P/dev/ttyUSB0 -b115200 -D "
                                    "-Uflash:w:/srv/fw/blink.hex:i\nWriting | ## | 100%\n" +
                                    closing);
    }

    // No script is installed, while the fake probe reports every tool as present, so only the
    // runner finds that tools/avrdude is missing. The first console line is the command line and
    // the second must carry the reason. No exit status exists because no process ever exited.
    void aToolThatCannotStartIsAFailedUploadWithTheReasonInTheConsole() {
        OpenReadyForUno();
        PressUpload();
        QTRY_COMPARE(Status(), "Upload failed");
        const QStringList lines = ConsoleText().split('\n');
        QVERIFY(lines.size() >= 2);
        QVERIFY(!lines[1].isEmpty());
        QVERIFY(!form_->Presenter().ExitStatus());
    }

    void duringARunOnlyTheUploadButtonAnswersAndItCancels() {
        // The script waits in its loop and is never released, so only the cancel can end it.
        InstallAvrdude(WaitForRelease());
        OpenReadyForUno();
        PressUpload();
        QCOMPARE(UploadButton().text(), "Cancel");
        for (const char* control : {"Combo1", "Combo2", "Text4", "Text1", "Command3"})
            QVERIFY2(!Find<QWidget>(*form_, control).isEnabled(), control);
        // All the controls are disabled, so clicking Command3 must not reach the dialog; an empty
        // lastRequest afterwards proves the dialog was never asked.
        dialog_.lastRequest.reset();
        QTest::mouseClick(&Find<QPushButton>(*form_, "Command3"), Qt::LeftButton);
        QVERIFY(!dialog_.lastRequest);

        // The second press cancels the run. After that, the button reads Upload again and every
        // control is enabled again.
        PressUpload();
        QTRY_COMPARE_WITH_TIMEOUT(Status(), "Cancelled", 10000); // the time goal is benchmarked
        QCOMPARE(UploadButton().text(), "Upload");
        for (const char* control : {"Combo1", "Combo2", "Text4", "Text1", "Command3"})
            QVERIFY2(Find<QWidget>(*form_, control).isEnabled(), control);
    }

    void theWindowAnswersWhileTheToolRuns() {
        InstallAvrdude(WaitForRelease());
        OpenReadyForUno();
        // The window can only move while the script sits in its wait loop if the run leaves the
        // event loop free. Once released, the script has nothing after the loop, so it exits with
        // status 0, which gives Upload OK.
        PressUpload();
        const QPoint before = form_->pos();
        form_->move(before + QPoint(10, 10));
        QTRY_COMPARE(form_->pos(), before + QPoint(10, 10));
        Release();
        QTRY_COMPARE(Status(), "Upload OK");
    }

    // Two presses queued before the first is served: the second may only cancel the first.
    void aQueuedSecondPressNeverStartsASecondUpload() {
        // Each start appends one "run" line to the runs file. That file sits one folder above
        // tools, in the application folder, and init clears it.
        InstallAvrdude("echo run >> \"$(dirname \"$0\")/../runs\"\n" + WaitForRelease());
        OpenReadyForUno();
        // Both press-and-release pairs are posted before the event loop serves any of them, so the
        // second click is handled right after the first. The first click starts the upload and the
        // second cancels it.
        for (int press = 0; press < 2; ++press) {
            const QPoint centre = UploadButton().rect().center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(&UploadButton(),
                                            new QMouseEvent(type, centre, UploadButton().mapToGlobal(centre),
                                                            Qt::LeftButton, Qt::LeftButton, {}));
        }
        QTRY_COMPARE(Status(), "Cancelled");
        // The cancel reaches the tool at once, so it may not have got to its first line.
        QFile runs(application_.filePath("runs"));
        // A missing runs file means the cancel came before the script wrote its line. Two lines
        // would mean a second upload started.
        const QByteArray started = runs.open(QIODevice::ReadOnly) ? runs.readAll() : QByteArray();
        QVERIFY2(started.isEmpty() || started == "run\n", started.constData());
    }

    void closingTheWindowDuringARunStopsTheToolAndSaves() {
        // trap '' TERM makes the shell ignore SIGTERM, so a plain terminate signal cannot end this
        // script. It writes its process id to avrdude.pid and then loops forever.
        InstallAvrdude("trap '' TERM\necho $$ > \"$0.pid\"\nwhile :; do sleep 0.05; done\n");
        OpenReadyForUno();
        // The window is moved to a known place so the saved position can be checked after closing.
        form_->move(200, 150);
        QTRY_COMPARE(form_->pos(), QPoint(200, 150));
        PressUpload();
        // The shell makes the file before it writes the number into it.
        QTRY_VERIFY(QFileInfo(application_.filePath("tools/avrdude.pid")).size() > 0);
        QFile pidFile(application_.filePath("tools/avrdude.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t tool = static_cast<pid_t>(pidFile.readAll().trimmed().toLong());
        QVERIFY(tool > 0);

        // close must return true even while a run is going. Afterwards, kill with signal 0 only
        // tests whether the process exists, and it must fail.
        QVERIFY(form_->close());
        QVERIFY(::kill(tool, 0) != 0);
        // The left edge is stored as 200 times 15, and the port is saved as its name without the
        // /dev/ prefix.
        QCOMPARE(settings_.Read("Form1.Left"), std::to_string(200 * 15));
        QCOMPARE(settings_.Read("Com"), "ttyUSB0");
    }
};

QTEST_MAIN(Form1UploadTest)
#include "form1_upload_test.moc"
