// SPDX-License-Identifier: MIT
#include "qt/program.h"

#include "qt/strings.h"
#include "ui/application_facts.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

namespace trevanic::qt {

namespace {

std::string ApplicationFolder() {
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath().toStdString();
}

} // namespace

void ConfigureApplication(QApplication& application) {
    QApplication::setApplicationName(ToQString(kApplicationFacts.title));
    QApplication::setDesktopFileName("trevanic");
    QTimer::singleShot(0, &application, [] { QApplication::setWindowIcon(QIcon::fromTheme("trevanic")); });
}

Program::Program() : form_({settings_, ports_, dialog_, runner_, console_, system_, ApplicationFolder()}) {
    form_.FollowPorts(portWatcher_);
    portWatcher_.Start();
    // A quit asked for by the desktop closes the window the way the user would, so a running tool
    // is stopped and the settings are written every time.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form_, [this] {
        if (form_.isVisible())
            form_.close();
    });
}

} // namespace trevanic::qt
