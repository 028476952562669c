// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace trevanic::qt {

// The windows were drawn with Windows fonts; each is asked for by name first, then a free look-alike.
QFont SansSerifFont(qreal points, bool bold = false);
QFont ComicFont(qreal points);

} // namespace trevanic::qt
