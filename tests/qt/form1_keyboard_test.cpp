// SPDX-License-Identifier: MIT
// The main window and the About window worked from the keyboard alone.

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "form1_fixture.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt/form_about.h"
#include "qt_test_support.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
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

// Positions in the board list (Combo2), not ids: kUno picks the first entry and kLoRa the third.
constexpr int kUno = 0;
constexpr int kLoRa = 2; // the board whose file takes a start address

} // namespace

// Each test row opens a fresh window. init resets the fakes and cleanup destroys the window, so
// neither focus nor a dialog answer carries over to the next row.
class Form1KeyboardTest : public QObject, protected Form1Fixture {
    Q_OBJECT

    void ChooseBoardAndFile(int board, const ChosenFile& file) {
        // Picks the board, then clicks Command3 with the fake dialog primed, so the file arrives
        // as if the user had browsed to it.
        ChooseFromList(Get<QComboBox>("Combo2"), board);
        dialog_.answer = file;
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);
    }
    void FocusOn(QWidget& control) {
        // TabFocusReason makes the focus look as if Tab had reached the control. QTRY_VERIFY waits
        // because focus changes arrive through the event loop.
        control.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control.hasFocus());
    }

private slots:
    void init() {
        settings_ = {};
        // init resets every fake the tests touch and leaves exactly one port in the list.
        ports_.ports = {{"/dev/ttyUSB0", "USB-Serial Controller", std::nullopt}};
        dialog_ = {};
        runner_ = {};
    }
    void cleanup() { form_.reset(); }

    void enterInTheFileOrAddressBoxUploads_data() {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::newRow("file box, Return") << kUno << "Text4" << int(Qt::Key_Return);
        QTest::newRow("file box, keypad Enter") << kUno << "Text4" << int(Qt::Key_Enter);
        // The address box is tried with kLoRa, the board that shows it.
        QTest::newRow("address box, Return") << kLoRa << "Text1" << int(Qt::Key_Return);
    }
    void enterInTheFileOrAddressBoxUploads() {
        QFETCH(int, board);
        QFETCH(QString, box);
        QFETCH(int, key);
        Open();
        ChooseBoardAndFile(board, {"/fw/firmware.bin", "firmware.bin"});
        auto& control = Get<QLineEdit>(box.toUtf8().constData());
        FocusOn(control);
        QTest::keyClick(&control, Qt::Key(key));
        // Exactly one command run, and the upload button turned to Cancel, show that the key
        // started the upload rather than just being taken by the box.
        QCOMPARE(runner_.commands.size(), 1u);
        QCOMPARE(Get<QPushButton>("Command1").text(), "Cancel");
    }

    void returnOnTheFocusedUploadButtonPressesIt() {
        Open();
        ChooseBoardAndFile(kUno, {"/fw/blink.hex", "blink.hex"});
        auto& button = Get<QPushButton>("Command1");
        FocusOn(button);
        QTest::keyClick(&button, Qt::Key_Return);
        QCOMPARE(runner_.commands.size(), 1u);
        QCOMPARE(button.text(), "Cancel");
    }

    void enterInABoxOfTheDeviceFrameUploadsNothing() {
        Open();
        ChooseBoardAndFile(kUno, {"/fw/blink.hex", "blink.hex"});
        // Return in the board box or the port box starts nothing, even though a board and a file
        // are set.
        for (const char* name : {"Combo2", "Combo1"}) {
            auto& box = Get<QComboBox>(name);
            FocusOn(box);
            QTest::keyClick(&box, Qt::Key_Return);
        }
        QVERIFY(runner_.commands.empty());
    }

    void aTypedFileUploadsWithEnter() {
        Open();
        ChooseFromList(Get<QComboBox>("Combo2"), kUno);
        auto& fileBox = Get<QLineEdit>("Text4");
        // The fake system is given the file, so the typed path names a file that exists.
        system_.files["/home/me/fw/blink.hex"] = ":00000001FF\n";
        FocusOn(fileBox);
        QTest::keyClicks(&fileBox, "/home/me/fw/blink.hex");
        QTest::keyClick(&fileBox, Qt::Key_Return);
        QCOMPARE(runner_.commands.size(), 1u);
        // The command ends with the path exactly as typed in the box.
        QVERIFY(runner_.commands[0].PosixCommandLine().ends_with("-Uflash:w:/home/me/fw/blink.hex:i"));
    }

    void f1AnywhereInTheWindowOpensAbout_data() {
        QTest::addColumn<QString>("focused");
        // F1 is tried with each of these controls focused, so a control that kept the key for
        // itself would fail its own row.
        for (const char* name : {"Combo2", "Combo1", "Text4", "Command3", "Command1"})
            QTest::newRow(name) << name;
    }
    void f1AnywhereInTheWindowOpensAbout() {
        QFETCH(QString, focused);
        Open();
        auto& control = Get<QWidget>(focused.toUtf8().constData());
        FocusOn(control);
        QTest::keyClick(&control, Qt::Key_F1);
        // After F1, About() must give a window. Showing it can take a turn of the event loop,
        // hence QTRY_VERIFY.
        QVERIFY(form_->About());
        QTRY_VERIFY(form_->About()->isVisible());
    }

    void escapeClosesAbout() {
        Open();
        QTest::keyClick(form_.get(), Qt::Key_F1);
        FormAbout& about = *form_->About();
        // Escape is sent only once About is active. It hides About and leaves the main window
        // open.
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        QVERIFY(form_->isVisible());
    }

    // Qt's own focus frame is the mark; a style or palette that hid it would leave the user lost.
    void theFocusedControlLooksFocused_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Combo1", "Text4", "Text1", "Command3", "Command1", "Combo2"})
            QTest::newRow(name) << name;
    }
    void theFocusedControlLooksFocused() {
        QFETCH(QString, name);
        ports_.ports.clear(); // the port box, emptied as it takes the focus, looks the same
        Open();
        ChooseFromList(Get<QComboBox>("Combo2"), kLoRa);                   // shows the address box
        FocusOn(Get<QWidget>(name == "Command1" ? "Combo2" : "Command1")); // as if by Tab
        auto& control = Get<QWidget>(name.toUtf8().constData());
        const QImage unfocused = control.grab().toImage();
        // Tab is pressed at most six times, one press per control in the list, and each press goes
        // to the widget that has focus right then. The loop always ends, and the QVERIFY after it
        // fails if the control was never reached.
        for (int presses = 0; !control.hasFocus() && presses < 6; ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(control.hasFocus());
        // The control's pixels with focus must differ from the picture taken before it had focus.
        QVERIFY(control.grab().toImage() != unfocused);
    }
};

QTEST_MAIN(Form1KeyboardTest)
#include "form1_keyboard_test.moc"
