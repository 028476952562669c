// SPDX-License-Identifier: MIT
// The news of ports coming and going, where udev does not run.

#include "qt/port_watcher.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace trevanic::qt;

class PortWatcherTest : public QObject {
    Q_OBJECT

private slots:
    // The lambda captures names by reference, so changing the list changes what each 10 ms poll
    // sees. A 50 ms wait covers several polls, which must add no signal while nothing changes.
    // Adding a port must give exactly one Changed, and removing one must give another.
    void pollingTellsEachChangeOnce() {
        QStringList names{"/dev/ttyS0"};
        PortWatcher watcher;
        QSignalSpy changes(&watcher, &PortWatcher::Changed);
        watcher.StartPolling([&] { return names; }, 10ms);
        QTest::qWait(50);
        QCOMPARE(changes.count(), 0);

        names << "/dev/ttyUSB0";
        QTRY_COMPARE(changes.count(), 1);
        QTest::qWait(50);
        QCOMPARE(changes.count(), 1);

        names.removeFirst();
        QTRY_COMPARE(changes.count(), 2);
    }

    // With no udev control socket, Start must fall back to polling. Before Start, the watcher
    // reports that it watches nothing.
    void withoutUdevItPollsTheSystem() {
        if (QFileInfo::exists("/run/udev/control"))
            QSKIP("udev runs here");
        PortWatcher watcher;
        QCOMPARE(watcher.Watching(), PortWatcher::Means::None);
        watcher.Start();
        QCOMPARE(watcher.Watching(), PortWatcher::Means::Polling);
    }
};

QTEST_MAIN(PortWatcherTest)
#include "port_watcher_test.moc"
