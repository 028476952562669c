// SPDX-License-Identifier: MIT
// An Uno flashed for real: the program's windows, Debian's avrdude and the simulated board on a
// pseudo-terminal. The program has no tools folder, as after a fresh build, so it must find the
// system's avrdude by itself.

#include "program_driver.h"
#include "sim_harness.h"

#include <QSettings>
#include <QStandardPaths>

#include <cstdint>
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
        QVERIFY2(harness::flashWith(image) == uno.flash(), qPrintable(program.Console().toPlainText()));
        QVERIFY(program.Console().toPlainText().contains("bytes of flash written"));
        QVERIFY2(program.Console().toPlainText().startsWith(avrdude_ + " -C/etc/avrdude.conf "),
                 qPrintable(program.Console().toPlainText()));

        program.Close();
        const QSettings settings("Trevanic", "Trevanic");
        QCOMPARE(settings.value("Properties/Path").toString(), firmwareFolder_);
        QCOMPARE(settings.value("Properties/File").toString(), "blink.hex");
        QCOMPARE(settings.value("Properties/Com").toString(), port);
        QCOMPARE(settings.value("Properties/Form1.Top").toString(), "1350");
        QCOMPARE(settings.value("Properties/Form1.Left").toString(), "1800");
    }

    // avrdude gives up after ten attempts of about five seconds each.
    void aBoardThatNeverSyncsFailsAndTheWindowGoesOn() {
        harness::FakeUno uno({"--fail", "no-sync"});
        const QString file = WriteFirmware("never.hex", RandomImage(512));

        Program program(application_);
        program.TypePort(QString::fromStdString(uno.port()));
        program.ChooseBoard(kUno);
        QVERIFY(program.ChooseFile(file));
        program.PressUpload();

        QCOMPARE(program.Status().text(), "Upload failed");
        QCOMPARE(program.StatusColour(), kRedText);
        const QString console = program.Console().toPlainText();
        QVERIFY2(console.contains("attempt 10 of 10: not in sync"), qPrintable(console));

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
};

int main(int argc, char** argv) {
    return RunTests<UnoUploadTest>(argc, argv);
}

#include "uno_upload_test.moc"
