// SPDX-License-Identifier: MIT
#include "win32_test_support.h"

#include "win32/utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

namespace trevanic::win32::testing {

namespace {

// Joins suite and test name with a dot and appends the process id, so one test run by two
// processes at once gets two names. Parameterized names contain '/', which would otherwise nest a
// registry key or folder.
std::wstring TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside a test";
    for (char& c : name) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    return Widen(name) + L"-" + std::to_wstring(GetCurrentProcessId());
}

// The path is cut to the length GetModuleFileNameW reports, so the buffer's trailing NULs never
// reach the path.
std::filesystem::path ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return std::filesystem::path(path).parent_path();
}

} // namespace

// One key per test and process below HKCU\Software\Trevanic tests, named by TestName.
ScratchRegistryKey::ScratchRegistryKey() : path_(L"Software\\Trevanic tests\\" + TestName()) {}

// Deletes the key with all its values and subkeys; the result is not checked, so a test that never
// wrote a value ends the same way.
ScratchRegistryKey::~ScratchRegistryKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

// Any value whose type is not REG_SZ reads as "<missing>", just like a value that does not exist.
std::string ScratchRegistryKey::Value(const std::string& name) const {
    wchar_t data[4096];
    DWORD bytes = sizeof data;
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, path_.c_str(), Widen(name).c_str(), RRF_RT_ANY, &type, data,
                     &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return "<missing>";
    // The byte count includes the terminating NUL: "1" is stored as 4 bytes, 4 / 2 - 1 = 1
    // character.
    return Narrow(std::wstring(data, bytes / sizeof(wchar_t) - 1));
}

void ScratchRegistryKey::SetValue(const std::string& name, const std::string& value) const {
    const std::wstring data = Widen(value);
    // The size passed includes the terminator: "1" gives (1 + 1) * 2 = 4 bytes, which Value reads
    // back as one character.
    RegSetKeyValueW(HKEY_CURRENT_USER, path_.c_str(), Widen(name).c_str(), REG_SZ, data.c_str(),
                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

ScratchFolder::ScratchFolder()
    : path_(std::filesystem::temp_directory_path() / (L"trevanic test " + TestName())) {
    // Clears whatever a previous run under the same name left, so each test starts from an empty
    // folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps the destructor from throwing when a file in the folder is
    // still open.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::Utf8() const {
    return Narrow(path_.wstring());
}

std::filesystem::path StandInTool(const std::string& name) {
    return ProgramFolder() / Widen(name + ".exe");
}

void InstallStandInTool(const std::filesystem::path& applicationFolder, const std::string& tool,
                        const std::string& relativePath) {
    const auto target = applicationFolder / Widen(relativePath);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(StandInTool(tool), target, std::filesystem::copy_options::overwrite_existing);
    // The parent tool looks for the sleeping tool beside itself.
    if (tool == "parent_tool")
        std::filesystem::copy_file(StandInTool("sleeping_tool"), target.parent_path() / L"sleeping_tool.exe",
                                   std::filesystem::copy_options::overwrite_existing);
}

void InstallRecordingTool(const std::filesystem::path& applicationFolder, const std::string& relativePath) {
    InstallStandInTool(applicationFolder, "recording_tool", relativePath);
}

// Lines are split at the first '=', so values may contain '='; lines without one are skipped.
// Every "arg" line is appended in order, while any other repeated key keeps its last value.
bool ReadToolRecord(const std::filesystem::path& log, ToolRecord& record) {
    std::ifstream in(log, std::ios::binary);
    if (!in)
        return false;
    record = {};
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "commandline")
            record.commandLine = value;
        else if (key == "arg")
            record.arguments.push_back(value);
        else
            record.facts[key] = value;
    }
    return true;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Messages are served before each check, so done() sees what the pending messages changed; a check
// that holds exactly at the deadline still returns true. Between checks it sleeps at most 10 ms or
// until input arrives.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (done())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool ProcessEnded(DWORD processId) {
    // Any failure to open, such as an id no process holds any more, counts as ended.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::string WindowTextOf(HWND window) {
    // One more unit for the terminator, then the text is cut to what GetWindowTextW copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle always starts at 0,0, so right and bottom are the width and height.
    return {client.right, client.bottom};
}

SIZE WindowSizeOf(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace trevanic::win32::testing
