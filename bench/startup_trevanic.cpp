// SPDX-License-Identifier: MIT
// Trevanic started exactly as its main() starts it, ending at the main window's first paint.

#include "first_paint.h"
#include "qt/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    trevanic::qt::ConfigureApplication(application);
    trevanic::qt::Program program;
    const QuitOnFirstPaint stop(program.MainWindow());
    program.MainWindow().show();
    return QApplication::exec();
}
