// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace trevanic::qt {

// Where a window of the given size opens over its owner: centred, and wholly inside the area.
QPoint PlaceCentredInside(const QRect& owner, const QSize& size, const QRect& area);
// Where a window opens beside its owner, wholly inside the area: its size down to `least`.
QRect PlaceBesideInside(const QRect& owner, const QSize& size, const QSize& least, const QRect& area);

} // namespace trevanic::qt
