// SPDX-License-Identifier: MIT
// fake-uno: an Arduino Uno (ATmega328P running Optiboot) behind a pseudo-terminal, for tests that
// run avrdude without a board attached.
#include "optiboot.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using fakeuno::Fault;
using fakeuno::Optiboot;

// Printed to stdout with exit status 0 for --help, and to stderr with exit status 2 whenever
// parseOptions rejects the command line.
constexpr const char* UsageText = R"(Usage: fake-uno [OPTION]...
Simulates an Arduino Uno (ATmega328P, Optiboot 4.4, STK500v1 at 115200 baud) on a
pseudo-terminal. Prints the pty's path as one line on stdout once it is ready to talk,
then serves until SIGTERM, SIGINT or SIGHUP.

  --link PATH         also make PATH a symlink to the pty (removed on exit)
  --flash-out FILE    write the 32 KiB flash image (raw bytes, blank cells 0xFF) to FILE each
                      time programming mode is left - before that request is answered - and on exit
  --paced             answer no faster than a real 115200 baud 8N1 line carries the bytes
  --fail MODE         behave like a broken board:
                        no-sync          never answers anything
                        wrong-signature  reports signature 1E 95 14 (an ATmega328, not a 328P)
                        corrupt-byte     stores flash correctly, but the first flash byte
                                         programmed reads back with bit 0 flipped: only a
                                         verifying upload notices
                        corrupt-store    the first flash byte programmed is stored with bit 0
                                         flipped: a verifying upload fails, and with -V the
                                         --flash-out image shows the damage
  --banner TEXT       the sketch's greeting: TEXT and a CR LF, sent 20 ms after programming
                      mode is left and, after a reset, once the bootloader has waited a second
                      without hearing from a programmer
  --banner-baud N     the rate the sketch talks at (default 115200): while the port is set
                      to another rate, each byte of the banner arrives garbled, as a UART
                      would deliver it
  --trace             log requests, replies and resets on stderr
  -h, --help          show this text

A pty carries no DTR pulse, so flushing the port's input, as avrdude does right after
opening it, counts as the board reset instead. A request left unfinished for a second is
dropped too (Optiboot's watchdog).
)";

constexpr std::int64_t NsPerSecond = 1'000'000'000;
// 115200 baud 8N1: start bit, 8 data bits and a stop bit per byte.
constexpr std::int64_t ByteTimeNs = 10 * NsPerSecond / 115200;
// A request that has started but not finished for this long is dropped by resetBoard in
// Simulator::run.
constexpr std::int64_t WatchdogNs = NsPerSecond;
// Optiboot starts the sketch when no programmer speaks within this time after a reset; after
// programming, its watchdog restarts the board straight into the sketch.
constexpr std::int64_t BootWaitNs = NsPerSecond;
// Delay from leaving programming mode to the sketch banner, 20 ms, passed to armBanner by serve.
constexpr std::int64_t SketchStartNs = 20'000'000;

// Holds the number of the stop signal, 0 until one arrives; every wait and write loop checks it,
// and main reports it under --trace.
volatile sig_atomic_t stopSignal = 0;
// Self-pipe: the handler writes a byte to the write end so that poll in Simulator::run wakes even
// when it has no timeout.
int wakePipe[2] = {-1, -1};

// Uses only a flag store and write, which may run in a handler; errno is restored because write
// may change it under code the signal interrupted.
void onStopSignal(int sig) {
    int savedErrno = errno;
    stopSignal = sig;
    // The result is ignored: if the nonblocking pipe is full, a byte is already waiting and poll
    // wakes anyway.
    [[maybe_unused]] auto written = write(wakePipe[1], "x", 1);
    errno = savedErrno;
}

// The monotonic clock keeps deadlines steady when the wall clock is changed.
std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * NsPerSecond + ts.tv_nsec;
}

// Returns false if a stop signal cut the sleep short.
bool sleepUntil(std::int64_t deadlineNs) {
    // Splits an absolute deadline for clock_nanosleep, e.g. 1'500'000'000 ns becomes {1 s,
    // 500'000'000 ns}.
    timespec ts{static_cast<time_t>(deadlineNs / NsPerSecond), static_cast<long>(deadlineNs % NsPerSecond)};
    // An unrelated signal returns EINTR and the sleep simply resumes; a stop signal ends the loop.
    while (!stopSignal) {
        int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        if (rc == 0)
            return true;
        // Any error code other than EINTR also returns true, so the caller goes on without the
        // full wait.
        if (rc != EINTR)
            return true;
    }
    // Reached only when stopSignal is set, whether before the first sleep or by interrupting one.
    return false;
}

// Parsed command line; an empty string means that option was not given.
struct Options {
    std::string link;
    std::string banner;
    // Compared with the pty's input speed in Simulator::sendBanner to decide whether the banner
    // arrives garbled.
    speed_t bannerSpeed = B115200;
    std::string flashOut;
    bool paced = false;
    bool trace = false;
    Fault fault = Fault::None;
};

// Matches the exact decimal text only: "57600" gives B57600, while "300" or "115200 " give
// nullopt.
std::optional<speed_t> speedOf(std::string_view rate) {
    const struct {
        std::string_view text;
        speed_t speed;
    } rates[] = {{"9600", B9600},     {"19200", B19200},   {"38400", B38400},   {"57600", B57600},
                 {"115200", B115200}, {"230400", B230400}, {"460800", B460800}, {"921600", B921600}};
    for (const auto& r : rates)
        if (r.text == rate)
            return r.speed;
    return std::nullopt;
}

// Returns nullopt after printing why, or after --help (with `helped` set).
std::optional<Options> parseOptions(int argc, char** argv, bool& helped) {
    Options options;
    // Cleared first so the caller can tell --help from an error when both return nullopt.
    helped = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Consumes the next argument by advancing i, so the loop does not treat it as an option;
        // when the option is the last argument, it prints an error and yields null.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fake-uno: %s needs a value\n", argv[i]);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            // Returns at once, so arguments after --help are not checked.
            helped = true;
            return std::nullopt;
        } else if (arg == "--paced") {
            options.paced = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--banner" || arg == "--banner-baud") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            if (arg == "--banner") {
                options.banner = v;
            } else if (auto speed = speedOf(v)) {
                options.bannerSpeed = *speed;
            } else {
                std::fprintf(stderr, "fake-uno: unsupported baud rate '%s'\n", v);
                return std::nullopt;
            }
        } else if (arg == "--link" || arg == "--flash-out" || arg == "--fail") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            if (arg == "--link") {
                options.link = v;
            } else if (arg == "--flash-out") {
                options.flashOut = v;
            } else if (auto fault = fakeuno::parseFault(v)) {
                options.fault = *fault;
            } else {
                std::fprintf(stderr, "fake-uno: unknown failure mode '%s'\n", v);
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "fake-uno: unknown option '%s'\n", argv[i]);
            return std::nullopt;
        }
    }
    // A repeated option overrides the earlier one, since each assignment replaces the field.
    return options;
}

// Written beside the target and renamed, so a reader never sees half an image.
bool writeFlash(const std::string& path, const Optiboot& board) {
    // No --flash-out was given: nothing to write, and that counts as success.
    if (path.empty())
        return true;
    // The temporary file lies in the same directory, so the rename stays on one filesystem and
    // replaces the target in a single step.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(board.flash().data()), board.flash().size());
        // The inner scope closes the stream before the rename; a failed write shows up as a failed
        // flush.
        if (!out.flush()) {
            std::fprintf(stderr, "fake-uno: cannot write %s\n", temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "fake-uno: cannot rename %s: %s\n", temp.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Shows at most 12 bytes, then the last byte and the total: a 133-byte request prints 12 bytes,
// then "... XX (133 bytes)".
void traceBytes(const char* direction, const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t Shown = 12;
    std::fprintf(stderr, "fake-uno: %s", direction);
    for (std::size_t i = 0; i < bytes.size() && i < Shown; ++i)
        std::fprintf(stderr, " %02X", bytes[i]);
    if (bytes.size() > Shown)
        std::fprintf(stderr, " ... %02X (%zu bytes)", bytes.back(), bytes.size());
    std::fprintf(stderr, "\n");
}

// Loops over partial writes; EINTR is retried only when no stop is pending, so a stop returns
// false and callers tell that case apart by checking stopSignal.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR && !stopSignal)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool installSignalHandlers() {
    // The pipe exists before any handler is installed, so the handler never writes to descriptor
    // -1.
    if (pipe(wakePipe) != 0)
        return false;
    // Close-on-exec keeps the pipe out of any process started from here.
    for (int fd : wakePipe)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked write or sleep has to notice the stop.
    for (int stop : {SIGTERM, SIGINT, SIGHUP})
        if (sigaction(stop, &action, nullptr) != 0)
            return false;
    action.sa_handler = SIG_IGN;
    // Ignoring SIGPIPE turns a write into a closed peer into an error return that writeAll
    // reports, rather than a signal that ends the process.
    return sigaction(SIGPIPE, &action, nullptr) == 0;
}

bool makeLink(const std::string& link, const std::string& target) {
    std::error_code ec;
    // A link left behind by a killed run is replaced; anything else is not ours to remove.
    if (std::filesystem::is_symlink(link, ec))
        std::filesystem::remove(link, ec);
    // With the error_code overload, ec is cleared on success, so an error left over from the
    // checks above does not count.
    std::filesystem::create_symlink(target, link, ec);
    if (ec) {
        std::fprintf(stderr, "fake-uno: cannot create link %s: %s\n", link.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Removes the link only while it still points at this pty, so a link that was meanwhile replaced
// to point elsewhere is left alone.
void removeLink(const std::string& link, const std::string& target) {
    std::error_code ec;
    if (std::filesystem::read_symlink(link, ec) == target && !ec)
        std::filesystem::remove(link, ec);
}

// Drives the board from the pty master: it waits on the pty, the wake pipe and the nearest
// deadline, turns packet-mode flush notices into resets, feeds data bytes to the board and writes
// back its replies.
class Simulator {
public:
    // Keeps options by reference; main's Options outlives the simulator.
    Simulator(const Options& options, int master)
        : options_(options), master_(master), board_(options.fault) {}

    // Serves until a stop signal; false on an I/O failure.
    bool run() {
        std::uint8_t buffer[4096];
        while (!stopSignal) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            // The earliest pending deadline, 0 meaning none: the banner time, or the watchdog
            // deadline if a half-received request expires sooner.
            std::int64_t wakeNs = bannerAtNs_;
            if (board_.midRequest() && (wakeNs == 0 || lastByteNs_ + WatchdogNs < wakeNs))
                wakeNs = lastByteNs_ + WatchdogNs;
            int timeoutMs = -1;
            if (wakeNs != 0)
                timeoutMs = static_cast<int>(std::max<std::int64_t>(0, wakeNs - nowNs()) / 1'000'000) + 1;
            int ready = poll(fds, 2, timeoutMs);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("fake-uno: poll");
                return false;
            }
            // A signal arrived: the loop ends and run returns true without reading the pipe.
            if (fds[1].revents)
                break;
            if (ready == 0) {
                // Both deadlines are checked again against the clock, because poll timing out says
                // nothing about which deadline was reached.
                if (board_.midRequest() && nowNs() - lastByteNs_ >= WatchdogNs)
                    resetBoard("watchdog reset, dropped a half-received request");
                if (bannerAtNs_ != 0 && nowNs() >= bannerAtNs_ && !sendBanner())
                    return false;
                continue;
            }
            // Hang-up or error without data is fatal; main keeps the slave open, so closing the
            // port alone does not cause it.
            if (!(fds[0].revents & POLLIN)) {
                std::fprintf(stderr, "fake-uno: pty failed (poll events 0x%x)\n", fds[0].revents);
                return false;
            }
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                std::perror("fake-uno: read");
                return false;
            }
            if (n == 0)
                continue;
            // Packet mode: the first byte says whether data or a status change follows.
            if (buffer[0] != TIOCPKT_DATA) {
                // avrdude flushes the port's input right after opening it; here that flush stands
                // in for the DTR reset.
                if (buffer[0] & TIOCPKT_FLUSHREAD) {
                    resetBoard("port opened, board reset");
                    discardPending();
                    // Starts the bootloader's one-second wait, after which the sketch greets
                    // unless a programmer speaks first.
                    armBanner(BootWaitNs);
                }
                continue;
            }
            bannerAtNs_ = 0; // a programmer speaks: the bootloader stays
            // Skips the packet-mode header byte; n is at least 1 here.
            if (!serve(buffer + 1, static_cast<std::size_t>(n - 1)))
                return false;
        }
        return true;
    }

    // Called when programming mode is left and once more by main at exit.
    bool saveFlash() { return writeFlash(options_.flashOut, board_); }

private:
    void armBanner(std::int64_t afterNs) {
        // Without --banner, bannerAtNs_ stays 0 and no banner deadline is set.
        if (!options_.banner.empty())
            bannerAtNs_ = nowNs() + afterNs;
    }

    // At another rate than the sketch's, a UART frames the bits wrongly: the bytes that arrive
    // are not the ones sent, mostly with the high bit set. (A pseudo-terminal keeps the rate the
    // port was set to, so it can be compared.)
    bool sendBanner() {
        // Cleared before writing, so a failed write is not retried on the next poll timeout.
        bannerAtNs_ = 0;
        std::vector<std::uint8_t> bytes(options_.banner.begin(), options_.banner.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
        termios port{};
        // If tcgetattr fails, the rate is treated as matching and the banner goes out unchanged.
        const bool wrongRate = tcgetattr(master_, &port) == 0 && cfgetispeed(&port) != options_.bannerSpeed;
        if (wrongRate)
            for (auto& byte : bytes)
                byte = static_cast<std::uint8_t>(0x80 | (byte * 7 + 0x35));
        if (options_.trace)
            std::fprintf(stderr, "fake-uno: sketch banner%s\n", wrongRate ? " at the wrong rate" : "");
        // A write cut short by a stop is not an error; run's loop then ends on stopSignal.
        return writeAll(master_, bytes) || stopSignal;
    }

    void resetBoard(const char* why) {
        if (options_.trace)
            std::fprintf(stderr, "fake-uno: %s\n", why);
        board_.reset();
        // Also empties the --trace copy of the request, so the next trace line starts with the
        // fresh request.
        pending_.clear();
    }

    // The kernel reports the flush ahead of data still queued, but that data was sent before the
    // port was opened, so before the reset: it must not reach the fresh bootloader.
    void discardPending() {
        // Drains everything already readable without blocking, stopping as soon as poll reports
        // nothing more.
        std::uint8_t buffer[4096];
        std::size_t discarded = 0;
        pollfd pfd{master_, POLLIN, 0};
        while (poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLIN)) {
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            // Status packets are skipped; data packets are counted without their header byte.
            if (buffer[0] == TIOCPKT_DATA)
                discarded += static_cast<std::size_t>(n - 1);
        }
        if (options_.trace && discarded > 0)
            std::fprintf(stderr, "fake-uno: dropped %zu bytes sent before the reset\n", discarded);
    }

    bool serve(const std::uint8_t* data, std::size_t size) {
        std::int64_t readNs = nowNs();
        // Taken once per read: the watchdog measures from the latest read that carried request
        // bytes.
        lastByteNs_ = readNs;
        for (std::size_t i = 0; i < size; ++i) {
            // On a real line this byte could not have arrived before the ones ahead of it.
            rxDoneNs_ = std::max(rxDoneNs_, readNs) + ByteTimeNs;
            pending_.push_back(data[i]);
            // The board answers only when a request is complete; until then the byte just stays in
            // pending_.
            auto response = board_.feed(data[i]);
            if (!response)
                continue;
            if (options_.trace) {
                traceBytes("<-", pending_);
                traceBytes("->", response->bytes);
            }
            pending_.clear();
            // After a framing error the offending byte already starts the next request.
            if (response->bytes[0] == fakeuno::stk::NoSync)
                pending_.push_back(data[i]);
            // The image is saved before the reply goes out, so a client that sees the reply
            // already finds the file updated.
            if (response->leftProgMode) {
                if (!saveFlash())
                    return false;
                armBanner(SketchStartNs);
            }
            if (options_.paced) {
                // A reply starts no earlier than the end of its request and of the previous reply;
                // a 2-byte reply then ends 173610 ns later.
                txDoneNs_ =
                    std::max(txDoneNs_, rxDoneNs_) + ByteTimeNs * std::int64_t(response->bytes.size());
                if (!sleepUntil(txDoneNs_))
                    return true;
            }
            if (!writeAll(master_, response->bytes)) {
                if (stopSignal)
                    return true;
                std::perror("fake-uno: write");
                return false;
            }
        }
        return true;
    }

    const Options& options_;
    int master_;
    Optiboot board_;
    std::vector<std::uint8_t> pending_; // bytes of the request being received, for --trace
    // Time of the latest read with request bytes, the base of the watchdog deadline.
    std::int64_t lastByteNs_ = 0;
    // When the latest byte would have finished arriving; updated on every byte but used only with
    // --paced.
    std::int64_t rxDoneNs_ = 0;
    // When the latest reply would have finished sending under --paced.
    std::int64_t txDoneNs_ = 0;
    std::int64_t bannerAtNs_ = 0; // when the sketch greets, 0 for never
};

} // namespace

int main(int argc, char** argv) {
    bool helped = false;
    auto options = parseOptions(argc, argv, helped);
    if (!options) {
        // Help goes to stdout with exit status 0; rejected options go to stderr with exit status
        // 2.
        std::fputs(UsageText, helped ? stdout : stderr);
        return helped ? 0 : 2;
    }
    if (!installSignalHandlers()) {
        std::perror("fake-uno: signals");
        return 1;
    }

    int master = -1;
    int slave = -1;
    char slaveName[256] = {};
    // The slave's name is written into slaveName, which later becomes the printed path and the
    // link target.
    if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) {
        std::perror("fake-uno: openpty");
        return 1;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // The slave stays open here for good: otherwise the master would see a hang-up each time
    // avrdude closes the port, and bytes written in between would be lost.
    termios raw{};
    tcgetattr(slave, &raw);
    // Raw mode at 115200 baud, so before avrdude changes anything the port matches the default
    // banner rate.
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    // Packet mode prefixes every read from the master with a status byte, which is how run sees
    // avrdude's input flush.
    int packetMode = 1;
    if (tcsetattr(slave, TCSANOW, &raw) != 0 || ioctl(master, TIOCPKT, &packetMode) != 0) {
        std::perror("fake-uno: pty setup");
        return 1;
    }

    std::string slavePath = slaveName;
    if (!options->link.empty() && !makeLink(options->link, slavePath))
        return 1;

    // Printed only after the pty, packet mode and link are ready, so whoever reads this line can
    // open the port at once; the flush matters when stdout is a pipe.
    std::printf("%s\n", slavePath.c_str());
    std::fflush(stdout);

    Simulator simulator(*options, master);
    bool ok = simulator.run();
    if (options->trace && stopSignal)
        std::fprintf(stderr, "fake-uno: stopped by signal %d\n", static_cast<int>(stopSignal));
    // The flash is saved even when run failed; either failure makes the exit status 1.
    ok = simulator.saveFlash() && ok;
    if (!options->link.empty())
        removeLink(options->link, slavePath);
    close(master);
    close(slave);
    return ok ? 0 : 1;
}
