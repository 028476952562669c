// SPDX-License-Identifier: MIT
// The main window driven as a user would, with stand-ins for the system's services.

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "form1_fixture.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt/form_about.h"
#include "qt_test_support.h"
#include "ui/colour.h"
#include "ui/status_captions.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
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

// Lets RunResult serve as a column type in the data tables below, so QFETCH can hand each test row
// its own process ending.
Q_DECLARE_METATYPE(RunResult)

namespace {

// The two serial ports that init() puts in the fake inventory before every test. The box shows
// each by its device name without "/dev/" (ttyUSB0, ttyUSB1) and uses the second field as its
// tooltip, so index 1 stands for "Arduino Uno".
const std::vector<SerialPortEntry> kTwoPorts{{"/dev/ttyUSB0", "USB-Serial Controller", std::nullopt},
                                             {"/dev/ttyUSB1", "Arduino Uno", std::nullopt}};

// The status caption's colour is read from the palette's WindowText role, the role the verdict
// tests compare with dark green and red.
QColor TextColour(const QLabel& label) {
    return label.palette().color(QPalette::WindowText);
}

} // namespace

// Each private slot is one test, run once per data row. init() resets every fake before it, and
// cleanup() destroys the window after it, so each Open() builds a fresh window from clean settings
// and ports.
class Form1Test : public QObject, protected Form1Fixture {
    Q_OBJECT

    void FocusOn(QWidget& control) {
        // The focus change is asynchronous on some platforms. QTRY_VERIFY keeps the event loop
        // running until focus has arrived, so the window's focus-in and focus-out handlers have
        // run before the caller checks anything.
        control.setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(control.hasFocus());
    }
    // The road to a ready upload: port, board, file.
    void PrepareUpload(int board, const ChosenFile& file) {
        // The port comes first because focusing or leaving the port box empties the board and file
        // boxes. Choosing the board after the port keeps it.
        FocusOn(PortBox());
        ChooseFromList(PortBox(), 0);
        FocusOn(BoardBox());
        ChooseFromList(BoardBox(), board);
        // The fake dialog returns this answer when the browse button is clicked, so it must be set
        // before the click.
        dialog_.answer = file;
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);
    }

private slots:
    // Runs before every row of every test. Each fake is replaced by a default one, and the port
    // list goes back to the two known ports.
    void init() {
        settings_ = {};
        ports_.ports = kTwoPorts;
        dialog_ = {};
        runner_ = {};
    }
    // Destroying the window here keeps one test's window, and its About box, from living into the
    // next.
    void cleanup() { form_.reset(); }

    void startsWithTheFirstPortAndNoBoard() {
        Open();
        QCOMPARE(form_->windowTitle(), "Trevanic 1.0.1");
        QCOMPARE(Get<QGroupBox>("Frame1").title(), "device / COM");
        QCOMPARE(Get<QGroupBox>("Frame3").title(), "hex file");
        QCOMPARE(PortBox().currentText(), "ttyUSB0");
        QCOMPARE(PortBox().toolTip(), "USB-Serial Controller");
        QCOMPARE(PortBox().count(), 2);
        QCOMPARE(BoardBox().currentText(), "");
        QCOMPARE(BoardBox().count(), 3);
        QCOMPARE(BoardBox().itemText(2), "TTGO_LoRa-v2.1_1.6");
        QCOMPARE(FileBox().text(), "");
        // 241 pixels is the file box's width for a hex board. It shrinks to 185 when the
        // start-address box is shown.
        QCOMPARE(FileBox().width(), 241);
        QVERIFY(AddressBox().isHidden());
        QCOMPARE(AddressBox().text(), "0x0000");
        QCOMPARE(Status().text(), "");
        QCOMPARE(Get<QPushButton>("Command1").text(), "Upload");
        QCOMPARE(Get<QPushButton>("Command3").text(), "...");
        // The board box, not the port box, holds focus when the window opens.
        QVERIFY(BoardBox().hasFocus());
    }

    void startsWithAnEmptyPortBoxWithoutDevices() {
        ports_.ports.clear();
        Open();
        QCOMPARE(PortBox().count(), 0);
        QCOMPARE(PortBox().currentText(), "");
        QCOMPARE(PortBox().toolTip(), "");
    }

    // The label keeps its size; every caption the program puts there fits it whole. Qt scales the
    // label and its font together, so one scale tells for all.
    void everyStatusCaptionFitsTheLabelWhole() {
        Open();
        auto& status = Get<QLabel>("Label1");
        const QFontMetrics metrics(status.font());
        // contentsRect() excludes the label's frame and margins, so the room is what text can
        // really use. horizontalAdvance gives each caption's pixel width in the label's own bold
        // 12-point font.
        const int room = status.contentsRect().width();
        for (const std::string& caption : trevanic::WidestStatusCaptions()) {
            const QString text = QString::fromStdString(caption);
            QVERIFY2(metrics.horizontalAdvance(text) <= room,
                     qPrintable(QString("\"%1\": %2 of %3 pixels")
                                    .arg(text)
                                    .arg(metrics.horizontalAdvance(text))
                                    .arg(room)));
        }
    }

    void isAFixedWindowWithoutMinimizeOrMaximize() {
        Open();
        // Equal minimum and maximum sizes make the window fixed at 355 by 146 pixels.
        QCOMPARE(form_->size(), QSize(355, 146));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QVERIFY(!(form_->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form_->windowFlags() & Qt::WindowCloseButtonHint);
    }

    // Every rectangle is in pixels relative to the named parent. At fifteen twips a pixel, the
    // 241-pixel board box is 3615 twips wide.
    void placesTheControlsAtFifteenTwipsAPixel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Frame1") << "Frame1"
                                << "Form1" << QRect(8, 0, 337, 49);
        QTest::newRow("Combo2") << "Combo2"
                                << "Frame1" << QRect(8, 16, 241, 21);
        QTest::newRow("Line1") << "Line1"
                               << "Frame1" << QRect(256, 16, 1, 25);
        QTest::newRow("Combo1") << "Combo1"
                                << "Frame1" << QRect(264, 16, 65, 21);
        QTest::newRow("Frame3") << "Frame3"
                                << "Form1" << QRect(8, 48, 337, 49);
        QTest::newRow("Text4") << "Text4"
                               << "Frame3" << QRect(8, 16, 241, 19);
        // The address box covers x 200 to 249, the right end of the file box. When the box is
        // shown, the file box narrows to 185 pixels and ends at x 193, clear of it.
        QTest::newRow("Text1") << "Text1"
                               << "Frame3" << QRect(200, 16, 49, 21);
        QTest::newRow("Line2") << "Line2"
                               << "Frame3" << QRect(256, 16, 1, 25);
        QTest::newRow("Command3") << "Command3"
                                  << "Frame3" << QRect(264, 16, 65, 22);
        QTest::newRow("Label1") << "Label1"
                                << "Form1" << QRect(16, 104, 137, 25);
        QTest::newRow("Command1") << "Command1"
                                  << "Form1" << QRect(272, 104, 65, 25);
        // Line6 and Line5 are one-pixel strokes, one vertical and one horizontal, drawn at the
        // window's lower right.
        QTest::newRow("Line6") << "Line6"
                               << "Form1" << QRect(344, 104, 1, 33);
        QTest::newRow("Line5") << "Line5"
                               << "Form1" << QRect(304, 136, 41, 1);
    }
    void placesTheControlsAtFifteenTwipsAPixel() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        Open();
        const auto& control = Get<QWidget>(name.toUtf8().constData());
        QCOMPARE(control.parentWidget()->objectName(), parent);
        QCOMPARE(control.geometry(), geometry);
    }

    void framesHaveBoldCaptionsOverPlainControls() {
        Open();
        QVERIFY(Get<QGroupBox>("Frame1").font().bold());
        QVERIFY(Get<QGroupBox>("Frame3").font().bold());
        QVERIFY(!BoardBox().font().bold());
        QVERIFY(!FileBox().font().bold());
        QVERIFY(Status().font().bold());
        QCOMPARE(Status().font().pointSizeF(), 12.0);
        QCOMPARE(BoardBox().toolTip(), "device");
        QCOMPARE(FileBox().toolTip(), "firmware file");
        QCOMPARE(Get<QPushButton>("Command3").toolTip(), "select file");
    }

    void tabMovesThroughTheControlsInOrder() {
        Open();
        // Records the focused control, then presses Tab five times, giving six names. In the first
        // walk the sixth name is Combo2 again, which shows the cycle has exactly five stops.
        const auto order = [&] {
            QStringList names{QApplication::focusWidget()->objectName()};
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                names << QApplication::focusWidget()->objectName();
            }
            return names;
        };
        QCOMPARE(order(), QStringList({"Combo2", "Combo1", "Text4", "Command3", "Command1", "Combo2"}));
        // Board index 2 shows the address box, and Text1 then takes its place between Text4 and
        // Command3.
        ChooseFromList(BoardBox(), 2); // shows the start-address box, which joins the order
        // Focus goes back to the board box so the second walk starts from Combo2, as the expected
        // list needs.
        FocusOn(BoardBox());
        QCOMPARE(order(), QStringList({"Combo2", "Combo1", "Text4", "Text1", "Command3", "Command1"}));
    }

    void portBoxFocusEmptiesItAndReadsThePortsAgain() {
        Open();
        PrepareUpload(0, {"/fw/blink.hex", "blink.hex"});
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        runner_.End(RunResult::Exited(0));
        QCOMPARE(Status().text(), "Upload OK");
        // The inventory changes before the port box gains focus, so the reread can be seen: one
        // entry, ttyUSB1, with nothing chosen and an empty tooltip.
        ports_.ports = {{"/dev/ttyUSB1", "CP2102", std::nullopt}};

        FocusOn(PortBox());
        QCOMPARE(Status().text(), "");
        QCOMPARE(Get<QGroupBox>("Frame1").title(), "device / COM");
        QCOMPARE(BoardBox().currentText(), "");
        QCOMPARE(PortBox().count(), 1);
        QCOMPARE(PortBox().itemText(0), "ttyUSB1");
        // After the reread the box's text is empty even though a port is listed, so the user must
        // choose again.
        QCOMPARE(PortBox().currentText(), "");
        QCOMPARE(PortBox().toolTip(), "");
    }

    void aPortChosenFromTheListStaysChosen() {
        Open();
        FocusOn(PortBox());
        // Choosing from the list while the box has focus sets both the shown text and the
        // presenter's PortIndex to 1.
        ChooseFromList(PortBox(), 1);
        QCOMPARE(PortBox().currentText(), "ttyUSB1");
        QCOMPARE(form_->Presenter().PortIndex(), 1);
    }

    void thePortListOpensWideEnoughForAWholePath() {
        // The by-id path is much wider than the 65-pixel port box. The test checks that the popup
        // grows to fit it rather than clipping it.
        ports_.ports = {{"/dev/ttyUSB0", "", std::nullopt},
                        {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "", std::nullopt}};
        Open();
        PortBox().showPopup();
        QAbstractItemView& list = *PortBox().view();
        // The popup is sized only once it is exposed, so the width is measured after waiting for
        // that.
        QVERIFY(QTest::qWaitForWindowExposed(list.window()));
        const int pathWidth = list.fontMetrics().horizontalAdvance(PortBox().itemText(1));
        QVERIFY2(list.viewport()->width() >= pathWidth,
                 qPrintable(QString("%1 < %2").arg(list.viewport()->width()).arg(pathWidth)));
        // Closing the popup keeps it from staying open into the next test.
        PortBox().hidePopup();
    }

    void leavingThePortBoxShowsTheDescriptionAndClearsBoardAndFile() {
        Open();
        PrepareUpload(1, {"/fw/blink.hex", "blink.hex"});
        FocusOn(PortBox());
        ChooseFromList(PortBox(), 1);
        // In the tab order, the file box follows the port box. Leaving the port box sets its
        // tooltip to the chosen port's description and empties the board and file boxes.
        QTest::keyClick(&PortBox(), Qt::Key_Tab);
        QVERIFY(FileBox().hasFocus());
        QCOMPARE(PortBox().toolTip(), "Arduino Uno");
        QCOMPARE(BoardBox().currentText(), "");
        QCOMPARE(FileBox().text(), "");
    }

    void leavingThePortBoxWithTypedTextKeepsTheTooltip() {
        Open();
        FocusOn(PortBox());
        // "/dev/ttyS9" equals no entry, so leaving the box finds no description to show and the
        // tooltip stays empty.
        QTest::keyClicks(&PortBox(), "/dev/ttyS9");
        FocusOn(BoardBox());
        QCOMPARE(PortBox().currentText(), "/dev/ttyS9");
        QCOMPARE(PortBox().toolTip(), "");
    }

    void boardBoxFocusClearsTheStatus() {
        Open();
        PrepareUpload(0, {"/fw/blink.hex", "blink.hex"});
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        runner_.End(RunResult::Exited(0));
        QCOMPARE(Status().text(), "Upload OK");
        FocusOn(BoardBox());
        QCOMPARE(Status().text(), "");
    }

    void choosingABoardSetsTheFileFrame_data() {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("fileCaption");
        QTest::addColumn<bool>("addressShown");
        QTest::addColumn<int>("fileBoxWidth");
        QTest::newRow("Uno") << 0 << "hex file" << false << 241;
        QTest::newRow("NodeMCU") << 1 << "hex file" << false << 241;
        // Only the LoRa board takes a bin file, so only it shows the address box and narrows the
        // file box to 185 pixels.
        QTest::newRow("LoRa") << 2 << "bin file / start address" << true << 185;
    }
    void choosingABoardSetsTheFileFrame() {
        QFETCH(int, board);
        QFETCH(QString, fileCaption);
        QFETCH(bool, addressShown);
        QFETCH(int, fileBoxWidth);
        Open();
        FileBox().setText("old.hex");
        // A non-default address shows that choosing the bin board resets it to "0x0000" and does
        // not keep what was typed.
        AddressBox().setText("0x2000");
        ChooseFromList(BoardBox(), board);
        QCOMPARE(FileBox().text(), "");
        QCOMPARE(Get<QGroupBox>("Frame3").title(), fileCaption);
        QCOMPARE(!AddressBox().isHidden(), addressShown);
        QCOMPARE(FileBox().width(), fileBoxWidth);
        if (addressShown)
            QCOMPARE(AddressBox().text(), "0x0000");
        // With a listed port, choosing a board sets the device caption to "device / " plus the
        // port name, " - " and its description.
        QCOMPARE(Get<QGroupBox>("Frame1").title(), "device / ttyUSB0 - USB-Serial Controller");
    }

    void choosingAHexBoardAfterTheBinBoardHidesTheAddressBox() {
        Open();
        ChooseFromList(BoardBox(), 2);
        ChooseFromList(BoardBox(), 0);
        QVERIFY(AddressBox().isHidden());
        QCOMPARE(FileBox().width(), 241);
        QCOMPARE(Get<QGroupBox>("Frame3").title(), "hex file");
    }

    void choosingABoardWithATypedPortLeavesTheDeviceCaption() {
        Open();
        FocusOn(PortBox());
        QTest::keyClicks(&PortBox(), "/dev/ttyS9");
        FocusOn(BoardBox());
        ChooseFromList(BoardBox(), 0);
        // With a typed port that is not in the list, the device caption stays "device / COM".
        QCOMPARE(Get<QGroupBox>("Frame1").title(), "device / COM");
    }

    // While the user types, the box's list index is that of an entry the text equals, else -1.
    void typedTextGivesTheIndexOfTheEntryItEquals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("boardIndex");
        // The match is exact and case-sensitive. The start of an entry, another letter case or a
        // trailing space each give -1, and an empty text gives -1 too.
        QTest::newRow("a whole entry") << "NodeMCU 1.0 (ESP-12E module)" << 1;
        QTest::newRow("the start of an entry") << "Arduino" << -1;
        QTest::newRow("other letter case") << "ttgo_lora-v2.1_1.6" << -1;
        QTest::newRow("an entry and more") << "TTGO_LoRa-v2.1_1.6 " << -1;
        QTest::newRow("nothing") << "" << -1;
    }
    void typedTextGivesTheIndexOfTheEntryItEquals() {
        QFETCH(QString, typed);
        QFETCH(int, boardIndex);
        Open();
        // Board 2 is chosen first, so the test sees the index move away from 2 as typing replaces
        // the text.
        ChooseFromList(BoardBox(), 2);
        BoardBox().lineEdit()->clear();
        QTest::keyClicks(&BoardBox(), typed);
        QCOMPARE(BoardBox().currentText(), typed);
        QCOMPARE(form_->Presenter().BoardIndex(), boardIndex);
        // Typing never inserts into the list; its three entries stay.
        QCOMPARE(BoardBox().count(), 3);
    }

    void portBoxFollowsTheSameIndexRule() {
        Open();
        QCOMPARE(form_->Presenter().PortIndex(), 0);
        FocusOn(PortBox());
        // "ttyUSB" equals no entry, giving -1. Adding "1" makes "ttyUSB1", which equals the shown
        // text of entry 1, so entries are compared by shown name, not by path.
        QTest::keyClicks(&PortBox(), "ttyUSB");
        QCOMPARE(form_->Presenter().PortIndex(), -1);
        QTest::keyClick(&PortBox(), Qt::Key_1);
        QCOMPARE(form_->Presenter().PortIndex(), 1);
        // Return in an editable combo box can insert the text as a new item. The count of 2 shows
        // it does not here.
        QTest::keyClick(&PortBox(), Qt::Key_Return);
        QCOMPARE(PortBox().count(), 2); // typing never adds to the list
    }

    void aTypedBoardThatIsNoEntryUploadsNothing() {
        Open();
        PrepareUpload(2, {"/fw/lora.bin", "lora.bin"});
        FocusOn(BoardBox());
        BoardBox().lineEdit()->clear();
        // "TTGO" is only part of the LoRa entry, so the board index is -1. Upload then runs no
        // command but still shows "Upload failed".
        QTest::keyClicks(&BoardBox(), "TTGO");
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        QVERIFY(runner_.commands.empty());
        QCOMPARE(Status().text(), "Upload failed");
    }

    void browsingSetsTheFileAndRemembersIt_data() {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("address");
        // The dialog's filter index is 1 for a hex board and 2 for a bin board. The third row
        // expects a master_v2_1.bin file to set the address to 0x1000, while lora.bin leaves
        // 0x0000.
        QTest::newRow("hex board") << 0 << "blink.hex" << 1 << "0x0000";
        QTest::newRow("bin board") << 2 << "lora.bin" << 2 << "0x0000";
        QTest::newRow("master_v file") << 2 << "master_v2_1.bin" << 2 << "0x1000";
    }
    void browsingSetsTheFileAndRemembersIt() {
        QFETCH(int, board);
        QFETCH(QString, title);
        QFETCH(int, filterIndex);
        QFETCH(QString, address);
        // The stored Path becomes the dialog's starting folder. After a choice, Path holds the
        // chosen file's folder ("/srv/fw") and File holds its name.
        settings_.Write("Path", "/home/me/firmware");
        Open();
        PrepareUpload(board, {"/srv/fw/" + title.toStdString(), title.toStdString()});
        QVERIFY(dialog_.lastRequest);
        QCOMPARE(dialog_.lastRequest->initialFolder, "/home/me/firmware");
        QCOMPARE(dialog_.lastRequest->filterIndex, filterIndex);
        QCOMPARE(dialog_.lastRequest->title, "Select file");
        QCOMPARE(FileBox().text(), title);
        QCOMPARE(AddressBox().text(), address);
        QCOMPARE(settings_.Read("Path"), "/srv/fw");
        QCOMPARE(settings_.Read("File"), title.toStdString());
        QCOMPARE(form_->Presenter().FileFolder(), "/srv/fw");
    }

    void cancellingTheDialogChangesNothing() {
        Open();
        FileBox().setText("kept.hex");
        // An empty answer is a cancelled dialog: the request is still made, but neither the file
        // box nor the settings change.
        dialog_.answer.reset();
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);
        QVERIFY(dialog_.lastRequest);
        QCOMPARE(FileBox().text(), "kept.hex");
        QVERIFY(settings_.Values().empty());
    }

    void uploadRunsTheBoardsToolAndShowsTheVerdict_data() {
        QTest::addColumn<RunResult>("ending");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("colour");
        const QColor darkGreen(0, 128, 0);
        const QColor red(255, 0, 0);
        QTest::newRow("exit 0") << RunResult::Exited(0) << "Upload OK" << darkGreen;
        QTest::newRow("exit 1") << RunResult::Exited(1) << "Upload failed" << red;
        QTest::newRow("exit 2") << RunResult::Exited(2) << "Upload failed" << red;
        // An exit code of -1 expects an empty caption in the success colour, not "Upload failed".
        QTest::newRow("negative exit") << RunResult::Exited(-1) << "" << darkGreen;
        QTest::newRow("could not start")
            << RunResult::CouldNotStart("no tools/avrdude") << "Upload failed" << red;
        QTest::newRow("crashed") << RunResult::CrashedBySignal(11, "signal 11") << "Upload failed" << red;
    }
    void uploadRunsTheBoardsToolAndShowsTheVerdict() {
        QFETCH(RunResult, ending);
        QFETCH(QString, caption);
        QFETCH(QColor, colour);
        Open();
        PrepareUpload(0, {"/fw/blink.hex", "blink.hex"});
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        runner_.End(ending);
        // Exactly one tool run per upload. For board 0 the command line ends with the port, a baud
        // rate of 115200, -D, and a flash write of the chosen file in format i.
        QCOMPARE(runner_.commands.size(), 1u);
        QCOMPARE(runner_.commands[0].Program(), "/opt/trevanic/tools/avrdude");
        QVERIFY(runner_.commands[0].PosixCommandLine().ends_with("-P/dev/ttyUSB0 -b115200 -D "
                                                                 "-Uflash:w:/fw/blink.hex:i"));
        QCOMPARE(Status().text(), caption);
        QCOMPARE(TextColour(Status()), colour);
    }

    void uploadWithoutAFileRunsNothing() {
        Open();
        ChooseFromList(BoardBox(), 0);
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        QVERIFY(runner_.commands.empty());
        // With no file, no command runs and the status stays empty, unlike a typed board, which
        // shows "Upload failed".
        QCOMPARE(Status().text(), "");
    }

    void aPressOnTheWindowItselfOpensAbout_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("opens");
        // Presses count only on the window's own surface or on a line. Frames, the status label
        // and buttons take their own presses, with either button.
        QTest::newRow("window, left") << "Form1" << Qt::LeftButton << true;
        QTest::newRow("window, right") << "Form1" << Qt::RightButton << true;
        QTest::newRow("a line") << "Line6" << Qt::LeftButton << true;
        QTest::newRow("a frame") << "Frame1" << Qt::LeftButton << false;
        QTest::newRow("the status label") << "Label1" << Qt::LeftButton << false;
        QTest::newRow("a button, right") << "Command1" << Qt::RightButton << false;
    }
    void aPressOnTheWindowItselfOpensAbout() {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, opens);
        Open();
        QWidget& control = target == "Form1" ? *form_ : Get<QWidget>(target.toUtf8().constData());
        // The point (200, 125) lies between the status label, which ends at x 153, and the upload
        // button, which starts at x 272, so the press lands on the window itself.
        const QPoint inside = target == "Form1" ? QPoint(200, 125) : control.rect().center();
        QTest::mouseClick(&control, button, {}, inside);
        // About() may be null until a press first opens the box, so it is checked before
        // isVisible().
        QCOMPARE(form_->About() && form_->About()->isVisible(), opens);
        if (opens)
            QCOMPARE(form_->About()->windowTitle(), "Trevanic 1.0.1");
    }

    void closingStoresThePlaceAndPortAndClosesAbout() {
        Open();
        // At fifteen twips a pixel, position (30, 40) is stored as Top 40 × 15 = 600 and Left 30 ×
        // 15 = 450. Closing also stores the port and hides the About box.
        form_->move(30, 40);
        QTest::mouseClick(form_.get(), Qt::LeftButton, {}, QPoint(200, 125));
        QVERIFY(form_->About()->isVisible());
        form_->close();
        QCOMPARE(settings_.Read("Form1.Top"), "600");
        QCOMPARE(settings_.Read("Form1.Left"), "450");
        QCOMPARE(settings_.Read("Com"), "ttyUSB0");
        QVERIFY(!form_->About()->isVisible());
    }

    void closingAtTheLeftEdgeStoresOnlyTheTop() {
        Open();
        // At x 0, only the top is stored, 600, and neither Left nor the port is written.
        form_->move(0, 40);
        form_->close();
        QCOMPARE(settings_.Read("Form1.Top"), "600");
        QCOMPARE(settings_.Read("Form1.Left"), "");
        QCOMPARE(settings_.Read("Com"), "");
    }

    void opensAtTheStoredPlace() {
        settings_.Write("Form1.Top", "1500");
        settings_.Write("Form1.Left", "3000");
        Open();
        // The stored twips become pixels: top 1500 / 15 = 100 and left 3000 / 15 = 200.
        QCOMPARE(form_->pos(), QPoint(200, 100));
    }

    void aStoredPlaceOffEveryScreenIsIgnored_data() {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::newRow("far right") << "1500"
                                   << "900000";
        QTest::newRow("far below") << "900000"
                                   << "1500";
        QTest::newRow("not a number") << "lots"
                                      << "1500";
    }
    void aStoredPlaceOffEveryScreenIsIgnored() {
        QFETCH(QString, top);
        QFETCH(QString, left);
        settings_.Write("Form1.Top", top.toStdString());
        settings_.Write("Form1.Left", left.toStdString());
        Open();
        // An out-of-range or unparsable stored place is dropped, so the window's centre still
        // lands on some screen.
        QVERIFY(QGuiApplication::screenAt(form_->geometry().center()));
    }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
