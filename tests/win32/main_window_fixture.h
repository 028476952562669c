// SPDX-License-Identifier: MIT
// The main window opened with a scratch registry key for its settings, a fake port inventory and
// stand-in tools in a scratch application folder, and the ways a user drives it.
#pragma once

#include "fakes/fake_services.h"
#include "win32/control_ids.h"
#include "win32/file_tool_probe.h"
#include "win32/job_process_runner.h"
#include "win32/main_window.h"
#include "win32/message_loop.h"
#include "win32/registry_settings_store.h"
#include "win32/utf.h"
#include "win32/windows_system_facts.h"
#include "win32_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

namespace trevanic::win32::window_tests {

using namespace form1;
using namespace testing;

// Counts how often the window asks for the ports.
class CountingPortInventory : public trevanic::testing::FakePortInventory {
public:
    int calls = 0;

    std::vector<SerialPortEntry> ListPorts() override {
        ++calls;
        return FakePortInventory::ListPorts();
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"TREVANIC_TOOL_LOG", log.c_str());
        SetEnvironmentVariableW(L"TREVANIC_TOOL_EXIT", L"0");
        ports.ports = {{"COM3", "USB-SERIAL CH340", std::nullopt}, {"COM4", "Arduino Uno", std::nullopt}};
    }

    void Open() {
        window = std::make_unique<MainWindow>(
            GetModuleHandleW(nullptr),
            MainWindowServices{settings, ports, dialog, runner, system, tools, monitor}, app.Utf8());
        ASSERT_TRUE(window->Create(SW_SHOWNORMAL));
        const auto handle = reinterpret_cast<INT_PTR>(window->Handle());
        SetEnvironmentVariableW(L"TREVANIC_TOOL_WINDOW", std::to_wstring(handle).c_str());
        PumpMessages();
    }

    HWND Control(int id) const { return window->Control(id); }
    std::string Text(int id) const { return WindowTextOf(Control(id)); }
    bool Visible(int id) const { return IsWindowVisible(Control(id)) != FALSE; }
    int Width(int id) const { return WindowSizeOf(Control(id)).cx; }

    // Where the control stands in the window's client area, in pixels.
    RECT Bounds(int id) const {
        RECT bounds;
        GetWindowRect(Control(id), &bounds);
        MapWindowPoints(HWND_DESKTOP, window->Handle(), reinterpret_cast<POINT*>(&bounds), 2);
        return bounds;
    }

    void Focus(int id) {
        SetFocus(Control(id));
        PumpMessages();
    }

    // Picks a port from the list and moves on to the board box, as the window expects.
    void ChoosePort(int index) {
        Focus(Combo1);
        SendMessageW(Control(Combo1), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Focus(Combo2);
    }

    void ChooseBoard(int index) {
        SendMessageW(Control(Combo2), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(Combo2, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Control(Combo2)));
        PumpMessages();
    }

    // Presses a key in the control that has the focus, served as the program's loop serves it.
    void PressKey(WPARAM key) {
        HWND target = GetFocus();
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ServeMessage(message);
    }

    void Click(int id) {
        SendMessageW(Control(id), BM_CLICK, 0, 0);
        PumpMessages();
    }

    void Close() {
        SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
        PumpMessages();
    }

    bool Running() const { return window->Presenter().IsRunning(); }

    // Presses Upload and serves the window until the run has ended.
    void Upload() {
        Click(Command1);
        EXPECT_TRUE(PumpUntil([&] { return !Running(); })) << "the upload never ended";
    }

    // Starts the sleeping tool as the upload's avrdude and waits until it runs; its process id.
    DWORD StartSleepingUpload() {
        InstallStandInTool(app.Path(), "sleeping_tool", "tools\\avrdude.exe");
        PrepareUpload(0, "blink.hex");
        Click(Command1);
        const auto log = [&] { return Narrow(window->Console().LogText()); };
        PumpUntil([&] { return log().find("sleeping ") != std::string::npos; });
        const auto at = log().find("sleeping ");
        return at == std::string::npos ? 0 : static_cast<DWORD>(std::stoul(log().substr(at + 9)));
    }

    bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

    // A file chosen through the browse button for a board on the first port.
    void PrepareUpload(int board, const std::string& title) {
        ChoosePort(0);
        ChooseBoard(board);
        dialog.answer = ChosenFile{"C:\\fw\\" + title, title};
        Click(Command3);
    }

    std::string PortTooltip() const { return TooltipOf(Combo1); }

    std::string TooltipOf(int id) const {
        wchar_t text[4096] = L""; // room for an explanation with the checks under it
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = window->Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
        tool.lpszText = text;
        SendMessageW(window->Tooltips(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
        return Narrow(text);
    }

    // The colour the label's text is drawn in, as the window hands it to the label.
    COLORREF StatusColour() const {
        HDC dc = CreateCompatibleDC(nullptr);
        SendMessageW(window->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Control(Label1)));
        const COLORREF colour = GetTextColor(dc);
        DeleteDC(dc);
        return colour;
    }

    ScratchRegistryKey key;
    RegistrySettingsStore settings{HKEY_CURRENT_USER, key.Path()};
    CountingPortInventory ports;
    trevanic::testing::FakeFileDialog dialog;
    FileToolProbe tools;
    trevanic::testing::FakeSerialMonitor monitor;
    WindowsSystemFacts system;
    ScratchFolder app;
    JobProcessRunner runner{GetModuleHandleW(nullptr)};
    std::filesystem::path log = app.Path() / L"tool.log";
    std::unique_ptr<MainWindow> window;
};

} // namespace trevanic::win32::window_tests
