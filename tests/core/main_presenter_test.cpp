// SPDX-License-Identifier: MIT
#include "fakes/fake_main_view.h"
#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "intel_hex_fixture.h"
#include "ui/contrast.h"
#include "ui/main_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <regex>

namespace trevanic {
namespace {

using testing::FakeConsoleView;
using testing::FakeFileDialog;
using testing::FakeMainView;
using testing::FakePortInventory;
using testing::FakeProcessRunner;
using testing::FakeSettingsStore;

// Two ports with descriptions and no USB ids. SetUp hands them to the inventory, so after Load
// COM3 is the first port.
const std::vector<SerialPortEntry> kTwoPorts{{"COM3", "USB-SERIAL CH340", std::nullopt},
                                             {"COM5", "Silicon Labs CP210x", std::nullopt}};

// Wires the fakes into one presenter. The fields are public so tests and table lambdas can drive
// the view and the fakes directly.
class MainWindowTest : public ::testing::Test {
public:
    void SetUp() override { ports.ports = kTwoPorts; }

    // The presenter is built on its first use, so a test or a SetUp override can change platform,
    // ports or settings first. The tools folder given depends on the platform and appears in
    // expected command lines such as "C:\Flash\tools\esptool.exe".
    MainPresenter& Presenter() {
        if (!presenter)
            presenter = std::make_unique<MainPresenter>(
                view, PresenterServices{settings, ports, dialog, runner, console, system, tools, monitor},
                platform == Platform::Windows ? "C:\\Flash" : "/opt/trevanic", platform);
        return *presenter;
    }
    // A new window over the same settings, as after a restart.
    MainPresenter& Restart() {
        // The settings, inventory, runner and other fakes survive, so the new window learns the
        // old one's state only through the settings store.
        presenter.reset();
        view = FakeMainView();
        Presenter().Load();
        return *presenter;
    }
    void Load() { Presenter().Load(); }
    // The view's selection changes first and the presenter is told after, the order in which a
    // real box reports a choice.
    void ChooseBoard(int index) {
        view.ChooseBoard(index);
        Presenter().BoardChosen();
    }
    void ChooseFile(std::string fullPath, std::string title) {
        // Browse asks the fake dialog, which returns this answer. Resetting answer makes the next
        // Browse a cancel.
        dialog.answer = ChosenFile{std::move(fullPath), std::move(title)};
        Presenter().Browse();
    }
    // The road of one upload: port, board, file.
    void PrepareUpload(int port, int board, std::string file = "blink.hex") {
        // The port is chosen between focus-in and focus-out because focus-in clears the port box,
        // as the event table shows.
        Load();
        Presenter().PortBoxFocusIn();
        view.ChoosePort(port);
        Presenter().PortBoxFocusOut();
        Presenter().BoardBoxFocusIn();
        ChooseBoard(board);
        ChooseFile("C:\\fw\\" + file, file);
    }

    // The status tooltip without its last line, the hint that opens the log, which is always there.
    std::string Tooltip() const {
        const std::string hint = "Click here or press Ctrl+L to see the log.";
        const std::string& tip = view.statusTooltip;
        EXPECT_TRUE(tip.ends_with(hint)) << tip;
        // The extra 1 removes the line break before the hint. A tooltip that holds only the hint
        // gives "".
        return tip.size() > hint.size() ? tip.substr(0, tip.size() - hint.size() - 1) : std::string();
    }

    FakeMainView view;
    FakeSettingsStore settings;
    FakePortInventory ports;
    FakeFileDialog dialog;
    FakeProcessRunner runner;
    FakeConsoleView console;
    testing::FakeSystemFacts system;
    testing::FakeToolProbe tools;
    testing::FakeSerialMonitor monitor;
    // Windows by default; PosixWindowTest changes it in SetUp, before any presenter exists.
    Platform platform = Platform::Windows;
    // Empty until Presenter() first runs, and reset by Restart.
    std::unique_ptr<MainPresenter> presenter;
};

// --- start-up ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, FirstStartWithoutSettingsOrDevices) {
    // An empty inventory, so the port list, text and tooltip stay empty while the three boards are
    // still listed.
    ports.ports.clear();
    Load();
    EXPECT_EQ(view.windowCaption, "Trevanic 1.0.1");
    EXPECT_EQ(view.windowTop, 0);
    EXPECT_EQ(view.windowLeft, 0);
    EXPECT_TRUE(view.portList.empty());
    EXPECT_EQ(view.portText, "");
    EXPECT_EQ(view.portTooltip, "");
    EXPECT_EQ(view.boardList,
              (std::vector<std::string>{"Arduino Uno/Nano (ATmega328)", "NodeMCU 1.0 (ESP-12E module)",
                                        "TTGO_LoRa-v2.1_1.6"}));
    EXPECT_EQ(view.boardText, "");
    EXPECT_EQ(view.deviceFrameCaption, "device / COM");
    EXPECT_EQ(view.fileFrameCaption, "hex file");
    // The file box's width while the address box is hidden. Choosing board 2 narrows it to 2775.
    EXPECT_EQ(view.fileBoxWidth, 3615);
    EXPECT_FALSE(view.addressBoxVisible);
    EXPECT_EQ(view.addressText, "0x0000");
    EXPECT_EQ(view.uploadButtonCaption, "Upload");
    EXPECT_EQ(view.browseButtonCaption, "...");
    EXPECT_EQ(view.statusCaption, "");
    EXPECT_EQ(view.fileText, "");
    // Load repaints the window exactly once.
    EXPECT_EQ(view.repaints, 1);
}

// The first port is selected, and its description becomes the port tooltip.
TEST_F(MainWindowTest, StartSelectsTheFirstPortAndShowsItsDescription) {
    Load();
    EXPECT_EQ(view.portList, (std::vector<std::string>{"COM3", "COM5"}));
    EXPECT_EQ(view.portText, "COM3");
    EXPECT_EQ(view.portTooltip, "USB-SERIAL CH340");
}

// An empty or unparsable value counts as 0 for itself alone, as "" with "1200" shows, and negative
// values are kept. A value out of reach of any screen sends both top and left to 0, even when the
// other one was fine.
TEST_F(MainWindowTest, StartRestoresTheStoredPositionAndIgnoresDamagedValues) {
    const struct {
        std::string top, left;
        float expectedTop, expectedLeft;
    } cases[] = {
        {"2400", "1200", 2400, 1200},
        {"", "1200", 0, 1200},
        {"abc", "12x", 0, 0},
        {"-300", "15", -300, 15},
        // Out of reach of every screen, or too large for any: the default place.
        {"1e38", "1200", 0, 0},
        {"2400", "-1e9", 0, 0},
        {"16000", "1200", 0, 0},
        {"2400", "27000", 0, 0},
    };
    for (const auto& c : cases) {
        settings.Write("Form1.Top", c.top);
        settings.Write("Form1.Left", c.left);
        // Each row needs a new window, because position is read only by Load.
        Restart();
        EXPECT_EQ(view.windowTop, c.expectedTop) << c.top;
        EXPECT_EQ(view.windowLeft, c.expectedLeft) << c.left;
    }
}

// A failing inventory leaves no ports, and Load still fills the board list.
TEST_F(MainWindowTest, StartsWhenTheDeviceInventoryFails) {
    ports.fail = true;
    Load();
    EXPECT_TRUE(view.portList.empty());
    EXPECT_EQ(Presenter().PortCount(), 0);
    EXPECT_EQ(view.boardList.size(), 3u);
}

// --- the event table, as sequences of user actions -------------------------------------------

struct Expected {
    std::optional<std::string> deviceFrameCaption{};
    std::optional<std::string> fileFrameCaption{};
    std::optional<std::string> portText{};
    std::optional<std::string> portTooltip{};
    std::optional<std::string> boardText{};
    std::optional<std::string> fileText{};
    std::optional<std::string> statusCaption{};
    std::optional<float> fileBoxWidth{};
    std::optional<bool> addressBoxVisible{};
    std::optional<std::string> addressText{};
    std::optional<bool> aboutShown{};
};

struct EventCase {
    const char* name;
    // Receives the fixture, the presenter and the view, so a row can mix helper calls, presenter
    // events and direct edits of what the user typed.
    std::function<void(MainWindowTest&, MainPresenter&, FakeMainView&)> actions;
    Expected expected;
};

// Makes gtest print a failing row by its name instead of the object's bytes.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class EventTableTest : public MainWindowTest, public ::testing::WithParamInterface<EventCase> {};

// T and U are separate so an expected std::string can be compared with a view field of another
// string type, and a float with an int literal.
template <typename T, typename U>
void ExpectField(const char* name, const std::optional<T>& expected, const U& actual) {
    if (expected) {
        EXPECT_EQ(actual, *expected) << name;
    }
}

// Stringizes the field so a failure says which one differs, and reads the field of the same name
// from both the expected values and the view.
#define EXPECT_FIELD(field) ExpectField(#field, GetParam().expected.field, view.field)

TEST_P(EventTableTest, LeavesTheWindowAsExpected) {
    // Every row starts from the state after start-up, with COM3 selected.
    Load();
    GetParam().actions(*this, Presenter(), view);
    EXPECT_FIELD(deviceFrameCaption);
    EXPECT_FIELD(fileFrameCaption);
    EXPECT_FIELD(portText);
    EXPECT_FIELD(portTooltip);
    EXPECT_FIELD(boardText);
    EXPECT_FIELD(fileText);
    EXPECT_FIELD(statusCaption);
    EXPECT_FIELD(fileBoxWidth);
    EXPECT_FIELD(addressBoxVisible);
    EXPECT_FIELD(addressText);
    EXPECT_FIELD(aboutShown);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, EventTableTest,
    ::testing::Values(
        EventCase{"PortFocusClearsAndEmptiesThePortBox",
                  [](auto& t, auto& p, auto& v) {
                      // A board and a status are set first, so the row shows that port focus-in
                      // clears all of them.
                      t.ChooseBoard(0);
                      v.statusCaption = "Upload OK";
                      p.PortBoxFocusIn();
                  },
                  {.deviceFrameCaption = "device / COM",
                   .portText = "",
                   .portTooltip = "",
                   .boardText = "",
                   .statusCaption = ""}},
        EventCase{
            "LeavingThePortBoxShowsTheChosenDevice",
            [](auto&, auto& p, auto& v) {
                p.PortBoxFocusIn();
                v.ChoosePort(1);
                // Board and file texts typed while the box was open are cleared by focus-out.
                v.boardText = "TTGO_LoRa-v2.1_1.6";
                v.fileText = "fw.bin";
                p.PortBoxFocusOut();
            },
            {.portText = "COM5", .portTooltip = "Silicon Labs CP210x", .boardText = "", .fileText = ""}},
        EventCase{"LeavingThePortBoxWithTypedTextKeepsTheTooltip",
                  [](auto&, auto& p, auto& v) {
                      p.PortBoxFocusIn();
                      // Typed text that matches no entry keeps its text but gets an empty tooltip.
                      v.portText = "COM9";
                      v.fileText = "fw.bin";
                      p.PortBoxFocusOut();
                  },
                  {.portText = "COM9", .portTooltip = "", .boardText = "", .fileText = ""}},
        EventCase{"BoardFocusClearsTheStatus",
                  [](auto&, auto& p, auto& v) {
                      v.statusCaption = "Upload failed";
                      p.BoardBoxFocusIn();
                  },
                  {.statusCaption = ""}},
        EventCase{"TheLoRaBoardAsksForAStartAddress",
                  [](auto& t, auto&, auto& v) {
                      // Board 2 clears the file, puts the address back to "0x0000", shows the
                      // address box and narrows the file box. The device caption names the port
                      // and its description.
                      v.fileText = "old.hex";
                      v.addressText = "0x1000";
                      t.ChooseBoard(2);
                  },
                  {.deviceFrameCaption = "device / COM3 - USB-SERIAL CH340",
                   .fileFrameCaption = "bin file / start address",
                   .fileText = "",
                   .fileBoxWidth = 2775,
                   .addressBoxVisible = true,
                   .addressText = "0x0000"}},
        EventCase{"AHexBoardAfterTheLoRaHidesTheAddressAgain",
                  [](auto& t, auto&, auto&) {
                      // Going back to board 0 must undo the address box and the width change.
                      t.ChooseBoard(2);
                      t.ChooseBoard(0);
                  },
                  {.fileFrameCaption = "hex file", .fileBoxWidth = 3615, .addressBoxVisible = false}},
        EventCase{"TheNodeMcuTakesAHexFile",
                  [](auto& t, auto&, auto&) { t.ChooseBoard(1); },
                  {.deviceFrameCaption = "device / COM3 - USB-SERIAL CH340",
                   .fileFrameCaption = "hex file",
                   .fileBoxWidth = 3615,
                   .addressBoxVisible = false}},
        EventCase{"ABoardWithATypedPortLeavesTheDeviceCaption",
                  [](auto& t, auto& p, auto& v) {
                      p.PortBoxFocusIn();
                      // A port that names no list entry leaves the device caption without a port.
                      v.portText = "/dev/ttyUSB7";
                      t.ChooseBoard(1);
                  },
                  {.deviceFrameCaption = "device / COM"}},
        EventCase{"AMousePressShowsTheAbout",
                  [](auto&, auto& p, auto&) { p.WindowMousePressed(); },
                  {.aboutShown = true}},
        EventCase{"ClosingClosesTheAbout",
                  [](auto&, auto& p, auto&) {
                      // Opened first, so that Closing has an about box to hide.
                      p.WindowMousePressed();
                      p.Closing();
                  },
                  {.aboutShown = false}}),
    [](const auto& info) { return std::string(info.param.name); });

// 200 ports show that neither list is capped. Index 199 is the last one, "COM200" with "Port 200".
TEST_F(MainWindowTest, PortListFollowsTheInventoryWithoutALimit) {
    ports.ports.clear();
    for (int i = 1; i <= 200; ++i)
        ports.ports.push_back({"COM" + std::to_string(i), "Port " + std::to_string(i), std::nullopt});
    Load();
    Presenter().PortBoxFocusIn();
    ASSERT_EQ(view.portList.size(), 200u);
    ASSERT_EQ(Presenter().PortCount(), 200);
    view.ChoosePort(199);
    Presenter().PortBoxFocusOut();
    EXPECT_EQ(view.portTooltip, "Port 200");

    // Shrinking the inventory shrinks both lists at the next focus-in, which re-reads it.
    ports.ports.resize(1);
    Presenter().PortBoxFocusIn();
    EXPECT_EQ(view.portList, (std::vector<std::string>{"COM1"}));
    EXPECT_EQ(Presenter().PortDescriptions(), (std::vector<std::string>{"Port 1"}));
}

// --- file choice ------------------------------------------------------------------------------

TEST_F(MainWindowTest, ChoosingAFileFillsTheBoxesAndRemembersTheFolder) {
    // Choosing a file clears the status and sets the address from the name ("my fw v2" gives
    // "0x0000"). The folder and name are stored. Board 2 gives filter 2, and the initial folder is
    // empty because no folder is known yet.
    Load();
    ChooseBoard(2);
    view.statusCaption = "Upload OK";
    ChooseFile("C:\\fw\\my fw v2.bin", "my fw v2.bin");
    EXPECT_EQ(view.statusCaption, "");
    EXPECT_EQ(view.fileText, "my fw v2.bin");
    EXPECT_EQ(view.addressText, "0x0000");
    EXPECT_EQ(Presenter().FileFolder(), "C:\\fw");
    EXPECT_EQ(Presenter().FileName(), "my fw v2.bin");
    EXPECT_EQ(settings.Read("Path"), "C:\\fw");
    EXPECT_EQ(settings.Read("File"), "my fw v2.bin");
    ASSERT_TRUE(dialog.lastRequest);
    EXPECT_EQ(dialog.lastRequest->title, "Select file");
    EXPECT_EQ(dialog.lastRequest->filterIndex, 2);
    EXPECT_EQ(dialog.lastRequest->initialFolder, "");
}

// Filter 2 is used only for board 2. Boards 0 and 1, an empty box and a typed board all give 1.
// Each row sets the board and then browses.
TEST_F(MainWindowTest, TheDialogFilterFollowsTheBoard) {
    Load();
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { view.boardText = ""; }, 1},      {[&] { ChooseBoard(0); }, 1},
        {[&] { ChooseBoard(1); }, 1},           {[&] { ChooseBoard(2); }, 2},
        {[&] { view.boardText = "typed"; }, 1},
    };
    for (const auto& [choose, filter] : cases) {
        choose();
        Presenter().Browse();
        EXPECT_EQ(dialog.lastRequest->filterIndex, filter) << view.boardText;
    }
}

// The "master_" rule is case-sensitive here too: "MASTER_V2.bin" gets "0x0000".
TEST_F(MainWindowTest, FirmwareNamedMasterStartsAt0x1000) {
    Load();
    ChooseBoard(2);
    const std::pair<std::string, std::string> cases[] = {
        {"master_v2_1.bin", "0x1000"}, {"MASTER_V2.bin", "0x0000"}, {"slave_v1.bin", "0x0000"}};
    for (const auto& [title, address] : cases) {
        ChooseFile("C:\\fw\\" + title, title);
        EXPECT_EQ(view.addressText, address) << title;
    }
}

// After a restart the dialog opens in the stored Path.
TEST_F(MainWindowTest, TheDialogOpensInTheRememberedFolderAfterARestart) {
    Load();
    ChooseFile("C:\\fw\\blink.hex", "blink.hex");
    Restart().Browse();
    EXPECT_EQ(dialog.lastRequest->initialFolder, "C:\\fw");

    // An emptied setting leaves the folder of the last press.
    settings.Write("Path", "");
    // Path has just been emptied in the store, yet the dialog still opens in the folder of the
    // previous press.
    Presenter().Browse();
    EXPECT_EQ(dialog.lastRequest->initialFolder, "C:\\fw");
}

// The stored Path is changed before the cancelled Browse, to show that a cancel reads nothing from
// the store either: the folder stays C:\fw.
TEST_F(MainWindowTest, CancellingTheDialogChangesNothing) {
    PrepareUpload(0, 0);
    dialog.answer.reset();
    settings.Write("Path", "D:\\other");
    Presenter().Browse();
    EXPECT_EQ(view.fileText, "blink.hex");
    EXPECT_EQ(Presenter().FileFolder(), "C:\\fw");
    EXPECT_EQ(Presenter().FileName(), "blink.hex");
    EXPECT_EQ(settings.Read("File"), "blink.hex");
    EXPECT_EQ(view.statusCaption, "");
}

// With every write failing, the choice still reaches the view and the presenter, "master_v3" still
// gives 0x1000, and the store stays empty.
TEST_F(MainWindowTest, AStoreThatCannotBeWrittenDoesNotUndoTheChoice) {
    Load();
    ChooseBoard(2);
    settings.failWrites = true;
    ChooseFile("C:\\fw\\master_v3.bin", "master_v3.bin");
    EXPECT_EQ(view.fileText, "master_v3.bin");
    EXPECT_EQ(view.addressText, "0x1000");
    EXPECT_EQ(Presenter().FileFolder(), "C:\\fw");
    EXPECT_EQ(settings.Read("Path"), "");
}

// --- upload -----------------------------------------------------------------------------------

struct UploadCase {
    const char* name;
    RunResult ending;
    std::string caption;
    Colour colour;
    // nullopt when the tool never produced a status: it did not start, was killed by a signal or
    // was cancelled.
    std::optional<std::int32_t> exitStatus;
};

void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadVerdictTest : public MainWindowTest, public ::testing::WithParamInterface<UploadCase> {};

// At the start of a run the status is cleared and set to dark green. End then hands the ending to
// the presenter through the runner.
TEST_P(UploadVerdictTest, ShowsHowTheToolEnded) {
    PrepareUpload(0, 0);
    view.statusCaption = "Upload OK";
    Presenter().Upload();
    ASSERT_TRUE(runner.running);
    EXPECT_EQ(view.statusCaption, "");
    EXPECT_EQ(view.statusColour, kDarkGreen);
    runner.End(GetParam().ending);
    EXPECT_EQ(view.statusCaption, GetParam().caption);
    EXPECT_EQ(view.statusColour, GetParam().colour);
    EXPECT_EQ(Presenter().ExitStatus(), GetParam().exitStatus);
    EXPECT_FALSE(Presenter().IsRunning());
}

// Exit 0 reads OK, and a positive status reads failed. A negative status gives no verdict.
// 0xC0000005 taken as int32 is negative, so it is treated like -1. A Cancelled ending this window
// did not ask for reads "Upload failed", not "Cancelled".
INSTANTIATE_TEST_SUITE_P(
    Endings, UploadVerdictTest,
    ::testing::Values(
        UploadCase{"Success", RunResult::Exited(0), "Upload OK", kDarkGreen, 0},
        UploadCase{"Failure", RunResult::Exited(1), "Upload failed", kRed, 1},
        UploadCase{"UsageError", RunResult::Exited(2), "Upload failed", kRed, 2},
        UploadCase{"NegativeStatusGivesNoVerdict", RunResult::Exited(-1), "", kDarkGreen, -1},
        UploadCase{"ToolMissing", RunResult::CouldNotStart("not found"), "Upload failed", kRed, std::nullopt},
        UploadCase{"ToolCrashedBySignal", RunResult::CrashedBySignal(11, "signal 11"), "Upload failed", kRed,
                   std::nullopt},
        // Windows hands a crash over as a negative status: the status rule, no verdict.
        UploadCase{"ToolCrashedOnWindows",
                   RunResult::CrashedWithStatus(static_cast<std::int32_t>(0xC0000005), "status"), "",
                   kDarkGreen, static_cast<std::int32_t>(0xC0000005)},
        UploadCase{"ToolEndedByOthersCancel", RunResult::Cancelled(), "Upload failed", kRed, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Port 1 is COM5 and board 2 runs the ESP tool. The typed address 0x2000 replaces the one the name
// gave. CommandLine() must equal what the runner received, with the tool and file paths quoted.
TEST_F(MainWindowTest, UploadRunsTheBoardCommandFromTheWindow) {
    PrepareUpload(1, 2, "master_v2.bin");
    view.addressText = "0x2000";
    Presenter().Upload();
    ASSERT_EQ(runner.commands.size(), 1u);
    const std::string expected =
        R"("C:\Flash\tools\esptool.exe" --chip esp32 --port COM5 --baud 921600 --before default_reset)"
        R"( --after hard_reset write_flash -z --flash_mode dio --flash_freq 80m --flash_size 4MB)"
        R"( 0x2000 "C:\fw\master_v2.bin")";
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(runner.commands[0].WindowsCommandLine(), expected);
    EXPECT_EQ(Presenter().CommandLine(), expected);
    EXPECT_EQ(view.statusCaption, "Upload OK");
}

// The check names the missing tool and how to get it before the run; the board's command still
// runs, as a check never blocks, and its failure to start is the upload's end.
TEST_F(MainWindowTest, AMissingToolIsNamedWithWhereToPutIt) {
    // The probe reports every file as missing. system.files has no entry for the firmware either,
    // so the tooltip also ends with the file line.
    tools.everyFileExists = false;
    PrepareUpload(1, 2, "master_v2.bin");
    Presenter().Upload();
    const std::string finding = "C:\\Flash\\tools\\esptool.exe is missing: put esptool.exe from the esptool "
                                "release for Windows (github.com/espressif/esptool/releases) into the tools "
                                "folder C:\\Flash\\tools.";
    EXPECT_TRUE(console.HasNoteContaining(finding)) << ::testing::PrintToString(console.notes);
    EXPECT_NE(view.statusTooltip.find(finding), std::string::npos);
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(Presenter().CommandLine().rfind(R"("C:\Flash\tools\esptool.exe" --chip esp32)", 0), 0u);
    runner.End(RunResult::CouldNotStart("The system cannot find the file specified."));
    EXPECT_EQ(view.statusCaption, "Upload failed");
    EXPECT_EQ(Presenter().ExitStatus(), std::nullopt);
    // Where to get the tool is the next step, right under what went wrong, and said once.
    EXPECT_EQ(Tooltip(), "The flashing tool could not start: The system cannot find the file specified.\n" +
                             finding + "\nThe file \"master_v2.bin\" does not exist.")
        << view.statusTooltip;

    // Once the tool exists, a new upload notes nothing about it.
    tools.files["C:\\Flash\\tools\\esptool.exe"] = true;
    Presenter().Upload();
    EXPECT_FALSE(console.HasNoteContaining("is missing"));
}

// A press that cannot run sets no verdict and opens nothing: it points to what is missing, the
// board first, as the window is filled from the top.
TEST_F(MainWindowTest, APressThatCannotRunPointsToWhatIsMissing) {
    // Each row rebuilds the upload, and blink.hex is made to exist, so only the row's own change
    // can stop the press. A stale status, tooltip and hint are set first to show that a refused
    // press clears them. console.begun must not move, because no console run begins.
    const struct {
        const char* name;
        std::function<void(MainWindowTest&)> change;
        MissingInput pointsTo;
        std::string hint;
    } cases[] = {
        {"no file", [](auto& t) { t.view.fileText = ""; }, MissingInput::File, "Choose a firmware file"},
        {"no board", [](auto& t) { t.view.boardText = ""; }, MissingInput::Board, "Choose a board"},
        {"neither", [](auto& t) { t.view.boardText = t.view.fileText = ""; }, MissingInput::Board,
         "Choose a board"},
        // The box shows something else than the chosen file, and it names no file: the chosen one
        // must not be flashed in its place.
        {"a folder", [](auto& t) { t.view.fileText = "C:\\fw\\other\\"; }, MissingInput::File,
         "names no file"},
        {"a drive-relative path", [](auto& t) { t.view.fileText = "D:b.hex"; }, MissingInput::File,
         "names no file"},
        {"a name found nowhere", [](auto& t) { t.view.fileText = "gone.hex"; }, MissingInput::File,
         "names no file"},
        {"a full path to nothing", [](auto& t) { t.view.fileText = "E:\\none\\a.hex"; }, MissingInput::File,
         "names no file"},
    };
    for (const auto& c : cases) {
        runner.commands.clear();
        PrepareUpload(0, 0);
        system.files["C:\\fw\\blink.hex"] = ":00000001FF\n";
        c.change(*this);
        view.statusCaption = "Upload failed";
        view.statusTooltip = "The board on COM3 does not answer.";
        view.hintedInput.reset();
        const int begun = console.begun;
        Presenter().Upload();
        EXPECT_TRUE(runner.commands.empty()) << c.name;
        EXPECT_EQ(view.statusCaption, "") << c.name;
        EXPECT_EQ(Tooltip(), "") << c.name;
        EXPECT_EQ(view.hintedInput, c.pointsTo) << c.name;
        EXPECT_NE(view.hint.find(c.hint), std::string::npos) << c.name << ": " << view.hint;
        EXPECT_EQ(console.begun, begun) << c.name;
    }
}

// Unlike a missing input, a board typed by hand ends as a red failure with a note. The controls
// stay enabled and the button keeps its "Upload" caption.
TEST_F(MainWindowTest, ABoardTypedByHandRunsNothingAndFailsWithItsReason) {
    PrepareUpload(0, 0);
    view.boardText = "Arduino Mega";
    Presenter().Upload();
    EXPECT_TRUE(runner.commands.empty());
    EXPECT_FALSE(Presenter().IsRunning());
    EXPECT_EQ(view.statusCaption, "Upload failed");
    EXPECT_EQ(view.statusColour, kRed);
    EXPECT_NE(view.statusTooltip.find("\"Arduino Mega\" is not one of the boards"), std::string::npos)
        << view.statusTooltip;
    EXPECT_TRUE(console.HasNoteContaining("is not one of the boards"))
        << ::testing::PrintToString(console.notes);
    EXPECT_TRUE(view.controlsEnabled);
    EXPECT_EQ(view.uploadButtonCaption, "Upload");
}

// --- a run the user can watch and stop -------------------------------------------------------

TEST_F(MainWindowTest, WhileAToolRunsOnlyTheUploadButtonAnswersAndItCancels) {
    // During a run every other control is disabled and the button reads "Cancel". The console
    // title names the tool, and its first note is the command line.
    PrepareUpload(0, 0);
    Presenter().Upload();
    EXPECT_FALSE(view.controlsEnabled);
    EXPECT_EQ(view.uploadButtonCaption, "Cancel");
    EXPECT_TRUE(console.running);
    EXPECT_EQ(console.title, "avrdude - Trevanic");
    ASSERT_FALSE(console.notes.empty());
    EXPECT_EQ(console.notes.front(), Presenter().CommandLine());

    // A second press, or one that was queued before the run began, cancels; it never nests a run.
    Presenter().Upload();
    Presenter().Upload();
    EXPECT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.startsWhileRunning, 0);
    EXPECT_EQ(runner.cancels, 1);

    // A Cancelled ending after this window's own cancel reads "Cancelled" in red and re-enables
    // the controls. The window is brought to the front once.
    runner.End(RunResult::Cancelled());
    EXPECT_EQ(view.statusCaption, "Cancelled");
    EXPECT_EQ(view.statusColour, kRed);
    EXPECT_TRUE(view.controlsEnabled);
    EXPECT_EQ(view.uploadButtonCaption, "Upload");
    EXPECT_FALSE(console.running);
    EXPECT_EQ(view.broughtToFront, 1);
}

// The tool ended with status 0 before the cancel took hold, so its verdict stands.
TEST_F(MainWindowTest, ACancelTooLateForTheToolKeepsItsVerdict) {
    PrepareUpload(0, 0);
    Presenter().Upload();
    Presenter().CancelPressed();
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload OK");
}

// The requested cancel turns a failing exit into "Cancelled", while a success would keep "Upload
// OK", as the previous test shows.
TEST_F(MainWindowTest, ClosingTheConsoleDuringARunCancelsIt) {
    PrepareUpload(0, 0);
    Presenter().Upload();
    Presenter().ConsoleClosed();
    EXPECT_EQ(runner.cancels, 1);
    runner.End(RunResult::Exited(1));
    EXPECT_EQ(view.statusCaption, "Cancelled");

    // A second ConsoleClosed after the run must not cancel again.
    Presenter().ConsoleClosed(); // after the run: nothing to stop
    EXPECT_EQ(runner.cancels, 1);
}

// The console's one button and Escape: a run is stopped only by the button, a finished log is put
// away by either.
TEST_F(MainWindowTest, TheConsolesButtonStopsARunAndEscapeNever) {
    // During a run, Escape neither cancels nor hides the console. The button cancels but keeps the
    // console shown until the run ends; after that, both the button and Escape hide it.
    PrepareUpload(0, 0);
    Presenter().Upload();
    Presenter().EscapePressed();
    EXPECT_EQ(runner.cancels, 0);
    EXPECT_FALSE(console.hidden);
    Presenter().StopOrClosePressed();
    EXPECT_EQ(runner.cancels, 1);
    EXPECT_FALSE(console.hidden);
    runner.End(RunResult::Cancelled());
    EXPECT_FALSE(console.running);

    Presenter().EscapePressed();
    EXPECT_TRUE(console.hidden);
    console.hidden = false;
    Presenter().StopOrClosePressed();
    EXPECT_TRUE(console.hidden);
    EXPECT_EQ(runner.cancels, 1);
}

// The log can be seen again after the console was closed, and the Verify option before any run.
TEST_F(MainWindowTest, TheStatusLabelOpensTheLog) {
    // Before any run the status tooltip is only the hint, and ShowLog shows the console without
    // beginning a run in it.
    Load();
    EXPECT_EQ(view.statusTooltip, "Click here or press Ctrl+L to see the log.");
    Presenter().ShowLog();
    EXPECT_EQ(console.shown, 1);
    EXPECT_EQ(console.begun, 0);
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.End(RunResult::Exited(1));
    Presenter().StopOrClosePressed();
    ASSERT_TRUE(console.hidden);
    // After the console was hidden, the log reopens with the last run's notes, which start with
    // its command line.
    Presenter().ShowLog();
    EXPECT_FALSE(console.hidden);
    EXPECT_EQ(console.notes.front(), Presenter().CommandLine());
}

// The failure to save is reported as the last note of the log.
TEST_F(MainWindowTest, ALogThatCouldNotBeSavedIsSaidInTheLog) {
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.End(RunResult::Exited(0));
    Presenter().LogSaveFailed("/read-only/trevanic.log");
    EXPECT_EQ(console.notes.back(), "The log could not be saved to /read-only/trevanic.log.");
}

// Closing during a run waits for the tool to end. Position and port are still saved, and port 1 is
// COM5.
TEST_F(MainWindowTest, ClosingTheWindowDuringARunStopsTheToolAndStillSaves) {
    PrepareUpload(1, 0);
    Presenter().Upload();
    view.windowTop = 2400;
    view.windowLeft = 1200;
    Presenter().Closing();
    EXPECT_TRUE(runner.waitedForEnd);
    EXPECT_FALSE(Presenter().IsRunning());
    EXPECT_EQ(settings.Read("Form1.Top"), "2400");
    EXPECT_EQ(settings.Read("Com"), "COM5");
}

// Output chunks are appended as they come, with no line breaks added between them.
TEST_F(MainWindowTest, TheToolsOutputGoesToTheConsoleAsItComes) {
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.Output("avrdude: Writing | ###");
    runner.Output("###");
    EXPECT_EQ(console.output, "avrdude: Writing | ######");
    runner.End(RunResult::Exited(0));
    runner.listener->ToolOutput("late"); // nothing may arrive after the end, and nothing is shown
    EXPECT_EQ(console.output, "avrdude: Writing | ######");
}

// A tool that cannot start still opens a console run. The log name starts with the board's name
// and ends in ".log"; the part in between is not checked.
TEST_F(MainWindowTest, TheConsoleKeepsTheLastRunAndProposesALogName) {
    PrepareUpload(0, 2, "fw.bin");
    Presenter().Upload();
    runner.End(RunResult::CouldNotStart("No such file or directory"));
    EXPECT_EQ(console.begun, 1);
    EXPECT_EQ(console.title, "esptool - Trevanic");
    EXPECT_TRUE(console.HasNoteContaining("No such file or directory"));
    EXPECT_EQ(console.logFileName.rfind("trevanic-ttgo-lora32-", 0), 0u) << console.logFileName;
    EXPECT_EQ(console.logFileName.substr(console.logFileName.size() - 4), ".log");
}

// 21 of the 50 marks of the write bar give 42 %. The 29 marks added later complete the 50, and the
// end of the run shows 100.
TEST_F(MainWindowTest, TheStatusFollowsTheToolsStageAndPercent) {
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.Output("avrdude: AVR device initialized and ready to accept instructions\n\nWriting | ");
    runner.Output(std::string(21, '#'));
    EXPECT_EQ(view.statusCaption, "Writing 42 %");
    EXPECT_EQ(view.statusColour, kDarkGreen);
    EXPECT_EQ(console.progressCaption, "Writing 42 %");
    EXPECT_EQ(console.percent, 42);
    runner.Output(std::string(29, '#') + " | 100% 0.56s\n\navrdude done.  Thank you.\n");
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload OK");
    EXPECT_EQ(console.percent, 100);
}

struct ExplanationCase {
    const char* name;
    std::string output;
    // With nothing here the row checks the explanation while the tool still runs.
    std::optional<RunResult> ending; // nothing: the tool still runs
    std::string inTooltip;
};

void PrintTo(const ExplanationCase& c, std::ostream* os) {
    *os << c.name;
}

class ExplanationTest : public MainWindowTest, public ::testing::WithParamInterface<ExplanationCase> {};

// IsRunning must be the opposite of having an ending, so rows without one test an explanation
// shown mid-run.
TEST_P(ExplanationTest, SaysWhatWentWrongAndWhatToDoInTheTooltipAndTheLog) {
    const ExplanationCase& c = GetParam();
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.Output(c.output);
    if (c.ending)
        runner.End(*c.ending);
    EXPECT_EQ(Presenter().IsRunning(), !c.ending);
    EXPECT_NE(view.statusTooltip.find(c.inTooltip), std::string::npos) << view.statusTooltip;
    EXPECT_TRUE(console.HasNoteContaining(c.inTooltip)) << ::testing::PrintToString(console.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Explanations, ExplanationTest,
    ::testing::Values(
        ExplanationCase{"ASilentBoardWhileAvrdudeStillRetries",
                        "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\n", std::nullopt,
                        "57600"},
        ExplanationCase{"APortHeldByAnotherProgram",
                        "avrdude: ser_open(): can't open device \"\\\\.\\COM3\": Access is denied.\n",
                        RunResult::Exited(1), "used by another program"},
        ExplanationCase{"AToolThatCannotStart", "", RunResult::CouldNotStart("No such file or directory"),
                        "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missed sync is explained at once, while avrdude still retries; a board that then answers
// withdraws it, so the label and its tooltip never disagree.
TEST_F(MainWindowTest, ARetryWarningIsWithdrawnWhenTheToolSucceeds) {
    // The "does not answer" explanation appears after the first failed attempt and is gone from
    // the tooltip once the run succeeds. The log keeps a note that the board answered only after
    // failed attempts.
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.Output("avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\n");
    EXPECT_NE(view.statusTooltip.find("does not answer"), std::string::npos);
    runner.Output("avrdude: AVR device initialized and ready to accept instructions\n");
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload OK");
    EXPECT_EQ(view.statusTooltip.find("does not answer"), std::string::npos) << view.statusTooltip;
    EXPECT_TRUE(console.HasNoteContaining("only after failed attempts"));
}

// A wrong signature is a firm cause: it replaces the retry warning and leads the tooltip.
TEST_F(MainWindowTest, AFirmCauseReplacesTheRetryWarning) {
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.Output("avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\n");
    runner.Output("avrdude: Device signature = 0x1e9587\n"
                  "avrdude: expected signature for ATmega328P is 1E 95 0F\n");
    runner.End(RunResult::Exited(1));
    EXPECT_EQ(view.statusCaption, "Upload failed");
    EXPECT_EQ(view.statusTooltip.rfind("The chip on the board does not identify", 0), 0u)
        << view.statusTooltip;
    EXPECT_EQ(view.statusTooltip.find("does not answer"), std::string::npos) << view.statusTooltip;
}

// While avrdude still retries, the label says why it waits, in words that fit it; the tooltip
// says it whole. Once the board answers, the stage is the news again.
TEST_F(MainWindowTest, TheLabelSaysWhyTheToolStillWaits) {
    // The caption follows the latest attempt line ("3/10"), and the colour stays green while the
    // tool still retries.
    PrepareUpload(0, 0);
    Presenter().Upload();
    runner.Output("avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\n");
    EXPECT_EQ(view.statusCaption, "No reply (1/10)");
    EXPECT_EQ(view.statusTooltip.rfind("Connecting: the board does not answer (attempt 1 of 10)\n", 0), 0u)
        << view.statusTooltip;
    runner.Output("avrdude: stk500_recv(): programmer is not responding\n"
                  "avrdude: stk500_getsync() attempt 3 of 10: not in sync: resp=0x00\n");
    EXPECT_EQ(view.statusCaption, "No reply (3/10)");
    EXPECT_EQ(view.statusColour, kDarkGreen);
    // The count of notes starting ">> The board" must stay 1 across attempts.
    EXPECT_EQ(std::count_if(console.notes.begin(), console.notes.end(),
                            [](const std::string& note) { return note.starts_with(">> The board"); }),
              1)
        << "the log explains a cause once, not at every attempt";
    runner.Output("avrdude: AVR device initialized and ready to accept instructions\n\nWriting | " +
                  std::string(21, '#'));
    EXPECT_EQ(view.statusCaption, "Writing 42 %");
}

// The log ends with the verdict and then what to know of it, whatever was said during the run.
TEST_F(MainWindowTest, TheExplanationIsTheLastBlockOfTheLog) {
    // The second-to-last note is the verdict and the last is the explanation block. The tooltip
    // equals that block with the ">> " prefix removed from the start of each line.
    const struct {
        const char* name;
        int board;
        std::string file;
        std::string bytes;
        std::string output;
        RunResult ending;
        std::string verdict;
        std::string lastBlockHas;
    } cases[] = {
        {"a silent board", 0, "blink.hex", test::HexFileOf(64),
         "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\n"
         "avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x00\navrdude done.  Thank you.\n",
         RunResult::Exited(1), "Upload failed", ">> The board on COM5 does not answer."},
        // Green, with what it does not prove, and the finding that still matters.
        {"an application written at 0x0000", 2, "app.bin",
         std::string("\xE9\x06\x02\x20", 4) + std::string(0x1C, '\x11') + "\x32\x54\xCD\xAB",
         "Hash of data verified.\nLeaving...\n", RunResult::Exited(0), "Upload OK",
         ">> The file \"app.bin\" is an application image"},
        {"verify off", 0, "blink.hex", test::HexFileOf(64), "avrdude done.  Thank you.\n",
         RunResult::Exited(0), "Upload OK", ">> The flash was written but not read back.\n>> To compare it"},
    };
    for (const auto& c : cases) {
        PrepareUpload(1, c.board, c.file);
        system.files["C:\\fw\\" + c.file] = c.bytes;
        // The address is set to 0x0000 so board 2 writes its image at address 0.
        view.addressText = "0x0000";
        Presenter().Upload();
        runner.Output(c.output);
        runner.End(c.ending);
        EXPECT_EQ(view.statusCaption, c.verdict) << c.name;
        ASSERT_GE(console.notes.size(), 2u) << c.name;
        EXPECT_EQ(console.notes[console.notes.size() - 2], c.verdict) << c.name;
        EXPECT_NE(console.notes.back().find(c.lastBlockHas), std::string::npos) << c.name << ":\n"
                                                                                << console.notes.back();
        // The pattern matches ">> " at the start of the block and after each line break, and "$1"
        // keeps the break.
        EXPECT_EQ(Tooltip(), std::regex_replace(console.notes.back(), std::regex("(^|\n)>> "), "$1"))
            << c.name;
    }
}

// A green verdict for a board that cannot hold the file would be a failure reported as success.
TEST_F(MainWindowTest, DataPastTheApplicationAreaFailsWhateverTheToolSays) {
    // 100 bytes past 0x7E00 fail despite status 0. Exactly 0x7E00 bytes then pass, so the limit
    // itself still fits.
    PrepareUpload(0, 0, "big.hex");
    system.files["C:\\fw\\big.hex"] = test::HexFileOf(0x7E00 + 100);
    Presenter().Upload();
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload failed");
    EXPECT_EQ(view.statusColour, kRed);
    EXPECT_NE(view.statusTooltip.find("in the bootloader's area"), std::string::npos) << view.statusTooltip;

    system.files["C:\\fw\\big.hex"] = test::HexFileOf(0x7E00);
    Presenter().Upload();
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload OK");
}

// The tool's status decides; what it means is said beside the verdict.
TEST_F(MainWindowTest, WhatAVerdictMustStillSay) {
    // An empty file on board 2 still reads OK but says nothing was written. A cancel says the
    // board may hold part of the program.
    const struct {
        const char* name;
        int board;
        std::string bytes;
        bool cancel;
        RunResult ending;
        std::string verdict;
        std::string says;
    } cases[] = {
        {"an empty file esptool takes", 2, "", false, RunResult::Exited(0), "Upload OK",
         "The file \"fw.bin\" is empty: nothing was written."},
        {"a cancel", 0, test::HexFileOf(64), true, RunResult::Cancelled(), "Cancelled",
         "the board may hold part of the program"},
    };
    for (const auto& c : cases) {
        PrepareUpload(0, c.board, "fw.bin");
        system.files["C:\\fw\\fw.bin"] = c.bytes;
        Presenter().Upload();
        if (c.cancel)
            Presenter().CancelPressed();
        runner.End(c.ending);
        EXPECT_EQ(view.statusCaption, c.verdict) << c.name;
        EXPECT_NE(view.statusTooltip.find(c.says), std::string::npos) << c.name << ": " << view.statusTooltip;
        EXPECT_TRUE(console.HasNoteContaining(c.says)) << c.name;
    }
}

// On a dark desktop theme the verdict colours are lightened until they can be read; on the usual
// light one they are the window's own dark green and red.
TEST_F(MainWindowTest, TheVerdictColoursCanBeReadOnADarkTheme) {
    // On a dark grey background, both the running green and the failed red are changed from their
    // defaults and reach kReadableContrast.
    view.statusBackground = MakeColour(0x2D, 0x2D, 0x2D);
    PrepareUpload(0, 0);
    Presenter().Upload();
    EXPECT_NE(view.statusColour, kDarkGreen);
    EXPECT_GE(ContrastRatio(view.statusColour, view.statusBackground), kReadableContrast);
    runner.End(RunResult::Exited(1));
    EXPECT_NE(view.statusColour, kRed);
    EXPECT_GE(ContrastRatio(view.statusColour, view.statusBackground), kReadableContrast);
}

// --- checks before the run -------------------------------------------------------------------

TEST_F(MainWindowTest, FindingsAboutTheFileComeBeforeTheToolsOutputAndNeverStopIt) {
    // A file that is not hex still runs the tool. Note 0 is the command line and note 1 the
    // "Check: " finding, and the tooltip is that finding without its 7-character prefix.
    PrepareUpload(0, 0, "notes.hex");
    system.files["C:\\fw\\notes.hex"] = "this is no hex file\n";
    Presenter().Upload();
    ASSERT_GE(console.notes.size(), 2u);
    EXPECT_EQ(console.notes[0], Presenter().CommandLine());
    EXPECT_EQ(console.notes[1].rfind("Check: ", 0), 0u) << console.notes[1];
    EXPECT_NE(console.notes[1].find("notes.hex"), std::string::npos);
    EXPECT_EQ(Tooltip(), console.notes[1].substr(7));
    EXPECT_EQ(runner.commands.size(), 1u);
}

TEST_F(MainWindowTest, AGoodFileGivesNoFinding) {
    PrepareUpload(0, 0, "blink.hex");
    // A valid record: 4 bytes at 0 whose bytes 04 00 00 00 01 02 03 04 sum to 0x0E, so the
    // checksum is F2.
    system.files["C:\\fw\\blink.hex"] = ":0400000001020304F2\n:00000001FF\n";
    Presenter().Upload();
    EXPECT_EQ(Tooltip(), "");
    EXPECT_FALSE(console.HasNoteContaining("Check: "));
}

// --- ports that follow the system ------------------------------------------------------------

class PosixWindowTest : public MainWindowTest {
public:
    // Replaces the base SetUp: the Posix platform, and two ports of which only ttyUSB0 carries USB
    // ids.
    void SetUp() override {
        platform = Platform::Posix;
        ports.ports = {{"/dev/ttyS0", "ttyS0", std::nullopt},
                       {"/dev/ttyUSB0", "USB Serial", UsbIds{0x1A86, 0x7523}}};
    }
};

// The USB port is listed first although the inventory gives it second, and it is shown without
// "/dev/". Its tooltip's first line is the description, and a later line names the recognised
// chip.
TEST_F(PosixWindowTest, TheUsbBoardComesFirstByItsShortNameAndIsRecognised) {
    Load();
    EXPECT_EQ(view.portList, (std::vector<std::string>{"ttyUSB0", "ttyS0"}));
    EXPECT_EQ(view.portText, "ttyUSB0");
    EXPECT_EQ(view.portTooltip.substr(0, view.portTooltip.find('\n')), "USB Serial");
    EXPECT_NE(view.portTooltip.find("CH340"), std::string::npos);
    ChooseBoard(0);
    EXPECT_EQ(view.deviceFrameCaption, "device / ttyUSB0 - USB Serial");

    ChooseFile("/home/me/fw/blink.hex", "blink.hex");
    Presenter().Upload();
    // Argument 5 is the port option, which carries the full /dev path. A typed path is passed as
    // written.
    EXPECT_EQ(runner.commands.at(0).Arguments()[5], "-P/dev/ttyUSB0");
    runner.End(RunResult::Exited(0));
    view.portText = "/dev/serial/by-id/usb-1a86";
    Presenter().Upload();
    EXPECT_EQ(runner.commands.at(1).Arguments()[5], "-P/dev/serial/by-id/usb-1a86");
}

// A new USB port joins the list ahead of the others, while the chosen "ttyS0", board and file
// stay. An empty box takes a lone new port. Text typed by hand survives a port being removed.
TEST_F(PosixWindowTest, PluggingKeepsTheChoiceAndChoosesALoneNewPortForAnEmptyBox) {
    Load();
    ChooseBoard(0);
    ChooseFile("/home/me/fw/blink.hex", "blink.hex");
    view.portText = "ttyS0";
    ports.ports.push_back({"/dev/ttyACM0", "Arduino Uno", UsbIds{0x2341, 0x0043}});
    Presenter().PortsChanged();
    EXPECT_EQ(view.portList, (std::vector<std::string>{"ttyACM0", "ttyUSB0", "ttyS0"}));
    EXPECT_EQ(view.portText, "ttyS0");
    EXPECT_EQ(view.boardText, "Arduino Uno/Nano (ATmega328)");
    EXPECT_EQ(view.fileText, "blink.hex");

    view.portText = "";
    ports.ports.push_back({"/dev/ttyUSB1", "CP2102", UsbIds{0x10C4, 0xEA60}});
    Presenter().PortsChanged();
    EXPECT_EQ(view.portText, "ttyUSB1");
    EXPECT_EQ(view.portTooltip.substr(0, 6), "CP2102");

    view.portText = "typed by hand";
    ports.ports.pop_back();
    Presenter().PortsChanged();
    EXPECT_EQ(view.portText, "typed by hand");
}

// --- files that arrive by drag and drop or typed ----------------------------------------------

TEST_F(MainWindowTest, ADroppedFileIsTakenAsIfChosen) {
    // A dropped path is split like a dialog choice: it fills the box, sets the address from the
    // name and stores folder and file.
    Load();
    ChooseBoard(2);
    Presenter().FileDropped("D:\\builds\\master_v3.bin");
    EXPECT_EQ(view.fileText, "master_v3.bin");
    EXPECT_EQ(view.addressText, "0x1000");
    EXPECT_EQ(Presenter().FileFolder(), "D:\\builds");
    EXPECT_EQ(settings.Read("Path"), "D:\\builds");
    EXPECT_EQ(settings.Read("File"), "master_v3.bin");
}

TEST_F(MainWindowTest, APathTypedIntoTheFileBoxIsTheFileToFlash) {
    // A full path is used as given, and a bare name is looked up in the last folder, C:\fw. Every
    // candidate exists in system.files, so no row is refused for a missing file.
    const struct {
        std::string typed;
        std::string expectedPath;
    } cases[] = {
        {"E:\\other\\app.hex", "\"E:\\other\\app.hex\""},
        {"next.hex", "\"C:\\fw\\next.hex\""}, // a bare name: in the last folder
        {"blink.hex", "\"C:\\fw\\blink.hex\""},
    };
    for (const auto& c : cases) {
        PrepareUpload(0, 0, "blink.hex");
        for (const char* file : {"E:\\other\\app.hex", "C:\\fw\\next.hex", "C:\\fw\\blink.hex"})
            system.files[file] = ":00000001FF\n";
        view.fileText = c.typed;
        Presenter().Upload();
        ASSERT_FALSE(runner.commands.empty());
        EXPECT_NE(runner.commands.back().WindowsCommandLine().find(c.expectedPath), std::string::npos)
            << runner.commands.back().WindowsCommandLine();
        runner.End(RunResult::Exited(0));
    }
    Presenter().Browse();
    EXPECT_EQ(dialog.lastRequest->initialFolder, "C:\\fw");
}

TEST_F(MainWindowTest, F1OpensTheAbout) {
    Load();
    Presenter().HelpRequested();
    EXPECT_TRUE(view.aboutShown);
}

// --- verify after writing ---------------------------------------------------------------------

TEST_F(MainWindowTest, VerifyIsOffUntilTurnedOnAndIsRemembered) {
    // Verify is stored as "1", and only "1" reads as on: "0", "yes", "true" and "" all restore it
    // off.
    Load();
    EXPECT_FALSE(console.verifyChecked);
    Presenter().VerifyToggled(true);
    EXPECT_EQ(settings.Read("Verify"), "1");
    Restart();
    EXPECT_TRUE(console.verifyChecked);
    for (const char* stored : {"0", "yes", "true", ""}) {
        settings.Write("Verify", stored);
        // Set to true before each restart, so a row passes only if Load turns the box off.
        console.verifyChecked = true;
        Restart();
        EXPECT_FALSE(console.verifyChecked) << stored;
    }
}

struct VerifyCase {
    const char* name;
    bool verify;
    int board;
    RunResult write;
    // With nothing here, no second run is expected.
    std::optional<RunResult> readBack; // nothing: no second run expected
    std::string readBackOutput;
    std::string caption;
    std::string note;    // a closing note that must be there
    std::string notNote; // nor may this be said
};

void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

class VerifyTest : public MainWindowTest, public ::testing::WithParamInterface<VerifyCase> {};

// The read-back runs only after a good write on board 0. It repeats the write command with the
// 10-character "-Uflash:w:" replaced by "-Uflash:v:", and meanwhile the window shows "Verifying"
// with a Cancel button.
TEST_P(VerifyTest, ReadsTheFlashBackOnlyWhenAskedAndOnlyAfterAGoodWrite) {
    const VerifyCase& c = GetParam();
    PrepareUpload(0, c.board, c.board == 2 ? "fw.bin" : "blink.hex");
    Presenter().VerifyToggled(c.verify);
    Presenter().Upload();
    const std::string writeCommand = runner.commands.at(0).WindowsCommandLine();
    runner.End(c.write);
    if (c.readBack) {
        ASSERT_EQ(runner.commands.size(), 2u);
        EXPECT_TRUE(Presenter().IsRunning());
        EXPECT_EQ(view.uploadButtonCaption, "Cancel");
        EXPECT_EQ(view.statusCaption, "Verifying");
        std::string expected = writeCommand;
        expected.replace(expected.find("-Uflash:w:"), 10, "-Uflash:v:");
        EXPECT_EQ(runner.commands[1].WindowsCommandLine(), expected);
        runner.Output(c.readBackOutput);
        runner.End(*c.readBack);
    } else {
        EXPECT_EQ(runner.commands.size(), 1u);
    }
    EXPECT_FALSE(Presenter().IsRunning());
    EXPECT_EQ(view.statusCaption, c.caption);
    if (!c.note.empty()) {
        EXPECT_TRUE(console.HasNoteContaining(c.note)) << ::testing::PrintToString(console.notes);
    }
    if (!c.notNote.empty()) {
        EXPECT_FALSE(console.HasNoteContaining(c.notNote)) << ::testing::PrintToString(console.notes);
        EXPECT_EQ(view.statusTooltip.find(c.notNote), std::string::npos) << view.statusTooltip;
    }
}

// Only the tool's own mismatch line gives "differs from the file". Any other failed read-back says
// it did not complete. A failed write runs no read-back, and board 2 never runs one.
INSTANTIATE_TEST_SUITE_P(
    Verify, VerifyTest,
    ::testing::Values(
        VerifyCase{"OffRunsOnlyTheWrite", false, 0, RunResult::Exited(0), std::nullopt, "", "Upload OK",
                   "not read back", "matches"},
        VerifyCase{"OnAndTheFlashMatches", true, 0, RunResult::Exited(0), RunResult::Exited(0), "",
                   "Upload OK", "read back and matches", "not read back"},
        VerifyCase{"OnAndTheFlashDiffers", true, 0, RunResult::Exited(0), RunResult::Exited(1),
                   "avrdude: verification error, first mismatch at byte 0x0064\n", "Upload failed",
                   "differs from the file", "did not complete"},
        // The board may be fine: only the tool's own mismatch says it holds other data.
        VerifyCase{"OnButTheReadBackCouldNotOpenThePort", true, 0, RunResult::Exited(0), RunResult::Exited(1),
                   "avrdude: ser_open(): can't open device \"\\\\.\\COM5\": Access is denied.\n",
                   "Upload failed", "did not complete", "differs"},
        VerifyCase{"OnButTheReadBackEndedWithoutAWord", true, 0, RunResult::Exited(0), RunResult::Exited(1),
                   "", "Upload failed", "did not complete", "differs"},
        VerifyCase{"OnButTheReadBackCouldNotStart", true, 0, RunResult::Exited(0),
                   RunResult::CouldNotStart("out of handles"), "", "Upload failed", "did not complete",
                   "differs"},
        VerifyCase{"OnButTheWriteFailed", true, 0, RunResult::Exited(1), std::nullopt, "", "Upload failed",
                   "", "read back"},
        VerifyCase{"TheEspToolChecksItself", true, 2, RunResult::Exited(0), std::nullopt, "", "Upload OK",
                   "Hash of data verified", "read back"}),
    [](const auto& info) { return std::string(info.param.name); });

// The notes follow what ran: a read-back that ran is reported, whatever the box says by then.
TEST_F(MainWindowTest, VerifyTurnedOffDuringTheReadBackStillReportsIt) {
    // The verify choice is taken when the write ends. Turning it off during the read-back still
    // reports the read-back, and turning it on during a write runs one: write, read-back, write,
    // read-back make 4 commands.
    PrepareUpload(0, 0);
    Presenter().VerifyToggled(true);
    Presenter().Upload();
    runner.End(RunResult::Exited(0));
    Presenter().VerifyToggled(false);
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload OK");
    EXPECT_TRUE(console.HasNoteContaining("read back and matches"));
    EXPECT_FALSE(console.HasNoteContaining("not read back")) << ::testing::PrintToString(console.notes);

    // Turned on during the write, it counts for that write.
    Presenter().Upload();
    Presenter().VerifyToggled(true);
    runner.End(RunResult::Exited(0));
    EXPECT_EQ(runner.commands.size(), 4u);
}

// The hash line arrives split across two chunks and is still recognised, so no warning is noted.
TEST_F(MainWindowTest, AnEspWriteWhoseHashWasCheckedEndsWithoutWarning) {
    PrepareUpload(0, 2, "fw.bin");
    Presenter().Upload();
    runner.Output("Wrote 2048 bytes at 0x00010000 in 0.2 seconds.\nHash of data ");
    runner.Output("verified.\nLeaving...\n");
    runner.End(RunResult::Exited(0));
    EXPECT_FALSE(console.HasNoteContaining("Warning"));
}

// --- the list index rule ----------------------------------------------------------------------

TEST_F(MainWindowTest, AListIndexIsMinusOneUnlessTheTextNamesAnEntryExactly) {
    // An index is found only by an exact, case-sensitive match: a trailing space, other case, a
    // prefix or an empty text all give -1.
    Load();
    const std::pair<std::string, int> boards[] = {{"Arduino Uno/Nano (ATmega328)", 0},
                                                  {"TTGO_LoRa-v2.1_1.6", 2},
                                                  {"arduino uno/nano (atmega328)", -1},
                                                  {"TTGO_LoRa-v2.1_1.6 ", -1},
                                                  {"", -1}};
    for (const auto& [text, index] : boards) {
        view.boardText = text;
        EXPECT_EQ(Presenter().BoardIndex(), index) << '"' << text << '"';
    }
    const std::pair<std::string, int> ports[] = {{"COM3", 0}, {"COM5", 1}, {"com5", -1}, {"COM", -1}};
    for (const auto& [text, index] : ports) {
        view.portText = text;
        EXPECT_EQ(Presenter().PortIndex(), index) << '"' << text << '"';
    }
}

// --- close ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ClosingWritesOnlyPositionsAbove0) {
    // Top and Left are each written only when above 0. The port is written exactly when Left is:
    // with Left 0 or -30 "old" stays, while an empty port is written as "".
    const struct {
        float top, left;
        std::string portText;
        std::string storedTop, storedLeft, storedPort;
    } cases[] = {
        {2400, 1200, "COM3", "2400", "1200", "COM3"}, {0, 1200, "", "old", "1200", ""},
        {-15, 300, "COM5", "old", "300", "COM5"},     {2400, 0, "COM3", "2400", "old", "old"},
        {2400, -30, "COM3", "2400", "old", "old"},
    };
    for (const auto& c : cases) {
        // Each row first resets the three keys to "old", so an unwritten key shows as "old".
        for (const auto key : {"Form1.Top", "Form1.Left", "Com"})
            settings.Write(key, "old");
        view.windowTop = c.top;
        view.windowLeft = c.left;
        view.portText = c.portText;
        Presenter().Closing();
        EXPECT_EQ(settings.Read("Form1.Top"), c.storedTop) << c.top;
        EXPECT_EQ(settings.Read("Form1.Left"), c.storedLeft) << c.left;
        EXPECT_EQ(settings.Read("Com"), c.storedPort) << c.left;
    }
}

// With failing writes, Closing must not throw and must still hide the about box.
TEST_F(MainWindowTest, ClosingSurvivesAStoreThatCannotBeWritten) {
    Load();
    Presenter().WindowMousePressed();
    settings.failWrites = true;
    view.windowTop = 2400;
    view.windowLeft = 1200;
    EXPECT_NO_THROW(Presenter().Closing());
    EXPECT_FALSE(view.aboutShown);
}

// Position saved at close is what the next Load restores.
TEST_F(MainWindowTest, PositionWrittenAtCloseRestoresTheWindow) {
    Load();
    view.windowTop = 2415;
    view.windowLeft = 1830;
    Presenter().Closing();
    Restart();
    EXPECT_EQ(view.windowTop, 2415);
    EXPECT_EQ(view.windowLeft, 1830);
}

// --- a file named on the command line -----------------------------------------------------------

TEST_F(MainWindowTest, AFileArgumentIsTakenAsIfTypedIntoTheFileBox) {
    // The argument fills the file box, the upload flashes that path, and its folder becomes the
    // remembered one.
    PrepareUpload(0, 0, "blink.hex");
    system.files["E:\\other\\app.hex"] = ":00000001FF\n";
    Presenter().FileArgument("E:\\other\\app.hex");
    EXPECT_EQ(view.fileText, "E:\\other\\app.hex");
    Presenter().Upload();
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_NE(runner.commands.back().WindowsCommandLine().find("\"E:\\other\\app.hex\""), std::string::npos)
        << runner.commands.back().WindowsCommandLine();
    EXPECT_EQ(Presenter().FileFolder(), "E:\\other");
}

// --- the board's output after the upload ----------------------------------------------------------

class MonitorTest : public MainWindowTest {
public:
    // The Uno on COM3 with the monitor switched on, as a user left it last time.
    void PrepareMonitoredUpload(std::string expect = "", std::string seconds = "") {
        // Written before PrepareUpload's Load, which reads these options.
        system.files["C:\\fw\\blink.hex"] = ":00000001FF\n";
        settings.Write("Monitor", "1");
        settings.Write("MonitorBaud", "57600");
        settings.Write("Expect", expect);
        settings.Write("ExpectTimeout", seconds);
        PrepareUpload(0, 0);
    }
    void UploadEndingWith(const RunResult& ending) {
        Presenter().Upload();
        runner.End(ending);
    }
};

// After OK the monitor opens COM3 at the stored 57600 baud. Its header is the last note, after the
// verdict. The board's bytes reach the console unchanged, 0xff included.
TEST_F(MonitorTest, AfterUploadOkTheBoardsOutputFollowsTheVerdict) {
    PrepareMonitoredUpload();
    UploadEndingWith(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload OK");
    EXPECT_TRUE(Presenter().IsMonitoring());
    EXPECT_EQ(monitor.port, "COM3");
    EXPECT_EQ(monitor.rate, 57600);
    EXPECT_TRUE(console.monitoring);
    // Under the verdict and its explanation, so that the log reads in the order things happened.
    const auto verdict = std::find(console.notes.begin(), console.notes.end(), "Upload OK");
    ASSERT_NE(verdict, console.notes.end());
    EXPECT_EQ(console.notes.back(), "Board output on COM3 at 57600 baud:");

    const std::string toolOutput = console.output;
    monitor.Send("Hello\r\n\xff", 0.2);
    EXPECT_EQ(console.output, toolOutput + "Hello\r\n\xff"); // the console decodes, nothing is dropped
}

// Each row restarts so Monitor is read again. opened is never reset, so 0 at every row proves the
// port was never opened in any of them.
TEST_F(MonitorTest, OnlyAGoodUploadOpensThePort) {
    const struct {
        const char* name;
        RunResult ending;
        bool monitorOn;
    } cases[] = {
        {"failed", RunResult::Exited(1), true},
        {"cancelled", RunResult::Cancelled(), true},
        {"not startable", RunResult::CouldNotStart("No such file"), true},
        {"monitor off", RunResult::Exited(0), false},
    };
    for (const auto& c : cases) {
        PrepareMonitoredUpload();
        settings.Write("Monitor", c.monitorOn ? "1" : "0");
        Restart();
        PrepareUpload(0, 0);
        UploadEndingWith(c.ending);
        EXPECT_FALSE(Presenter().IsMonitoring()) << c.name;
        EXPECT_EQ(monitor.opened, 0) << c.name;
        EXPECT_FALSE(console.monitoring) << c.name;
    }
}

// The next upload closes the monitor before its tool starts, and reopens it after its good end,
// giving 2 openings.
TEST_F(MonitorTest, TheNextUploadReleasesThePortBeforeTheToolStarts) {
    PrepareMonitoredUpload();
    UploadEndingWith(RunResult::Exited(0));
    ASSERT_TRUE(Presenter().IsMonitoring());
    Presenter().Upload();
    EXPECT_FALSE(Presenter().IsMonitoring());
    EXPECT_FALSE(console.monitoring);
    EXPECT_EQ(runner.commands.size(), 2u);
    runner.End(RunResult::Exited(0));
    EXPECT_TRUE(Presenter().IsMonitoring()); // and opens it again after
    EXPECT_EQ(monitor.opened, 2);
}

// The alarm is set for the limit, 10 s when none is stored. Text split across reads still matches.
// The time is given to one decimal: 1.26 s reads "1.3 s". A port that vanishes before the text
// counts as not seen.
TEST_F(MonitorTest, TheExpectedTextIsReportedBesideTheVerdict) {
    const struct {
        const char* name;
        std::string expect, seconds;
        std::function<void(testing::FakeSerialMonitor&)> board;
        std::string sentence;
    } cases[] = {
        {"found in pieces", "READY", "",
         [](auto& m) {
             m.Send("boot\r\nRE", 0.9);
             m.Send("ADY\r\n", 1.26);
         },
         "Started: found \"READY\" after 1.3 s"},
        {"never comes", "READY", "",
         [](auto& m) {
             m.Send("boot\r\n", 0.5);
             m.RingAlarm(10.02);
         },
         "Not started: \"READY\" not seen within 10 s"},
        {"a limit of its own", "v2.1", "2.5", [](auto& m) { m.RingAlarm(2.52); },
         "Not started: \"v2.1\" not seen within 2.5 s"},
        {"the port goes first", "READY", "", [](auto& m) { m.Vanish(); },
         "Not started: \"READY\" not seen within 10 s"},
    };
    for (const auto& c : cases) {
        PrepareMonitoredUpload(c.expect, c.seconds);
        Restart();
        PrepareUpload(0, 0);
        UploadEndingWith(RunResult::Exited(0));
        ASSERT_TRUE(monitor.alarm) << c.name;
        // A lower bound only: "2.5" is checked against 2000 ms, since stoi("2") is 2.
        EXPECT_GE(monitor.alarm->count(), std::stoi(c.seconds.empty() ? "10" : "2") * 1000) << c.name;
        c.board(monitor);
        EXPECT_EQ(view.statusCaption, "Upload OK") << c.name;
        // The verdict's own explanation stays; the check's result comes under it.
        EXPECT_TRUE(Tooltip().starts_with("The flash was written but not read back.")) << c.name;
        EXPECT_TRUE(Tooltip().ends_with("\n" + c.sentence)) << Tooltip();
        EXPECT_EQ(console.notes.back(), ">> " + c.sentence) << c.name;
        ASSERT_TRUE(Presenter().LastExpectResult()) << c.name;
        monitor.Send("READY", 1); // a decided check stays decided
        EXPECT_TRUE(Tooltip().ends_with("\n" + c.sentence)) << c.name;
    }
}

// A vanished port ends monitoring with a plain note and leaves the verdict as it was.
TEST_F(MonitorTest, APortThatVanishesEndsTheMonitorWithAPlainLine) {
    PrepareMonitoredUpload();
    UploadEndingWith(RunResult::Exited(0));
    monitor.Vanish();
    EXPECT_FALSE(Presenter().IsMonitoring());
    EXPECT_FALSE(console.monitoring);
    EXPECT_EQ(console.notes.back(),
              "The board's port COM3 is gone (device disconnected); the output stops here.");
    EXPECT_EQ(view.statusCaption, "Upload OK");
}

// A refused open keeps the OK verdict, leaves monitoring off and puts the reason in the last note.
TEST_F(MonitorTest, APortThatCannotBeOpenedIsSaidInTheLog) {
    PrepareMonitoredUpload("READY");
    monitor.refuseOpen = "Access is denied.";
    UploadEndingWith(RunResult::Exited(0));
    EXPECT_EQ(view.statusCaption, "Upload OK");
    EXPECT_FALSE(Presenter().IsMonitoring());
    EXPECT_FALSE(console.monitoring);
    EXPECT_EQ(console.notes.back(), "The board's output cannot be shown: Access is denied.");
}

// Every one of these actions stops the monitor, cancels the alarm and leaves LastExpectResult
// unset, because the check was cut short.
TEST_F(MonitorTest, StopCloseAndEscapeEachReleaseThePort) {
    const struct {
        const char* name;
        std::function<void(MainPresenter&)> press;
    } cases[] = {
        {"Stop", [](MainPresenter& p) { p.MonitorStopPressed(); }},
        {"Close", [](MainPresenter& p) { p.StopOrClosePressed(); }},
        {"Escape", [](MainPresenter& p) { p.EscapePressed(); }},
        {"console closed", [](MainPresenter& p) { p.ConsoleClosed(); }},
        {"check box off", [](MainPresenter& p) { p.MonitorToggled(false); }},
        {"window closed", [](MainPresenter& p) { p.Closing(); }},
    };
    for (const auto& c : cases) {
        PrepareMonitoredUpload("READY");
        Restart();
        PrepareUpload(0, 0);
        UploadEndingWith(RunResult::Exited(0));
        ASSERT_TRUE(Presenter().IsMonitoring()) << c.name;
        c.press(Presenter());
        EXPECT_FALSE(Presenter().IsMonitoring()) << c.name;
        EXPECT_FALSE(monitor.alarm) << c.name;
        EXPECT_FALSE(console.monitoring) << c.name;
        EXPECT_FALSE(Presenter().LastExpectResult()) << c.name; // no verdict on a check cut short
    }
}

// Board 0 resets by a DTR pulse, and boards 1 and 2 by an ESP normal boot. A refused reset is
// noted with its reason. Once the monitor has stopped, a reset press reaches no port.
TEST_F(MonitorTest, ResetRestartsTheBoardItsOwnWay) {
    const struct {
        int board;
        ResetKind kind;
    } cases[] = {{0, ResetKind::DtrPulse}, {1, ResetKind::EspNormalBoot}, {2, ResetKind::EspNormalBoot}};
    for (const auto& c : cases) {
        monitor.resets.clear();
        // Written before PrepareUpload's Load in every row, so the monitor opens after each good
        // upload.
        settings.Write("Monitor", "1");
        PrepareUpload(0, c.board, c.board == 0 ? "blink.hex" : "app.bin");
        UploadEndingWith(RunResult::Exited(0));
        Presenter().ResetPressed();
        EXPECT_EQ(monitor.resets, std::vector<ResetKind>{c.kind}) << c.board;
        EXPECT_EQ(console.notes.back(), "Board reset.");
    }
    monitor.refuseReset = "The device does not recognize the command.";
    Presenter().ResetPressed();
    EXPECT_EQ(console.notes.back(),
              "The board could not be reset: The device does not recognize the command.");
    Presenter().MonitorStopPressed();
    monitor.resets.clear();
    monitor.refuseReset.reset();
    Presenter().ResetPressed(); // nothing to reset through once the port is released
    EXPECT_TRUE(monitor.resets.empty());
}

// The defaults are off, 115200, no expected text and 10 s. A rate not among the 9 offered
// ("12345") and an empty limit are ignored. Damaged stored values each fall back to their own
// default, "on" included, while the stored expected text is kept.
TEST_F(MonitorTest, TheOptionsAreRememberedAndDamagedOnesFallBack) {
    Load();
    EXPECT_EQ(console.monitorOptions, (MonitorOptions{false, 115200, "", 10}));
    EXPECT_EQ(console.monitorRates.size(), 9u);
    EXPECT_EQ(console.monitorRates[4], "74880");
    Presenter().MonitorToggled(true);
    Presenter().MonitorRateChosen("74880");
    Presenter().ExpectTextChanged("ets Jan  8 2013");
    Presenter().ExpectTimeoutChanged("2.5");
    Presenter().ExpectTimeoutChanged(""); // half typed: the last good limit stays
    Presenter().MonitorRateChosen("12345");
    Restart();
    EXPECT_EQ(console.monitorOptions, (MonitorOptions{true, 74880, "ets Jan  8 2013", 2.5}));
    EXPECT_EQ(Presenter().Monitoring(), console.monitorOptions);

    settings.Write("MonitorBaud", "fast");
    settings.Write("ExpectTimeout", "-3");
    settings.Write("Monitor", "on");
    Restart();
    EXPECT_EQ(console.monitorOptions, (MonitorOptions{false, 115200, "ets Jan  8 2013", 10}));
}

} // namespace
} // namespace trevanic
