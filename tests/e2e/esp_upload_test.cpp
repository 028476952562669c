// SPDX-License-Identifier: MIT
// The ESP boards flashed for real: the program's windows, the real esptool 4.8.1 (run directly for
// the TTGO, inside upload.py for the NodeMCU) and the simulated ESP32 or ESP8266 on a
// pseudo-terminal. The tools are laid out in the application's tools folder as the README tells a
// user to, or esptool is found on the PATH as a pipx install puts it there.

#include "program_driver.h"
#include "sim_harness.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace trevanic;
using namespace trevanic::e2e;
namespace harness = fakeuno::harness;

namespace {

constexpr int kNodeMcu = 1;
constexpr int kTtgo = 2;

using Bytes = std::vector<std::uint8_t>;

// Where the program finds its ESP tools.
enum class Layout {
    BothBoards, // tools/upload.py, tools/esptool/ (upload.py's), tools/python3/python3, tools/esp32/esptool
    EsptoolProgram, // tools/esptool is the ESP32's program, as before there was a layout for both boards
    OnThePath,      // no tools folder; esptool on the PATH
    UploadPyAlone,  // tools/upload.py and tools/python3/python3, as a new user copies them first
};

enum class Image { Random, Bootloader, Application, Merged, IntelHex, Empty };

Bytes RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    bytes[0] = 0x5A; // no image magic, so esptool stores the file as it is
    return bytes;
}

void PutWord(Bytes& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

QByteArray Sha256(const std::uint8_t* data, std::size_t size) {
    return QCryptographicHash::hash(QByteArrayView(data, static_cast<qsizetype>(size)),
                                    QCryptographicHash::Sha256);
}

// An ESP32 bootloader image as esptool's elf2image writes it: header with flash mode qio and
// 2MB@40m (which the board's command changes to dio, 4MB@80m), extended header asking for a
// SHA-256 digest, one data segment, the checksum and the digest.
Bytes BootloaderImage(std::size_t segmentSize, bool application = false) {
    Bytes image{0xE9, 1, 0x00, 0x10};
    PutWord(image, 0x40080400);                                // entry
    image.insert(image.end(), {0xEE, 0, 0, 0, 0, 0, 0, 0, 0}); // WP pin, drive, chip id, revisions
    image.insert(image.end(), {0xFF, 0xFF, 0, 0, 0, 0, 1});    // max revision, reserved, hash appended
    Bytes data = RandomBytes(segmentSize, 32);
    if (application)
        data[0] = 0x32, data[1] = 0x54, data[2] = 0xCD, data[3] = 0xAB; // 0xABCD5432, little-endian
    PutWord(image, 0x3FFF0000);
    PutWord(image, static_cast<std::uint32_t>(data.size()));
    image.insert(image.end(), data.begin(), data.end());
    std::uint8_t checksum = 0xEF;
    for (const auto byte : data)
        checksum ^= byte;
    image.insert(image.end(), 15 - image.size() % 16, 0);
    image.push_back(checksum);
    const QByteArray digest = Sha256(image.data(), image.size());
    image.insert(image.end(), digest.begin(), digest.end());
    return image;
}

// An ESP-IDF application: as the bootloader image, with the application description (its word
// 0xABCD5432) first in its segment, so the checks know it for one. esptool writes it unchanged
// away from 0x1000.
Bytes ApplicationImage(std::size_t segmentSize) {
    return BootloaderImage(segmentSize, true);
}

// Bootloader, partition table and application in one file from flash address 0: padding, then
// the bootloader at 0x1000, then the rest.
Bytes MergedImage(std::size_t size) {
    Bytes image(0x1000, 0xFF);
    const Bytes bootloader = BootloaderImage(4000);
    image.insert(image.end(), bootloader.begin(), bootloader.end());
    const Bytes rest = RandomBytes(size, 34);
    image.insert(image.end(), rest.begin(), rest.end());
    return image;
}

// What esptool writes for a bootloader at 0x1000 on the board's command line: flash mode dio and
// 4MB@80m in bytes 2-3, and the digest made again over the changed image.
Bytes AsEsptoolWritesIt(Bytes image) {
    image[2] = 0x02;
    image[3] = 0x2F;
    const std::size_t digestAt = image.size() - 32;
    const QByteArray digest = Sha256(image.data(), digestAt);
    std::copy(digest.begin(), digest.end(), image.begin() + static_cast<std::ptrdiff_t>(digestAt));
    return image;
}

QString FromPath(const std::string& path) {
    return QString::fromStdString(path);
}

bool WriteExecutable(const QString& path, const QByteArray& text) {
    return WriteFile(path, text) &&
           QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup);
}

QString Quoted(const QString& path) {
    return '\'' + path + '\'';
}

// The programs whose command line holds `part`.
QStringList ProcessesWith(const QString& part) {
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray line = cmdline.readAll().replace('\0', ' ');
            if (line.contains(part.toUtf8()))
                found << pid + ": " + QString::fromUtf8(line);
        }
    }
    return found;
}

// esptool locks the port it opens; a port nobody holds can be locked at once.
bool PortIsFree(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

} // namespace

class EspUploadTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString thirdParty_ = QStringLiteral(TREVANIC_THIRD_PARTY);
    QString python_;
    QString firmwareFolder_;
    QString resetConfig_;
    QString pathFolder_;

    QString Esptool() const { return thirdParty_ + "/esptool-4.8.1"; }

    // A program that runs the esptool copy with the Python that has pyserial, as pipx's launcher does.
    QByteArray Launcher() const {
        return "#!/bin/sh\nexec " + Quoted(python_).toUtf8() + " " +
               Quoted(Esptool() + "/esptool.py").toUtf8() + " \"$@\"\n";
    }

    QString ApplicationFolder(Layout layout) const {
        return root_.filePath(QString("app-%1").arg(int(layout)));
    }

    bool LayOut(Layout layout) {
        const QString tools = ApplicationFolder(layout) + "/tools";
        switch (layout) {
        case Layout::BothBoards:
            return QDir().mkpath(tools) &&
                   QFile::copy(thirdParty_ + "/esp8266-upload/upload.py", tools + "/upload.py") &&
                   Link(Esptool(), tools + "/esptool") && Link(python_, tools + "/python3/python3") &&
                   WriteExecutable(tools + "/esp32/esptool", Launcher());
        case Layout::EsptoolProgram:
            return WriteExecutable(tools + "/esptool", Launcher());
        case Layout::OnThePath:
            return QDir().mkpath(ApplicationFolder(layout)) &&
                   WriteExecutable(pathFolder_ + "/esptool", Launcher());
        case Layout::UploadPyAlone:
            return QDir().mkpath(tools) &&
                   QFile::copy(thirdParty_ + "/esp8266-upload/upload.py", tools + "/upload.py") &&
                   Link(python_, tools + "/python3/python3");
        }
        return false;
    }

    QString WriteFirmware(const QString& name, Image kind, const Bytes& bytes) {
        const QString path = firmwareFolder_ + '/' + name;
        if (kind == Image::IntelHex)
            harness::writeIntelHex(QFile::encodeName(path).toStdString(), bytes);
        else
            WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        return path;
    }

    void AddColumns() {
        QTest::addColumn<int>("layoutNumber");
        QTest::addColumn<QString>("chip");    // what the simulated board is
        QTest::addColumn<QString>("fault");   // fake-esp's --fail, or nothing
        QTest::addColumn<bool>("bootText");   // esptool waits for the ROM's boot text after a reset
        QTest::addColumn<QString>("address"); // the TTGO's start address
        QTest::addColumn<int>("imageNumber");
        QTest::addColumn<int>("size");    // of the image's data
        QTest::addColumn<bool>("cancel"); // pressed during the write
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("toolLine");  // what the tool says, "" for nothing to wait for
        QTest::addColumn<QString>("explained"); // in the status tooltip, "" for none
    }

    void Upload(int board) {
        QFETCH(int, layoutNumber);
        QFETCH(QString, chip);
        QFETCH(QString, fault);
        QFETCH(bool, bootText);
        QFETCH(QString, address);
        QFETCH(int, imageNumber);
        const auto layout = static_cast<Layout>(layoutNumber);
        const auto image = static_cast<Image>(imageNumber);
        QFETCH(int, size);
        QFETCH(bool, cancel);
        QFETCH(QString, verdict);
        QFETCH(QString, toolLine);
        QFETCH(QString, explained);

        std::vector<std::string> simArguments{"--chip", chip.toStdString()};
        if (!fault.isEmpty())
            simArguments.insert(simArguments.end(), {"--fail", fault.toStdString()});
        harness::FakeUno board_(simArguments, FAKE_ESP_SCRIPT);

        Bytes bytes;
        if (image == Image::Bootloader)
            bytes = BootloaderImage(std::size_t(size));
        else if (image == Image::Application)
            bytes = ApplicationImage(std::size_t(size));
        else if (image == Image::Merged)
            bytes = MergedImage(std::size_t(size));
        else if (image != Image::Empty)
            bytes = RandomBytes(std::size_t(size), unsigned(size));
        const QString file = WriteFirmware(
            QString("fw-%1.%2").arg(QTest::currentDataTag()).arg(image == Image::IntelHex ? "hex" : "bin"),
            image, bytes);

        const QByteArray path = qgetenv("PATH");
        if (layout == Layout::OnThePath)
            qputenv("PATH", QFile::encodeName(pathFolder_) + ":" + path);
        if (bootText)
            qputenv("ESPTOOL_CFGFILE", QFile::encodeName(resetConfig_));
        const auto restoreEnvironment = qScopeGuard([&] {
            qputenv("PATH", path);
            qunsetenv("ESPTOOL_CFGFILE");
        });

        Program program(ApplicationFolder(layout));
        program.TypePort(FromPath(board_.port()));
        program.ChooseBoard(board);
        QVERIFY(program.ChooseFile(file));
        if (board == kTtgo) // after the file, which brings its own default
            program.TypeAddress(address);

        // What the window shows while the tool runs, and when the tool's line and the explanation came.
        QElapsedTimer clock;
        qint64 lineAt = -1;
        qint64 explainedAt = -1;
        QList<int> writing;
        const QRegularExpression percent("^Writing (\\d+) %$");
        const auto sample = [&] {
            if (const auto match = percent.match(program.Status().text()); match.hasMatch()) {
                if (writing.isEmpty() || writing.constLast() != match.captured(1).toInt())
                    writing << match.captured(1).toInt();
            }
            if (lineAt < 0 && !toolLine.isEmpty() && program.Console().LogText().contains(toolLine))
                lineAt = clock.elapsed();
            if (explainedAt < 0 && !explained.isEmpty() && program.Status().toolTip().contains(explained))
                explainedAt = clock.elapsed();
        };
        QTimer sampler;
        sampler.setInterval(5);
        QObject::connect(&sampler, &QTimer::timeout, sample);
        clock.start();
        sampler.start();
        QTest::mouseClick(&program.Get<QPushButton>("Command1"), Qt::LeftButton);
        if (cancel) {
            QTRY_VERIFY_WITH_TIMEOUT(!writing.isEmpty(), 20000);
            QTest::mouseClick(&program.Get<QPushButton>("Command1"), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!program.Window().Presenter().IsRunning(), 60000);
        sampler.stop();
        sample(); // the last state too

        const QString log = program.Console().LogText();
        QVERIFY2(program.Status().text() == verdict, qPrintable(program.Status().text() + "\n" + log));
        QCOMPARE(program.StatusColour(), verdict == "Upload OK" ? kDarkGreenText : kRedText);
        if (!toolLine.isEmpty())
            QVERIFY2(lineAt >= 0, qPrintable(log));
        if (!explained.isEmpty()) {
            QVERIFY2(explainedAt >= 0, qPrintable(program.Status().toolTip() + "\n" + log));
            QVERIFY2(log.contains(explained), qPrintable(log));
            QVERIFY2(explainedAt - lineAt < 1000,
                     qPrintable(QString("the tool's line at %1 ms, the explanation at %2 ms")
                                    .arg(lineAt)
                                    .arg(explainedAt)));
        } else if (!cancel) {
            // Nothing is explained but what the checks found before the run (a file of random
            // bytes is no ESP image), which the last block repeats.
            QStringList findings;
            for (const QString& line : log.split('\n')) {
                if (line.startsWith("Check: "))
                    findings << line.mid(7);
            }
            for (const QString& line : log.split('\n')) {
                if (line.startsWith(">> "))
                    QVERIFY2(findings.contains(line.mid(3)), qPrintable(log));
            }
        }

        if (layout == Layout::UploadPyAlone)
            QVERIFY2(log.contains("Check: " + ApplicationFolder(layout) + "/tools/esptool is missing"),
                     qPrintable(log));
        if (cancel) {
            // Every program of the run names the file (the launcher, Python, esptool); nothing else does.
            QVERIFY2(ProcessesWith(file).isEmpty(), qPrintable(ProcessesWith(file).join('\n')));
            QVERIFY(PortIsFree(board_.device()));
            return;
        }
        if (verdict != "Upload OK" || image == Image::Empty)
            return;
        QVERIFY2(log.contains("Hash of data verified."), qPrintable(log));
        // Only a slow write lasts long enough for each percent to be seen.
        if (fault == "slow-write")
            QVERIFY2(!writing.isEmpty() && std::is_sorted(writing.begin(), writing.end()) &&
                         writing.constLast() == 100,
                     qPrintable(QString("percents seen: %1").arg([&] {
                         QStringList seen;
                         for (int p : writing)
                             seen << QString::number(p);
                         return seen.join(' ');
                     }())));
        board_.stop();
        const Bytes flash = board_.flash();
        const std::size_t at = board == kTtgo ? std::size_t(address.toUInt(nullptr, 0)) : 0;
        const Bytes expected = image == Image::Bootloader ? AsEsptoolWritesIt(bytes) : bytes;
        QVERIFY(flash.size() == 4u * 1024 * 1024);
        const auto differs =
            std::mismatch(expected.begin(), expected.end(), flash.begin() + std::ptrdiff_t(at));
        QVERIFY2(differs.first == expected.end(),
                 qPrintable(QString("the flash differs from the file at byte %1 of %2 written at 0x%3:\n%4")
                                .arg(differs.first - expected.begin())
                                .arg(expected.size())
                                .arg(at, 0, 16)
                                .arg(log.left(1500))));
        // Past the file the touched sectors are erased; before it, nothing was written.
        QVERIFY(
            std::all_of(flash.begin(), flash.begin() + std::ptrdiff_t(at), [](auto b) { return b == 0xFF; }));
        QVERIFY(std::all_of(flash.begin() + std::ptrdiff_t(at + expected.size()), flash.end(),
                            [](auto b) { return b == 0xFF; }));
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        for (const QString& needed : {Esptool() + "/esptool.py", Esptool() + "/esptool/__init__.py",
                                      thirdParty_ + "/esp8266-upload/upload.py"}) {
            if (!QFileInfo(needed).isFile())
                QSKIP(qPrintable(needed + " is missing (the copies of esptool 4.8.1 and upload.py): the ESP "
                                          "uploads are skipped"));
        }
        // Debian's python3 first: another one on the PATH may lack the packages esptool needs.
        for (const QString& candidate :
             {QString("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
            if (candidate.isEmpty())
                continue;
            QProcess probe;
            probe.start(candidate, {"-c", "import serial, intelhex"});
            if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0) {
                python_ = candidate;
                break;
            }
        }
        if (python_.isEmpty())
            QSKIP("no python3 with pyserial and intelhex (sudo apt install python3-serial python3-intelhex): "
                  "the "
                  "ESP uploads are skipped");
        firmwareFolder_ = root_.filePath("firmware");
        pathFolder_ = root_.filePath("bin");
        resetConfig_ = root_.filePath("esptool-reset.cfg");
        QVERIFY(QDir().mkpath(firmwareFolder_) && QDir().mkpath(pathFolder_));
        // A reset that only waits: on a pseudo-terminal esptool would otherwise read the boot text
        // before the board could send it. The command line stays the board's.
        QVERIFY(WriteFile(resetConfig_, "[esptool]\ncustom_reset_sequence = W0.1\n"));
        for (const Layout layout :
             {Layout::BothBoards, Layout::EsptoolProgram, Layout::OnThePath, Layout::UploadPyAlone})
            QVERIFY(LayOut(layout));
    }

    void ttgo_data() {
        AddColumns();
        const QString ok = "Upload OK";
        const QString failed = "Upload failed";
        const auto both = Layout::BothBoards;
        QTest::newRow("bootloader at 0x1000")
            << int(both) << "esp32"
            << "" << false << "0x1000" << int(Image::Bootloader) << 40000 << false << ok << ""
            << "";
        QTest::newRow("merged image at 0x0000, tools/esptool a program")
            << int(Layout::EsptoolProgram) << "esp32"
            << "" << false << "0x0000" << int(Image::Merged) << 150000 << false << ok << ""
            << "";
        QTest::newRow("application from the PATH's esptool, slowly")
            << int(Layout::OnThePath) << "esp32"
            << "slow-write" << false << "0x10000" << int(Image::Application) << 100000 << false << ok << ""
            << "";
        QTest::newRow("empty file") << int(both) << "esp32"
                                    << "" << false << "0x10000" << int(Image::Empty) << 0 << false << ok
                                    << "is empty"
                                    << "nothing was written";
        QTest::newRow("silent board") << int(both) << "esp32"
                                      << "silent" << false << "0x1000" << int(Image::Random) << 4000 << false
                                      << failed << "No serial data received"
                                      << "sent nothing back";
        QTest::newRow("an ESP8266") << int(both) << "esp8266"
                                    << "" << false << "0x1000" << int(Image::Random) << 4000 << false
                                    << failed << "Wrong --chip argument"
                                    << "The board has an ESP8266, not an ESP32.";
        QTest::newRow("not in download mode") << int(both) << "esp32"
                                              << "wrong-boot-mode" << true << "0x1000" << int(Image::Random)
                                              << 4000 << false << failed << "Wrong boot mode detected"
                                              << "did not enter download mode";
        QTest::newRow("download mode without answers")
            << int(both) << "esp32"
            << "download-no-sync" << true << "0x1000" << int(Image::Random) << 4000 << false << failed
            << "getting no sync reply"
            << "its answers do not arrive";
        QTest::newRow("byte stored wrong") << int(both) << "esp32"
                                           << "corrupt-byte" << false << "0x10000" << int(Image::Random)
                                           << 30000 << false << failed << "MD5 of file does not match"
                                           << "differs from the file";
        QTest::newRow("stops answering while writing")
            << int(both) << "esp32"
            << "stop-mid-write" << false << "0x10000" << int(Image::Random) << 60000 << false << failed
            << "StopIteration"
            << "stopped answering in the middle of the write";
        QTest::newRow("cancelled while writing")
            << int(both) << "esp32"
            << "slow-write" << false << "0x10000" << int(Image::Random) << 400000 << true << "Cancelled"
            << ""
            << "";
    }

    void ttgo() { Upload(kTtgo); }

    void nodemcu_data() {
        AddColumns();
        const QString ok = "Upload OK";
        const QString failed = "Upload failed";
        const auto both = Layout::BothBoards;
        QTest::newRow("hex file at 0x0")
            << int(both) << "esp8266"
            << "" << false << "" << int(Image::IntelHex) << 40000 << false << ok << ""
            << "";
        QTest::newRow("bin file at 0x0, slowly")
            << int(both) << "esp8266"
            << "slow-write" << false << "" << int(Image::Random) << 100000 << false << ok << ""
            << "";
        QTest::newRow("empty file") << int(both) << "esp8266"
                                    << "" << false << "" << int(Image::Empty) << 0 << false << ok
                                    << "is empty"
                                    << "nothing was written";
        QTest::newRow("silent board") << int(both) << "esp8266"
                                      << "silent" << false << "" << int(Image::Random) << 4000 << false
                                      << failed << "No serial data received"
                                      << "sent nothing back";
        // esptool 4.8.1 reads no boot text from an ESP8266: it only hears nothing.
        QTest::newRow("not in download mode") << int(both) << "esp8266"
                                              << "wrong-boot-mode" << true << "" << int(Image::Random) << 4000
                                              << false << failed << "No serial data received"
                                              << "sent nothing back";
        QTest::newRow("an ESP32") << int(both) << "esp32"
                                  << "" << false << "" << int(Image::Random) << 4000 << false << failed
                                  << "Wrong --chip argument"
                                  << "The board has an ESP32, not an ESP8266.";
        QTest::newRow("byte stored wrong") << int(both) << "esp8266"
                                           << "corrupt-byte" << false << "" << int(Image::Random) << 30000
                                           << false << failed << "MD5 of file does not match"
                                           << "differs from the file";
        QTest::newRow("stops answering while writing")
            << int(both) << "esp8266"
            << "stop-mid-write" << false << "" << int(Image::Random) << 60000 << false << failed
            << "StopIteration"
            << "stopped answering in the middle of the write";
        // The check names the missing folder before the run, and the run's end says what it means.
        QTest::newRow("upload.py without its esptool folder")
            << int(Layout::UploadPyAlone) << "esp8266"
            << "" << false << "" << int(Image::Random) << 4000 << false << failed
            << "pyserial or esptool directories not found"
            << "upload.py cannot load esptool or pyserial";
        QTest::newRow("cancelled while writing")
            << int(both) << "esp8266"
            << "slow-write" << false << "" << int(Image::Random) << 400000 << true << "Cancelled"
            << ""
            << "";
    }

    void nodemcu() { Upload(kNodeMcu); }
};

int main(int argc, char** argv) {
    return RunTests<EspUploadTest>(argc, argv);
}

#include "esp_upload_test.moc"
