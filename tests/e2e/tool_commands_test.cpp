// SPDX-License-Identifier: MIT
// The ESP boards' commands as their tools receive them: a recording tool stands in for
// tools/python3/python3 and tools/esptool and keeps the argument list it was started with.

#include "program_driver.h"

#include <QStringList>

using namespace trevanic;
using namespace trevanic::e2e;

namespace {

// Indices into the board box's list as ChooseBoard picks them; the data rows expect kNodeMcu to
// start python3 with upload.py and kLoRa to start esptool.
constexpr int kNodeMcu = 1;
constexpr int kLoRa = 2;

// A port text that a shell would split into two commands and a few more options.
const QString kHostilePort = "x --after no_reset; touch %1/pwned";

} // namespace

// Each test builds a fresh Program over one shared application folder whose tools all lead to the
// recording tool, then reads back the argument list that tool wrote.
class ToolCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // The folder name holds a space and a letter beyond ASCII, so every path built from it checks
    // how the tool's path and upload.py's path are passed on.
    QString application_;
    QString record_;

    QString Root() const { return root_.path(); }

    // argv[0] comes first in the record, so a list equals the expected one only if the started
    // tool's path matches too; a missing record file, as when no tool ran, gives an empty list.
    QStringList Recorded() const {
        QFile file(record_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList arguments;
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments << QString::fromUtf8(argument);
        // Every argument ends with a NUL, so split leaves one empty piece after the last; "a\0b\0"
        // splits into "a", "b", "" and this leaves two.
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    // The road up to a ready upload; the tool ends as `ending` says.
    void Prepare(Program& program, const QString& port, int board, const QString& file,
                 const QString& ending) {
        // Set before the click because the tool inherits the environment when started; removing
        // the old record lets a tool that never ran show as an empty list, not the previous run's.
        qputenv("TREVANIC_RECORD_ENDING", ending.toUtf8());
        QFile::remove(record_);
        program.TypePort(port);
        program.ChooseBoard(board);
        QVERIFY(program.ChooseFile(file));
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        application_ = root_.filePath("Trevanic Ü app");
        // Both tool paths link to the same recording binary, so whichever one the program starts,
        // the record holds exactly what it was handed.
        QVERIFY(Link(RECORDING_TOOL, application_ + "/tools/python3/python3"));
        QVERIFY(Link(RECORDING_TOOL, application_ + "/tools/esptool"));
        // upload.py only has to exist; python3 here is the recording tool, which never reads it.
        QVERIFY(WriteFile(application_ + "/tools/upload.py", "# stands in for the ESP8266 core's\n"));
        record_ = root_.filePath("arguments");
        // Set once for the whole run; every started tool writes to this one file.
        qputenv("TREVANIC_RECORD_FILE", QFile::encodeName(record_));
        // The names mix a space, an underscore and letters beyond ASCII; "master_v3 fw.bin" is the
        // one the LoRa row expects at 0x1000.
        for (const char* name : {"grüße v2.bin", "grüße_v2.bin", "master_v3 fw.bin"})
            QVERIFY(WriteFile(root_.filePath(QString("Übung fw/") + name), "firmware"));
    }

    void eachBoardGetsItsExactArgumentList_data() {
        const QString app = application_;
        const QString folder = Root() + "/Übung fw";
        // %1 becomes the test root, so if a shell split the text, touch would create Root()/pwned,
        // which the test checks for afterwards.
        const QString hostile = kHostilePort.arg(Root());
        // Each prefix ends at "--port", so a row appends its port, then the flash options, then
        // the address (LoRa) and the file.
        const QStringList upload = {
            app + "/tools/python3/python3", "-I", app + "/tools/upload.py", "--chip", "esp8266", "--port"};
        const QStringList flash = {"--baud",  "115200",     "--before",    "default_reset",
                                   "--after", "hard_reset", "write_flash", "0x0"};
        const QStringList esptool = {app + "/tools/esptool", "--chip", "esp32", "--port"};
        const QStringList esptoolFlash = {
            "--baud", "921600",       "--before", "default_reset", "--after", "hard_reset",   "write_flash",
            "-z",     "--flash_mode", "dio",      "--flash_freq",  "80m",     "--flash_size", "4MB"};

        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typedAddress"); // empty: the default stays
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("NodeMCU, hostile port, name with a space")
            << kNodeMcu << hostile << folder + "/grüße v2.bin"
            << "" << upload + QStringList{hostile} + flash + QStringList{folder + "/grüße v2.bin"};
        QTest::newRow("LoRa, hostile port, default address")
            << kLoRa << hostile << folder + "/grüße_v2.bin"
            << ""
            << esptool + QStringList{hostile} + esptoolFlash +
                   QStringList{"0x0000", folder + "/grüße_v2.bin"};
        QTest::newRow("LoRa, master file starts at 0x1000")
            << kLoRa << "/dev/ttyUSB1" << folder + "/master_v3 fw.bin"
            << ""
            << esptool + QStringList{"/dev/ttyUSB1"} + esptoolFlash +
                   QStringList{"0x1000", folder + "/master_v3 fw.bin"};
        // The typed text must reach the tool as one argument, not as an address plus a separate
        // "--no-stub" option.
        QTest::newRow("LoRa, typed address with a space")
            << kLoRa << "/dev/ttyUSB1" << folder + "/grüße_v2.bin"
            << "0x10000 --no-stub"
            << esptool + QStringList{"/dev/ttyUSB1"} + esptoolFlash +
                   QStringList{"0x10000 --no-stub", folder + "/grüße_v2.bin"};
    }
    void eachBoardGetsItsExactArgumentList() {
        QFETCH(int, board);
        QFETCH(QString, port);
        QFETCH(QString, file);
        QFETCH(QString, typedAddress);
        QFETCH(QStringList, expected);

        Program program(application_);
        Prepare(program, port, board, file, "0");
        if (!typedAddress.isEmpty())
            program.TypeAddress(typedAddress);
        // PressUpload waits until the presenter stops running, so the record is complete before it
        // is read.
        program.PressUpload();

        QCOMPARE(Recorded(), expected);
        QVERIFY2(!QFile::exists(Root() + "/pwned"), "a shell ran the port text");
        QCOMPARE(program.Status().text(), "Upload OK");
        const QString console = program.Console().LogText();
        // The tool prints argc - 1, which leaves out argv[0]; for the default LoRa row 4 + 1 + 14
        // + 2 = 21 entries give "recording tool: 20 arguments", showing its output reached the
        // console.
        QVERIFY2(console.contains(QString("recording tool: %1 arguments").arg(expected.size() - 1)),
                 qPrintable(console));
    }

    void theToolsEndingIsTheVerdict_data() {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // Four endings per board: exit 0 is the only one expected to give "Upload OK" in dark
        // green; exits 1 and 2 and a kill give red "Upload failed".
        for (const int board : {kNodeMcu, kLoRa}) {
            const QByteArray name = board == kNodeMcu ? "NodeMCU" : "LoRa";
            QTest::newRow(name + " exits 0") << board << "0"
                                             << "Upload OK" << kDarkGreenText;
            QTest::newRow(name + " exits 1") << board << "1"
                                             << "Upload failed" << kRedText;
            QTest::newRow(name + " exits 2") << board << "2"
                                             << "Upload failed" << kRedText;
            // "signal" makes the tool raise SIGKILL, so it ends without an exit status at all.
            QTest::newRow(name + " is killed") << board << "signal"
                                               << "Upload failed" << kRedText;
        }
    }
    void theToolsEndingIsTheVerdict() {
        QFETCH(int, board);
        QFETCH(QString, ending);
        QFETCH(QString, status);
        QFETCH(QColor, colour);

        Program program(application_);
        Prepare(program, "/dev/ttyUSB0", board, Root() + "/Übung fw/grüße_v2.bin", ending);
        program.PressUpload();

        // A non-empty record shows the tool started, so a failure verdict comes from its ending,
        // not from its never running.
        QVERIFY2(!Recorded().isEmpty(), "the tool did not run");
        QCOMPARE(program.Status().text(), status);
        QCOMPARE(program.StatusColour(), colour);
    }

    // The verdict is the last run's: a failure after a success turns the label red, and back.
    void eachPressRunsAgainWithItsOwnVerdict() {
        Program program(application_);
        Prepare(program, "/dev/ttyUSB0", kLoRa, Root() + "/Übung fw/grüße_v2.bin", "0");
        program.PressUpload();
        QCOMPARE(program.Status().text(), "Upload OK");
        // Same window: OK, then failed, then OK again; removing the record each time makes each
        // check see only that press's run.
        for (const auto& [ending, status, colour] :
             {std::tuple{"1", "Upload failed", kRedText}, std::tuple{"0", "Upload OK", kDarkGreenText}}) {
            qputenv("TREVANIC_RECORD_ENDING", ending);
            QFile::remove(record_);
            program.PressUpload();
            QVERIFY(!Recorded().isEmpty());
            QCOMPARE(program.Status().text(), status);
            QCOMPARE(program.StatusColour(), colour);
        }
    }
};

// Runs under RunTests, so settings go to a temporary configuration folder and the platform is
// offscreen unless set.
int main(int argc, char** argv) {
    return RunTests<ToolCommandsTest>(argc, argv);
}

#include "tool_commands_test.moc"
