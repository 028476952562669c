// SPDX-License-Identifier: MIT
// Flash overhead on the ESP32: 1 MB into the paced simulated ESP32 with the real esptool 4.8.1
// through the real window, against the same esptool command started by hand.
#include "benchmarks.h"
#include "run_to_end.h"
#include "upload_session.h"

#include <random>

namespace trevanic::bench {

namespace {

namespace harness = fakeuno::harness;

// Index handed to ChooseBoard for the TTGO entry.
constexpr int kTtgo = 2;
// Where the image goes on the board: the same value is typed into the window's address field and
// passed to esptool alone, so both sides write to one place.
constexpr std::uint32_t kAddress = 0x10000;

// Seeded with the size, so every call with the same size yields the same bytes. Each run therefore
// checks against an identical image, and the returned vector is what FlashHolds compares with.
std::vector<std::uint8_t> WriteRandomBin(const QString& path, std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<std::uint8_t> image(size);
    for (auto& byte : image)
        byte = static_cast<std::uint8_t>(random());
    image[0] = 0; // no image magic: esptool stores it as it is
    QDir().mkpath(QFileInfo(path).path());
    if (!e2e::WriteFile(path, QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(size))))
        Fail("cannot write " + path.toStdString());
    return image;
}

// Stops the board before reading its flash, so a board is good for one check only. Callers make a
// fresh one per run.
bool FlashHolds(harness::FakeUno& board, const std::vector<std::uint8_t>& image) {
    board.stop(); // it writes its flash out
    const auto flash = board.flash();
    // The size test comes first so std::equal never reads past the end. For 1 MiB at 0x10000 the
    // flash must hold at least 0x110000 (1,114,112) bytes.
    return flash.size() >= kAddress + image.size() &&
           std::equal(image.begin(), image.end(), flash.begin() + kAddress);
}

harness::FakeUno PacedEsp32() {
    return harness::FakeUno({"--chip", "esp32", "--paced"}, FAKE_ESP_SCRIPT);
}

double ThroughTrevanic(e2e::Program& program, const QString& file, const std::vector<std::uint8_t>& image) {
    // A fresh board per run, as FlashHolds stops it.
    auto board = PacedEsp32();
    program.TypePort(QString::fromStdString(board.port()));
    program.ChooseBoard(kTtgo);
    if (!program.ChooseFile(file))
        Fail("the file dialog did not take " + file.toStdString());
    program.TypeAddress("0x10000");
    // The clock starts after the port, board, file and address are set, so only the upload itself
    // is timed.
    const Clock::time_point start = Clock::now();
    ClickUpload(program);
    if (!WaitUntilIdle(program))
        Fail("the upload through Trevanic did not end");
    const double seconds = Milliseconds(Clock::now() - start) / 1000;
    // Checked after the time is taken, so stopping the board and comparing flash stay out of the
    // figure.
    if (program.Status().text() != "Upload OK" || !FlashHolds(board, image))
        Fail("the upload through Trevanic failed:\n" + program.Console().LogText().toStdString());
    return seconds;
}

// The command the program runs for the TTGO, started by hand.
double EsptoolAlone(const std::string& esptool, const QString& file, const std::vector<std::uint8_t>& image) {
    // The board is made before the clock starts, matching ThroughTrevanic.
    auto board = PacedEsp32();
    const Clock::time_point start = Clock::now();
    const Finished finished =
        RunToEnd({esptool,           "--chip",      "esp32",        "--port",        board.port(),
                  "--baud",          "921600",      "--before",     "default_reset", "--after",
                  "hard_reset",      "write_flash", "-z",           "--flash_mode",  "dio",
                  "--flash_freq",    "80m",         "--flash_size", "4MB",           "0x10000",
                  file.toStdString()});
    const double seconds = Milliseconds(Clock::now() - start) / 1000;
    if (finished.status != 0 || !FlashHolds(board, image))
        Fail("esptool alone failed:\n" + finished.output);
    return seconds;
}

} // namespace

Rows EspFlashOverhead(const QString& root, int runs) {
    const QString esptool = QStringLiteral(TREVANIC_THIRD_PARTY) + "/esptool-4.8.1/esptool.py";
    // Without esptool the benchmark adds no row rather than failing the whole run.
    if (!QFileInfo(esptool).isFile()) {
        Note("ESP32 flash overhead left out: " + esptool.toStdString() + " is missing");
        return {};
    }
    // As a pipx install runs it: Debian's python3 with its pyserial and intelhex.
    const QString application = root + "/TrevanicEsp";
    // The window finds its esptool in the application's tools folder. The same launcher is then
    // timed alone, so both sides pay the same python3 start-up.
    const QString launcher = application + "/tools/esptool";
    // The path is single-quoted in the script and "$@" hands every argument through unchanged. The
    // owner-execute bit is added so the script can run.
    if (!e2e::WriteFile(launcher, "#!/bin/sh\nexec /usr/bin/python3 '" + esptool.toUtf8() + "' \"$@\"\n") ||
        !QFile::setPermissions(launcher, QFile::permissions(launcher) | QFile::ExeOwner))
        Fail("cannot write " + launcher.toStdString());
    const QString file = root + "/firmware/bench1m.bin";
    const auto image = WriteRandomBin(file, 1024 * 1024);
    e2e::Program program(application);
    std::vector<double> trevanic, direct;
    for (int run = 0; run < runs; ++run) { // taking turns, so a drift in load hits both
        if (run % 2) {
            direct.push_back(EsptoolAlone(launcher.toStdString(), file, image));
            trevanic.push_back(ThroughTrevanic(program, file, image));
        } else {
            trevanic.push_back(ThroughTrevanic(program, file, image));
            direct.push_back(EsptoolAlone(launcher.toStdString(), file, image));
        }
    }
    Note("flash 1 MB ESP32, Trevanic (s): " + Samples(trevanic, 3));
    Note("flash 1 MB ESP32, esptool alone (s): " + Samples(direct, 3));
    // For example, 10.2 s through the window against 10.0 s alone gives 1.020, which still meets
    // the target. With no runs both medians are 0, the ratio is NaN and the row counts as not met.
    const double ratio = Median(trevanic) / Median(direct);
    return {{"flash 1 MB into the paced ESP32, esptool 4.8.1 (median of " + std::to_string(runs) + ")",
             Fixed(Median(trevanic), 3) + " s vs esptool alone " + Fixed(Median(direct), 3) +
                 " s: " + Fixed(ratio, 3),
             "<= 1.02", ratio <= 1.02}};
}

} // namespace trevanic::bench
