// SPDX-License-Identifier: MIT
// FormAbout read back from the screen: the pixels of the gradient and of the label over it.
#include "win32/about_window.h"

#include "ui/about_text.h"
#include "ui/application_facts.h"
#include "ui/fade_bands.h"
#include "win32/twips.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trevanic::win32 {
namespace {

using testing::ClientSize;
using testing::PumpMessages;

class AboutWindowTest : public ::testing::Test {
protected:
    // Shows the window with a null argument and paints it before any pixel is read.
    void SetUp() override {
        about.Show(nullptr);
        ASSERT_TRUE(about.Handle());
        Repaint();
    }

    // Pumping handles pending size and paint messages, and UpdateWindow then paints the window and
    // its label at once, so GetPixel sees finished drawing.
    void Repaint() {
        PumpMessages();
        UpdateWindow(about.Handle());
        UpdateWindow(about.Label());
    }

    // Reads one pixel in client coordinates through a fresh window DC, which is released on every
    // call.
    COLORREF Pixel(int x, int y) const {
        HDC dc = GetDC(about.Handle());
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(about.Handle(), dc);
        return colour;
    }

    // Resizes the window so that its client area has the given size.
    void ResizeClient(int width, int height) {
        // AdjustWindowRectEx grows the wanted client rectangle to the outer size for the window's
        // style, with no menu and no extended style; SetWindowPos applies that size and keeps the
        // position and z-order.
        RECT frame{0, 0, width, height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(about.Handle(), GWL_STYLE)), FALSE,
                           0);
        SetWindowPos(about.Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        Repaint();
    }

    // Every band, read at the left edge where no text stands, has the core's colour.
    void ExpectBandsOfTheCore() {
        // Bands are computed for the current client size. Bands with no rows are skipped, and each
        // band is read at its first row on the left and its last row on the right edge, since
        // bottom is exclusive.
        const SIZE client = ClientSize(about.Handle());
        const auto bands = FadeBands(client.cx, client.cy, kBlue, kBlack);
        for (std::size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].bottom > bands[i].top) {
                EXPECT_EQ(Pixel(2, bands[i].top), bands[i].colour) << "band " << i + 1 << " top";
                EXPECT_EQ(Pixel(client.cx - 1, bands[i].bottom - 1), bands[i].colour)
                    << "band " << i + 1 << " end";
            }
        }
    }

    AboutWindow about{GetModuleHandleW(nullptr)};
};

TEST_F(AboutWindowTest, ShowsTheFactsInItsCaptionAndLabel) {
    // The client size must equal the form's size in twips, converted at the default DPI.
    EXPECT_EQ(testing::WindowTextOf(about.Handle()), "Trevanic 1.0.1");
    EXPECT_EQ(testing::WindowTextOf(about.Label()), AboutText(kApplicationFacts));
    EXPECT_EQ(ClientSize(about.Handle()).cx, PixelsFromTwips(4695, kDefaultDpi));
    EXPECT_EQ(ClientSize(about.Handle()).cy, PixelsFromTwips(2445, kDefaultDpi));
}

TEST_F(AboutWindowTest, PaintsTheGradientFromBlueToNearlyBlack) {
    const SIZE client = ClientSize(about.Handle());
    EXPECT_EQ(Pixel(2, 0), RGB(0, 0, 255)) << "band 1";
    // The bottom row belongs to band 64 and is RGB(0, 0, 4), not pure black.
    EXPECT_EQ(Pixel(2, client.cy - 1), RGB(0, 0, 4)) << "band 64";
    ExpectBandsOfTheCore();
}

TEST_F(AboutWindowTest, ResizingRepaintsTheWholeGradientWithTheNewBandHeight) {
    ResizeClient(300, 160); // step 2.5: band 2 covers rows 2 to 4, band 3 rows 5 to 7
    EXPECT_EQ(Pixel(2, 2), RGB(0, 0, 251));
    EXPECT_EQ(Pixel(2, 4), RGB(0, 0, 251));
    EXPECT_EQ(Pixel(2, 5), RGB(0, 0, 247));
    // The bottom-right pixel lies in the last band, so the whole client area was repainted, not
    // only the part the resize uncovered.
    EXPECT_EQ(Pixel(299, 159), RGB(0, 0, 4));
    ExpectBandsOfTheCore();
}

TEST_F(AboutWindowTest, TheLabelsTextStandsOnTheGradient) {
    RECT label;
    GetWindowRect(about.Label(), &label);
    // MapWindowPoints turns the label's two screen corners, stored in the RECT as two POINTs, into
    // the window's client coordinates.
    MapWindowPoints(HWND_DESKTOP, about.Handle(), reinterpret_cast<POINT*>(&label), 2);
    const SIZE client = ClientSize(about.Handle());
    const auto bands = FadeBands(client.cx, client.cy, kBlue, kBlack);
    // The text is centred, so the label's left edge shows what lies behind the label.
    for (const auto& band : bands) {
        // Only the rows where the band and the label overlap are checked.
        for (int y = std::max(band.top, static_cast<int>(label.top));
             y < std::min(band.bottom, static_cast<int>(label.bottom)); ++y)
            EXPECT_EQ(Pixel(label.left + 1, y), band.colour) << "row " << y;
    }
    // Counts the label's pixels that exactly match the text colour; more than 100 means the text
    // was drawn.
    int textPixels = 0;
    for (int y = label.top; y < label.bottom; ++y) {
        for (int x = label.left; x < label.right; ++x)
            textPixels += Pixel(x, y) == kAboutTextColour;
    }
    EXPECT_GT(textPixels, 100) << "no text drawn in 0xC0C0";
}

TEST_F(AboutWindowTest, OpensOnceAndCloses) {
    HWND first = about.Handle();
    // Showing an open window again keeps its handle, while Close destroys it and clears Handle, so
    // the next Show creates a new visible window.
    about.Show(nullptr);
    EXPECT_EQ(about.Handle(), first);
    about.Close();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(about.Handle());
    about.Show(nullptr);
    EXPECT_TRUE(IsWindowVisible(about.Handle()));
}

} // namespace
} // namespace trevanic::win32
