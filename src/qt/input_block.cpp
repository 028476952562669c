// SPDX-License-Identifier: MIT
#include "qt/input_block.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace trevanic::qt {

namespace {

// Close is counted with the clicks and keys, so a blocked window's close request is swallowed too,
// while painting, timers and other events still pass.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

// A filter on the application sees every event of every object before that object does.
InputBlock::InputBlock(const QWidget& openWindow) : openWindow_(openWindow) {
    QCoreApplication::instance()->installEventFilter(this);
}

// Blocking lasts exactly as long as this object.
InputBlock::~InputBlock() {
    QCoreApplication::instance()->removeEventFilter(this);
}

// Events reach a window's QWindow before its widgets, so both are looked at: a click must not
// even move the focus.
bool InputBlock::IsOpen(const QObject* watched) const {
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        const QWidget* window = widget->window();
        // Pop-ups of any window pass, e.g. the drop-down list of a combo box.
        return window == &openWindow_ || window->windowType() == Qt::Popup;
    }
    if (const auto* window = qobject_cast<const QWindow*>(watched))
        return window == openWindow_.windowHandle() || window->type() == Qt::Popup;
    // Objects that are neither widgets nor windows are never blocked.
    return true;
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event) {
    if (!IsUserInput(event->type()) || IsOpen(watched))
        return false;
    // Ignored and consumed: a close event left ignored keeps its window open.
    event->ignore();
    return true;
}

} // namespace trevanic::qt
