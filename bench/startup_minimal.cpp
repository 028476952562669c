// SPDX-License-Identifier: MIT
// The least a Qt Widgets program does to show a window: the yardstick for Trevanic's start-up.
// With --text the window shows one line of text as well, so it loads a font as every real window
// does.

#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.resize(355, 146);
    if (withText)
        (new QLabel("Upload OK", &window))->move(16, 104);
    const QuitOnFirstPaint stop(window);
    window.show();
    return QApplication::exec();
}
