// SPDX-License-Identifier: MIT
#include "qt/program.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    trevanic::qt::ConfigureApplication(application);
    trevanic::qt::Program program;
    // `trevanic FILE`, as the desktop entry passes a file opened with it.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        program.MainWindow().Presenter().FileArgument(
            QFileInfo(arguments.at(1)).absoluteFilePath().toStdString());
    program.MainWindow().show();
    return QApplication::exec();
}
