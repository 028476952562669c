// SPDX-License-Identifier: MIT
#include "win32/open_file_dialog.h"

#include "win32/utf.h"

#include <windows.h>

#include <commdlg.h>

namespace trevanic::win32 {

namespace {

// Room for a path of the longest length Windows allows, so long paths are not refused.
constexpr DWORD kPathCapacity = 32768;

} // namespace

std::wstring DialogFilter() {
    std::wstring filter;
    for (const auto& entry : kFirmwareFilters) {
        filter += Widen(entry.description);
        filter += L'\0';
        filter += Widen(entry.pattern);
        filter += L'\0';
    }
    filter += L'\0';
    return filter;
}

std::optional<ChosenFile> OpenFileDialog::Open(const FileDialogRequest& request) {
    const std::wstring filter = DialogFilter();
    const std::wstring initialFolder = Widen(request.initialFolder);
    const std::wstring title = Widen(request.title);
    std::wstring path(kPathCapacity, L'\0');

    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = GetActiveWindow();
    record.hInstance = GetModuleHandleW(nullptr);
    record.lpstrFilter = filter.c_str();
    record.nFilterIndex = static_cast<DWORD>(request.filterIndex);
    record.lpstrFile = path.data();
    record.nMaxFile = kPathCapacity;
    record.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    record.lpstrTitle = title.c_str();
    record.Flags = 0;
    if (!GetOpenFileNameW(&record))
        return std::nullopt; // cancelled, or the dialog could not open

    path.resize(wcslen(path.c_str()));
    // The title is cut from the path itself, so the folder the core splits off always matches it.
    const std::wstring fileTitle = path.substr(record.nFileOffset);
    return ChosenFile{Narrow(path), Narrow(fileTitle)};
}

} // namespace trevanic::win32
