// SPDX-License-Identifier: MIT
#include "win32/fade_form.h"

#include "ui/fade_bands.h"

namespace trevanic::win32 {

void FadeForm(HWND window, COLORREF colStart, COLORREF colEnd) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    // GetClientRect always gives a left and top of 0, so right and bottom are the client area's
    // width and height in pixels.
    for (const FadeBand& band : FadeBands(client.right, client.bottom, colStart, colEnd)) {
        const RECT area{band.left, band.top, band.right, band.bottom};
        HBRUSH brush = CreateSolidBrush(band.colour);
        FillRect(dc, &area, brush);
        // FillRect does not select the brush into the DC, so each band's brush can be deleted as
        // soon as its band is filled.
        DeleteObject(brush);
    }
    ReleaseDC(window, dc);
}

} // namespace trevanic::win32
