// SPDX-License-Identifier: MIT
// The settings file under a configuration folder of the test's own, and a window that finds its
// place and folder again after a restart.

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt/qt_settings_store.h"
#include "qt_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace trevanic;
using namespace trevanic::qt;
using namespace trevanic::qt::testing;
using trevanic::testing::FakeFileDialog;
using trevanic::testing::FakePortInventory;
using trevanic::testing::FakeProcessRunner;

class SettingsRestartTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    FakePortInventory ports_;
    FakeFileDialog dialog_;
    FakeProcessRunner runner_;
    LazyConsole console_;
    trevanic::testing::FakeSystemFacts system_;
    trevanic::testing::FakeToolProbe tools_;

    // One run of the program: its own store over the same file, as after a restart.
    struct Run {
        QtSettingsStore settings;
        std::unique_ptr<Form1> form;
    };
    std::unique_ptr<Run> Start() {
        auto run = std::make_unique<Run>();
        run->form = std::make_unique<Form1>(Form1Services{run->settings, ports_, dialog_, runner_, console_,
                                                          system_, tools_, "/opt/trevanic"});
        run->form->show();
        if (!QTest::qWaitForWindowExposed(run->form.get()))
            qFatal("the window did not show");
        return run;
    }
    QString SettingsFile() const { return config_.filePath("Trevanic/Trevanic.conf"); }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
        ports_.ports = {{"/dev/ttyUSB0", "CP2102", std::nullopt}};
    }
    void init() { QFile::remove(SettingsFile()); }

    void valuesLiveInThePropertiesGroupOfTheProgramsFile() {
        QtSettingsStore first;
        QCOMPARE(first.Read("Path"), "");
        first.Write("Path", "/srv/firmware v2");
        QtSettingsStore second;
        QCOMPARE(second.Read("Path"), "/srv/firmware v2");
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("[Properties]"));
        QVERIFY(text.contains("Path=/srv/firmware v2"));
    }

    void theWindowOpensWhereItWasClosed() {
        {
            auto run = Start();
            run->form->move(120, 90);
            run->form->close();
        }
        auto run = Start();
        QCOMPARE(run->form->pos(), QPoint(120, 90));
    }

    void theLastFolderIsOfferedAfterARestart() {
        {
            auto run = Start();
            dialog_.answer = ChosenFile{"/srv/fw/blink.hex", "blink.hex"};
            QTest::mouseClick(&Find<QPushButton>(*run->form, "Command3"), Qt::LeftButton);
            run->form->close();
        }
        auto run = Start();
        dialog_.lastRequest.reset();
        QTest::mouseClick(&Find<QPushButton>(*run->form, "Command3"), Qt::LeftButton);
        QVERIFY(dialog_.lastRequest);
        QCOMPARE(dialog_.lastRequest->initialFolder, "/srv/fw");
    }

    void aPlaceOffTheScreenOpensTheWindowOnIt() {
        {
            QtSettingsStore settings;
            settings.Write("Form1.Top", "1500");
            settings.Write("Form1.Left", "150000");
        }
        auto run = Start();
        QVERIFY(run->form->pos() != QPoint(10000, 100));
        QVERIFY(QGuiApplication::screenAt(run->form->geometry().center()));
    }

    // A stray quote or a block of junk must not cost the user their folder and file.
    void aDamagedFileIsKeptAndItsValuesSurviveACloseAndRestart_data() {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("stray quote") << QByteArray("[General]\nx=\"unterminated\n[Properties]\n"
                                                   "Path=/home/me/fw\nFile=blink.hex\n");
        QTest::newRow("junk before the section")
            << QByteArray("junk \"x\n\x01\x02\xff\n[Properties]\nPath=/home/me/fw\nFile=blink.hex\n");
    }
    void aDamagedFileIsKeptAndItsValuesSurviveACloseAndRestart() {
        QFETCH(QByteArray, damaged);
        QFile::remove(SettingsFile() + ".bad");
        QDir().mkpath(QFileInfo(SettingsFile()).path());
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();

        auto run = Start();
        QCOMPARE(run->settings.KeptCopy(), SettingsFile() + ".bad");
        run->form->move(300, 200);
        QTRY_COMPARE(run->form->pos(), QPoint(300, 200));
        run->form->close();
        run.reset();

        QFile kept(SettingsFile() + ".bad");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QSettings reread(SettingsFile(), QSettings::IniFormat);
        QCOMPARE(reread.status(), QSettings::NoError);
        QCOMPARE(reread.value("Properties/Path").toString(), "/home/me/fw");
        QCOMPARE(reread.value("Properties/File").toString(), "blink.hex");
        QCOMPARE(reread.value("Properties/Form1.Left").toString(), "4500");
        QVERIFY(Start()->settings.KeptCopy().isEmpty()); // clean from now on
    }

    void aStoreThatCannotBeWrittenSaysSo() {
        QFile blocker(config_.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());
        {
            QtSettingsStore settings;
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings.Write("Com", "/dev/ttyUSB0"));
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
    }
};

QTEST_MAIN(SettingsRestartTest)
#include "settings_restart_test.moc"
