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

Program::Program() : form_({settings_, ports_, dialog_, runner_, ApplicationFolder()}) {}

} // namespace trevanic::qt
