// SPDX-License-Identifier: MIT
// The main window as a screen reader finds it through Qt's accessibility interfaces.

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "form1_fixture.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt_test_support.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>
#include <utility>
#include <vector>

using namespace trevanic;
using namespace trevanic::qt;
using namespace trevanic::qt::testing;
using trevanic::testing::FakeFileDialog;
using trevanic::testing::FakePortInventory;
using trevanic::testing::FakeProcessRunner;
using trevanic::testing::FakeSettingsStore;

Q_DECLARE_METATYPE(RunResult)

namespace {

// What reached the screen readers: the object and the kind of each accessibility event.
std::vector<std::pair<QObject*, QAccessible::Event>> heard;

void Record(QAccessibleEvent* event) {
    heard.emplace_back(event->object(), event->type());
}

// What a reader says a control is called: a label made for it (how Qt names a combo box on
// Linux), else its own name.
QString Name(QObject& object) {
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(&object);
    for (const auto& [label, relation] : control->relations(QAccessible::Label)) {
        if (qobject_cast<QLabel*>(label->object()))
            return label->text(QAccessible::Name);
    }
    return control->text(QAccessible::Name);
}

QString Description(QObject& object) {
    return QAccessible::queryAccessibleInterface(&object)->text(QAccessible::Description);
}

// Every object a reader can walk to from the window, by object name, with the checks a reader
// relies on: each child knows its parent and its place among the parent's children.
void Walk(QAccessibleInterface& node, QStringList& names, QList<QAccessible::Role>& roles) {
    names << node.object()->objectName();
    roles << node.role();
    for (int i = 0; i < node.childCount(); ++i) {
        QAccessibleInterface* child = node.child(i);
        QVERIFY(child);
        if (!child->object())
            continue; // an entry of a list, which is no widget
        QCOMPARE(child->parent()->object(), node.object());
        QCOMPARE(node.indexOfChild(child), i);
        Walk(*child, names, roles);
    }
}

} // namespace

class Form1ScreenReaderTest : public QObject, protected Form1Fixture {
    Q_OBJECT

    void StartUpload() {
        ChooseFromList(Get<QComboBox>("Combo2"), 0);
        dialog_.answer = ChosenFile{"/fw/blink.hex", "blink.hex"};
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        QVERIFY(form_->Presenter().IsRunning());
    }

private slots:
    // As when a screen reader listens: Qt sends no event otherwise, and only its platform layer
    // can say that one does.
    void initTestCase() {
        QPlatformAccessibility* accessibility =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!accessibility)
            QSKIP("this platform has no accessibility");
        accessibility->setActive(true);
        QAccessible::installUpdateHandler(Record);
    }
    void init() {
        settings_ = {};
        ports_.ports = {{"/dev/ttyUSB0", "USB-Serial Controller", std::nullopt}};
        dialog_ = {};
        runner_ = {};
        heard.clear();
    }
    void cleanup() { form_.reset(); }

    void everyControlHasAName_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("board box") << "Combo2"
                                   << "Board";
        QTest::newRow("port box") << "Combo1"
                                  << "Serial port";
        QTest::newRow("file box") << "Text4"
                                  << "Firmware file";
        QTest::newRow("address box") << "Text1"
                                     << "Start address";
        QTest::newRow("browse button") << "Command3"
                                       << "Choose firmware file…";
        QTest::newRow("upload button") << "Command1"
                                       << "Upload";
        QTest::newRow("status") << "Label1"
                                << "Status";
        QTest::newRow("device frame") << "Frame1"
                                      << "device / COM";
        QTest::newRow("file frame") << "Frame3"
                                    << "hex file";
    }
    void everyControlHasAName() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        Open();
        QCOMPARE(Name(Get<QWidget>(control.toUtf8().constData())), name);
    }

    void theUploadButtonSaysWhatItCancels() {
        Open();
        StartUpload();
        QCOMPARE(Name(Get<QPushButton>("Command1")), "Cancel upload");
        runner_.End(RunResult::Exited(0));
        QCOMPARE(Name(Get<QPushButton>("Command1")), "Upload");
    }

    void theWindowIsATopLevelWindowWithoutSeparators() {
        Open();
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), "Trevanic 1.0.1");
        QVERIFY(application->indexOfChild(window) >= 0);
        QStringList names;
        QList<QAccessible::Role> roles;
        Walk(*window, names, roles);
        for (const char* control :
             {"Frame1", "Combo2", "Combo1", "Frame3", "Text4", "Command3", "Label1", "Command1"})
            QVERIFY2(names.contains(control), control);
        for (const char* line : {"Line1", "Line2", "Line5", "Line6"})
            QVERIFY2(!names.contains(line), line);
        QVERIFY(!roles.contains(QAccessible::Separator));
        QVERIFY(!roles.contains(QAccessible::Border));
        QVERIFY(!roles.contains(QAccessible::StaticText) ||
                roles.count(QAccessible::StaticText) == 1); // the status
    }

    void theVerdictIsAnnounced_data() {
        QTest::addColumn<RunResult>("ending");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("OK") << RunResult::Exited(0) << "Upload OK";
        QTest::newRow("failed") << RunResult::Exited(1) << "Upload failed";
    }
    void theVerdictIsAnnounced() {
        QFETCH(RunResult, ending);
        QFETCH(QString, verdict);
        Open();
        StartUpload();
        QLabel& status = Get<QLabel>("Label1");
        heard.clear();
        runner_.End(ending);
        QVERIFY(std::find(heard.begin(), heard.end(),
                          std::pair<QObject*, QAccessible::Event>(
                              &status, QAccessible::DescriptionChanged)) != heard.end());
        QCOMPARE(Name(status), "Status");
        QVERIFY2(Description(status).startsWith(verdict), qPrintable(Description(status)));
        // Then what the tooltip says of it, without the tooltip's last line on opening the log.
        const QString cause = Description(status).section('\n', 1);
        QVERIFY2(!cause.isEmpty() && status.toolTip().startsWith(cause + '\n'),
                 qPrintable(Description(status)));
    }

    // When a change is news is the presenter's rule; the window speaks only what it is told to.
    void onlyADescriptionToSpeakReachesTheReaders() {
        Open();
        QLabel& status = Get<QLabel>("Label1");
        heard.clear();
        form_->SetStatusDescription("Writing 42 %", false);
        form_->SetStatusDescription("Upload OK", true);
        const auto announcements =
            std::count(heard.begin(), heard.end(),
                       std::pair<QObject*, QAccessible::Event>(&status, QAccessible::DescriptionChanged));
        QCOMPARE(announcements, 1);
    }
};

QTEST_MAIN(Form1ScreenReaderTest)
#include "form1_screen_reader_test.moc"
