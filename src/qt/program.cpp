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
    const QString desktopId = ToQString(kApplicationFacts.desktopId);
    QApplication::setDesktopFileName(desktopId);
    QTimer::singleShot(0, &application,
                       [desktopId] { QApplication::setWindowIcon(QIcon::fromTheme(desktopId)); });
}

Program::Program() : form_({settings_, ports_, dialog_, runner_, tools_, ApplicationFolder()}) {}

} // namespace trevanic::qt
