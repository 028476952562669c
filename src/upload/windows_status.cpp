// SPDX-License-Identifier: MIT
#include "upload/windows_status.h"

#include <cstdio>
#include <string_view>

namespace trevanic {

namespace {

// WindowsStatusText searches this table from start to end, and each entry whose status matches
// appends its name. The statuses listed are distinct, so at most one name is added.
constexpr struct {
    std::uint32_t status;
    std::string_view name;
} kStatusNames[] = {
    {0xC0000005, "access violation"},          {0xC0000017, "out of memory"},
    {0xC000001D, "illegal instruction"},       {0xC000007B, "not a valid Windows program"},
    {0xC0000094, "division by zero"},          {0xC00000FD, "stack overflow"},
    {0xC0000135, "a DLL it needs is missing"}, {0xC0000139, "a DLL it needs is too old"},
    {0xC0000142, "a DLL failed to start"},     {0xC000013A, "stopped with Ctrl+C"},
    {0xC0000374, "heap corruption"},           {0xC0000409, "stack buffer overrun"},
};

} // namespace

bool IsWindowsErrorStatus(std::int32_t exitStatus) {
    // Only the top two bits decide. For example, -1 becomes 0xFFFFFFFF and counts, while
    // -2147483648 becomes 0x80000000, falls below the bound and does not count.
    return static_cast<std::uint32_t>(exitStatus) >= 0xC0000000u;
}

std::string WindowsStatusText(std::int32_t exitStatus) {
    const auto status = static_cast<std::uint32_t>(exitStatus);
    char hex[16];
    // Sixteen bytes hold "0x", eight upper-case digits and the terminator. The zero padding keeps
    // a small status at its full width, so 5 prints as 0x00000005.
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    std::string text = hex;
    for (const auto& known : kStatusNames) {
        if (known.status == status)
            text += " (" + std::string(known.name) + ")";
    }
    return text;
}

} // namespace trevanic
