// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace trevanic::win32 {

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// A font of the given face and point size for a window shown at the given DPI.
Font CreatePointFont(const wchar_t* face, float points, bool bold, unsigned dpi);

} // namespace trevanic::win32
