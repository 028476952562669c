// SPDX-License-Identifier: MIT
// Ends a start-up measurement: once the window has been painted for the first time, prints the
// monotonic clock in nanoseconds on stdout and quits. The caller took the same clock just before
// it started this process, so the difference is the start-up time.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>

class QuitOnFirstPaint : public QObject {
public:
    explicit QuitOnFirstPaint(QObject& window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // Queued behind the paint, so the whole window, its controls too, has been drawn.
            QTimer::singleShot(0, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool painted_ = false;
};
