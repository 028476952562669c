// SPDX-License-Identifier: MIT
#include "fakes/fake_main_view.h"
#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "ui/main_presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace trevanic {
namespace {

using testing::FakeFileDialog;
using testing::FakeMainView;
using testing::FakePortInventory;
using testing::FakeProcessRunner;
using testing::FakeSettingsStore;

const std::vector<SerialPortEntry> kTwoPorts{{"COM3", "USB-SERIAL CH340"}, {"COM5", "Silicon Labs CP210x"}};

class MainWindowTest : public ::testing::Test {
public:
    void SetUp() override { ports.ports = kTwoPorts; }

    MainPresenter& Presenter() {
        if (!presenter)
            presenter = std::make_unique<MainPresenter>(view, settings, ports, dialog, runner, tools,
                                                        "C:\\Flash", Platform::Windows);
        return *presenter;
    }
    // A new window over the same settings, as after a restart.
    MainPresenter& Restart() {
        presenter.reset();
        view = FakeMainView();
        Presenter().Load();
        return *presenter;
    }
    void Load() { Presenter().Load(); }
    void ChooseBoard(int index) {
        view.ChooseBoard(index);
        Presenter().BoardChosen();
    }
    void ChooseFile(std::string fullPath, std::string title) {
        dialog.answer = ChosenFile{std::move(fullPath), std::move(title)};
        Presenter().Browse();
    }
    // The road of one upload: port, board, file.
    void PrepareUpload(int port, int board, std::string file = "blink.hex") {
        Load();
        Presenter().PortBoxFocusIn();
        view.ChoosePort(port);
        Presenter().PortBoxFocusOut();
        Presenter().BoardBoxFocusIn();
        ChooseBoard(board);
        ChooseFile("C:\\fw\\" + file, file);
    }

    FakeMainView view;
    FakeSettingsStore settings;
    FakePortInventory ports;
    FakeFileDialog dialog;
    FakeProcessRunner runner;
    testing::FakeToolProbe tools;
    std::unique_ptr<MainPresenter> presenter;
};

// --- start-up ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, FirstStartWithoutSettingsOrDevices) {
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
    EXPECT_EQ(view.fileBoxWidth, 3615);
    EXPECT_FALSE(view.addressBoxVisible);
    EXPECT_EQ(view.addressText, "0x0000");
    EXPECT_EQ(view.uploadButtonCaption, "Upload");
    EXPECT_EQ(view.browseButtonCaption, "...");
    EXPECT_EQ(view.statusCaption, "");
    EXPECT_EQ(view.fileText, "");
    EXPECT_EQ(view.pendingEventRounds, 1);
}

TEST_F(MainWindowTest, StartSelectsTheFirstPortAndShowsItsDescription) {
    Load();
    EXPECT_EQ(view.portList, (std::vector<std::string>{"COM3", "COM5"}));
    EXPECT_EQ(view.portText, "COM3");
    EXPECT_EQ(view.portTooltip, "USB-SERIAL CH340");
}

TEST_F(MainWindowTest, StartRestoresTheStoredPositionAndIgnoresDamagedValues) {
    const struct {
        std::string top, left;
        float expectedTop, expectedLeft;
    } cases[] = {
        {"2400", "1200", 2400, 1200},
        {"", "1200", 0, 1200},
        {"abc", "12x", 0, 0},
        {"-300", "15", -300, 15},
    };
    for (const auto& c : cases) {
        settings.Write("Form1.Top", c.top);
        settings.Write("Form1.Left", c.left);
        Restart();
        EXPECT_EQ(view.windowTop, c.expectedTop) << c.top;
        EXPECT_EQ(view.windowLeft, c.expectedLeft) << c.left;
    }
}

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
    std::function<void(MainWindowTest&, MainPresenter&, FakeMainView&)> actions;
    Expected expected;
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class EventTableTest : public MainWindowTest, public ::testing::WithParamInterface<EventCase> {};

template <typename T, typename U>
void ExpectField(const char* name, const std::optional<T>& expected, const U& actual) {
    if (expected) {
        EXPECT_EQ(actual, *expected) << name;
    }
}

#define EXPECT_FIELD(field) ExpectField(#field, GetParam().expected.field, view.field)

TEST_P(EventTableTest, LeavesTheWindowAsExpected) {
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
                v.boardText = "TTGO_LoRa-v2.1_1.6";
                v.fileText = "fw.bin";
                p.PortBoxFocusOut();
            },
            {.portText = "COM5", .portTooltip = "Silicon Labs CP210x", .boardText = "", .fileText = ""}},
        EventCase{"LeavingThePortBoxWithTypedTextKeepsTheTooltip",
                  [](auto&, auto& p, auto& v) {
                      p.PortBoxFocusIn();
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
                      v.portText = "/dev/ttyUSB7";
                      t.ChooseBoard(1);
                  },
                  {.deviceFrameCaption = "device / COM"}},
        EventCase{"AMousePressShowsTheAbout",
                  [](auto&, auto& p, auto&) { p.WindowMousePressed(); },
                  {.aboutShown = true}},
        EventCase{"ClosingClosesTheAbout",
                  [](auto&, auto& p, auto&) {
                      p.WindowMousePressed();
                      p.Closing();
                  },
                  {.aboutShown = false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, PortListFollowsTheInventoryWithoutALimit) {
    ports.ports.clear();
    for (int i = 1; i <= 200; ++i)
        ports.ports.push_back({"COM" + std::to_string(i), "Port " + std::to_string(i)});
    Load();
    Presenter().PortBoxFocusIn();
    ASSERT_EQ(view.portList.size(), 200u);
    ASSERT_EQ(Presenter().PortCount(), 200);
    view.ChoosePort(199);
    Presenter().PortBoxFocusOut();
    EXPECT_EQ(view.portTooltip, "Port 200");

    ports.ports.resize(1);
    Presenter().PortBoxFocusIn();
    EXPECT_EQ(view.portList, (std::vector<std::string>{"COM1"}));
    EXPECT_EQ(Presenter().PortDescriptions(), (std::vector<std::string>{"Port 1"}));
}

// --- file choice ------------------------------------------------------------------------------

TEST_F(MainWindowTest, ChoosingAFileFillsTheBoxesAndRemembersTheFolder) {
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

TEST_F(MainWindowTest, TheDialogOpensInTheRememberedFolderAfterARestart) {
    Load();
    ChooseFile("C:\\fw\\blink.hex", "blink.hex");
    Restart().Browse();
    EXPECT_EQ(dialog.lastRequest->initialFolder, "C:\\fw");

    // An emptied setting leaves the folder of the last press.
    settings.Write("Path", "");
    Presenter().Browse();
    EXPECT_EQ(dialog.lastRequest->initialFolder, "C:\\fw");
}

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
    std::optional<std::int32_t> exitStatus;
};

void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadVerdictTest : public MainWindowTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadVerdictTest, ShowsHowTheToolEnded) {
    PrepareUpload(0, 0);
    runner.endings = {GetParam().ending};
    std::string captionWhileRunning = "not run";
    Colour colourWhileRunning = kRed;
    runner.whileRunning = [&] {
        captionWhileRunning = view.statusCaption;
        colourWhileRunning = view.statusColour;
    };
    view.statusCaption = "Upload OK";
    Presenter().Upload();
    EXPECT_EQ(captionWhileRunning, "");
    EXPECT_EQ(colourWhileRunning, kDarkGreen);
    EXPECT_EQ(view.statusCaption, GetParam().caption);
    EXPECT_EQ(view.statusColour, GetParam().colour);
    EXPECT_EQ(Presenter().ExitStatus(), GetParam().exitStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, UploadVerdictTest,
    ::testing::Values(UploadCase{"Success", RunResult::Exited(0), "Upload OK", kDarkGreen, 0},
                      UploadCase{"Failure", RunResult::Exited(1), "Upload failed", kRed, 1},
                      UploadCase{"UsageError", RunResult::Exited(2), "Upload failed", kRed, 2},
                      UploadCase{"NegativeStatusGivesNoVerdict", RunResult::Exited(-1), "", kDarkGreen, -1},
                      UploadCase{"ToolMissing", RunResult::CouldNotStart("not found"), "Upload failed", kRed,
                                 std::nullopt},
                      UploadCase{"ToolKilled", RunResult::EndedAbnormally("signal 9"), "Upload failed", kRed,
                                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, UploadRunsTheBoardCommandFromTheWindow) {
    PrepareUpload(1, 2, "master_v2.bin");
    view.addressText = "0x2000";
    Presenter().Upload();
    ASSERT_EQ(runner.commands.size(), 1u);
    const std::string expected =
        R"("C:\Flash\tools\esptool.exe" --chip esp32 --port COM5 --baud 921600 --before default_reset)"
        R"( --after hard_reset write_flash -z --flash_mode dio --flash_freq 80m --flash_size 4MB)"
        R"( 0x2000 "C:\fw\master_v2.bin")";
    EXPECT_EQ(runner.commands[0].WindowsCommandLine(), expected);
    EXPECT_EQ(Presenter().CommandLine(), expected);
    EXPECT_EQ(view.statusCaption, "Upload OK");
}

TEST_F(MainWindowTest, AMissingToolFailsTheUploadWithoutARunAndSaysWhereToPutIt) {
    tools.everyFileExists = false;
    PrepareUpload(1, 2, "master_v2.bin");
    Presenter().Upload();
    EXPECT_TRUE(runner.commands.empty());
    EXPECT_EQ(view.statusCaption, "Upload failed");
    EXPECT_EQ(view.statusColour, kRed);
    EXPECT_EQ(Presenter().ExitStatus(), std::nullopt);
    EXPECT_EQ(Presenter().FailureReason(),
              "C:\\Flash\\tools\\esptool.exe is missing: put esptool.exe (esptool "
              "for Windows) into the tools folder C:\\Flash\\tools.");
    EXPECT_EQ(Presenter().CommandLine().rfind(R"("C:\Flash\tools\esptool.exe" --chip esp32)", 0), 0u);

    tools.files["C:\\Flash\\tools\\esptool.exe"] = true;
    Presenter().Upload();
    EXPECT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(Presenter().FailureReason(), "");
}

TEST_F(MainWindowTest, UploadNeedsAFileAndABoard) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no file", [&] { view.fileText = ""; }},
        {"no board", [&] { view.boardText = ""; }},
    };
    for (const auto& [name, clear] : cases) {
        PrepareUpload(0, 0);
        clear();
        view.statusCaption = "Upload failed";
        Presenter().Upload();
        EXPECT_TRUE(runner.commands.empty()) << name;
        EXPECT_EQ(view.statusCaption, "") << name;
    }
}

TEST_F(MainWindowTest, ABoardTypedByHandRunsNothingAndFails) {
    PrepareUpload(0, 0);
    view.boardText = "Arduino Mega";
    Presenter().Upload();
    EXPECT_TRUE(runner.commands.empty());
    EXPECT_EQ(view.statusCaption, "Upload failed");
    EXPECT_EQ(view.statusColour, kRed);
}

TEST_F(MainWindowTest, EachPressRunsAFreshCommand) {
    PrepareUpload(0, 0);
    runner.endings = {RunResult::Exited(1), RunResult::Exited(0)};
    Presenter().Upload();
    EXPECT_EQ(view.statusCaption, "Upload failed");
    view.ChoosePort(1);
    Presenter().Upload();
    ASSERT_EQ(runner.commands.size(), 2u);
    EXPECT_EQ(runner.commands[0].Arguments()[5], "-PCOM3");
    EXPECT_EQ(runner.commands[1].Arguments()[5], "-PCOM5");
    EXPECT_EQ(view.statusCaption, "Upload OK");
    EXPECT_EQ(view.statusColour, kDarkGreen);
}

TEST_F(MainWindowTest, ARunnerThatThrowsIsAFailedUpload) {
    struct ThrowingRunner : ProcessRunner {
        RunResult Run(const Command&) override { throw std::runtime_error("no console"); }
    } throwing;
    MainPresenter p(view, settings, ports, dialog, throwing, tools, "C:\\Flash", Platform::Windows);
    p.Load();
    view.ChooseBoard(0);
    view.fileText = "blink.hex";
    EXPECT_NO_THROW(p.Upload());
    EXPECT_EQ(view.statusCaption, "Upload failed");
}

// --- close ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ClosingWritesOnlyPositionsAbove0) {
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

TEST_F(MainWindowTest, ClosingSurvivesAStoreThatCannotBeWritten) {
    Load();
    Presenter().WindowMousePressed();
    settings.failWrites = true;
    view.windowTop = 2400;
    view.windowLeft = 1200;
    EXPECT_NO_THROW(Presenter().Closing());
    EXPECT_FALSE(view.aboutShown);
}

TEST_F(MainWindowTest, PositionWrittenAtCloseRestoresTheWindow) {
    Load();
    view.windowTop = 2415;
    view.windowLeft = 1830;
    Presenter().Closing();
    Restart();
    EXPECT_EQ(view.windowTop, 2415);
    EXPECT_EQ(view.windowLeft, 1830);
}

} // namespace
} // namespace trevanic
