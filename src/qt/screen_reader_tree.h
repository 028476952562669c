// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace trevanic::qt {

// Takes a widget that only draws (a separator line) out of what screen readers walk through: its
// parent no longer lists it among its children. Call before the parent is first asked for.
void HideFromScreenReaders(QWidget& widget);

} // namespace trevanic::qt
