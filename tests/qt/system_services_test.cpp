// SPDX-License-Identifier: MIT
// The open-file dialog and the serial port listing as the system gives them.

#include "qt/qt_file_dialog.h"
#include "qt/serial_port_inventory.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace trevanic;
using namespace trevanic::qt;

namespace {

// Acts on the dialog once it is up, as the user would.
void WhenTheDialogShows(const std::function<void(QFileDialog&)>& act) {
    // A zero-delay timer fires once the event loop turns, which happens inside the modal dialog's
    // own loop, so by then the active modal widget is the dialog. If none is open, the program
    // stops with qFatal.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no file dialog is open");
        act(*dialog);
    });
}

} // namespace

class SystemServicesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // Creates an empty file and returns its full path. A failure to open is not checked.
    QString MakeFile(const QString& name) {
        QFile file(folder_.filePath(name));
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    }

private slots:
    void initTestCase() { QVERIFY(folder_.isValid()); }

    void theDialogOpensWithTheRequestedFilterAndFolder_data() {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("filter");
        QTest::newRow("hex") << 1 << "File Hex ( *.hex )";
        QTest::newRow("bin") << 2 << "File Bin ( *.bin )";
    }
    // The filter index picks the selected filter (1 for hex, 2 for bin), while both filters are
    // always offered. Rejecting the dialog makes Open return no file.
    void theDialogOpensWithTheRequestedFilterAndFolder() {
        QFETCH(int, filterIndex);
        QFETCH(QString, filter);
        QString title;
        QStringList filters;
        QString selectedFilter;
        QString directory;
        WhenTheDialogShows([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            filters = dialog.nameFilters();
            selectedFilter = dialog.selectedNameFilter();
            directory = dialog.directory().absolutePath();
            dialog.reject();
        });
        QtFileDialog dialog;
        const auto chosen = dialog.Open({folder_.path().toStdString(), filterIndex, "Select file"});
        QVERIFY(!chosen);
        QCOMPARE(title, "Select file");
        QCOMPARE(filters, QStringList({"File Hex ( *.hex )", "File Bin ( *.bin )"}));
        QCOMPARE(selectedFilter, filter);
        QCOMPARE(directory, folder_.path());
    }

    // The chosen file comes back with its full path, and its title is the bare file name, spaces
    // included.
    void aChosenFileComesBackWithItsPathAndName() {
        const QString file = MakeFile("my fw v2.bin");
        WhenTheDialogShows([&](QFileDialog& dialog) {
            dialog.selectFile(file);
            // Cast so that the public QDialog::accept is called; the call still dispatches to the
            // file dialog's own accept.
            static_cast<QDialog&>(dialog).accept();
        });
        const auto chosen = QtFileDialog().Open({folder_.path().toStdString(), 2, "Select file"});
        QVERIFY(chosen);
        QCOMPARE(chosen->fullPath, file.toStdString());
        QCOMPARE(chosen->title, "my fw v2.bin");
    }

    void aPortIsNamedByItsDevicePath() {
        // Depends on the ports this machine has; with none, the loop checks nothing.
        for (const SerialPortEntry& entry : SerialPortInventory().ListPorts())
            QVERIFY2(entry.port.starts_with("/dev/"), entry.port.c_str());
    }

    void aPortIsDescribedByItsDeviceElseItsMaker_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << "USB2.0-Serial"
                              << "QinHeng Electronics"
                              << "USB2.0-Serial";
        QTest::newRow("maker only") << ""
                                    << "Silicon Labs"
                                    << "Silicon Labs";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void aPortIsDescribedByItsDeviceElseItsMaker() {
        QFETCH(QString, description);
        QFETCH(QString, manufacturer);
        QFETCH(QString, shown);
        // The entry shows the device's own description when there is one, otherwise the
        // manufacturer, otherwise an empty string.
        const SerialPortEntry entry = EntryFor("/dev/ttyUSB0", description, manufacturer);
        QCOMPARE(entry.port, "/dev/ttyUSB0");
        QCOMPARE(QString::fromStdString(entry.description), shown);
    }

    void aUsbDeviceIsKnownByBothItsIds() {
        using Id = std::optional<quint16>;
        // USB ids exist only when both the vendor id and the product id are known; if either is
        // missing, the result is nullopt.
        QCOMPARE(UsbIdsFrom(Id(0x1a86), Id(0x7523)), (UsbIds{0x1a86, 0x7523}));
        QCOMPARE(UsbIdsFrom(Id(0x1a86), std::nullopt), std::nullopt);
        QCOMPARE(UsbIdsFrom(std::nullopt, Id(0x7523)), std::nullopt);
        QCOMPARE(UsbIdsFrom(std::nullopt, std::nullopt), std::nullopt);
        const UsbIds uno{0x2341, 0x0043};
        // EntryFor keeps the ids it is given as the entry's usb value.
        QCOMPARE(EntryFor("/dev/ttyACM0", "Arduino Uno", "", uno).usb, uno);
    }
};

QTEST_MAIN(SystemServicesTest)
#include "system_services_test.moc"
