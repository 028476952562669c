// SPDX-License-Identifier: MIT
#include "qt/screen_reader_tree.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QWidget>

namespace trevanic::qt {

namespace {

// The mark is a dynamic property on the widget itself; a widget that never had it set reads as not
// hidden.
constexpr const char* kHiddenProperty = "trevanic_hidden_from_screen_readers";

bool IsHidden(const QObject& object) {
    return object.property(kHiddenProperty).toBool();
}

// Only direct children are looked at, so a widget whose marked separator sits deeper keeps Qt's
// own interface.
bool HasHiddenChild(const QWidget& widget) {
    for (const QObject* child : widget.children()) {
        if (IsHidden(*child))
            return true;
    }
    return false;
}

// A group box keeps the Grouping role; any other widget is a Window or a Client by whether it is a
// top-level window.
QAccessible::Role RoleOf(const QWidget& widget) {
    if (qobject_cast<const QGroupBox*>(&widget))
        return QAccessible::Grouping;
    return widget.isWindow() ? QAccessible::Window : QAccessible::Client;
}

// A window or frame as Qt presents it, less the children that only draw. Qt lists every child
// widget and offers no switch to leave one out.
class WidgetWithoutDecorations : public QAccessibleWidget {
public:
    explicit WidgetWithoutDecorations(QWidget* widget) : QAccessibleWidget(widget, RoleOf(*widget)) {}

    // A group box with no accessible name of its own is named by its title with every '&' removed,
    // so "&Port" reads as "Port".
    QString text(QAccessible::Text kind) const override {
        const auto* frame = qobject_cast<const QGroupBox*>(widget());
        if (kind == QAccessible::Name && frame && widget()->accessibleName().isEmpty())
            return QString(frame->title()).remove('&');
        return QAccessibleWidget::text(kind);
    }
    // Count, child and index all come from the one filtered list, so index 2 names the same widget
    // in each; an index out of range gives null.
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // Child windows and marked widgets are left out; the rest keep the order of Qt's child list.
    QList<QWidget*> Children() const {
        QList<QWidget*> shown;
        for (QObject* child : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (control && !control->isWindow() && !IsHidden(*control))
                shown << control;
        }
        return shown;
    }
};

// Returning null for any widget without a marked child leaves it to Qt's own interfaces; only
// parents of hidden widgets get the filtered one.
QAccessibleInterface* WithoutDecorations(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !HasHiddenChild(*widget))
        return nullptr;
    return new WidgetWithoutDecorations(widget);
}

} // namespace

void HideFromScreenReaders(QWidget& widget) {
    // The static initialiser installs the factory once, on the first call in the process; each
    // later call only sets the mark.
    static const bool installed = [] {
        QAccessible::installFactory(WithoutDecorations);
        return true;
    }();
    (void)installed;
    widget.setProperty(kHiddenProperty, true);
}

} // namespace trevanic::qt
