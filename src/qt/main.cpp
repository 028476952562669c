// SPDX-License-Identifier: MIT
#include "qt/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    trevanic::qt::ConfigureApplication(application);
    trevanic::qt::Program program;
    program.MainWindow().show();
    return QApplication::exec();
}
