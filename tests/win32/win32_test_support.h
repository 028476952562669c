// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace trevanic::win32::testing {

// A registry key below HKEY_CURRENT_USER that only this test uses; it is deleted afterwards.
class ScratchRegistryKey {
public:
    ScratchRegistryKey();
    ~ScratchRegistryKey();
    ScratchRegistryKey(const ScratchRegistryKey&) = delete;
    ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

    const std::wstring& Path() const { return path_; }
    // The string value as the registry holds it; "<missing>" when there is none.
    std::string Value(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value) const;

private:
    std::wstring path_;
};

// A folder in the temporary folder that only this test uses, with a space in its name so that
// quoting matters; it is deleted afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string Utf8() const;

private:
    std::filesystem::path path_;
};

// How the recording tool was started, read from its record.
struct ToolRecord {
    std::string commandLine;
    std::vector<std::string> arguments; // argv as the tool's own runtime split it, program first
    std::map<std::string, std::string> facts;
};

// Where a stand-in tool was built: beside the tests.
std::filesystem::path StandInTool(const std::string& name);
// Places a stand-in tool under a name the upload runs, for example tools\avrdude.exe.
void InstallStandInTool(const std::filesystem::path& applicationFolder, const std::string& tool,
                        const std::string& relativePath);
void InstallRecordingTool(const std::filesystem::path& applicationFolder, const std::string& relativePath);
// The record the recording tool leaves, if it ran.
bool ReadToolRecord(const std::filesystem::path& log, ToolRecord& record);

// Serves every message waiting for this thread, as a message loop would between events.
void PumpMessages();
// Serves messages as a message loop would until done() holds; false when it did not within the
// time.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
// Whether the process with this id has ended (or never was).
bool ProcessEnded(DWORD processId);

std::string WindowTextOf(HWND window);
SIZE ClientSize(HWND window);
SIZE WindowSizeOf(HWND window);

} // namespace trevanic::win32::testing
