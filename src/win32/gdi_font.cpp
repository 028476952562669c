// SPDX-License-Identifier: MIT
#include "win32/gdi_font.h"

#include "win32/twips.h"

namespace trevanic::win32 {

Font CreatePointFont(const wchar_t* face, float points, bool bold, unsigned dpi) {
    LOGFONTW font{};
    // A negative height asks GDI to match the character height rather than the cell height, which
    // is how point sizes are measured.
    font.lfHeight = -PointsToPixels(points, dpi);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    // lstrcpynW truncates a longer face name to fit LF_FACESIZE and always ends it with a NUL.
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return Font(CreateFontIndirectW(&font));
}

} // namespace trevanic::win32
