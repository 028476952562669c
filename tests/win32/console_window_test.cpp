// SPDX-License-Identifier: MIT
// The console window driven as the presenter and a user drive it.
#include "win32/console_window.h"

#include "win32/control_ids.h"
#include "win32/utf.h"
#include "win32_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace trevanic::win32 {
namespace {

using namespace console;
using testing::PumpMessages;
using testing::WindowTextOf;

// The console only reports its controls; what they do is the presenter's rule.
struct RecordingEvents : ConsoleEvents {
    // Each override only counts or records, so a test sees exactly which events the window
    // reported and how often.
    void StopOrClosePressed() override { ++stopOrClose; }
    void EscapePressed() override { ++escapes; }
    void ConsoleClosed() override { ++closes; }
    void VerifyToggled(bool checked) override { verify.push_back(checked); }
    void LogSaveFailed(const std::string& path) override { failedSaves.push_back(path); }
    void MonitorToggled(bool checked) override { monitor.push_back(checked ? "on" : "off"); }
    void MonitorRateChosen(const std::string& rate) override { monitor.push_back("rate " + rate); }
    void ExpectTextChanged(const std::string& text) override { monitor.push_back("expect " + text); }
    void ExpectTimeoutChanged(const std::string& seconds) override { monitor.push_back("within " + seconds); }
    void MonitorStopPressed() override { monitor.push_back("stop"); }
    void ResetPressed() override { monitor.push_back("reset"); }

    // All the monitor events go into one vector with text tags such as "rate 9600", so one
    // comparison checks both the values and their order.
    std::vector<std::string> monitor;
    int stopOrClose = 0;
    int escapes = 0;
    int closes = 0;
    std::vector<bool> verify;
    std::vector<std::string> failedSaves;
};

class ConsoleWindowTest : public ::testing::Test {
protected:
    // Connecting in SetUp, before any test touches the console, means no reported event can be
    // missed.
    void SetUp() override { console.Connect(events); }

    // Pumping messages after Begin lets the new window handle its pending messages before the test
    // checks it.
    void Begin() {
        console.Begin("avrdude - Trevanic", "trevanic-uno-2026-01-02-030405.log");
        PumpMessages();
    }

    HWND Control(int id) const { return console.Control(id); }
    bool Visible() const { return IsWindowVisible(console.Handle()) != FALSE; }

    // BM_CLICK makes the button notify its parent as a real click does; the pump then delivers
    // anything that was posted.
    void Click(int id) {
        SendMessageW(Control(id), BM_CLICK, 0, 0);
        PumpMessages();
    }

    // The key goes straight to the log control, so this checks that the log itself reports Escape.
    void PressEscapeInTheLog() {
        SendMessageW(Control(Log), WM_KEYDOWN, VK_ESCAPE, 0);
        PumpMessages();
    }

    RecordingEvents events;
    // Members are destroyed in reverse order, so the console goes before the events object it
    // reports to.
    ConsoleWindow console{GetModuleHandleW(nullptr)};
};

TEST_F(ConsoleWindowTest, IsMadeOnTheFirstBeginAndKeepsTheVerifyChoiceMadeBefore) {
    // These settings are made while no window exists yet; the handle stays null until Begin
    // creates the window and applies them.
    console.SetVerifyChecked(true);
    console.SetStopOrCloseCaption("Cancel");
    EXPECT_EQ(console.Handle(), nullptr);
    Begin();
    ASSERT_TRUE(console.Handle());
    EXPECT_TRUE(Visible());
    EXPECT_EQ(WindowTextOf(console.Handle()), "avrdude - Trevanic");
    EXPECT_EQ(SendMessageW(Control(Verify), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(WindowTextOf(Control(FinishButton)), "Cancel");
    EXPECT_EQ(WindowTextOf(Control(Verify)), "Verify after writing");
    EXPECT_EQ(WindowTextOf(Control(SaveLogButton)), "Save log\u2026");
}

// The settings arrive before the window exists and quietly; the user's clicks and edits each
// report one event.
TEST_F(ConsoleWindowTest, TheMonitorControlsShowTheOptionsAndReportTheUsersChanges) {
    console.SetMonitorRates({"9600", "74880", "115200"});
    // Going by the checks below, the fields are: monitor checked, rate, expected text and timeout
    // in seconds. The rate 74880 must appear as the selected entry.
    console.SetMonitorOptions({true, 74880, "READY", 2.5});
    Begin();
    EXPECT_EQ(SendMessageW(Control(Monitor), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(WindowTextOf(Control(MonitorRate)), "74880");
    EXPECT_EQ(SendMessageW(Control(MonitorRate), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(WindowTextOf(Control(ExpectText)), "READY");
    EXPECT_EQ(WindowTextOf(Control(ExpectTimeout)), "2.5");
    EXPECT_EQ(WindowTextOf(Control(Monitor)), "Show the board's output after upload");
    EXPECT_FALSE(IsWindowEnabled(Control(MonitorStop)));
    EXPECT_FALSE(IsWindowEnabled(Control(ResetButton)));
    // Setting values through the console's methods reports nothing; only user actions produce
    // events.
    EXPECT_TRUE(events.monitor.empty());

    // Stop and Reset become enabled once monitoring is on.
    console.SetMonitoring(true);
    EXPECT_TRUE(IsWindowEnabled(Control(MonitorStop)));
    EXPECT_TRUE(IsWindowEnabled(Control(ResetButton)));
    // The box starts checked, so this click turns it off and reports "off".
    Click(Monitor);
    // CB_SETCURSEL does not notify the parent, so the test sends the CBN_SELCHANGE that a user's
    // pick would produce.
    SendMessageW(Control(MonitorRate), CB_SETCURSEL, 0, 0);
    SendMessageW(console.Handle(), WM_COMMAND, MAKEWPARAM(MonitorRate, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control(MonitorRate)));
    // Setting an edit control's text raises EN_CHANGE, which the window reports as the "expect"
    // and "within" events.
    SetWindowTextW(Control(ExpectText), L"ok");
    SetWindowTextW(Control(ExpectTimeout), L"3");
    Click(ResetButton);
    Click(MonitorStop);
    PumpMessages();
    EXPECT_EQ(events.monitor,
              (std::vector<std::string>{"off", "rate 9600", "expect ok", "within 3", "reset", "stop"}));
}

TEST_F(ConsoleWindowTest, ShowsNotesAndOutputAsATerminalWouldAndStartsAfreshOnBegin) {
    Begin();
    console.AppendNote("avrdude -v -patmega328p");
    // The carriage return lets the next output overwrite "Reading | ##", and the character split
    // across two calls is joined. The log therefore shows the note and the Writing line only.
    console.AppendOutput("Reading | ##\r");
    console.AppendOutput("Writing | ####\xC3");
    console.AppendOutput("\xA9\n");
    EXPECT_EQ(WindowTextOf(Control(Log)), "avrdude -v -patmega328p\r\nWriting | ####\u00E9\r\n");
    // A second Begin empties the log.
    Begin();
    EXPECT_EQ(WindowTextOf(Control(Log)), "");
}

TEST_F(ConsoleWindowTest, AFloodStaysBounded) {
    Begin();
    // 12 pieces of 500 lines make 6000 lines. The log control must stay at 5000 lines or fewer and
    // still match the console's own text.
    for (int piece = 0; piece < 12; ++piece) {
        std::string chunk;
        for (int line = 0; line < 500; ++line)
            chunk += "line " + std::to_string(piece * 500 + line) + "\n";
        console.AppendOutput(chunk);
    }
    EXPECT_LE(SendMessageW(Control(Log), EM_GETLINECOUNT, 0, 0), 5000);
    EXPECT_EQ(Narrow(console.LogText()), WindowTextOf(Control(Log)));
}

TEST_F(ConsoleWindowTest, ShowsTheStageAndABusyBarWhileThereIsNoPercent) {
    Begin();
    HWND bar = Control(Progress);
    // A percent sets the bar's position with marquee style off. A value of −1 means no percent is
    // known, and it switches the bar to marquee.
    console.SetProgress("Writing", 42);
    EXPECT_EQ(WindowTextOf(Control(Stage)), "Writing");
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 42);
    EXPECT_FALSE(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
    console.SetProgress("Connecting", -1);
    EXPECT_EQ(WindowTextOf(Control(Stage)), "Connecting");
    EXPECT_TRUE(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
}

TEST_F(ConsoleWindowTest, TheButtonAndEscapeReportToThePresenter) {
    Begin();
    console.SetStopOrCloseCaption("Close");
    EXPECT_EQ(WindowTextOf(Control(FinishButton)), "Close");
    Click(FinishButton);
    EXPECT_EQ(events.stopOrClose, 1);
    // Escape reaches the presenter once from the log and once as IDCANCEL, giving 2 events.
    // Neither hides the window; only Hide does, and Hide is not reported as a close.
    PressEscapeInTheLog();
    SendMessageW(console.Handle(), WM_COMMAND, IDCANCEL, 0); // Escape on a button, through the dialog keys
    EXPECT_EQ(events.escapes, 2);
    EXPECT_TRUE(Visible());
    console.Hide();
    EXPECT_FALSE(Visible());
    EXPECT_EQ(events.closes, 0);
}

TEST_F(ConsoleWindowTest, ClosingItDuringARunTellsThePresenterAndKeepsTheLog) {
    Begin();
    console.AppendOutput("kept");
    // WM_CLOSE during a run hides the window without destroying it, so the handle stays valid and
    // the log keeps its text.
    SendMessageW(console.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(events.closes, 1);
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(IsWindow(console.Handle()));
    EXPECT_EQ(WindowTextOf(Control(Log)), "kept");
}

TEST_F(ConsoleWindowTest, TheVerifyCheckBoxTellsThePresenter) {
    Begin();
    // Each click flips the box and reports its new state: checked first, then unchecked.
    Click(Verify);
    Click(Verify);
    EXPECT_EQ(events.verify, (std::vector<bool>{true, false}));
}

TEST_F(ConsoleWindowTest, CopyPutsTheWholeLogOnTheClipboard) {
    Begin();
    console.AppendNote("avrdude -v");
    console.AppendOutput("\xE2\x9C\x93 done");
    Click(CopyButton);
    // The clipboard is read as UTF-16 text. The data is locked only long enough to copy it into a
    // std::wstring.
    ASSERT_TRUE(OpenClipboard(console.Handle()));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    // If no text is on the clipboard, the placeholder makes the comparison fail with a readable
    // value rather than a null read.
    const std::wstring copied = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"<nothing>";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(copied, L"avrdude -v\r\n\u2713 done");
}

TEST_F(ConsoleWindowTest, SaveLogWritesUtf8WithCrlfLineEnds) {
    testing::ScratchFolder folder;
    Begin();
    console.AppendNote("avrdude -v");
    // The note and the bare \n in the output both come out as CRLF in the file.
    console.AppendOutput("Writing | ##\n\xE2\x9C\x93");
    const auto path = folder.Path() / L"saved.log";
    ASSERT_TRUE(console.SaveLog(path.wstring()));
    std::ifstream in(path, std::ios::binary);
    // The file is read in binary, so no line-end translation can hide whether CRLF was written.
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, "avrdude -v\r\nWriting | ##\r\n\xE2\x9C\x93");
    // A path inside a folder that does not exist makes SaveLog return false.
    EXPECT_FALSE(console.SaveLog((folder.Path() / L"no such folder" / L"x.log").wstring()));
}

// Polls for up to 200 × 50 ms, about 10 seconds, for a visible window of the system's standard
// dialog class. It returns null if none appears.
HWND WaitForSaveDialog() {
    for (int tries = 0; tries < 200; ++tries) {
        HWND dialog = FindWindowW(L"#32770", nullptr);
        if (dialog && IsWindowVisible(dialog))
            return dialog;
        Sleep(50);
    }
    return nullptr;
}

TEST_F(ConsoleWindowTest, SaveLogProposesTheGivenNameAndSavesWhereTheUserSays) {
    constexpr int kFileNameBox = 0x47C; // cmb13: the file name field
    testing::ScratchFolder folder;
    Begin();
    console.AppendOutput("done\n");
    const std::wstring target = (folder.Path() / L"chosen.log").wstring();
    std::wstring proposed;
    // The save dialog is modal, and Click blocks inside its loop, so a second thread plays the
    // user: it reads the proposed name, types the target path and presses OK.
    std::thread user([&] {
        HWND dialog = WaitForSaveDialog();
        if (!dialog)
            return;
        wchar_t name[512] = L"";
        GetDlgItemTextW(dialog, kFileNameBox, name, 512);
        proposed = name;
        SetDlgItemTextW(dialog, kFileNameBox, target.c_str());
        // Posting rather than sending keeps this thread from waiting on the dialog's thread.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    Click(SaveLogButton); // returns once the dialog is done
    // The thread is joined before proposed is read, because the thread writes it.
    user.join();
    EXPECT_EQ(proposed, L"trevanic-uno-2026-01-02-030405.log");
    std::ifstream in(std::filesystem::path(target), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, "done\r\n");
}

TEST_F(ConsoleWindowTest, OpensInsideTheWorkAreaOfItsOwnersMonitor) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    // The owner is moved near the bottom-right corner of the work area. A console placed by the
    // owner would spill past the edges, so it must be moved back inside.
    SetWindowPos(owner, nullptr, work.right - 100, work.bottom - 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    console.SetOwner(owner);
    Begin();
    RECT frame;
    GetWindowRect(console.Handle(), &frame);
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.right, work.right);
    EXPECT_LE(frame.bottom, work.bottom);
    // Fitting inside must not come from shrinking: the window must still be more than 400 pixels
    // wide.
    EXPECT_GT(frame.right - frame.left, 400);
    DestroyWindow(owner);
}

TEST_F(ConsoleWindowTest, ResizingKeepsTheButtonsInsideAndTheLogBetween) {
    Begin();
    SetWindowPos(console.Handle(), nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(console.Handle(), &client);
    RECT finish;
    RECT log;
    GetWindowRect(Control(FinishButton), &finish);
    GetWindowRect(Control(Log), &log);
    // With a count of 2, MapWindowPoints converts both corners of the RECT from screen to client
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, console.Handle(), reinterpret_cast<POINT*>(&finish), 2);
    MapWindowPoints(HWND_DESKTOP, console.Handle(), reinterpret_cast<POINT*>(&log), 2);
    // The Finish button must sit within 20 pixels of the right edge. The log ends above the button
    // and spans nearly the whole width.
    EXPECT_LE(finish.right, client.right);
    EXPECT_GT(finish.right, client.right - 20);
    EXPECT_LE(finish.bottom, client.bottom);
    EXPECT_LT(log.bottom, finish.top);
    EXPECT_GT(log.right - log.left, client.right - 40);
}

} // namespace
} // namespace trevanic::win32
