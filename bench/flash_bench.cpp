// SPDX-License-Identifier: MIT
// Flash overhead: 30 KiB into the paced simulated Uno through the real window, against the same
// avrdude command started by hand.
#include "benchmarks.h"
#include "run_to_end.h"
#include "upload_session.h"

namespace trevanic::bench {

namespace {

namespace harness = fakeuno::harness;

// The board and port are set up before the clock starts. Each run gets a fresh simulated Uno, so
// the flash compared afterwards holds only this upload.
double ThroughTrevanic(e2e::Program& program, const QString& file, const std::vector<std::uint8_t>& image) {
    harness::FakeUno uno({"--paced"});
    PrepareUpload(program, uno.port(), file);
    const Clock::time_point start = Clock::now();
    ClickUpload(program);
    if (!WaitUntilIdle(program))
        Fail("the upload through Trevanic did not end");
    const double seconds = Milliseconds(Clock::now() - start) / 1000;
    // Success needs both the "Upload OK" caption and the board's flash equal to what flashWith
    // builds from the image.
    if (program.Status().text() != "Upload OK" || uno.flash() != harness::flashWith(image))
        Fail("the upload through Trevanic failed:\n" + program.Console().LogText().toStdString());
    return seconds;
}

// The command the program runs for an Uno, started by hand.
double AvrdudeAlone(const QString& application, const QString& file, const std::vector<std::uint8_t>& image) {
    // Runs avrdude and avrdude.conf from the application folder's tools rather than /usr/bin. Per
    // avrdude's options, -V skips verification and -D skips the chip erase.
    harness::FakeUno uno({"--paced"});
    const std::string tools = application.toStdString() + "/tools/";
    const Clock::time_point start = Clock::now();
    const Finished finished =
        RunToEnd({tools + "avrdude", "-C" + tools + "avrdude.conf", "-v", "-V", "-patmega328p", "-carduino",
                  "-P" + uno.port(), "-b115200", "-D", "-Uflash:w:" + file.toStdString() + ":i"});
    const double seconds = Milliseconds(Clock::now() - start) / 1000;
    if (finished.status != 0 || uno.flash() != harness::flashWith(image))
        Fail("avrdude alone failed:\n" + finished.output);
    return seconds;
}

} // namespace

Rows FlashOverhead(const QString& root, int runs) {
    const QString application = MakeApplicationFolder(root, "Trevanic", "/usr/bin/avrdude");
    const QString file = root + "/firmware/bench30k.hex";
    // The returned bytes are the image both sides must leave in the Uno's flash.
    const auto image = WriteRandomHex(file, 30 * 1024);
    e2e::Program program(application);
    SetVerify(program, false); // the same work as the command started by hand
    std::vector<double> trevanic, direct;
    // With an even count each side goes first equally often: run 0 times the window first, run 1
    // avrdude alone first.
    for (int run = 0; run < runs; ++run) { // taking turns, so a drift in load hits both
        if (run % 2) {
            direct.push_back(AvrdudeAlone(application, file, image));
            trevanic.push_back(ThroughTrevanic(program, file, image));
        } else {
            trevanic.push_back(ThroughTrevanic(program, file, image));
            direct.push_back(AvrdudeAlone(application, file, image));
        }
    }
    Note("flash 30 KB, Trevanic (s): " + Samples(trevanic, 3));
    Note("flash 30 KB, avrdude alone (s): " + Samples(direct, 3));
    // For example, 6.12 s against 6.00 s gives 1.020, which just meets the 1.02 target.
    const double ratio = Median(trevanic) / Median(direct);
    return {{"flash 30 KB into the paced Uno (median of " + std::to_string(runs) + ")",
             Fixed(Median(trevanic), 3) + " s vs avrdude alone " + Fixed(Median(direct), 3) +
                 " s: " + Fixed(ratio, 3),
             "<= 1.02", ratio <= 1.02}};
}

} // namespace trevanic::bench
