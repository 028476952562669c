// SPDX-License-Identifier: MIT
// An Uno flashed for real: the program's windows, Debian's avrdude and the simulated board on a
// pseudo-terminal. The program has no tools folder, as after a fresh build, so it must find the
// system's avrdude by itself.

#include "program_driver.h"
#include "sim_harness.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace trevanic;
using namespace trevanic::e2e;
namespace harness = fakeuno::harness;

namespace {

constexpr int kUno = 0;

std::vector<std::uint8_t> RandomImage(std::size_t size) {
    std::mt19937 random(328);
    std::vector<std::uint8_t> image(size);
    for (auto& byte : image)
        byte = static_cast<std::uint8_t>(random());
    return image;
}

} // namespace

class UnoUploadTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString application_;
    QString avrdude_;
    QString firmwareFolder_;

    // A hex file that does not end on a page boundary, so the last page goes half-filled.
    QString WriteFirmware(const QString& name, const std::vector<std::uint8_t>& image) {
        const QString path = firmwareFolder_ + '/' + name;
        harness::writeIntelHex(QFile::encodeName(path).toStdString(), image);
        return path;
    }

    // The window as a user leaves it before pressing Upload: the board's port, the Uno and the
    // file chosen. Nothing when the file dialog did not take the file.
    std::unique_ptr<Program> ReadyToUpload(const harness::FakeUno& uno, const QString& file) {
        auto program = std::make_unique<Program>(application_);
        program->TypePort(QString::fromStdString(uno.port()));
        program->ChooseBoard(kUno);
        if (!program->ChooseFile(file))
            return nullptr;
        return program;
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        avrdude_ = QStandardPaths::findExecutable("avrdude");
        if (avrdude_.isEmpty() || !QFileInfo("/etc/avrdude.conf").isFile())
            QSKIP("avrdude is not installed (sudo apt install avrdude): the Uno uploads are skipped");
        application_ = root_.filePath("Trevanic app");
        QVERIFY(QDir().mkpath(application_));
        firmwareFolder_ = root_.filePath("firmware");
        QVERIFY(QDir().mkpath(firmwareFolder_));
    }

    // The whole road, then a real close: the board holds the file and the settings hold the road.
    void flashesTheBoardAndRemembersTheRoad() {
        harness::FakeUno uno;
        const auto image = RandomImage(6001);
        const QString file = WriteFirmware("blink.hex", image);
        const QString port = QString::fromStdString(uno.port());

        Program program(application_);
        program.Window().move(120, 90);
        program.TypePort(port);
        program.ChooseBoard(kUno);
        QVERIFY(program.ChooseFile(file));
        program.PressUpload();

        QCOMPARE(program.Status().text(), "Upload OK");
        QCOMPARE(program.StatusColour(), kDarkGreenText);
        QVERIFY2(harness::flashWith(image) == uno.flash(), qPrintable(program.Console().LogText()));
        QVERIFY(program.Console().LogText().contains("bytes of flash written"));
        QVERIFY2(program.Console().LogText().startsWith(avrdude_ + " -C/etc/avrdude.conf "),
                 qPrintable(program.Console().LogText()));

        program.Close();
        const QSettings settings("Trevanic", "Trevanic");
        QCOMPARE(settings.value("Properties/Path").toString(), firmwareFolder_);
        QCOMPARE(settings.value("Properties/File").toString(), "blink.hex");
        QCOMPARE(settings.value("Properties/Com").toString(), port);
        QCOMPARE(settings.value("Properties/Form1.Top").toString(), "1350");
        QCOMPARE(settings.value("Properties/Form1.Left").toString(), "1800");
    }

    // The status follows avrdude's bar: the percent only rises, and the bar ends full before the
    // verdict.
    void thePercentRisesInTheStatusUntilTheBoardIsWritten() {
        harness::FakeUno uno({"--paced"});
        const QString file = WriteFirmware("big.hex", RandomImage(20000));
        auto ready = ReadyToUpload(uno, file);
        QVERIFY(ready);
        Program& program = *ready;

        QStringList seen;
        QTimer sampler;
        sampler.setInterval(2);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (seen.isEmpty() || seen.constLast() != program.Status().text())
                seen << program.Status().text();
        });
        sampler.start();
        program.PressUpload();
        sampler.stop();

        QCOMPARE(program.Status().text(), "Upload OK");
        QList<int> writing;
        const QRegularExpression percent("^Writing (\\d+) %$");
        for (const QString& caption : seen) {
            if (const auto match = percent.match(caption); match.hasMatch())
                writing << match.captured(1).toInt();
        }
        QVERIFY2(writing.size() >= 5, qPrintable(seen.join(" | ")));
        QVERIFY2(std::is_sorted(writing.begin(), writing.end()), qPrintable(seen.join(" | ")));
        QVERIFY2(writing.constLast() >= 90, qPrintable(seen.join(" | ")));
        QCOMPARE(Find<QProgressBar>(program.Console(), "Progress").value(), 100);
    }

    // With Verify on, a board that stores one wrong byte can no longer pass for written.
    void verifyCatchesAByteStoredWrong() {
        harness::FakeUno uno({"--fail", "corrupt-store"});
        const QString file = WriteFirmware("blink.hex", RandomImage(3000));
        auto ready = ReadyToUpload(uno, file);
        QVERIFY(ready);
        Program& program = *ready;
        QCheckBox& verify = Find<QCheckBox>(program.Console(), "Verify");
        verify.setChecked(true);
        program.PressUpload();
        verify.setChecked(false); // the next test starts without it

        QCOMPARE(program.Status().text(), "Upload failed");
        QCOMPARE(program.StatusColour(), kRedText);
        const QString log = program.Console().LogText();
        QVERIFY2(log.contains("-Uflash:v:"), qPrintable(log));
        QVERIFY2(log.contains("differs from the file"), qPrintable(log));
        QVERIFY2(program.Status().toolTip().contains("differs from the file"), qPrintable(log.right(1500)));
    }

    // A silent board is explained at avrdude's first retry, while it goes on retrying, so the user
    // can stop it at once.
    void aSilentBoardIsExplainedWhileAvrdudeRetriesAndCanBeCancelled() {
        harness::FakeUno uno({"--fail", "no-sync"});
        const QString file = WriteFirmware("never.hex", RandomImage(512));
        auto ready = ReadyToUpload(uno, file);
        QVERIFY(ready);
        Program& program = *ready;

        QTest::mouseClick(&program.Get<QPushButton>("Command1"), Qt::LeftButton);
        // avrdude gives up only after ten tries, about a minute; the time to the first is benchmarked.
        QTRY_VERIFY_WITH_TIMEOUT(program.Status().toolTip().contains("does not answer"), 40000);
        QVERIFY(program.Window().Presenter().IsRunning());
        QVERIFY(program.Console().LogText().contains("57600"));

        QTest::mouseClick(&program.Get<QPushButton>("Command1"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.Status().text(), "Cancelled", 10000);
        QCOMPARE(program.StatusColour(), kRedText);

        // Input reaches the window again: a click into the port box clears the verdict...
        for (const char* control : {"Combo1", "Combo2", "Text4", "Command3", "Command1"})
            QVERIFY2(program.Get<QWidget>(control).isEnabled(), control);
        program.TypePort(QString::fromStdString(uno.port()));
        QCOMPARE(program.Status().text(), "");
        // ...and a press on the window's surface opens the About window.
        QTest::mouseClick(&program.Window(), Qt::LeftButton, {}, QPoint(5, 140));
        QVERIFY(program.Window().About());
        QTRY_VERIFY(program.Window().About()->isVisible());
    }

    // The file is found out before avrdude says a word, and the run still goes ahead.
    void aFileThatIsNotHexIsNamedBeforeTheToolsOutput() {
        harness::FakeUno uno;
        const QString file = firmwareFolder_ + "/notes.hex";
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("these are my notes, not a firmware\n");
        notes.close();
        auto ready = ReadyToUpload(uno, file);
        QVERIFY(ready);
        Program& program = *ready;
        program.PressUpload();

        QCOMPARE(program.Status().text(), "Upload failed");
        const QStringList lines = program.Console().LogText().split('\n');
        QVERIFY(lines.size() > 3);
        QVERIFY2(lines[1].startsWith("Check: ") && lines[1].contains("notes.hex"), qPrintable(lines[1]));
        const QString firstOfTheTool = lines.mid(2).join('\n').trimmed();
        QVERIFY2(firstOfTheTool.startsWith("avrdude"), qPrintable(lines.join("\n")));
        QVERIFY2(program.Status().toolTip().contains("not a valid Intel HEX"),
                 qPrintable(program.Status().toolTip()));
    }
};

int main(int argc, char** argv) {
    return RunTests<UnoUploadTest>(argc, argv);
}

#include "uno_upload_test.moc"
