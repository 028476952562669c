// SPDX-License-Identifier: MIT
// The whole road of an upload through the real window and the real runner, with a script in
// place of avrdude.

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "qt/form1.h"
#include "qt/qprocess_runner.h"
#include "qt_test_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace trevanic;
using namespace trevanic::qt;
using namespace trevanic::qt::testing;
using trevanic::testing::FakeFileDialog;
using trevanic::testing::FakePortInventory;
using trevanic::testing::FakeSettingsStore;

class Form1UploadTest : public QObject {
    Q_OBJECT

    QTemporaryDir application_;
    FakeSettingsStore settings_;
    FakePortInventory ports_;
    FakeFileDialog dialog_;
    QProcessRunner runner_;
    trevanic::testing::FakeToolProbe tools_; // says every tool is there: the runner meets the missing one
    std::unique_ptr<Form1> form_;

    void InstallAvrdude(const QByteArray& body) {
        QDir(application_.path()).mkpath("tools");
        QFile tool(application_.filePath("tools/avrdude"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n" + body);
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void OpenReadyForUno() {
        form_ = std::make_unique<Form1>(
            Form1Services{settings_, ports_, dialog_, runner_, tools_, application_.path().toStdString()});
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
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "Console")
                return qobject_cast<QPlainTextEdit*>(window)->toPlainText();
        }
        return "no console";
    }

private slots:
    void initTestCase() {
        QVERIFY(application_.isValid());
        ports_.ports = {{"/dev/ttyUSB0", "CP2102"}};
    }
    void init() { QFile::remove(application_.filePath("tools/avrdude")); }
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
        InstallAvrdude("printf 'Writing | '; printf '#'; printf '#'; printf ' | 100%%\\n'\nexit " +
                       QByteArray::number(exitStatus) + "\n");
        OpenReadyForUno();
        PressUpload();
        QCOMPARE(Status(), status);
        const QString tools = application_.filePath("tools");
        QCOMPARE(ConsoleText(), tools + "/avrdude -C" + tools +
                                    "/avrdude.conf -v -V -patmega328p -carduino -P/dev/ttyUSB0 -b115200 -D "
                                    "-Uflash:w:/srv/fw/blink.hex:i\nWriting | ## | 100%\n");
    }

    void aToolThatCannotStartIsAFailedUploadWithTheReasonInTheConsole() {
        OpenReadyForUno();
        PressUpload();
        QCOMPARE(Status(), "Upload failed");
        const QStringList lines = ConsoleText().split('\n');
        QVERIFY(lines.size() >= 2);
        QVERIFY(!lines[1].isEmpty());
        QVERIFY(!form_->Presenter().ExitStatus());
    }

    void theWindowTakesNoInputWhileTheToolRuns() {
        InstallAvrdude("i=0; while [ ! -e \"$0.go\" ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n");
        OpenReadyForUno();
        dialog_.lastRequest.reset();
        QString statusWhileRunning;
        QTimer::singleShot(50, [&] {
            statusWhileRunning = Status();
            QTest::mouseClick(&Find<QPushButton>(*form_, "Command3"), Qt::LeftButton);
            QFile go(application_.filePath("tools/avrdude.go"));
            go.open(QIODevice::WriteOnly);
        });
        PressUpload();
        QFile::remove(application_.filePath("tools/avrdude.go"));
        QVERIFY(!dialog_.lastRequest);
        QCOMPARE(statusWhileRunning, "");
        QCOMPARE(Status(), "Upload OK");
    }
};

QTEST_MAIN(Form1UploadTest)
#include "form1_upload_test.moc"
