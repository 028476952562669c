// SPDX-License-Identifier: MIT
// The main window as boards are plugged in and out, and as files are dropped on it.

#include "devices/usb_ids.h"
#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "form1_fixture.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt/port_watcher.h"
#include "qt_test_support.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace trevanic;
using namespace trevanic::qt;
using namespace trevanic::qt::testing;
using trevanic::testing::FakeFileDialog;
using trevanic::testing::FakePortInventory;
using trevanic::testing::FakeProcessRunner;
using trevanic::testing::FakeSettingsStore;

namespace {

// Every entry gets the same description and no USB ids, so the tests vary only the path.
SerialPortEntry Port(const QString& path) {
    return {path.toStdString(), "USB Serial", std::nullopt};
}

// Builds the fake's list in the order given; the box's own order is for the window to decide.
std::vector<SerialPortEntry> Ports(const QStringList& paths) {
    std::vector<SerialPortEntry> ports;
    for (const QString& path : paths)
        ports.push_back(Port(path));
    return ports;
}

// Reads the entries as the box shows them. These are short names such as "ttyUSB0", not the full
// paths in the fake list.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// A plug while the file dialog is open: the port news arrive while the presenter still waits for
// the dialog's answer.
class DialogOpenWhileAPortArrives : public FileDialog {
public:
    // The test must set all three pointers before the dialog's Open runs, since Open uses each of
    // them without checking.
    PortWatcher* watcher = nullptr;
    FakePortInventory* ports = nullptr;
    QComboBox* portBox = nullptr;
    QStringList itemsWhileOpen;

    // Plugs a board in mid-dialog. It adds a port, emits Changed, and spins the event loop so that
    // any queued handling runs. It then records the box before answering. The test expects the old
    // list in that record, so the window must hold the news until the dialog returns.
    std::optional<ChosenFile> Open(const FileDialogRequest&) override {
        ports->ports.push_back(Port("/dev/ttyACM0"));
        emit watcher->Changed();
        QCoreApplication::processEvents();
        itemsWhileOpen = Items(*portBox);
        return ChosenFile{"/fw/blink.hex", "blink.hex"};
    }
};

} // namespace

// Every test window follows watcher_, and the tests bring the port news through Plug or by
// emitting Changed themselves.
class Form1PluggingTest : public QObject, protected Form1Fixture {
    Q_OBJECT

    PortWatcher watcher_; // never started: the tests bring the news themselves

    // The fixture's Open, plus FollowPorts, so each window opened here listens to watcher_.
    void Open(FileDialog& dialog) {
        Form1Fixture::Open(dialog);
        form_->FollowPorts(watcher_);
    }
    void Open() { Open(dialog_); }
    // Replaces the whole fake list, then emits Changed as a running watcher would.
    void Plug(const QStringList& paths) {
        ports_.ports = Ports(paths);
        emit watcher_.Changed();
    }
    void FocusOn(QWidget& control) {
        control.setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(control.hasFocus());
    }

    // A drag over a control of the window, as Qt delivers it; true when the window takes it.
    bool DragOnto(QWidget& control, const QMimeData& data) {
        QDragEnterEvent enter(control.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&control, &enter);
        return enter.isAccepted();
    }
    void Drop(QWidget& control, const QMimeData& data) {
        // A drop is sent only after the enter was accepted, as Qt itself delivers drops only to a
        // widget that accepted the drag.
        if (!DragOnto(control, data))
            return;
        QDropEvent drop(control.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&control, &drop);
    }

private slots:
    void init() {
        // Each row starts with two ports, ttyS0 and ttyUSB0, and no dialog answer or recorded
        // commands.
        settings_ = {};
        ports_.ports = Ports({"/dev/ttyS0", "/dev/ttyUSB0"});
        dialog_ = {};
        runner_ = {};
    }
    void cleanup() { form_.reset(); }

    // What the port box shows after a plug, for what it showed before.
    void aPlugKeepsWhatTheBoxShows_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed"); // "-" leaves the box as the start set it
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("shown");
        // Starting from ttyS0 and ttyUSB0, the box shows ttyUSB0, and adding ttyACM0 leaves it
        // there.
        QTest::newRow("the start's choice, a board added")
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB0"} << "-"
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0"} << "ttyUSB0";
        QTest::newRow("a typed path, a board added")
            << QStringList{"/dev/ttyS0"} << "/dev/ttyS9" << QStringList{"/dev/ttyS0", "/dev/ttyACM0"}
            << "/dev/ttyS9";
        // The start's choice stays in the box even after its board is gone, so the box shows a
        // port the list no longer holds.
        QTest::newRow("the chosen board unplugged")
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB0"} << "-" << QStringList{"/dev/ttyS0"} << "ttyUSB0";
        // With the box emptied, one new board is taken as the choice. Two new boards leave the
        // choice open, and an unplug leaves nothing new to choose, so the box stays empty.
        QTest::newRow("empty box, one board added")
            << QStringList{"/dev/ttyS0"} << "" << QStringList{"/dev/ttyS0", "/dev/ttyACM0"} << "ttyACM0";
        QTest::newRow("empty box, nothing before, one board added")
            << QStringList{} << "" << QStringList{"/dev/ttyUSB0"} << "ttyUSB0";
        QTest::newRow("empty box, two boards added")
            << QStringList{"/dev/ttyS0"} << "" << QStringList{"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB0"}
            << "";
        QTest::newRow("empty box, a board unplugged")
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB0"} << "" << QStringList{"/dev/ttyS0"} << "";
    }
    // Rows that type ("-" means no typing) first focus the port box, which empties it, then type
    // the path key by key.
    void aPlugKeepsWhatTheBoxShows() {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        QFETCH(QString, shown);
        ports_.ports = Ports(before);
        Open();
        if (typed != "-") {
            FocusOn(PortBox()); // empties the box
            QTest::keyClicks(&PortBox(), typed);
        }
        Plug(after);
        // The count always equals the new list's size. So a shown text that is not in the list,
        // typed or unplugged, is edit text and not an extra item.
        QCOMPARE(PortBox().count(), after.size());
        QCOMPARE(PortBox().currentText(), shown);
    }

    void aPlugKeepsTheBoardTheFileAndTheChosenPort() {
        Open();
        FocusOn(PortBox());
        ChooseFromList(PortBox(), 0);
        FocusOn(BoardBox());
        ChooseFromList(BoardBox(), 0);
        QVERIFY(!BoardBox().currentText().isEmpty());
        dialog_.answer = ChosenFile{"/fw/blink.hex", "blink.hex"};
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);

        Plug({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0"});
        // The box lists ttyACM0, ttyUSB0, ttyS0, not the fake's order. ttyUSB0 was chosen at index
        // 0. With ttyACM0 now ahead of it, the presenter's PortIndex follows it to 1.
        QCOMPARE(Items(PortBox()), QStringList({"ttyACM0", "ttyUSB0", "ttyS0"}));
        QCOMPARE(PortBox().currentText(), "ttyUSB0");
        QCOMPARE(form_->Presenter().PortIndex(), 1);
        QCOMPARE(BoardBox().currentText(), BoardBox().itemText(0));
        QCOMPARE(FileBox().text(), "blink.hex");
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(runner_.commands.size(), 1u);
        // The upload names the full path, -P/dev/ttyUSB0, though the box shows only the short
        // name.
        QVERIFY(runner_.commands[0].PosixCommandLine().find("-P/dev/ttyUSB0") != std::string::npos);
    }

    void aRecognisedBoardNamesItselfInTheTooltip() {
        ports_.ports.clear();
        Open();
        // The tooltip must equal PortTooltip for this description and these ids, so the window and
        // that helper give the same text.
        const UsbIds uno{0x2341, 0x0043};
        ports_.ports = {{"/dev/ttyACM0", "Arduino Uno", uno}};
        emit watcher_.Changed();
        QCOMPARE(PortBox().currentText(), "ttyACM0");
        QCOMPARE(PortBox().toolTip().toStdString(), PortTooltip("Arduino Uno", uno));
    }

    // Rebuilding the list under the user's eyes would close it; the news wait until it closes.
    void anOpenPortListIsRebuiltOnlyOnceClosed() {
        Open();
        PortBox().showPopup();
        // Waiting until the popup is exposed ensures the plug arrives while the list counts as
        // open.
        QVERIFY(QTest::qWaitForWindowExposed(PortBox().view()->window()));
        Plug({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0"});
        // While the popup is open, the box keeps its two entries. After hidePopup, QTRY_COMPARE
        // waits for the held-back rebuild, and the choice ttyUSB0 survives it.
        QCOMPARE(PortBox().count(), 2);
        PortBox().hidePopup();
        QTRY_COMPARE(PortBox().count(), 3);
        QCOMPARE(PortBox().currentText(), "ttyUSB0");
    }

    void newsDuringADialogWaitForItsAnswer() {
        DialogOpenWhileAPortArrives dialog;
        dialog.watcher = &watcher_;
        dialog.ports = &ports_;
        Open(dialog);
        dialog.portBox = &PortBox();
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);
        // While the dialog was open, the box still held the old two entries. Once it answered,
        // ttyACM0 was added, and the chosen file still reached the file box.
        QCOMPARE(dialog.itemsWhileOpen, QStringList({"ttyUSB0", "ttyS0"}));
        QCOMPARE(Items(PortBox()), QStringList({"ttyACM0", "ttyUSB0", "ttyS0"}));
        QCOMPARE(FileBox().text(), "blink.hex");
    }

    void aFileDroppedOnTheWindowIsTakenAsIfChosen() {
        QTemporaryDir folder;
        const QString path = folder.filePath("blink.hex");
        // Opening for writing creates an empty file, which is enough for the drop to name a file
        // that exists.
        QFile(path).open(QIODevice::WriteOnly);
        Open();
        ChooseFromList(BoardBox(), 0);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        Drop(FileBox(), data); // the box leaves the drop to the window instead of inserting a URL
        QCOMPARE(FileBox().text(), "blink.hex");
        QCOMPARE(form_->Presenter().FileFolder(), folder.path().toStdString());
        // The drop is stored like a chosen file: the folder under "Path" and the name under
        // "File".
        QCOMPARE(settings_.Read("Path"), folder.path().toStdString());
        QCOMPARE(settings_.Read("File"), "blink.hex");
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(runner_.commands.size(), 1u);
        // The upload uses the full dropped path, not just the name shown in the box.
        QVERIFY(runner_.commands[0].PosixCommandLine().ends_with(":w:" + path.toStdString() + ":i"));
    }

    void onlyASingleLocalFileIsTaken_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("taken");
        // The test program's own path serves as a local file that surely exists.
        const QString file = QCoreApplication::applicationFilePath();
        QTest::newRow("one local file") << QList<QUrl>{QUrl::fromLocalFile(file)} << true;
        QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}
                                   << false;
        QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.org/blink.hex")} << false;
        // The temp folder is a local URL but not a file, so it is refused. The text-only row
        // carries no URLs at all.
        QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(QDir::tempPath())} << false;
        QTest::newRow("text only") << QList<QUrl>{} << false;
    }
    void onlyASingleLocalFileIsTaken() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, taken);
        Open();
        QMimeData data;
        data.setUrls(urls);
        if (urls.isEmpty())
            data.setText("blink.hex");
        // The window and a control inside it must answer alike, so a drag is judged the same
        // wherever it enters.
        QCOMPARE(DragOnto(*form_, data), taken);
        QCOMPARE(DragOnto(BoardBox(), data), taken);
    }

    void aDropDuringARunIsRefused() {
        Open();
        ChooseFromList(BoardBox(), 0);
        dialog_.answer = ChosenFile{"/fw/blink.hex", "blink.hex"};
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        QVERIFY(form_->Presenter().IsRunning());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QCoreApplication::applicationFilePath())});
        QVERIFY(!DragOnto(*form_, data));
        // End reports the tool's exit to the window, and the same drag is accepted again once the
        // run is over.
        runner_.End(RunResult::Exited(0));
        QVERIFY(DragOnto(*form_, data));
    }
};

QTEST_MAIN(Form1PluggingTest)
#include "form1_plugging_test.moc"
