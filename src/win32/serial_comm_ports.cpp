// SPDX-License-Identifier: MIT
#include "win32/serial_comm_ports.h"

#include "win32/scoped_handles.h"
#include "win32/utf.h"

#include <windows.h>

namespace trevanic::win32 {

namespace {

// The byte count RegEnumValueW reports can take in terminators, so the text is cut to that many
// characters and trailing nulls are dropped: 10 bytes holding COM3 and a null give COM3.
std::wstring StringData(const std::wstring& data, DWORD bytes) {
    std::wstring text = data.substr(0, bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

} // namespace

std::vector<std::string> SerialCommPorts() {
    std::vector<std::string> ports;
    ScopedRegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      key.Receive()) != ERROR_SUCCESS)
        return ports; // no serial driver has published a port
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return ports;
    // The longest name is counted in characters without its terminator and the longest data in
    // bytes, so one character is added to each for the terminator.
    std::wstring name(longestName + 1, L'\0');
    std::wstring data(longestData / sizeof(wchar_t) + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        // Both lengths are in-out and shrink to what was read, so they are reset to the full
        // buffers on every pass.
        auto nameLength = static_cast<DWORD>(name.size());
        auto dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        const LSTATUS status = RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // Failed entries, including values grown since the sizes were taken, and values that are
        // not REG_SZ are skipped rather than ending the listing.
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const std::wstring port = StringData(data, dataBytes);
        if (!port.empty())
            ports.push_back(Narrow(port));
    }
    return ports;
}

} // namespace trevanic::win32
