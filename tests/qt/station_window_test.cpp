// SPDX-License-Identifier: MIT
// The station window's rows: a board's link appears in the slot folder, its run starts without a
// click, and the row, the counters and the records say how it went.
#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "qt/station_window.h"
#include "station/by_path_slots.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace trevanic;

// Each test gets a fresh window over a by-path folder inside folder_. Every process runner the
// window asks for is a FakeProcessRunner recorded in runners_, so a test drives each run's output
// and end by index, in the order the runs started.
class StationWindowTest : public QObject {
    Q_OBJECT

private:
    // Not owned: the window gets each runner as a unique_ptr from the factory in init. The list is
    // cleared before each test.
    std::vector<testing::FakeProcessRunner*> runners_;
    testing::FakeSystemFacts system_;
    testing::FakeToolProbe tools_;
    QTemporaryDir folder_;
    std::unique_ptr<ByPathSlots> slotSource_;
    std::unique_ptr<qt::QtStationTimers> timers_;
    SystemStationClock clock_;
    std::unique_ptr<qt::StationWindow> window_;

    QString Path(const QString& name) const { return folder_.filePath(name); }
    // A cell without an item reads as an empty string, so a blank cell and a missing one compare
    // equal.
    QString Cell(int row, int column) const {
        const auto* item = window_->findChild<QTableWidget*>("Slots")->item(row, column);
        return item ? item->text() : QString();
    }
    // Creates an empty device file and a link by-path/<location> that points to it, which is what
    // the slot source watches for.
    void Plug(const QString& location, const QString& device) {
        QFile(Path(device)).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(Path(device), Path("by-path/" + location)));
    }

private slots:
    void init() {
        runners_.clear();
        QDir(folder_.path()).mkpath("by-path");
        const std::string file = Path("fw.hex").toStdString();
        // The fake system facts serve the job file's contents; no such file is written to disk.
        system_.files[file] = ":00000001FF\n";
        slotSource_ = std::make_unique<ByPathSlots>(Path("by-path").toStdString(),
                                                    [](const std::string&) { return std::string(); });
        timers_ = std::make_unique<qt::QtStationTimers>();
        window_ = std::make_unique<qt::StationWindow>(
            StationShell{[this] {
                             auto runner = std::make_unique<testing::FakeProcessRunner>();
                             runners_.push_back(runner.get());
                             return runner;
                         },
                         system_, tools_, *slotSource_, *timers_, clock_, "/opt/trevanic", Platform::Posix,
                         [](Cause) { return std::string("some-cause"); },
                         [](FindingKind) { return std::string("some-finding"); }},
            Path("records").toStdString());
        window_->SetFile(file);
        window_->show();
    }
    void cleanup() {
        window_.reset();
        // The window is destroyed before the folder it watches and writes records into is removed.
        QDir(folder_.path()).removeRecursively();
    }

    void theJobShowsItsHash() {
        const QString job = window_->findChild<QLabel*>("Job")->text();
        // The label must read "Job ", eight lowercase hex digits, ": ", a path ending in fw.hex,
        // and ", verify on".
        QVERIFY2(QRegularExpression("^Job [0-9a-f]{8}: .*fw\\.hex, verify on$").match(job).hasMatch(),
                 qPrintable(job));
    }

    void aPluggedBoardIsFlashedWithoutAClickAndItsRowSaysHow() {
        auto* startStop = window_->findChild<QPushButton*>("StartStop");
        QCOMPARE(startStop->text(), QString("&Start"));
        startStop->click();
        QCOMPARE(startStop->text(), QString("&Stop"));

        Plug("usb-port1", "ttyUSB0");
        // Runs start from the folder watch, not from a call in the test, so the test waits up to 3
        // s for the first runner.
        QTRY_COMPARE_WITH_TIMEOUT(runners_.size(), std::size_t(1), 3000);
        QCOMPARE(Cell(0, 0), QString("Slot 1"));
        QCOMPARE(Cell(0, 2), QString("Flashing"));
        runners_[0]->Output("avrdude: device signature = 0x1e950f\n");
        runners_[0]->End(RunResult::Exited(0));
        // A second end for the same run must leave the row at OK and the counters at one run.
        runners_[0]->End(RunResult::Exited(0));
        QCOMPARE(Cell(0, 2), QString("OK"));
        QCOMPARE(window_->findChild<QLabel*>("Counters")->text(), QString("OK 1, failed 0, total 1"));

        Plug("usb-port2", "ttyUSB1");
        QTRY_COMPARE_WITH_TIMEOUT(runners_.size(), std::size_t(2), 3000);
        runners_[1]->Output("avrdude: Expected signature for ATmega328P is 1E 95 0F\n");
        runners_[1]->End(RunResult::Exited(1));
        QVERIFY2(Cell(1, 2).startsWith("FAILED: "), qPrintable(Cell(1, 2)));
        const auto* table = window_->findChild<QTableWidget*>("Slots");
        // The OK row and the failed row show their status in different colours.
        QVERIFY(table->item(0, 2)->foreground().color() != table->item(1, 2)->foreground().color());
        QCOMPARE(window_->findChild<QLabel*>("Counters")->text(), QString("OK 1, failed 1, total 2"));

        QFile records(Path("records/records.csv"));
        QVERIFY(records.open(QIODevice::ReadOnly));
        // The two runs leave three lines in the records file.
        QCOMPARE(records.readAll().count('\n'), 3);

        QFile::remove(Path("by-path/usb-port1"));
        // Unplugging returns the slot to waiting and clears its device cell.
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, 2), QString("Waiting for a board"), 3000);
        QCOMPARE(Cell(0, 1), QString());
    }

    // Stop during a run asks the runner to cancel exactly once. The row reads Cancelled only after
    // the runner reports its end; then the button offers Start again and the job can be changed.
    void stopCancelsAndUnlocksTheJob() {
        auto* startStop = window_->findChild<QPushButton*>("StartStop");
        startStop->click();
        Plug("usb-port1", "ttyUSB0");
        QTRY_COMPARE_WITH_TIMEOUT(runners_.size(), std::size_t(1), 3000);
        startStop->click();
        QCOMPARE(runners_[0]->cancels, 1);
        runners_[0]->End(RunResult::Cancelled());
        QCOMPARE(Cell(0, 2), QString("Cancelled"));
        QCOMPARE(startStop->text(), QString("&Start"));
        QVERIFY2(window_->findChild<QComboBox*>()->isEnabled(), "the job can be changed again");
    }
};

QTEST_MAIN(StationWindowTest)
#include "station_window_test.moc"
