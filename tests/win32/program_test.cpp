// SPDX-License-Identifier: MIT
// trevanic.exe itself, copied beside the tests by the build: its version information, its icon,
// and a start and close through its own message loop.
#include "ui/application_facts.h"
#include "win32/utf.h"
#include "win32_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <filesystem>
#include <vector>

namespace trevanic::win32 {
namespace {

// GetModuleFileNameW(nullptr, ...) names the running test executable. Resizing to the returned
// length drops the unused padding. trevanic.exe is then looked for in the same folder.
std::filesystem::path ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return std::filesystem::path(path).parent_path() / L"trevanic.exe";
}

// Reads one named string from the U.S. English, Unicode string table. A missing or empty value
// becomes "<missing>", so a failed expectation prints readable text instead of crashing.
std::string VersionString(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0)
        return "<missing>";
    // The pointer aims into block. Narrow copies the text out before block can go away.
    return Narrow(static_cast<const wchar_t*>(value));
}

TEST(Program, CarriesTheApplicationFactsInItsVersionInformation) {
    const std::wstring path = ProgramPath().wstring();
    // A size of zero means the file has no version resource, so the test stops here.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    EXPECT_EQ(VersionString(block, L"FileVersion"), "1.00.0001");
    EXPECT_EQ(VersionString(block, L"Comments"), kApplicationFacts.comments);
    EXPECT_EQ(VersionString(block, L"LegalCopyright"), kApplicationFacts.legalNotice);
    EXPECT_EQ(VersionString(block, L"ProductName"), kApplicationFacts.title);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG(low, high) puts major in the high word and minor in the low word. For version
    // 1.0.1, dwFileVersionMS is 0x00010000 and dwFileVersionLS is 0x00000001.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(kApplicationFacts.minor, kApplicationFacts.major));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(kApplicationFacts.revision, 0));
}

TEST(Program, HasAnIcon) {
    // With index -1 and no output arrays, ExtractIconExW returns the number of icons in the file.
    EXPECT_GE(ExtractIconExW(ProgramPath().wstring().c_str(), -1, nullptr, nullptr, 0), 1u);
}

HWND WaitForMainWindow(DWORD processId) {
    for (int tries = 0; tries < 200; ++tries) {
        HWND window = nullptr;
        // Walks every top-level window of this class, continuing from the previous match. It
        // accepts only one owned by the started process, so another running copy cannot be
        // mistaken for it.
        while ((window = FindWindowExW(nullptr, window, L"Trevanic.Form1", nullptr))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId && IsWindowVisible(window))
                return window;
        }
        Sleep(50);
    }
    return nullptr;
}

TEST(Program, StartsWithItsWindowAndEndsWhenItCloses) {
    std::wstring commandLine = L"\"" + ProgramPath().wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started));
    HWND window = WaitForMainWindow(started.dwProcessId);
    if (window) {
        EXPECT_EQ(testing::WindowTextOf(window), "Trevanic 1.0.1");
        // Closing the window is posted the way a user would close it. The process must then end by
        // itself within ten seconds with exit code 0.
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        ADD_FAILURE() << "no window appeared";
        // Killing the process with 99 keeps the wait from hanging and makes the exit-code check
        // fail visibly.
        TerminateProcess(started.hProcess, 99);
    }
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 10000), WAIT_OBJECT_0);
    // Starting at 1 keeps a failed GetExitCodeProcess call from passing as a clean exit.
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

} // namespace
} // namespace trevanic::win32
