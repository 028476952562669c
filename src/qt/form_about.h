// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QLabel;

namespace trevanic::qt {

// Title, version and credits over the blue-to-black gradient.
class FormAbout : public QWidget {
public:
    explicit FormAbout(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label1_;
};

} // namespace trevanic::qt
