// SPDX-License-Identifier: MIT
#include "qt/program.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    trevanic::qt::ConfigureApplication(application);
    QStringList arguments = QApplication::arguments();
    // "--station" as the first argument picks station mode, with an optional second argument
    // naming the file.
    if (arguments.size() > 1 && arguments.at(1) == QStringLiteral("--station")) {
        trevanic::qt::StationProgram station;
        if (arguments.size() > 2)
            station.Window().SetFile(QFileInfo(arguments.at(2)).absoluteFilePath().toStdString());
        station.Window().show();
        return QApplication::exec();
    }
    trevanic::qt::Program program;
    // `trevanic FILE`, as the desktop entry passes a file opened with it.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        program.MainWindow().Presenter().FileArgument(
            QFileInfo(arguments.at(1)).absoluteFilePath().toStdString());
    program.MainWindow().show();
    return QApplication::exec();
}
