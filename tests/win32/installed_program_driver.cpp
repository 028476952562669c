// SPDX-License-Identifier: MIT
// Plays a user of the installed program: starts it (from its Start menu shortcut), types the
// port, picks the Uno, types the firmware's path, presses Upload and waits for the verdict, then
// closes the window. It writes the firmware itself and checks the simulated board's flash after.
//   installed_program_driver <shortcut or trevanic.exe> <COM port> <board's flash file> <scratch folder>
// Exit 0 when "Upload OK" was shown and the board holds the file.
#include "win32/control_ids.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace trevanic::win32::form1;

// The flash file is compared with the image padded with 0xFF up to kFlashSize: 5000 image bytes,
// then 27768 bytes of 0xFF.
constexpr std::size_t kImageSize = 5000;
constexpr std::size_t kFlashSize = 32 * 1024;

std::vector<std::uint8_t> Image() {
    std::vector<std::uint8_t> image(kImageSize);
    // A fixed seed and a linear congruential step give the same bytes on every run. Each byte is
    // the state's top 8 bits.
    std::uint32_t state = 2024;
    for (auto& byte : image) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

// Writes data records of up to 16 bytes, each with the count, a 16-bit address (high byte first),
// type 0, the data and a checksum. 5000 bytes make 312 full records and one of 8 bytes. Every
// address is below 65536, so no extended-address record is needed.
void WriteIntelHex(const std::filesystem::path& path, const std::vector<std::uint8_t>& image) {
    std::ofstream out(path, std::ios::binary);
    char field[3];
    for (std::size_t offset = 0; offset < image.size(); offset += 16) {
        const std::size_t count = std::min<std::size_t>(16, image.size() - offset);
        std::vector<std::uint8_t> record{static_cast<std::uint8_t>(count),
                                         static_cast<std::uint8_t>(offset >> 8),
                                         static_cast<std::uint8_t>(offset), 0};
        record.insert(record.end(), image.begin() + static_cast<std::ptrdiff_t>(offset),
                      image.begin() + static_cast<std::ptrdiff_t>(offset + count));
        unsigned sum = 0;
        out << ':';
        for (const auto byte : record) {
            std::snprintf(field, sizeof field, "%02X", byte);
            out << field;
            sum += byte;
        }
        // The checksum is the low byte of the negated sum, so all the bytes of a record, the
        // checksum included, add up to zero modulo 256.
        std::snprintf(field, sizeof field, "%02X", static_cast<std::uint8_t>(-sum));
        out << field << "\r\n";
    }
    out << ":00000001FF\r\n";
}

HWND WaitForMainWindow() {
    // Waits up to 400 × 50 ms, about 20 seconds, for the window to exist and be visible.
    for (int tries = 0; tries < 400; ++tries) {
        if (HWND window = FindWindowW(L"Trevanic.Form1", nullptr); window && IsWindowVisible(window))
            return window;
        Sleep(50);
    }
    return nullptr;
}

// WM_GETTEXT is carried across processes; GetWindowText would not ask another program's control.
std::wstring TextOf(HWND control) {
    wchar_t text[512] = L"";
    // The buffer holds 512 wide characters, and longer text comes back cut short.
    SendMessageW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

// Sends the notification a control would send its parent, with the control's handle in lParam,
// because changing a control by message does not notify the parent.
void Command(HWND window, int id, int code) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

int Fail(const std::wstring& why) {
    std::fwprintf(stderr, L"FAILED: %ls\n", why.c_str());
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5)
        return Fail(L"usage: installed_program_driver <shortcut or program> <COM port> <flash file> <scratch "
                    L"folder>");
    const std::wstring port = argv[2];
    const std::filesystem::path flash = argv[3];
    const std::filesystem::path firmware = std::filesystem::path(argv[4]) / L"blink test.hex";
    const auto image = Image();
    WriteIntelHex(firmware, image);

    // ShellExecuteW returns a value above 32 on success. Opening a shortcut this way starts the
    // program it points to.
    if (reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", argv[1], nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        return Fail(L"cannot start " + std::wstring(argv[1]));
    HWND window = WaitForMainWindow();
    if (!window)
        return Fail(L"no Trevanic window appeared");
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // SYNCHRONIZE access is enough to wait for the process. A null handle leaves ended false,
    // which is reported later.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);

    // The port is typed into the first combo's edit field. Then the first board is picked and its
    // change reported, the firmware path is typed, and Upload is pressed.
    SendMessageW(GetDlgItem(window, Combo1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(port.c_str()));
    SendMessageW(GetDlgItem(window, Combo2), CB_SETCURSEL, 0, 0);
    Command(window, Combo2, CBN_SELCHANGE);
    const std::wstring path = firmware.wstring();
    SendMessageW(GetDlgItem(window, Text4), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    Command(window, Command1, BN_CLICKED);

    std::wstring verdict;
    // Polls for up to 600 × 50 ms, about 30 seconds, for one of the three final statuses. If none
    // appears, verdict stays empty and the upload check fails.
    for (int tries = 0; tries < 600 && verdict.empty(); ++tries) {
        const std::wstring status = TextOf(GetDlgItem(window, Label1));
        if (status == L"Upload OK" || status == L"Upload failed" || status == L"Cancelled")
            verdict = status;
        Sleep(50);
    }
    // Posting the close keeps the driver from blocking on the window. The program then gets up to
    // 10 seconds to exit.
    PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (process)
        CloseHandle(process);

    std::wprintf(L"status: %ls\n", verdict.c_str());
    // The verdict is checked before the flash, and the flash before the program's exit, so the
    // first failure reported is the most telling.
    if (verdict != L"Upload OK")
        return Fail(L"the program showed \"" + verdict + L"\", not \"Upload OK\"");
    std::ifstream in(flash, std::ios::binary);
    std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto expected = image;
    expected.resize(kFlashSize, 0xFF);
    if (stored != expected)
        return Fail(L"the board does not hold the file (" + flash.wstring() + L")");
    if (!ended)
        return Fail(L"the program did not end after its window was closed");
    return 0;
}
