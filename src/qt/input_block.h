// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

namespace trevanic::qt {

// While it lives, every window but the given one (and its pop-ups) ignores the user's input and
// the request to close, yet goes on painting: the program waits for its flashing tool.
class InputBlock : public QObject {
public:
    explicit InputBlock(const QWidget& openWindow);
    ~InputBlock() override;

    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOpen(const QObject* watched) const;

    const QWidget& openWindow_;
};

} // namespace trevanic::qt
