// SPDX-License-Identifier: MIT
#include "cli/cli_program.h"

#include "cli/cli_arguments.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/monitor_report.h"
#include "cli/run_report.h"
#include "cli/station_command.h"
#include "cli/text_escape.h"
#include "devices/port_names.h"
#include "devices/usb_ids.h"
#include "files/firmware_file.h"
#include "files/typed_file.h"
#include "upload/hex_text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

namespace trevanic::cli {

namespace {

// The wording follows what PortExists checks on each platform: the system's list of serial ports
// on Windows, the device path elsewhere.
std::string PortMissingText(const std::string& devicePath, Platform platform) {
    if (platform == Platform::Windows)
        return "The port \"" + devicePath + "\" is not among this computer's serial ports.";
    return "The port \"" + devicePath + "\" does not exist.";
}

// Findings keep their order, so this is the first blocking one as listed, or nullopt when none
// blocks.
std::optional<Finding> FirstBlocking(const std::vector<Finding>& findings) {
    const auto blocking =
        std::find_if(findings.begin(), findings.end(), [](const Finding& f) { return Blocks(f); });
    return blocking == findings.end() ? std::nullopt : std::optional(*blocking);
}

// The file as the window's file box takes a typed path: relative to the current folder.
std::optional<FirmwareFile> FileOf(const std::string& typed, CliHost& host) {
    // nullopt when the typed text names no file; otherwise the full path is split into folder and
    // name.
    const auto chosen = TypedFile(typed, host.CurrentFolder(), host.HostPlatform());
    if (!chosen)
        return std::nullopt;
    return SplitChosenFile(chosen->fullPath, chosen->title);
}

UploadRequest RequestOf(const CliOptions& options, const FirmwareFile& file, Platform platform) {
    // The port as typed becomes the platform's device path, the same path Flash hands to
    // PortExists.
    return {options.board, PortDevicePath(options.port, platform), file.fileFolder, file.fileName,
            options.address};
}

std::vector<std::string> PortNames(CliHost& host) {
    // Services passes this as a callable, so the port list is taken when the run asks for it, not
    // when the services are made.
    std::vector<std::string> names;
    for (const auto& port : host.ListPorts())
        names.push_back(ShortPortName(port.entry.port, host.HostPlatform()));
    return names;
}

// USB ids as lsusb and sysfs write them: "1a86".
std::string UsbId(std::uint16_t id) {
    // HexDigits gives four digits, lowercased here: 0x1A86 becomes "1a86".
    std::string digits = HexDigits(id, 4);
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return digits;
}

// Holds the host and the two streams for one command line; each command writes its results to out
// and its messages to err and returns the exit code.
class Program {
public:
    Program(CliHost& host, std::ostream& out, std::ostream& err) : host_(host), out_(out), err_(err) {}

    int Run(const std::vector<std::string>& words) {
        // With no words at all only the usage text is written, with no error line before it.
        if (words.empty()) {
            err_ << UsageText();
            return kUsage;
        }
        const ParsedArguments parsed = ParseArguments(words);
        if (!parsed.options)
            return Usage(parsed.error);
        const CliOptions& options = *parsed.options;
        switch (options.verb) {
        case Verb::Help:
            out_ << HelpText();
            return kWritten;
        case Verb::Version:
            out_ << VersionText();
            return kWritten;
        case Verb::Ports:
            return Ports(options);
        case Verb::Check:
            return Check(options);
        case Verb::Flash:
            return Flash(options);
        case Verb::Station: {
            // The station's FILE is resolved here, relative to the current folder as for check and
            // flash, before RunStation gets it.
            const auto file = FileOf(options.file, host_);
            if (!file)
                return Usage("\"" + options.file + "\" does not name a file");
            return RunStation(options, *file, host_, out_, err_);
        }
        case Verb::Monitor:
            return Monitor(options);
        }
        return kUsage;
    }

private:
    int Usage(const std::string& error) {
        // The error may quote the user's own words, so bytes that are not valid UTF-8 are escaped
        // before writing.
        err_ << "trevanic-cli: " << WithInvalidUtf8Escaped(error) << "\n" << UsageText();
        return kUsage;
    }

    ReportStyle StyleOf(const CliOptions& options) {
        // A progress line that rewrites itself is used only when standard error is a terminal and
        // the output is not JSON.
        return {options.json, options.verbose, !options.json && host_.ErrorIsTerminal()};
    }

    UploadOrder OrderOf(const CliOptions& options, const FirmwareFile& file) {
        return {RequestOf(options, file, host_.HostPlatform()), host_.ApplicationFolder(),
                host_.HostPlatform(), options.verify};
    }

    RunServices Services() {
        return {host_.Runner(), host_.System(), host_.Tools(), [this] { return PortNames(host_); }};
    }

    int Check(const CliOptions& options) {
        const auto file = FileOf(options.file, host_);
        if (!file)
            return Usage("\"" + options.file + "\" does not name a file");
        RunReport report(out_, err_, StyleOf(options));
        // Check builds the run only to read its findings; nothing is started and --force plays no
        // part, so the first blocking finding decides the exit code.
        const UploadRun run(Services(), report, OrderOf(options, *file));
        report.Findings(run.Findings(), false);
        return report.ChecksDone(FirstBlocking(run.Findings()));
    }

    int Flash(const CliOptions& options) {
        const auto file = FileOf(options.file, host_);
        if (!file)
            return Usage("\"" + options.file + "\" does not name a file");
        std::ofstream log;
        if (!options.log.empty()) {
            // The log is opened before anything runs, so an unwritable path is a usage error and
            // no tool starts; an existing log is truncated.
            log.open(std::filesystem::u8path(options.log), std::ios::binary | std::ios::trunc);
            if (!log)
                return Usage("the log file \"" + options.log + "\" cannot be written");
        }
        RunReport report(out_, err_, StyleOf(options), log.is_open() ? &log : nullptr);
        UploadRun run(Services(), report, OrderOf(options, *file));
        report.RunNote(run.CommandLine());

        std::vector<Finding> findings = run.Findings();
        const std::string port = RequestOf(options, *file, host_.HostPlatform()).port;
        // The port check is appended after the run's own findings, so it is reported last and, if
        // it blocks, decides the stop only when no earlier finding blocks.
        if (!host_.PortExists(port))
            findings.push_back({FindingKind::PortMissing, PortMissingText(port, host_.HostPlatform())});
        report.Findings(findings, options.force);
        // With --force the findings are still reported but none stops the flash.
        if (const auto blocking = FirstBlocking(findings); blocking && !options.force)
            return report.Stopped(*blocking);
        // A cancel that arrived during the checks ends here, before any tool starts.
        if (host_.CancelRequested())
            return report.CancelledBeforeStart();

        run.Start();
        // Serving ends only once the report has an outcome, so the dereference on the next line
        // has a value; a cancel request from the system reaches the run through run.Cancel.
        host_.ServeUntil([&] { return report.HasOutcome(); }, [&] { run.Cancel(); });
        const int written = report.Verdict(*report.Outcome());
        // The monitor follows only a written flash given with --monitor, and it opens the same
        // port the flash used.
        if (written != kWritten || !options.monitor)
            return written;
        return Monitor(options);
    }

    // After a good flash with --monitor, or on its own: until the expected text, Ctrl+C or the
    // port's end.
    int Monitor(const CliOptions& options) {
        // The expected text stays nullopt unless --expect was given; rate and expectSeconds are
        // the values MonitorOptionsWrong filled in or their defaults.
        MonitorOrder order{PortDevicePath(options.port, host_.HostPlatform()), options.rate, std::nullopt,
                           options.expectSeconds, options.json};
        if (!options.expect.empty())
            order.expect = options.expect;
        MonitorReport report(host_.Monitor(), out_, err_, order);
        // When the monitor cannot start, its exit code is returned without serving any events.
        if (!report.Start())
            return report.ExitCode();
        host_.ServeUntil([&] { return report.Done(); }, [&] { report.Cancel(); });
        return report.ExitCode();
    }

    int Ports(const CliOptions& options) {
        std::vector<PortDetails> ports = host_.ListPorts();
        // On Posix the list is reordered as the window orders it; other platforms keep the order
        // the system reports.
        if (host_.HostPlatform() == Platform::Posix) {
            // The window's order: the board, not a built-in UART, first.
            std::vector<SerialPortEntry> entries;
            for (const auto& port : ports)
                entries.push_back(port.entry);
            OrderPortsLikelyBoardFirst(entries);
            // Each ordered entry is mapped back to the details whose entry equals it, so the
            // serial number and location move with it.
            std::vector<PortDetails> ordered;
            for (const auto& entry : entries)
                ordered.push_back(*std::find_if(ports.begin(), ports.end(), [&](const PortDetails& port) {
                    return port.entry == entry;
                }));
            ports = std::move(ordered);
        }
        for (const auto& port : ports)
            options.json ? PortJson(port) : PortLine(port);
        // With no ports, text mode says so on err while JSON mode writes nothing; both exit as
        // written.
        if (ports.empty() && !options.json)
            err_ << "No serial ports found.\n";
        return kWritten;
    }

    void PortJson(const PortDetails& port) {
        const auto& usb = port.entry.usb;
        const auto board = usb ? KnownDeviceName(*usb) : std::nullopt;
        const auto textOrNull = [](const std::string& text) {
            return text.empty() ? "null" : JsonString(text);
        };
        // One JSON object per port, one per line; vid, pid and board are null without USB ids, and
        // serial and location are null when empty.
        out_ << "{\"port\":" << JsonString(ShortPortName(port.entry.port, host_.HostPlatform()))
             << ",\"description\":" << JsonString(port.entry.description)
             << ",\"vid\":" << (usb ? JsonString(UsbId(usb->vendor)) : "null")
             << ",\"pid\":" << (usb ? JsonString(UsbId(usb->product)) : "null")
             << ",\"serial\":" << textOrNull(port.serialNumber)
             << ",\"location\":" << textOrNull(port.location)
             << ",\"board\":" << (board ? JsonString(*board) : "null") << "}\n";
    }

    void PortLine(const PortDetails& port) {
        const auto& usb = port.entry.usb;
        // Fields are joined by two spaces, and an empty description, absent USB ids or an unknown
        // board are left out, as in "name  description  [1a86:7523]".
        std::string line = ShortPortName(port.entry.port, host_.HostPlatform());
        if (!port.entry.description.empty())
            line += "  " + port.entry.description;
        if (usb)
            line += "  [" + UsbId(usb->vendor) + ":" + UsbId(usb->product) + "]";
        if (const auto board = usb ? KnownDeviceName(*usb) : std::nullopt)
            line += "  " + std::string(*board);
        out_ << WithInvalidUtf8Escaped(line) << "\n";
    }

    CliHost& host_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace

int RunCommandLine(const std::vector<std::string>& words, CliHost& host, std::ostream& out,
                   std::ostream& err) {
    // A fresh Program per call, so nothing carries over from one command line to the next.
    return Program(host, out, err).Run(words);
}

} // namespace trevanic::cli
