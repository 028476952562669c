// SPDX-License-Identifier: MIT
// Every caption the status label can show fits it whole at the usual scales: the label keeps the
// size the window always gave it.
#include "ui/status_captions.h"
#include "win32/main_window_layout.h"
#include "win32/point_font.h"
#include "win32/twips.h"
#include "win32/utf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trevanic::win32 {
namespace {

float StatusLabelWidth() {
    const auto* label = std::find_if(std::begin(form1::kPlacements), std::end(form1::kPlacements),
                                     [](const form1::Placement& p) { return p.id == form1::Label1; });
    return label->width;
}

TEST(StatusCaptions, FitTheLabelWholeAt96120And144Dpi) {
    HDC screen = GetDC(nullptr);
    for (const unsigned dpi : {96u, 120u, 144u}) {
        // As the window makes the label's font for its DPI.
        const ScopedFont font = CreatePointFont(L"MS Sans Serif", 12, true, dpi);
        HGDIOBJ before = SelectObject(screen, font.Get());
        const int room = PixelsFromTwips(StatusLabelWidth(), dpi);
        for (const std::string& caption : WidestStatusCaptions()) {
            const std::wstring text = Widen(caption);
            SIZE size{};
            GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
            EXPECT_LE(size.cx, room) << '"' << caption << "\" at " << dpi << " DPI";
        }
        SelectObject(screen, before);
    }
    ReleaseDC(nullptr, screen);
}

} // namespace
} // namespace trevanic::win32
