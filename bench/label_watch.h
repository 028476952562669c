// SPDX-License-Identifier: MIT
// When the status label shows something: watched from its own events, so the figure holds no
// sampling delay of the benchmark's.
#pragma once

#include "bench_support.h"
#include "ui/control_texts.h"

#include <QEvent>
#include <QLabel>

#include <optional>
#include <vector>

namespace trevanic::bench {

// The first moment the label's tooltip says more than how to open the log, which it always says.
class TooltipWatch : public QObject {
public:
    explicit TooltipWatch(QLabel& label) : label_(label) { label_.installEventFilter(this); }
    ~TooltipWatch() override { label_.removeEventFilter(this); }

    const std::optional<Clock::time_point>& Shown() const { return shown_; }
    // The tooltip as it was first shown; the run may change it later.
    const QString& FirstText() const { return firstText_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const QString hintOnly = QString::fromUtf8(kShowLogHint.data(), qsizetype(kShowLogHint.size()));
        if (event->type() == QEvent::ToolTipChange && !shown_ && !label_.toolTip().isEmpty() &&
            label_.toolTip() != hintOnly) {
            shown_ = Clock::now();
            firstText_ = label_.toolTip();
        }
        return false;
    }

private:
    QLabel& label_;
    std::optional<Clock::time_point> shown_;
    QString firstText_;
};

// Each caption as the label is painted with it, and when it was painted first.
class CaptionWatch : public QObject {
public:
    struct Painted {
        QString caption;
        Clock::time_point at;
    };

    explicit CaptionWatch(QLabel& label) : label_(label) { label_.installEventFilter(this); }
    ~CaptionWatch() override { label_.removeEventFilter(this); }

    const std::vector<Painted>& Captions() const { return painted_; }
    std::optional<Clock::time_point> FirstPainted(const QString& caption) const {
        for (const Painted& painted : painted_) {
            if (painted.caption == caption)
                return painted.at;
        }
        return std::nullopt;
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint && (painted_.empty() || painted_.back().caption != label_.text()))
            painted_.push_back({label_.text(), Clock::now()});
        return false;
    }

private:
    QLabel& label_;
    std::vector<Painted> painted_;
};

} // namespace trevanic::bench
