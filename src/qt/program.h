// SPDX-License-Identifier: MIT
#pragma once

#include "posix/posix_tool_probe.h"
#include "posix/sysfs_port_inventory.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt/linux_system_facts.h"
#include "qt/port_watcher.h"
#include "qt/qprocess_runner.h"
#include "qt/qt_file_dialog.h"
#include "qt/qt_serial_monitor.h"
#include "qt/qt_settings_store.h"
#include "qt/serial_port_inventory.h"
#include "qt/station_window.h"
#include "station/by_path_slots.h"

class QApplication;

namespace trevanic::qt {

// Names the application and its desktop entry after the program's facts.
void ConfigureApplication(QApplication& application);

// The program as it starts: the system's services and the main window over them, its tools
// folder beside the running executable (links resolved), the system's tools where it has none.
class Program {
public:
    Program();

    Form1& MainWindow() { return form_; }

private:
    QtSettingsStore settings_;
    SerialPortInventory ports_;
    QtFileDialog dialog_;
    QProcessRunner runner_;
    LazyConsole console_;
    LinuxSystemFacts system_;
    posix::PosixToolProbe tools_;
    QtSerialMonitor monitor_;
    Form1 form_;
    PortWatcher portWatcher_;
};

// `trevanic --station`: the station window over the same services, with a runner per slot.
class StationProgram {
public:
    StationProgram();

    StationWindow& Window() { return window_; }

private:
    LinuxSystemFacts system_;
    posix::PosixToolProbe tools_;
    posix::SysfsPortInventory ports_;
    ByPathSlots slots_;
    QtStationTimers timers_;
    SystemStationClock clock_;
    StationWindow window_;
};

} // namespace trevanic::qt
