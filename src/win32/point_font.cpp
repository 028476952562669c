// SPDX-License-Identifier: MIT
#include "win32/point_font.h"

#include "win32/twips.h"

namespace trevanic::win32 {

namespace {

LOGFONTW PointFont(const wchar_t* face, float points, bool bold, unsigned dpi) {
    LOGFONTW font{};
    // A negative lfHeight asks for the character height rather than the cell height, in pixels at
    // the given DPI.
    font.lfHeight = -PixelsFromPoints(points, dpi);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // With DEFAULT_CHARSET the mapper chooses by face name and does not hold to one character set.
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    // lstrcpynW cuts a longer face name to LF_FACESIZE characters, counting the terminating NUL.
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

} // namespace

ScopedFont CreatePointFont(const wchar_t* face, float points, bool bold, unsigned dpi) {
    const LOGFONTW font = PointFont(face, points, bold, dpi);
    // CreateFontIndirectW returns null on failure, and that null is what the ScopedFont holds.
    return ScopedFont(CreateFontIndirectW(&font));
}

// Where Consolas is missing the font mapper picks another face of fixed pitch.
ScopedFont CreateFixedPitchFont(float points, unsigned dpi) {
    LOGFONTW font = PointFont(L"Consolas", points, false, dpi);
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    return ScopedFont(CreateFontIndirectW(&font));
}

} // namespace trevanic::win32
