// SPDX-License-Identifier: MIT
#include "qt/screen_place.h"

#include "ui/screen_geometry.h"

namespace trevanic::qt {

namespace {

// Copies x, y, width and height, in that order, into the double-based rectangle the shared screen
// geometry works in.
ScreenRect ToScreenRect(const QRect& r) {
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

} // namespace

QPoint PlaceCentredInside(const QRect& owner, const QSize& size, const QRect& area) {
    const ScreenRect place =
        CentredInside(ToScreenRect(owner), size.width(), size.height(), ToScreenRect(area));
    return {int(place.left), int(place.top)};
}

// The result's size can come back smaller than the size asked for; width, height and position are
// all truncated to whole pixels the same way.
QRect PlaceBesideInside(const QRect& owner, const QSize& size, const QSize& least, const QRect& area) {
    const ScreenRect place = BesideInside(ToScreenRect(owner), size.width(), size.height(),
                                          ToScreenRect(area), least.width(), least.height());
    return QRect(int(place.left), int(place.top), int(place.width), int(place.height));
}

} // namespace trevanic::qt
