// SPDX-License-Identifier: MIT
// The main window worked from the keyboard, with the keys served as the program's loop serves them.
#include "main_window_fixture.h"
#include "win32/utf.h"

#include <filesystem>
#include <fstream>

namespace trevanic::win32 {
namespace {

using namespace window_tests;

class KeyboardTest : public MainWindowTest {
protected:
    // The control that has the focus: a combo box's field counts as its box.
    int FocusedControl() const {
        // GetFocus returns the edit field inside a combo box rather than the box itself, so
        // IsChild maps that field back to its box. The result is 0 when the focus is on none of
        // these six controls, for example on the window itself or in the About.
        HWND focus = GetFocus();
        for (const int id : {Combo2, Combo1, Text4, Text1, Command3, Command1}) {
            if (focus == Control(id) || IsChild(Control(id), focus))
                return id;
        }
        return 0;
    }

    void FocusControl(int id) {
        SetFocus(Control(id));
        // Pumping lets the window's focus-change handlers run before the test presses a key, so
        // the key lands in the state a user would see.
        PumpMessages();
    }

    // A handle alone is not enough: the About also has to be visible for it to count as open.
    bool AboutOpen() const { return window->AboutHandle() && IsWindowVisible(window->AboutHandle()); }
};

struct EnterCase {
    int board;
    int box;
    const char* tool;
};

TEST_F(KeyboardTest, EnterInTheFileOrAddressBoxUploads) {
    // Board 0 uploads with avrdude and board 2 with esptool. The address box Text1 is shown only
    // for board 2, so it is tried only there.
    const EnterCase cases[] = {
        {0, Text4, "tools\\avrdude.exe"},
        {2, Text4, "tools\\esptool.exe"},
        {2, Text1, "tools\\esptool.exe"},
    };
    for (const auto& c : cases) {
        InstallRecordingTool(app.Path(), c.tool);
        // The log is removed first so that its existence afterwards can only come from this case's
        // run.
        std::filesystem::remove(log);
        Open();
        PrepareUpload(c.board, c.board == 0 ? "blink.hex" : "master_v2_1.bin");
        FocusControl(c.box);
        PressKey(VK_RETURN);
        // The tool may already have ended by the time of this check, so a written log counts as
        // well as a running upload.
        EXPECT_TRUE(Running() || std::filesystem::exists(log))
            << "Enter in box " << c.box << " started nothing";
        EXPECT_TRUE(PumpUntil([&] { return !Running(); })) << "the upload never ended";
        ToolRecord record;
        EXPECT_TRUE(ReadToolRecord(log, record)) << "the tool did not run for box " << c.box;
        // For the address box, the 0x1000 that browsing the .bin file set must survive the key
        // unchanged.
        EXPECT_EQ(Text(c.box), c.box == Text4 ? Text(Text4) : "0x1000") << "Enter typed into the box";
        // Destroying the window lets the next case's Open start from a fresh window.
        window.reset();
    }
}

TEST_F(KeyboardTest, EnterInATypedPathUploadsThatFile) {
    InstallRecordingTool(app.Path(), "tools\\avrdude.exe");
    Open();
    ChoosePort(0);
    ChooseBoard(0);
    const std::filesystem::path typed = app.Path() / L"typed" / L"blink.hex";
    std::filesystem::create_directories(typed.parent_path());
    // The content only has to be a one-record hex file that exists; no dialog is involved in this
    // test.
    std::ofstream(typed) << ":00000001FF\n";
    FocusControl(Text4);
    // The path is typed straight into the box, so the upload must take the box's full path rather
    // than a remembered folder.
    SetWindowTextW(Control(Text4), typed.wstring().c_str());
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !Running(); }));
    ToolRecord record;
    ASSERT_TRUE(ReadToolRecord(log, record)) << "the tool did not run";
    // In avrdude's -U argument, "flash:w" writes flash and the final ":i" marks the file as Intel
    // HEX.
    EXPECT_EQ(record.arguments.back(), "-Uflash:w:" + Narrow(typed.wstring()) + ":i");
}

TEST_F(KeyboardTest, EnterInTheDeviceBoxesUploadsNothing) {
    InstallRecordingTool(app.Path(), "tools\\avrdude.exe");
    Open();
    PrepareUpload(0, "blink.hex");
    for (const int box : {Combo2, Combo1}) {
        FocusControl(box);
        PressKey(VK_RETURN);
        // Enter in either device box must not start an upload.
        EXPECT_FALSE(Running()) << "box " << box;
    }
    // Any upload a late message might start would show up as a log file, so the queue is served
    // before the log is checked.
    PumpMessages();
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(KeyboardTest, F1FromAnyControlOpensTheAboutAndEscapeClosesIt) {
    // Text1 is left out because it stays hidden unless board 2 is chosen.
    for (const int id : {Combo2, Combo1, Text4, Command3, Command1}) {
        Open();
        FocusControl(id);
        PressKey(VK_F1);
        ASSERT_TRUE(AboutOpen()) << "F1 in control " << id;
        ASSERT_EQ(GetActiveWindow(), window->AboutHandle());
        PressKey(VK_ESCAPE);
        // Escape has to destroy the About, not merely hide it, so the window's handle to it drops
        // back to null.
        EXPECT_EQ(window->AboutHandle(), nullptr) << "Escape left the About open";
        EXPECT_TRUE(IsWindowVisible(window->Handle()));
        window.reset();
    }
}

TEST_F(KeyboardTest, TabWalksTheControlsInOrderWithTheAddressBoxShown) {
    Open();
    ChooseBoard(2); // shows the start-address box
    FocusControl(Combo2);
    // With the address box shown, Text1 comes between Text4 and Command3, and the last Tab wraps
    // around to the board box.
    const int order[] = {Combo1, Text4, Text1, Command3, Command1, Combo2};
    for (const int expected : order) {
        PressKey(VK_TAB);
        EXPECT_EQ(FocusedControl(), expected);
    }
}

TEST_F(KeyboardTest, TheFocusIsShownFromTheStart) {
    Open();
    for (const int id : {Combo2, Combo1, Text4, Command3, Command1}) {
        // WM_QUERYUISTATE returns UISF flags. UISF_HIDEFOCUS would keep the focus rectangle hidden
        // until the keyboard is first used.
        const auto state = SendMessageW(Control(id), WM_QUERYUISTATE, 0, 0);
        EXPECT_FALSE(state & UISF_HIDEFOCUS) << "control " << id << " hides its focus rectangle";
    }
}

} // namespace
} // namespace trevanic::win32
