// SPDX-License-Identifier: MIT
#include "qt/program.h"

#include "cli/exit_codes.h"
#include "qt/strings.h"
#include "ui/application_facts.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>

namespace trevanic::qt {

namespace {

std::string ApplicationFolder() {
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath().toStdString();
}

// Looks the window icon up in the icon theme once the window has painted for the first time:
// the theme lookup reads icon folders, and the user wants to see the window first.
class IconAfterFirstPaint : public QObject {
public:
    explicit IconAfterFirstPaint(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(QIcon::fromTheme(ToQString(kApplicationFacts.desktopId)));
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void ConfigureApplication(QApplication&) {
    QApplication::setApplicationName(ToQString(kApplicationFacts.title));
    QApplication::setDesktopFileName(ToQString(kApplicationFacts.desktopId));
}

Program::Program()
    : form_({settings_, ports_, dialog_, runner_, console_, system_, tools_, monitor_, ApplicationFolder()}) {
    new IconAfterFirstPaint(form_);
    form_.FollowPorts(portWatcher_);
    portWatcher_.Start();
    // A quit asked for by the desktop closes the window the way the user would, so a running tool
    // is stopped and the settings are written every time.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form_, [this] {
        if (form_.isVisible())
            form_.close();
    });
}

namespace {

std::string StationRecordsFolder() {
    return (QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
            QStringLiteral("/Trevanic station records"))
        .toStdString();
}

} // namespace

StationProgram::StationProgram()
    : slots_("/dev/serial/by-path",
             [this](const std::string& port) {
                 for (const PortDetails& details : ports_.ListPortDetails())
                     if (details.entry.port == port)
                         return details.serialNumber;
                 return std::string();
             }),
      window_({[] { return std::make_unique<QProcessRunner>(); }, system_, tools_, slots_, timers_, clock_,
               ApplicationFolder(), Platform::Posix,
               [](Cause cause) { return std::string(cli::CauseId(cause)); },
               [](FindingKind kind) { return std::string(cli::CauseId(kind)); }},
              StationRecordsFolder()) {}

} // namespace trevanic::qt
