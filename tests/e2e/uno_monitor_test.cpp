// SPDX-License-Identifier: MIT
// After the upload: the simulated Uno's sketch greets on its port, and the window shows it under
// "Upload OK", checks for an expected text, resets the board and lets the next upload through.

#include "program_driver.h"
#include "sim_harness.h"

#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <cstdint>
#include <memory>
#include <vector>

using namespace trevanic;
using namespace trevanic::e2e;
namespace harness = fakeuno::harness;

namespace {

// The board choice handed to ChooseBoard in every test here; the same constant picks the Uno in
// the upload tests.
constexpr int kUno = 0;
// The text the simulated sketch prints after a reset, passed through "--banner". It contains
// "ready" but not "READY!", and the match is case-sensitive, so the first test's expectation is
// met and the second test's is not. Its 16 characters also set the least number of replacement
// characters expected at the wrong rate.
const QString kBanner = "Blink v1.2 ready";

} // namespace

// Qt Test runs initTestCase first, then each private slot in order. Each test builds its own
// FakeUno and Program, but QSettings outlives them, so each test writes its monitor options before
// building the Program.
class UnoMonitorTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Empty folder created under root_ and passed to each Program as its application folder.
    QString application_;
    // One 900-byte Intel HEX image written once in initTestCase and uploaded by every test.
    QString firmware_;

    // The monitor options as the user left them in the console last time.
    static void RememberMonitor(const QString& rate, const QString& expect, const QString& seconds) {
        // Same organization and application names the upload test reads back after Close, so these
        // values land where the program keeps its own settings. Values are stored as strings,
        // including the rate and the seconds.
        QSettings settings("Trevanic", "Trevanic");
        settings.setValue("Properties/Monitor", "1");
        settings.setValue("Properties/MonitorBaud", rate);
        settings.setValue("Properties/Expect", expect);
        settings.setValue("Properties/ExpectTimeout", seconds);
    }

    // Returns null when ChooseFile refuses the file, which callers turn into a test failure with
    // QVERIFY.
    std::unique_ptr<Program> ReadyToUpload(const harness::FakeUno& uno) {
        auto program = std::make_unique<Program>(application_);
        program->TypePort(QString::fromStdString(uno.port()));
        program->ChooseBoard(kUno);
        if (!program->ChooseFile(firmware_))
            return nullptr;
        return program;
    }

    // QString::count returns a size type, cast to int so it compares with the literal 2 after
    // Reset.
    static int Count(const QString& text, const QString& part) { return static_cast<int>(text.count(part)); }

private slots:
    // A QSKIP here skips every test in the class. Both the executable on PATH and
    // /etc/avrdude.conf must exist.
    void initTestCase() {
        QVERIFY(root_.isValid());
        if (QStandardPaths::findExecutable("avrdude").isEmpty() || !QFileInfo("/etc/avrdude.conf").isFile())
            QSKIP("avrdude is not installed (sudo apt install avrdude): the Uno uploads are skipped");
        application_ = root_.filePath("app");
        QVERIFY(QDir().mkpath(application_));
        firmware_ = root_.filePath("firmware/blink.hex");
        QVERIFY(QDir().mkpath(root_.filePath("firmware")));
        harness::writeIntelHex(QFile::encodeName(firmware_).toStdString(),
                               std::vector<std::uint8_t>(900, 0x5A));
    }

    // The whole road of a maker: the banner under "Upload OK", the start proven, Reset shows the
    // banner again, and Upload once more without closing anything.
    void theBannerFollowsUploadOkAndResetAndTheNextUploadGetsThePort() {
        // Monitor at 115200, expect "ready" within 10 seconds.
        RememberMonitor("115200", "ready", "10");
        harness::FakeUno uno({"--banner", kBanner.toStdString()});
        auto ready = ReadyToUpload(uno);
        QVERIFY(ready);
        Program& program = *ready;
        program.PressUpload();
        QCOMPARE(program.Status().text(), "Upload OK");
        // QTRY polls and runs the event loop for up to 5000 ms, so the monitor's output can arrive
        // after PressUpload returns.
        QTRY_VERIFY_WITH_TIMEOUT(program.Console().LogText().contains(kBanner), 5000);
        const QString log = program.Console().LogText();
        // indexOf gives -1 for a missing heading, so a monitor that never starts or logs before
        // "Upload OK" fails here.
        QVERIFY2(log.indexOf("Board output on ") > log.indexOf("Upload OK"), qPrintable(log));
        QTRY_VERIFY_WITH_TIMEOUT(program.Status().toolTip().contains("Started: found \"ready\" after "),
                                 5000);
        // The start verdict only changes the tooltip; the status text must keep the upload result.
        QCOMPARE(program.Status().text(), "Upload OK");

        QPushButton& reset = Find<QPushButton>(program.Console(), "Reset");
        QVERIFY(reset.isEnabled());
        reset.click();
        // Reset restarts the sketch, so the banner must appear a second time; the fake board's own
        // log is the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT(Count(program.Console().LogText(), kBanner) == 2, uno.log().c_str(), 5000);

        program.PressUpload(); // the monitor still has the port
        QVERIFY2(program.Status().text() == "Upload OK", qPrintable(program.Console().LogText()));
        QTRY_VERIFY_WITH_TIMEOUT(program.Console().LogText().contains(kBanner), 5000);
    }

    void anExpectedTextThatNeverComesIsReported() {
        // "READY!" differs from the banner's "ready" in case, so the 2-second wait runs out and is
        // reported in the tooltip.
        RememberMonitor("115200", "READY!", "2");
        harness::FakeUno uno({"--banner", kBanner.toStdString()});
        auto ready = ReadyToUpload(uno);
        QVERIFY(ready);
        Program& program = *ready;
        program.PressUpload();
        QCOMPARE(program.Status().text(), "Upload OK");
        QTRY_VERIFY_WITH_TIMEOUT(
            program.Status().toolTip().contains("Not started: \"READY!\" not seen within 2 s"), 5000);
        // A failed expectation still leaves the board's output in the log.
        QVERIFY(program.Console().LogText().contains(kBanner));
        QCOMPARE(program.Status().text(), "Upload OK");
    }

    // At the wrong rate the bytes are garbage, and garbage is shown, not dropped.
    void theWrongRateShowsGarbage() {
        // 9600 is not the rate at which the banner is sent, and an empty expectation sets no start
        // check.
        RememberMonitor("9600", "", "10");
        harness::FakeUno uno({"--banner", kBanner.toStdString()});
        auto ready = ReadyToUpload(uno);
        QVERIFY(ready);
        Program& program = *ready;
        program.PressUpload();
        QCOMPARE(program.Status().text(), "Upload OK");
        // Undecodable bytes become U+FFFD; at least one per banner character, so 16 or more,
        // proves they were shown rather than dropped.
        QTRY_VERIFY2_WITH_TIMEOUT(program.Console().LogText().count(QChar(0xFFFD)) >= kBanner.size(),
                                  qPrintable(program.Console().LogText()), 5000);
        QVERIFY(!program.Console().LogText().contains(kBanner));
    }

    void aBoardUnpluggedWhileItTalksEndsTheMonitorPlainly() {
        RememberMonitor("115200", "", "10");
        harness::FakeUno uno({"--banner", kBanner.toStdString()});
        auto ready = ReadyToUpload(uno);
        QVERIFY(ready);
        Program& program = *ready;
        program.PressUpload();
        QTRY_VERIFY_WITH_TIMEOUT(program.Console().LogText().contains(kBanner), 5000);
        // Stopping the fake board makes its port vanish while the monitor holds it.
        uno.stop();
        QTRY_VERIFY2_WITH_TIMEOUT(program.Console().LogText().contains("is gone"),
                                  qPrintable(program.Console().LogText()), 5000);
        // With the port gone there is nothing to reset, so the button must be disabled.
        QVERIFY(!Find<QPushButton>(program.Console(), "Reset").isEnabled());
        QCOMPARE(program.Status().text(), "Upload OK");
        QVERIFY(program.Window().isVisible());
    }
};

// RunTests drives the UnoMonitorTest slots and returns Qt Test's exit code.
int main(int argc, char** argv) {
    return RunTests<UnoMonitorTest>(argc, argv);
}

#include "uno_monitor_test.moc"
