// SPDX-License-Identifier: MIT
// Form1 driven the way a user drives it: the messages that focus changes, list choices, clicks
// and closing send. Settings live in a scratch registry key; uploads run stand-in tools from a
// scratch application folder.
#include "fakes/esptool_recordings.h"
#include "main_window_fixture.h"
#include "upload/board_table.h"
#include "win32/utf.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace trevanic::win32 {
namespace {

using namespace window_tests;
namespace recorded = trevanic::testing;

TEST_F(MainWindowTest, OpensLikeAFirstStart) {
    Open();
    EXPECT_EQ(WindowTextOf(window->Handle()), "Trevanic 1.0.1");
    EXPECT_EQ(Text(Frame1), "device / COM");
    EXPECT_EQ(Text(Frame3), "hex file");
    EXPECT_EQ(Text(Combo2), "");
    // The board list holds three entries, in the same order as the board table.
    ASSERT_EQ(SendMessageW(Control(Combo2), CB_GETCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
        wchar_t item[64];
        // A 64-character buffer is used, so each board's list text must fit in it.
        SendMessageW(Control(Combo2), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        EXPECT_EQ(Narrow(item), Boards()[static_cast<std::size_t>(i)].listText);
    }
    // On a first start the first listed port, COM3, is chosen, and its description becomes the
    // tooltip.
    EXPECT_EQ(Text(Combo1), "COM3");
    EXPECT_EQ(PortTooltip(), "USB-SERIAL CH340");
    EXPECT_FALSE(Visible(Text1));
    // The address box is hidden but already holds the default 0x0000.
    EXPECT_EQ(Text(Text1), "0x0000");
    EXPECT_EQ(Text(Text4), "");
    EXPECT_EQ(Text(Label1), "");
    // A COLORREF is laid out as 0x00BBGGRR, so 0x0000FF is red. The empty status label already has
    // that colour.
    EXPECT_EQ(StatusColour(), 0x0000FFu);
    EXPECT_EQ(Text(Command1), "Upload");
    EXPECT_EQ(Text(Command3), "...");
    // GW_CHILD of the combo box is its edit field; that field, not the box, holds the focus.
    EXPECT_EQ(GetFocus(), GetWindow(Control(Combo2), GW_CHILD)) << "the board box's field holds the focus";
    // Nothing is written to the settings until the window closes.
    EXPECT_EQ(key.Value("Form1.Top"), "<missing>");
}

TEST_F(MainWindowTest, TabMovesThroughTheControlsInTheirOrder) {
    Open();
    // GetNextDlgTabItem skips the hidden Text1, and the last pair checks that Tab wraps from
    // Command1 back to the board box.
    const int order[] = {Combo2, Combo1, Text4, Command3, Command1, Combo2}; // Text1 is hidden
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(GetNextDlgTabItem(window->Handle(), Control(order[i]), FALSE), Control(order[i + 1]))
            << "after control " << order[i];
}

TEST_F(MainWindowTest, OpensWithAnEmptyPortBoxWhenThereIsNoPort) {
    ports.ports.clear();
    Open();
    EXPECT_EQ(Text(Combo1), "");
    EXPECT_EQ(SendMessageW(Control(Combo1), CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(PortTooltip(), "");
}

TEST_F(MainWindowTest, OpensWhenTheDeviceInventoryFails) {
    // The inventory fake reports a failure. The window must still open, with an empty port box.
    ports.fail = true;
    Open();
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    EXPECT_EQ(Text(Combo1), "");
}

struct Layout {
    int id;
    // A bottom of 0 marks a combo box whose height is not checked.
    RECT at96Dpi;
};

// The twips of the window's layout at 96 DPI; a control in a frame stands at the frame's place
// plus its own.
const Layout kLayout[] = {
    {Frame1, {8, 0, 345, 49}},        {Combo2, {16, 16, 257, 0}},     {Line1, {264, 16, 265, 40}},
    {Combo1, {272, 16, 337, 0}},      {Frame3, {8, 48, 345, 97}},     {Text4, {16, 64, 257, 83}},
    {Line2, {264, 64, 265, 88}},      {Command3, {272, 64, 337, 86}}, {Label1, {16, 104, 153, 129}},
    {Command1, {272, 104, 337, 129}}, {Line6, {344, 104, 345, 136}},  {Line5, {304, 136, 345, 137}},
};

TEST_F(MainWindowTest, LaysOutTheControlsInTwipsAtTheWindowsDpi) {
    Open();
    // At 96 DPI the client area is 355 by 146 pixels.
    EXPECT_EQ(ClientSize(window->Handle()).cx, 355);
    EXPECT_EQ(ClientSize(window->Handle()).cy, 146);
    for (const auto& control : kLayout) {
        const RECT bounds = Bounds(control.id);
        EXPECT_EQ(bounds.left, control.at96Dpi.left) << "control " << control.id;
        EXPECT_EQ(bounds.top, control.at96Dpi.top) << "control " << control.id;
        EXPECT_EQ(bounds.right, control.at96Dpi.right) << "control " << control.id;
        if (control.at96Dpi.bottom != 0) { // a combo box's height is its font's
            EXPECT_EQ(bounds.bottom, control.at96Dpi.bottom) << "control " << control.id;
        }
    }
}

TEST_F(MainWindowTest, KeepsItsSizeInTwipsWhenTheDpiChanges) {
    Open();
    ChooseBoard(2);
    RECT suggested;
    GetWindowRect(window->Handle(), &suggested);
    // 144 in both halves of wParam means 150 percent. The suggested rectangle is simply the
    // current one. 355 × 1.5 = 532.5, which rounds to 533, and 146 × 1.5 = 219.
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(ClientSize(window->Handle()).cx, 533);
    EXPECT_EQ(ClientSize(window->Handle()).cy, 219);
    EXPECT_EQ(Width(Text4), 278); // the narrow width, 2775 twips
    // At 96 DPI, Command1's left edge is at 272; 272 × 1.5 = 408.
    EXPECT_EQ(Bounds(Command1).left, 408);
    ChooseBoard(0);
    // 3615 twips at 144 DPI is 3615 × 144 / 1440 = 361.5, which rounds to 362.
    EXPECT_EQ(Width(Text4), 362); // the wide width, 3615 twips
}

struct BoardCase {
    int board;
    bool addressShown;
    int fileBoxWidth;
    const char* fileCaption;
};

TEST_F(MainWindowTest, ABoardChosenFromTheListSetsTheFileBoxAndCaptions) {
    // Boards alternate so that every choice is a real change. Board 2 comes back after board 0 to
    // check that the address box returns.
    const BoardCase cases[] = {
        {2, true, 185, "bin file / start address"},
        {0, false, 241, "hex file"},
        {2, true, 185, "bin file / start address"},
        {1, false, 241, "hex file"},
    };
    Open();
    ChoosePort(0);
    for (const auto& c : cases) {
        // A file and an address are filled in before each choice so that clearing them on a board
        // change can be seen.
        SetWindowTextW(Control(Text4), L"earlier.hex");
        SetWindowTextW(Control(Text1), L"0x1000");
        ChooseBoard(c.board);
        EXPECT_EQ(Text(Combo2), Boards()[static_cast<std::size_t>(c.board)].listText);
        EXPECT_EQ(Visible(Text1), c.addressShown) << "board " << c.board;
        // At 96 DPI there are 15 twips to a pixel, so 2775 twips gives 185 pixels and 3615 twips
        // gives 241.
        EXPECT_EQ(Width(Text4), c.fileBoxWidth) << "board " << c.board;
        EXPECT_EQ(Text(Frame3), c.fileCaption);
        EXPECT_EQ(Text(Text4), "");
        if (c.addressShown) {
            EXPECT_EQ(Text(Text1), "0x0000");
        }
        // The device frame's caption names the chosen port and its description, and a board choice
        // leaves it alone.
        EXPECT_EQ(Text(Frame1), "device / COM3 - USB-SERIAL CH340");
    }
}

TEST_F(MainWindowTest, FocusOnThePortBoxClearsAndRebuildsIt) {
    Open();
    ChoosePort(1);
    ChooseBoard(0);
    SetWindowTextW(Control(Label1), L"Upload OK");
    // A new port, COM9, appears, so rebuilding the port list on focus yields three entries.
    ports.ports.push_back({"COM9", "Bluetooth link", std::nullopt});
    Focus(Combo1);
    // Entering the port box clears the port, the board, the status text, the frame's port part and
    // the tooltip.
    EXPECT_EQ(Text(Combo1), "");
    EXPECT_EQ(SendMessageW(Control(Combo1), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(Frame1), "device / COM");
    EXPECT_EQ(Text(Combo2), "");
    EXPECT_EQ(Text(Label1), "");
    EXPECT_EQ(PortTooltip(), "");
}

TEST_F(MainWindowTest, LeavingThePortBoxShowsTheChosenDeviceAndClearsBoardAndFile) {
    Open();
    Focus(Combo1);
    // The selection is set while the box has the focus, and leaving the box is what makes the
    // window take it over.
    SendMessageW(Control(Combo1), CB_SETCURSEL, 1, 0);
    SetWindowTextW(Control(Text4), L"blink.hex");
    Focus(Combo2);
    EXPECT_EQ(PortTooltip(), "Arduino Uno");
    EXPECT_EQ(Text(Combo2), "");
    EXPECT_EQ(Text(Text4), "");

    Focus(Combo1);
    SendMessageW(Control(Combo1), CB_SETCURSEL, 0, 0);
    // A typed name that matches no listed device leaves the tooltip empty.
    SetWindowTextW(Control(Combo1), L"COM33"); // typed, so it names no listed device
    Focus(Combo2);
    EXPECT_EQ(PortTooltip(), "");
}

TEST_F(MainWindowTest, LeavingForAnotherWindowAndComingBackKeepsThePortBox) {
    Open();
    Focus(Combo1);
    SendMessageW(Control(Combo1), CB_SETCURSEL, 1, 0);
    ChooseBoard(2);
    // A press on the window's own surface opens the About, which takes the activation away from
    // the main window.
    SendMessageW(window->Handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(200, 135)); // the About takes the focus
    PumpMessages();
    ASSERT_EQ(GetActiveWindow(), window->AboutHandle());
    SetActiveWindow(window->Handle());
    PumpMessages();
    // When the activation comes back, the focus returns to the port box's field without the box
    // being cleared, and the board is kept.
    EXPECT_EQ(GetFocus(), GetWindow(Control(Combo1), GW_CHILD)) << "the focus came back to the port box";
    EXPECT_EQ(Text(Combo1), "COM4");
    EXPECT_EQ(Text(Combo2), "TTGO_LoRa-v2.1_1.6");
    Focus(Combo2); // a move within the window still counts
    // Once the focus does move within the window, leaving the port box applies its device and
    // clears the board.
    EXPECT_EQ(PortTooltip(), "Arduino Uno");
    EXPECT_EQ(Text(Combo2), "");
}

TEST_F(MainWindowTest, BrowsingSetsTheFileBoxAddressAndRememberedFolder) {
    Open();
    PrepareUpload(2, "master_v2_1.bin");
    ASSERT_TRUE(dialog.lastRequest);
    // Filter index 2 goes with board 2's .bin files and index 1 with hex files. On a first browse
    // there is no folder to start from.
    EXPECT_EQ(dialog.lastRequest->filterIndex, 2);
    EXPECT_EQ(dialog.lastRequest->title, "Select file");
    EXPECT_EQ(dialog.lastRequest->initialFolder, "");
    EXPECT_EQ(Text(Text4), "master_v2_1.bin");
    EXPECT_EQ(Text(Text1), "0x1000");
    // The folder of the dialog's answer is remembered and offered as the starting folder next
    // time.
    EXPECT_EQ(key.Value("Path"), "C:\\fw");
    EXPECT_EQ(key.Value("File"), "master_v2_1.bin");

    ChooseBoard(0);
    // A reset answer stands for a cancelled dialog. The file box, which the board change emptied,
    // stays empty, and the stored File value is kept.
    dialog.answer.reset(); // cancelled
    Click(Command3);
    EXPECT_EQ(dialog.lastRequest->filterIndex, 1);
    EXPECT_EQ(dialog.lastRequest->initialFolder, "C:\\fw");
    EXPECT_EQ(Text(Text4), "");
    EXPECT_EQ(key.Value("File"), "master_v2_1.bin");
}

struct UploadCase {
    int exitCode;
    const char* caption;
    COLORREF colour;
};

TEST_F(MainWindowTest, AnUploadRunsTheToolAndShowsHowItEnded) {
    // An exit status of 0 gives "Upload OK" in green, while 1 and 2 give "Upload failed" in red.
    // For -1 the case expects an empty caption in green.
    const UploadCase cases[] = {
        {0, "Upload OK", 0x008000},
        {1, "Upload failed", 0x0000FF},
        {2, "Upload failed", 0x0000FF},
        {-1, "", 0x008000},
    };
    InstallRecordingTool(app.Path(), "tools\\avrdude.exe");
    std::ofstream(app.Path() / L"tools" / L"avrdude.conf") << "# the recording tool reads no configuration\n";
    Open();
    PrepareUpload(0, "blink.hex");
    for (const auto& c : cases) {
        std::filesystem::remove(log);
        // This environment variable gives the recording tool the exit status it should end with.
        SetEnvironmentVariableW(L"TREVANIC_TOOL_EXIT", std::to_wstring(c.exitCode).c_str());
        Upload();
        EXPECT_EQ(Text(Label1), c.caption) << "exit code " << c.exitCode;
        EXPECT_EQ(StatusColour(), c.colour) << "exit code " << c.exitCode;

        ToolRecord record;
        ASSERT_TRUE(ReadToolRecord(log, record)) << "the tool did not run";
        // The tool must have been started with exactly the command line the presenter built.
        EXPECT_EQ(record.commandLine, window->Presenter().CommandLine());
        EXPECT_EQ(record.arguments.back(), "-Uflash:w:C:\\fw\\blink.hex:i");
        // The seventh argument carries the chosen port, COM3.
        EXPECT_EQ(record.arguments.at(6), "-PCOM3");
        // What the tool saw of the window while it ran.
        EXPECT_EQ(record.facts["window_enabled"], "1");
        EXPECT_EQ(record.facts["board_box_enabled"], "0");
        EXPECT_EQ(record.facts["upload_button"], "Cancel");
        EXPECT_EQ(record.facts["repainted"], "1") << "the window did not repaint during the run";
        EXPECT_EQ(Text(Command1), "Upload");
        for (const int id : {Combo2, Combo1, Text4, Command3})
            EXPECT_TRUE(Enabled(id)) << "control " << id << " after the run";
        // This string hides the fixture's log path for the rest of the loop body. The removal at
        // the top of the loop still uses the path.
        const std::string log = Narrow(window->Console().LogText());
        EXPECT_NE(log.find(window->Presenter().CommandLine()), std::string::npos) << log;
        EXPECT_NE(log.find("recorded"), std::string::npos) << "the tool's output reached the console";
        // After a run, the main window must be back in front.
        EXPECT_EQ(GetForegroundWindow(), window->Handle()) << "the window came back to the front";
    }
}

// The real esptool's recorded runs, replayed by the stand-in tool: the verdict follows the exit
// status, and the cause is the one the Linux program names for the same text.
// A good run explains nothing but what the checks found before it (the log's last block repeats
// them): no cause, no failure words.
void ExpectOnlyFindingsExplained(const std::string& log, std::string_view name) {
    std::vector<std::string> findings;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // A trailing \r is stripped so that recordings with CRLF line endings compare like plain
        // lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A finding is whatever follows "Check: ", which is 7 characters long. Every later ">> "
        // line, 3 characters long, must repeat one of the findings collected so far.
        if (line.rfind("Check: ", 0) == 0)
            findings.push_back(line.substr(7));
        else if (line.rfind(">> ", 0) == 0) {
            EXPECT_NE(std::find(findings.begin(), findings.end(), line.substr(3)), findings.end())
                << name << ": " << line;
        }
    }
}

TEST_F(MainWindowTest, TheRealEspToolRunsAreExplained) {
    const struct {
        int board;
        // Each case holds a reference to a recording, which supplies its name, its output and its
        // exit status.
        const recorded::ToolRecording& recording;
        const char* explained; // in the status tooltip; "" for nothing
    } cases[] = {
        {2, recorded::kESP32Ok, ""},
        {2, recorded::kESP32Empty, "is empty: nothing was written."},
        {2, recorded::kESP32Silent, "The board on COM3 sent nothing back."},
        {2, recorded::kESP32WrongChip, "The board has an ESP8266, not an ESP32."},
        {2, recorded::kESP32WrongBootMode, "The board did not enter download mode."},
        {2, recorded::kESP32NoSyncReply, "is in download mode, but its answers do not arrive."},
        {2, recorded::kESP32MD5Mismatch, "differs from the file"},
        {2, recorded::kESP32Stopped, "stopped answering in the middle of the write"},
        {1, recorded::kNodeMcuOk, ""},
        {1, recorded::kNodeMcuEmpty, "is empty: nothing was written."},
        {1, recorded::kNodeMcuSilent, "sent nothing back"},
        {1, recorded::kNodeMcuWrongChip, "The board has an ESP32, not an ESP8266."},
        {1, recorded::kNodeMcuMD5Mismatch, "differs from the file"},
        {1, recorded::kNodeMcuStopped, "stopped answering in the middle of the write"},
        {1, recorded::kNodeMcuHelpersMissing, "Put the esptool and pyserial folders"},
    };
    InstallRecordingTool(app.Path(), "tools\\esptool.exe");
    // Both esptool.exe and python3.exe are set up as the recording tool, with an upload.py placed
    // beside them.
    InstallRecordingTool(app.Path(), "tools\\python3\\python3.exe");
    std::ofstream(app.Path() / L"tools" / L"upload.py") << "# the recording tool stands in for Python\n";
    const std::filesystem::path output = app.Path() / L"recorded-output.txt";
    // This environment variable names the file whose text the recording tool prints. It is cleared
    // at the end so that later tests do not replay it.
    SetEnvironmentVariableW(L"TREVANIC_TOOL_OUTPUT", output.c_str());
    Open();
    for (const auto& c : cases) {
        // The file is written in binary mode and truncated, so the tool replays the recorded bytes
        // exactly, line endings included.
        std::ofstream(output, std::ios::binary | std::ios::trunc) << c.recording.output;
        SetEnvironmentVariableW(L"TREVANIC_TOOL_EXIT", std::to_wstring(c.recording.exitStatus).c_str());
        PrepareUpload(c.board, c.board == 2 ? "app.bin" : "app.hex");
        Upload();
        EXPECT_EQ(Text(Label1), c.recording.exitStatus == 0 ? "Upload OK" : "Upload failed")
            << c.recording.name;
        const std::string tooltip = TooltipOf(Label1);
        // A non-empty explanation must appear in the status tooltip. An empty one means only the
        // findings may be explained.
        if (*c.explained) {
            EXPECT_NE(tooltip.find(c.explained), std::string::npos) << c.recording.name << ":\n" << tooltip;
        } else {
            ExpectOnlyFindingsExplained(Narrow(window->Console().LogText()), c.recording.name);
        }
    }
    SetEnvironmentVariableW(L"TREVANIC_TOOL_OUTPUT", nullptr);
}

TEST_F(MainWindowTest, DuringARunOnlyTheUploadButtonTakesInputAndASecondPressCancels) {
    Open();
    // The returned value is the tool's process id, which is later used to check that the tool
    // ended.
    const DWORD tool = StartSleepingUpload();
    ASSERT_NE(tool, 0u) << "the tool did not start";
    EXPECT_EQ(Text(Command1), "Cancel");
    EXPECT_TRUE(Enabled(Command1));
    for (const int id : {Combo2, Combo1, Text4, Text1, Command3})
        EXPECT_FALSE(Enabled(id)) << "control " << id << " during the run";
    // The console window is shown while the run is going.
    EXPECT_TRUE(IsWindowVisible(window->Console().Handle()));

    Click(Command1);
    ASSERT_TRUE(PumpUntil([&] { return !Running(); }, 5000));
    // Cancelling must end the tool's process, not just the window's wait for it.
    EXPECT_TRUE(ProcessEnded(tool));
    EXPECT_EQ(Text(Label1), "Cancelled");
    EXPECT_EQ(StatusColour(), 0x0000FFu);
    EXPECT_EQ(Text(Command1), "Upload");
    EXPECT_TRUE(Enabled(Combo2));
}

TEST_F(MainWindowTest, PressesQueuedBeforeTheRunStartsNeverStartASecondUpload) {
    Open();
    InstallStandInTool(app.Path(), "sleeping_tool", "tools\\avrdude.exe");
    PrepareUpload(0, "blink.hex");
    // All three clicks are posted before any of them is handled, so they all sit in the queue
    // together.
    for (int press = 0; press < 3; ++press)
        PostMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(Command1, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Control(Command1)));
    // The first starts the upload; the others find it running and can only cancel it.
    ASSERT_TRUE(PumpUntil([&] { return !Running() && Text(Label1) == "Cancelled"; }, 5000));
    // The extra 300 ms give any late click the chance to start a second run.
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(Running());
    const std::string log = Narrow(window->Console().LogText());
    // find and rfind agree only when "sleeping " occurs at most once, which means at most one tool
    // ran.
    EXPECT_EQ(log.find("sleeping "), log.rfind("sleeping ")) << "more than one tool ran: " << log;
}

TEST_F(MainWindowTest, ClosingDuringARunStopsTheToolAndStillClosesAndSaves) {
    Open();
    const DWORD tool = StartSleepingUpload();
    ASSERT_NE(tool, 0u);
    SetWindowPos(window->Handle(), nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND console = window->Console().Handle();
    Close();
    // Closing clears the window's handle and also destroys the console.
    EXPECT_FALSE(window->Handle());
    EXPECT_FALSE(IsWindow(console));
    EXPECT_TRUE(ProcessEnded(tool));
    // 100 pixels at 15 twips per pixel gives 1500. The port chosen at the start is saved as well.
    EXPECT_EQ(key.Value("Form1.Top"), "1500");
    EXPECT_EQ(key.Value("Com"), "COM3");
}

TEST_F(MainWindowTest, TheStatusLabelCarriesTheExplanationAsItsTooltip) {
    Open();
    EXPECT_EQ(TooltipOf(Label1), "Click here or press Ctrl+L to see the log.");
    window->SetStatusTooltip("The port is taken by another program.");
    EXPECT_EQ(TooltipOf(Label1), "The port is taken by another program.");
    // A static control without SS_NOTIFY gets no mouse messages, so its tooltip could never show.
    EXPECT_TRUE(GetWindowLongPtrW(Control(Label1), GWL_STYLE) & SS_NOTIFY)
        << "the mouse would never reach it";
}

TEST_F(MainWindowTest, AToolThatDoesNotExistIsAFailedUpload) {
    Open();
    PrepareUpload(2, "master_v2.bin"); // no tools\esptool.exe
    Upload();
    EXPECT_EQ(Text(Label1), "Upload failed");
    EXPECT_EQ(StatusColour(), 0x0000FFu);
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
    // The expected finding names the tool's full path and the tools folder, both built from the
    // scratch application folder.
    const std::string finding =
        app.Utf8() +
        "\\tools\\esptool.exe is missing: put esptool.exe from the esptool release for Windows "
        "(github.com/espressif/esptool/releases) into the tools folder " +
        app.Utf8() + "\\tools.";
    EXPECT_NE(TooltipOf(Label1).find(finding), std::string::npos) << TooltipOf(Label1);
}

TEST_F(MainWindowTest, NothingRunsWithoutAFile) {
    InstallRecordingTool(app.Path(), "tools\\avrdude.exe");
    Open();
    ChoosePort(0);
    ChooseBoard(0);
    Click(Command1);
    PumpMessages();
    // Without a file, the click starts no tool and leaves the status empty.
    EXPECT_FALSE(Running());
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(Text(Label1), "");
}

struct PressCase {
    UINT message;
    POINT at; // in the client area
    bool opensAbout;
};

TEST_F(MainWindowTest, AMousePressOnTheWindowsOwnSurfaceOpensTheAbout) {
    const PressCase cases[] = {
        {WM_LBUTTONDOWN, {200, 135}, true}, {WM_RBUTTONDOWN, {200, 135}, true},
        {WM_MBUTTONDOWN, {350, 60}, true},  {WM_LBUTTONDOWN, {100, 44}, false}, // inside the device frame
        {WM_LBUTTONDOWN, {60, 112}, false},                                     // on the status label
    };
    for (const auto& c : cases) {
        Open();
        SendMessageW(window->Handle(), c.message, 0, MAKELPARAM(c.at.x, c.at.y));
        PumpMessages();
        EXPECT_EQ(window->AboutHandle() != nullptr, c.opensAbout) << "press at " << c.at.x << "," << c.at.y;
        if (c.opensAbout && window->AboutHandle()) {
            EXPECT_TRUE(IsWindowVisible(window->AboutHandle()));
            // The About has no owner window.
            EXPECT_EQ(GetWindow(window->AboutHandle(), GW_OWNER), nullptr);
        }
        window.reset();
    }
}

TEST_F(MainWindowTest, TheAboutOpensCentredOverTheWindowButOnTheScreen) {
    // Placed at 200,150 the About must be centred over the window. Placed at 0,0 it only has to
    // stay on the screen.
    const std::pair<POINT, bool> places[] = {{{200, 150}, true}, {{0, 0}, false}};
    for (const auto& [place, centred] : places) {
        Open();
        SetWindowPos(window->Handle(), nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SendMessageW(window->Handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(200, 135));
        ASSERT_TRUE(window->AboutHandle());
        RECT main;
        RECT about;
        GetWindowRect(window->Handle(), &main);
        GetWindowRect(window->AboutHandle(), &about);
        EXPECT_GE(about.top, 0);
        EXPECT_GE(about.left, 0);
        if (centred) {
            // A tolerance of 1 allows for integer halving of each midpoint.
            EXPECT_NEAR((about.left + about.right) / 2, (main.left + main.right) / 2, 1);
            EXPECT_NEAR((about.top + about.bottom) / 2, (main.top + main.bottom) / 2, 1);
        }
        window.reset();
    }
}

TEST_F(MainWindowTest, ClosingKeepsThePositionAndPortAndClosesTheAbout) {
    Open();
    SetWindowPos(window->Handle(), nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // A press at the client's top-left corner, on the window's own surface, opens the About.
    SendMessageW(window->Handle(), WM_LBUTTONDOWN, 0, 0);
    HWND about = window->AboutHandle();
    ASSERT_TRUE(IsWindow(about));
    Close();
    EXPECT_FALSE(IsWindow(about));
    EXPECT_FALSE(window->Handle());
    // Top 100 pixels and left 200 pixels are saved as 100 × 15 = 1500 and 200 × 15 = 3000 twips.
    EXPECT_EQ(key.Value("Form1.Top"), "1500");
    EXPECT_EQ(key.Value("Form1.Left"), "3000");
    EXPECT_EQ(key.Value("Com"), "COM3");
}

TEST_F(MainWindowTest, ClosingAtTheScreensEdgeWritesOnlyWhatLiesInside) {
    // An earlier Top value is stored first so that it can be seen to survive the close.
    key.SetValue("Form1.Top", "999");
    Open();
    SetWindowPos(window->Handle(), nullptr, 150, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Focus(Combo1); // empties the port box
    Close();
    // With the window's top at 0, Top keeps the earlier 999, while a left of 150 pixels is written
    // as 2250 twips.
    EXPECT_EQ(key.Value("Form1.Top"), "999");
    EXPECT_EQ(key.Value("Form1.Left"), "2250");
    // The emptied port box is saved as an empty Com value.
    EXPECT_EQ(key.Value("Com"), "");
}

TEST_F(MainWindowTest, OpensWhereItWasClosed) {
    // 1500 twips and 3000 twips are 100 and 200 pixels at 15 twips per pixel.
    key.SetValue("Form1.Top", "1500");
    key.SetValue("Form1.Left", "3000");
    Open();
    RECT frame;
    GetWindowRect(window->Handle(), &frame);
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(frame.left, 200);
}

TEST_F(MainWindowTest, OpensDespiteADamagedPosition) {
    // An unreadable Top must not stop the window from opening, and the valid Left is still
    // applied.
    key.SetValue("Form1.Top", "abc");
    key.SetValue("Form1.Left", "3000");
    Open();
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    RECT frame;
    GetWindowRect(window->Handle(), &frame);
    EXPECT_EQ(frame.left, 200);
}

} // namespace
} // namespace trevanic::win32
