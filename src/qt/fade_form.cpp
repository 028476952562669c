// SPDX-License-Identifier: MIT
#include "qt/fade_form.h"

#include "qt/colours.h"
#include "ui/fade_bands.h"

#include <QPainter>
#include <QWidget>

namespace trevanic::qt {

void FadeForm(QWidget& window, Colour ColStart, Colour ColEnd) {
    QPainter painter(&window);
    for (const FadeBand& band : FadeBands(window.width(), window.height(), ColStart, ColEnd)) {
        // A QRect built from two points includes both corners, so right and bottom are taken as
        // exclusive ends and stepped back by one: a band from 0 to 10 fills pixels 0 to 9.
        painter.fillRect(QRect(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1)),
                         ToQColor(band.colour));
    }
}

} // namespace trevanic::qt
