// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QWidget>

namespace trevanic::qt::testing {

// A control of a window by its object name; a missing one ends the test program loudly.
template <typename Control> Control& Find(const QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(name);
    if (!control)
        qFatal("no control named %s", name);
    return *control;
}

// What a user does to pick an entry: open the drop-down list and click the entry.
inline void ChooseFromList(QComboBox& box, int index) {
    box.showPopup();
    QAbstractItemView& list = *box.view();
    QVERIFY(QTest::qWaitForWindowExposed(list.window()));
    const QRect entry = list.visualRect(list.model()->index(index, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, entry.center());
    QTRY_VERIFY(!list.window()->isVisible());
}

} // namespace trevanic::qt::testing
