// SPDX-License-Identifier: MIT
#include "qt/fonts.h"

#include <QStringList>

namespace trevanic::qt {

namespace {

// setFamilies gives an order of preference: Qt uses the first family that is installed, so the
// later names are fallbacks.
QFont FontOf(const QStringList& families, qreal points, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

QFont SansSerifFont(qreal points, bool bold) {
    return FontOf({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"}, points, bold);
}

// Never bold; only the size can be chosen.
QFont ComicFont(qreal points) {
    return FontOf({"Comic Sans MS", "Comic Neue", "DejaVu Sans"}, points, false);
}

} // namespace trevanic::qt
