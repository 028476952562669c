// SPDX-License-Identifier: MIT
// Time to the first explanation: from the click on Upload to the status label's tooltip holding
// the cause, for each failure the simulated Uno and stand-in tools can produce. A run still going
// once the cause is shown (avrdude retrying a silent board) is cancelled.
#include "benchmarks.h"
#include "label_watch.h"
#include "run_to_end.h"
#include "upload_session.h"

#include <sys/stat.h>
#include <unistd.h>

namespace trevanic::bench {

namespace {

namespace harness = fakeuno::harness;

enum class Tool { Avrdude, FailingLine, Missing };

struct Failure {
    std::string name = {};
    Tool tool = Tool::Avrdude;
    bool onBoard = false;                // on a simulated Uno rather than on `port`
    std::vector<std::string> fault = {}; // fake-uno's --fail mode, if any
    std::string port = {};               // without a board; %R stands for the benchmark's folder
    std::string toolLine = {};           // what the stand-in tool prints; %P stands for the port
    bool hexFile = true;                 // false: a file that is no Intel HEX
    bool verify = false;                 // "Verify after writing"
    std::string explained = {};          // words the tooltip must hold
    std::string avrdudeSays = {};        // the line avrdude alone gives the cause with, to compare
    double goalMs = 1000;
};

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), by);
    return text;
}

// avrdude 7.1's line for a port that would not open.
std::string PortLine(const std::string& reason) {
    return "avrdude ser_open() OS error: cannot open port %P: " + reason;
}

// Root opens any file, so there the refusal comes from a stand-in tool.
Failure PermissionDenied() {
    if (geteuid() == 0)
        return {.name = "permission denied (stand-in tool: running as root)",
                .tool = Tool::FailingLine,
                .port = "/dev/ttyACM0",
                .toolLine = PortLine("Permission denied"),
                .explained = "not allowed"};
    return {.name = "permission denied (port without read rights)",
            .port = "%R/locked-port",
            .explained = "not allowed"};
}

std::vector<Failure> Failures(const std::string& root) {
    std::vector<Failure> failures{
        {.name = "missing port",
         .port = "%R/ttyACM9",
         .explained = "does not exist",
         .avrdudeSays = "cannot open port"},
        PermissionDenied(),
        // avrdude neither locks the port nor is refused a pty that another program holds.
        {.name = "busy port (stand-in tool)",
         .tool = Tool::FailingLine,
         .port = "/dev/ttyACM0",
         .toolLine = PortLine("Device or resource busy"),
         .explained = "another program"},
        {.name = "silent board (fake-uno no-sync)",
         .onBoard = true,
         .fault = {"--fail", "no-sync"},
         .explained = "does not answer",
         .avrdudeSays = "not in sync",
         .goalMs = 8000},
        {.name = "wrong signature (fake-uno wrong-signature)",
         .onBoard = true,
         .fault = {"--fail", "wrong-signature"},
         .explained = "does not identify",
         .avrdudeSays = "expected signature"},
        {.name = "not a HEX file", .onBoard = true, .hexFile = false, .explained = "not valid Intel HEX"},
        {.name = "missing tool",
         .tool = Tool::Missing,
         .port = "/dev/ttyACM0",
         .explained = "could not start"},
        {.name = "read back differs, 1 KB (fake-uno corrupt-byte, Verify on)",
         .onBoard = true,
         .fault = {"--fail", "corrupt-byte"},
         .verify = true,
         .explained = "differs from the file",
         .avrdudeSays = "verification mismatch"},
        {.name = "read back differs, 1 KB (fake-uno corrupt-store, Verify on)",
         .onBoard = true,
         .fault = {"--fail", "corrupt-store"},
         .verify = true,
         .explained = "differs from the file",
         .avrdudeSays = "verification mismatch"},
    };
    for (Failure& failure : failures)
        failure.port = Replaced(failure.port, "%R", root);
    return failures;
}

QString ToolFor(Tool tool) {
    switch (tool) {
    case Tool::Avrdude:
        return "/usr/bin/avrdude";
    case Tool::FailingLine:
        return LINE_TOOL;
    case Tool::Missing:
        break;
    }
    return {};
}

// One upload that fails; the milliseconds to the explanation, or nothing if none came.
std::optional<double> TimeOneRun(e2e::Program& program, const Failure& failure, const QString& file,
                                 QString& lastExplanation) {
    std::optional<harness::FakeUno> board;
    if (failure.onBoard)
        board.emplace(failure.fault);
    const std::string port = board ? board->port() : failure.port;
    qputenv("BENCH_TOOL_LINE", QByteArray::fromStdString(Replaced(failure.toolLine, "%P", port)));
    PrepareUpload(program, port, file);

    const TooltipWatch watch(program.Status());
    const Clock::time_point start = Clock::now();
    ClickUpload(program);
    RunEventsUntil([&] { return watch.Shown() || !IsRunning(program); }, 20s, 1ms);
    if (IsRunning(program))
        ClickUpload(program); // the cause is known: no need to wait for the tool's last retry
    WaitUntilIdle(program, 30s);
    if (!watch.Shown() || !watch.FirstText().contains(QString::fromStdString(failure.explained))) {
        Note(failure.name + ": no fitting explanation; the tooltip came as \"" +
             watch.FirstText().toStdString() + "\" and holds \"" + program.Status().toolTip().toStdString() +
             "\"");
        return std::nullopt;
    }
    lastExplanation = watch.FirstText();
    return Milliseconds(*watch.Shown() - start);
}

// The program's command for the Uno started by hand: the milliseconds until avrdude prints the line
// that names the cause; with Verify on, after a whole writing run.
std::optional<double> AvrdudeAloneMs(const Failure& failure, const QString& file) {
    std::optional<harness::FakeUno> board;
    if (failure.onBoard)
        board.emplace(failure.fault);
    const std::string port = board ? board->port() : failure.port;
    const auto command = [&](const std::string& operation) {
        return std::vector<std::string>{"/usr/bin/avrdude",
                                        "-C/etc/avrdude.conf",
                                        "-v",
                                        "-V",
                                        "-patmega328p",
                                        "-carduino",
                                        "-P" + port,
                                        "-b115200",
                                        "-D",
                                        "-Uflash:" + operation + ":" + QFile::encodeName(file).toStdString() +
                                            ":i"};
    };
    const Clock::time_point start = Clock::now();
    if (failure.verify && RunToEnd(command("w")).status != 0)
        return std::nullopt;
    const double writingMs = Milliseconds(Clock::now() - start);
    const auto ms = MillisecondsUntilOutput(command(failure.verify ? "v" : "w"), failure.avrdudeSays);
    return ms ? std::optional(*ms + (failure.verify ? writingMs : 0)) : std::nullopt;
}

} // namespace

Rows TimeToExplanation(const QString& root, int runs) {
    const QString hexFile = root + "/firmware/explain1k.hex";
    WriteRandomHex(hexFile, 1024);
    const QString notHexFile = root + "/firmware/notes.hex";
    if (!e2e::WriteFile(notHexFile, "These are my notes, not firmware.\n"))
        Fail("cannot write " + notHexFile.toStdString());
    const QString lockedPort = root + "/locked-port";
    if (!e2e::WriteFile(lockedPort, {}) || chmod(QFile::encodeName(lockedPort).constData(), 0) != 0)
        Fail("cannot write " + lockedPort.toStdString());

    Rows rows;
    for (const Failure& failure : Failures(root.toStdString())) {
        const QString application = MakeApplicationFolder(root, "explain", ToolFor(failure.tool));
        e2e::Program program(application);
        SetVerify(program, failure.verify);
        std::vector<double> times;
        QString explanation;
        for (int run = 0; run < runs; ++run) {
            if (const auto ms =
                    TimeOneRun(program, failure, failure.hexFile ? hexFile : notHexFile, explanation))
                times.push_back(*ms);
        }
        SetVerify(program, false); // the setting outlives this window
        Note("explanation, " + failure.name + " (ms): " + Samples(times, 1) + "; tooltip: \"" +
             explanation.replace('\n', " / ").toStdString() + "\"");
        std::vector<double> alone;
        for (int run = 0; run < runs && !failure.avrdudeSays.empty(); ++run) {
            if (const auto ms = AvrdudeAloneMs(failure, hexFile))
                alone.push_back(*ms);
        }
        if (!failure.avrdudeSays.empty())
            Note("avrdude alone, " + failure.name + " (ms): " + Samples(alone, 1));
        const std::string aloneText =
            alone.empty() ? "" : " (avrdude alone " + Fixed(Median(alone), 1) + " ms)";
        const bool allExplained = static_cast<int>(times.size()) == runs;
        const std::string measured = allExplained ? Fixed(Median(times), 1) + " ms" + aloneText
                                                  : std::to_string(runs - static_cast<int>(times.size())) +
                                                        " of " + std::to_string(runs) + " runs unexplained";
        rows.push_back({"first explanation, " + failure.name + " (median of " + std::to_string(runs) + ")",
                        measured, "< " + Fixed(failure.goalMs, 0) + " ms",
                        allExplained && Median(times) < failure.goalMs});
    }
    return rows;
}

} // namespace trevanic::bench
