// Trevanic's main window started exactly as the program starts it, ending at its first paint.

#include "first_paint.h"
#include "qt/form1.h"
#include "qt/qprocess_runner.h"
#include "qt/qt_file_dialog.h"
#include "qt/qt_settings_store.h"
#include "qt/serial_port_inventory.h"
#include "qt/strings.h"
#include "ui/application_facts.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

using namespace trevanic;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(qt::ToQString(kApplicationFacts.title));
    QApplication::setDesktopFileName("trevanic");
    QApplication::setWindowIcon(QIcon::fromTheme("trevanic"));

    qt::QtSettingsStore settings;
    qt::SerialPortInventory ports;
    qt::QtFileDialog dialog;
    qt::QProcessRunner runner;
    const QString applicationFolder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    qt::Form1 form({settings, ports, dialog, runner, applicationFolder.toStdString()});
    const QuitOnFirstPaint stop(form);
    form.show();
    return QApplication::exec();
}
