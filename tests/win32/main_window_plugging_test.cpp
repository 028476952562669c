// SPDX-License-Identifier: MIT
// What reaches the main window from outside: the system's messages about plugged and unplugged
// devices, and files dropped onto it.
#include "main_window_fixture.h"
#include "upload/board_table.h"

#include <dbt.h>
#include <shellapi.h>
#include <shlobj.h> // DROPFILES

#include <cstring>
#include <fstream>

namespace trevanic::win32 {
namespace {

using namespace window_tests;

class PluggingTest : public MainWindowTest {
protected:
    // The message the system broadcasts when a serial port comes or goes.
    void SendPortMessage(WPARAM event) {
        // Only the size and type are filled in; the port name stays zeroed, so the window cannot
        // rely on it.
        DEV_BROADCAST_PORT_W message{};
        message.dbcp_size = sizeof message;
        message.dbcp_devicetype = DBT_DEVTYP_PORT;
        SendMessageW(window->Handle(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&message));
    }

    void SendDeviceMessage(WPARAM event, DWORD deviceType) {
        DEV_BROADCAST_HDR message{};
        message.dbch_size = sizeof message;
        message.dbch_devicetype = deviceType;
        // A device type of 0 stands for a message that carries no data, the way
        // DBT_DEVNODES_CHANGED arrives, so lParam is 0.
        SendMessageW(window->Handle(), WM_DEVICECHANGE, event,
                     deviceType == 0 ? 0 : reinterpret_cast<LPARAM>(&message));
    }

    // Serves the window for longer than the wait after a device message.
    void ServeBeyondTheRefreshDelay() {
        // The predicate is never true, so the pump always runs the whole three refresh delays. Any
        // refresh the window has postponed will therefore have happened by the time the pump
        // returns.
        PumpUntil([] { return false; }, MainWindow::kPortRefreshDelayMs * 3);
    }

    // CB_GETCOUNT returns the number of entries in the port list.
    int ListedPorts() const { return static_cast<int>(SendMessageW(Control(Combo1), CB_GETCOUNT, 0, 0)); }

    // Drops files onto the window as the shell does: a DROPFILES block in global memory with the
    // paths after it, each ended by a zero and the list by another.
    void DropFiles(const std::vector<std::filesystem::path>& paths) {
        std::wstring list;
        // Each path ends with its own zero, and a second zero then ends the whole list. For the
        // paths a and b the block holds "a\0b\0\0".
        for (const auto& path : paths)
            list += path.wstring() + L'\0';
        list += L'\0';
        // The block is the DROPFILES header followed directly by the wide characters of the list,
        // zeros included.
        const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        // GHND gives moveable, zero-filled memory, so every header field not set below stays 0.
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        ASSERT_TRUE(memory);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        // pFiles is the list's offset from the start of the block, and fWide marks the paths as
        // UTF-16.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                    list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        // The message is posted rather than sent, so the window handles the drop inside the pump,
        // as it would handle a real drop.
        PostMessageW(window->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory),
                     0); // the window frees it
        PumpMessages();
    }

    std::filesystem::path MakeFile(const std::wstring& name) {
        const auto path = files.Path() / name;
        // The content only has to form a one-record hex file; the tests look at names and paths.
        std::ofstream(path) << ":00000001FF\n";
        return path;
    }

    // Dropped files are made in their own scratch folder, apart from the application folder.
    ScratchFolder files;
};

TEST_F(PluggingTest, ThePortListFollowsPluggingAndKeepsWhatTheUserChose) {
    Open();
    // Port index 1 is COM4, which is what the port box must still show after both refreshes.
    ChoosePort(1);
    ChooseBoard(0);
    dialog.answer = ChosenFile{"C:\\fw\\blink.hex", "blink.hex"};
    Click(Command3);

    // A third port plugs in, so the list must grow to three entries.
    ports.ports.push_back({"COM5", "USB-SERIAL CH340", UsbIds{0x1A86, 0x7523}});
    SendPortMessage(DBT_DEVICEARRIVAL);
    ASSERT_TRUE(PumpUntil([&] { return ListedPorts() == 3; }, 2000)) << "the plugged port never showed";
    // The refresh rebuilds the list but keeps the chosen port, its tooltip, the chosen board and
    // the chosen file.
    EXPECT_EQ(Text(Combo1), "COM4");
    EXPECT_EQ(PortTooltip(), "Arduino Uno");
    EXPECT_EQ(Text(Combo2), Boards()[0].listText);
    EXPECT_EQ(Text(Text4), "blink.hex");

    // Erasing the first entry, COM3, brings the list back to two entries while COM4 stays chosen.
    ports.ports.erase(ports.ports.begin()); // COM3 unplugged
    SendPortMessage(DBT_DEVICEREMOVECOMPLETE);
    ASSERT_TRUE(PumpUntil([&] { return ListedPorts() == 2; }, 2000)) << "the unplugged port stayed";
    EXPECT_EQ(Text(Combo1), "COM4");
    EXPECT_EQ(Text(Text4), "blink.hex");
}

TEST_F(PluggingTest, ALoneNewPortIsChosenForAnEmptyPortBox) {
    // The window opens with no port, so its port box starts out empty.
    ports.ports.clear();
    Open();
    ports.ports = {{"COM5", "USB-SERIAL CH340", UsbIds{0x1A86, 0x7523}}};
    SendDeviceMessage(DBT_DEVNODES_CHANGED, 0);
    ASSERT_TRUE(PumpUntil([&] { return Text(Combo1) == "COM5"; }, 2000));
    // For the lone new port, the tooltip shows its description on the first line and, on the
    // second, the text the window gives for its USB ids.
    EXPECT_EQ(PortTooltip(), "USB-SERIAL CH340\nCH340 USB serial (Nano clones, NodeMCU v3)");

    // Two at once: which one is the board is the user's choice.
    ports.ports.clear();
    SendDeviceMessage(DBT_DEVNODES_CHANGED, 0);
    ASSERT_TRUE(PumpUntil([&] { return ListedPorts() == 0; }, 2000));
    // The box is emptied again so that the next arrival meets an empty port box.
    SetWindowTextW(Control(Combo1), L"");
    ports.ports = {{"COM5", "", std::nullopt}, {"COM6", "", std::nullopt}};
    SendDeviceMessage(DBT_DEVNODES_CHANGED, 0);
    ASSERT_TRUE(PumpUntil([&] { return ListedPorts() == 2; }, 2000));
    // With two new ports the box stays empty rather than guessing which port is the board.
    EXPECT_EQ(Text(Combo1), "");
}

struct DeviceMessages {
    const char* what;
    std::vector<std::pair<WPARAM, DWORD>> messages; // event and device type (0: no data)
    // The number of port inventory calls the messages must cause, after the refresh delay has
    // passed.
    int refreshes;
};

TEST_F(PluggingTest, PortMessagesAskForThePortsOnceAndOtherDevicesNotAtAll) {
    const DeviceMessages cases[] = {
        {"one change of the device tree", {{DBT_DEVNODES_CHANGED, 0}}, 1},
        {"a burst as a hub with adapters comes in",
         {{DBT_DEVNODES_CHANGED, 0},
          {DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT},
          {DBT_DEVNODES_CHANGED, 0},
          {DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT},
          {DBT_DEVNODES_CHANGED, 0}},
         1},
        {"a port taken out", {{DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT}}, 1},
        {"a memory stick", {{DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME}}, 0},
        {"a question before removal", {{DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_PORT}}, 0},
    };
    Open();
    for (const auto& c : cases) {
        // The inventory fake keeps counting from Open onward, so each case is measured as a
        // difference from this starting count.
        const int before = ports.calls;
        for (const auto& [event, type] : c.messages) {
            if (type == DBT_DEVTYP_PORT)
                SendPortMessage(event);
            else
                SendDeviceMessage(event, type);
        }
        // Waiting past the delay makes any postponed refresh happen before the count is read.
        ServeBeyondTheRefreshDelay();
        EXPECT_EQ(ports.calls - before, c.refreshes) << c.what;
    }
}

TEST_F(PluggingTest, AnOpenPortListIsRefreshedOnlyOnceItCloses) {
    Open();
    ChoosePort(0);
    // Opening the drop-down list stands in for a user who is looking at the list with the pointer
    // over it.
    SendMessageW(Control(Combo1), CB_SHOWDROPDOWN, TRUE, 0);
    PumpMessages();
    ASSERT_TRUE(SendMessageW(Control(Combo1), CB_GETDROPPEDSTATE, 0, 0)) << "the list did not open";
    const int before = ports.calls;
    ports.ports.push_back({"COM5", "", std::nullopt});
    SendDeviceMessage(DBT_DEVNODES_CHANGED, 0);
    ServeBeyondTheRefreshDelay();
    // While the list is open, the refresh is held back and the list keeps its two entries.
    EXPECT_EQ(ports.calls, before) << "the list changed under the user's pointer";
    EXPECT_EQ(ListedPorts(), 2);

    SendMessageW(Control(Combo1), CB_SHOWDROPDOWN, FALSE, 0);
    // Closing the list lets the held-back refresh run exactly once, which adds the third port.
    ASSERT_TRUE(PumpUntil([&] { return ListedPorts() == 3; }, 2000));
    EXPECT_EQ(ports.calls, before + 1);
}

TEST_F(PluggingTest, ADroppedFileIsTakenAsIfChosenAndFlashed) {
    InstallRecordingTool(app.Path(), "tools\\avrdude.exe");
    // A configuration file sits beside the tool; the recording tool itself never reads it.
    std::ofstream(app.Path() / L"tools" / L"avrdude.conf") << "# the recording tool reads no configuration\n";
    // The non-ASCII ü carries the name through wide paths, the box's text and the UTF-8 values in
    // the settings.
    const auto file = MakeFile(L"blink \u00fc.hex");
    Open();
    ChoosePort(0);
    ChooseBoard(0);
    DropFiles({file});
    EXPECT_EQ(Text(Text4), "blink \u00fc.hex");
    // As after browsing, the folder goes to Path and the bare file name goes to File.
    EXPECT_EQ(key.Value("Path"), files.Utf8());
    EXPECT_EQ(key.Value("File"), "blink \u00fc.hex");

    Upload();
    ToolRecord record;
    ASSERT_TRUE(ReadToolRecord(log, record)) << "the tool did not run";
    // The tool receives the dropped file's full path, converted to UTF-8.
    EXPECT_EQ(record.arguments.back(), "-Uflash:w:" + Narrow(file.wstring()) + ":i");
}

TEST_F(PluggingTest, ADroppedFileSetsTheStartAddressOfABinFile) {
    const auto file = MakeFile(L"master_v2_1.bin");
    Open();
    ChoosePort(0);
    ChooseBoard(2);
    // An earlier address is typed in first so that the drop has to overwrite it.
    SetWindowTextW(Control(Text1), L"0x2000");
    DropFiles({file});
    EXPECT_EQ(Text(Text4), "master_v2_1.bin");
    // The dropped .bin file sets the start address to 0x1000, just as browsing to it does.
    EXPECT_EQ(Text(Text1), "0x1000");
}

TEST_F(PluggingTest, AFolderOrSeveralFilesDroppedAreLeftAlone) {
    const auto first = MakeFile(L"one.hex");
    const auto second = MakeFile(L"two.hex");
    // There are two drops: one made of the scratch folder alone, and one made of two files
    // together.
    const std::vector<std::vector<std::filesystem::path>> drops = {{files.Path()}, {first, second}};
    Open();
    ChoosePort(0);
    ChooseBoard(0);
    for (const auto& drop : drops) {
        DropFiles(drop);
        EXPECT_EQ(Text(Text4), "") << drop.size() << " item(s)";
        // "<missing>" is what the settings key reports for a value that was never written, so the
        // drop stored nothing.
        EXPECT_EQ(key.Value("File"), "<missing>") << drop.size() << " item(s)";
    }
}

} // namespace
} // namespace trevanic::win32
