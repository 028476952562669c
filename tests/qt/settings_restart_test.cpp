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

#include <unistd.h>

using namespace trevanic;
using namespace trevanic::qt;
using namespace trevanic::qt::testing;
using trevanic::testing::FakeFileDialog;
using trevanic::testing::FakePortInventory;
using trevanic::testing::FakeProcessRunner;

// Every store these tests build writes under config_, which initTestCase makes QSettings'
// user-scope folder. The fakes are members of the test object, not of a Run, so they outlive each
// simulated restart: dialog_ still holds the previous run's request and answer when the next
// window starts.
class SettingsRestartTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    FakePortInventory ports_;
    FakeFileDialog dialog_;
    FakeProcessRunner runner_;
    LazyConsole console_;
    trevanic::testing::FakeSystemFacts system_;
    trevanic::testing::FakeToolProbe tools_;
    trevanic::testing::FakeSerialMonitor monitor_;

    // One run of the program: its own store over the same file, as after a restart.
    struct Run {
        // Declared before form, so the form is destroyed first and the store after it; whatever
        // the form saves while closing or being destroyed still reaches a live store.
        QtSettingsStore settings;
        std::unique_ptr<Form1> form;
    };
    // Builds a new store and window over the same settings file, as a fresh start of the program
    // would. It waits until the window is exposed so that positions are real; if the window never
    // shows, qFatal ends the whole test program.
    std::unique_ptr<Run> Start() {
        auto run = std::make_unique<Run>();
        run->form = std::make_unique<Form1>(Form1Services{run->settings, ports_, dialog_, runner_, console_,
                                                          system_, tools_, monitor_, "/opt/trevanic"});
        run->form->show();
        if (!QTest::qWaitForWindowExposed(run->form.get()))
            qFatal("the window did not show");
        return run;
    }
    // Where these tests expect the store's file to be, e.g. <config_>/Trevanic/Trevanic.conf.
    QString SettingsFile() const { return config_.filePath("Trevanic/Trevanic.conf"); }

    // A file that cannot be opened gives an empty array, so a missing file and an empty file
    // compare equal here.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Creates any missing parent folders first; a failed open or a short write ends the whole test
    // program rather than one test.
    static void Put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    // Every key of every group, as QSettings reads the file now.
    static QVariantMap EverythingIn(const QString& path) {
        QSettings settings(path, QSettings::IniFormat);
        QVariantMap values;
        for (const QString& key : settings.allKeys())
            values.insert(key, settings.value(key));
        return values;
    }
    // One quote at the end of the first key line: QSettings then reads every later line into
    // that key's value, while the line itself still means what it meant.
    static QByteArray WithAStrayQuote(QByteArray text) {
        // Finds the first '=' and inserts a quote just before the newline that ends that line,
        // e.g. "Window=abc\n" becomes "Window=abc\"\n". WriteSettings puts Window, in the General
        // group, first in the file.
        const qsizetype equals = text.indexOf('=');
        text.insert(text.indexOf('\n', equals), '"');
        return text;
    }
    // The program's file with `file` among values of other groups and types.
    void WriteSettings(const QString& path, const QString& file) {
        // Mixes a string list, raw bytes with 0x01 and 0xff, a QRect, and a key in a subgroup, so
        // a rescue must bring back every kind of value QSettings writes. `file` is stored twice,
        // as Properties/File and as Other Group/sub/Key.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("Window", "first key, in the General group");
        settings.setValue("Properties/Path", "/home/me/fw");
        settings.setValue("Properties/File", file);
        settings.setValue("Properties/Form1.Top", "1500");
        settings.setValue("Other Group/List", QStringList{"a", "b c", "@d"});
        settings.setValue("Other Group/Bytes", QByteArray("\x01\xffraw", 5));
        settings.setValue("Other Group/Place", QRect(1, 2, 30, 40));
        settings.setValue("Other Group/sub/Key", file);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Points user-scope, native-format settings at the temporary folder, so no test reads or
        // changes the real user configuration.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
        // One serial port, so the form has a port to list.
        ports_.ports = {{"/dev/ttyUSB0", "CP2102", std::nullopt}};
    }
    // Runs before every test and every data row. It removes the settings file, its kept copy and
    // the linked-file folder so each case starts without settings; config_ itself stays.
    void init() {
        QFile::remove(SettingsFile());
        QFile::remove(SettingsFile() + ".bad");
        QDir(config_.filePath("dotfiles")).removeRecursively();
    }

    // A missing key reads as an empty string. A second store built afterwards must see what the
    // first wrote, and the raw text shows the key under [Properties] with its spaces unescaped.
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

    // Leaving the inner block destroys the first run, window first and then store, before the
    // second run starts, as a restart would.
    void theWindowOpensWhereItWasClosed() {
        {
            auto run = Start();
            run->form->move(120, 90);
            run->form->close();
        }
        auto run = Start();
        QCOMPARE(run->form->pos(), QPoint(120, 90));
    }

    // With the fake dialog answering "/srv/fw/blink.hex", clicking Command3 makes the form
    // remember that file. After the restart, the next click must ask the dialog to open in
    // "/srv/fw", the folder part of the remembered path.
    void theLastFolderIsOfferedAfterARestart() {
        {
            auto run = Start();
            dialog_.answer = ChosenFile{"/srv/fw/blink.hex", "blink.hex"};
            QTest::mouseClick(&Find<QPushButton>(*run->form, "Command3"), Qt::LeftButton);
            run->form->close();
        }
        auto run = Start();
        // Cleared so that the check below sees only the request made by the second run.
        dialog_.lastRequest.reset();
        QTest::mouseClick(&Find<QPushButton>(*run->form, "Command3"), Qt::LeftButton);
        QVERIFY(dialog_.lastRequest);
        QCOMPARE(dialog_.lastRequest->initialFolder, "/srv/fw");
    }

    // Saves a Top of 1500 and a Left of 150000, far beyond any screen. The window must still open
    // with the centre of its frame on some screen.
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
        // Two kinds of damage: an unterminated quote in the General group, and junk with control
        // bytes before any section. In both rows Path and File still sit intact under
        // [Properties].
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
        // Waits, because a move may reach the window only after the window system handles it.
        QTRY_COMPARE(run->form->pos(), QPoint(300, 200));
        run->form->close();
        // Destroys the form and then the store, so the new position and the rescued values are
        // written back to the file.
        run.reset();

        QFile kept(SettingsFile() + ".bad");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QSettings reread(SettingsFile(), QSettings::IniFormat);
        QCOMPARE(reread.status(), QSettings::NoError);
        QCOMPARE(reread.value("Properties/Path").toString(), "/home/me/fw");
        QCOMPARE(reread.value("Properties/File").toString(), "blink.hex");
        // The x of 300 is stored as "4500", not as pixels.
        QCOMPARE(reread.value("Properties/Form1.Left").toString(), "4500");
        // A store opened on the rewritten file keeps no copy. The temporary Run it belongs to is
        // destroyed at the end of this statement.
        QVERIFY(Start()->settings.KeptCopy().isEmpty()); // clean from now on
    }

    // Values QSettings writes with escapes or quotes, each behind one stray quote.
    void everyValueComesBackExactlyAfterTheRescue_data() {
        // Values QSettings must escape or quote: a leading '@' like its type markers, quotes and
        // backslashes, control and non-ASCII characters, and text that looks like ini syntax.
        QTest::addColumn<QString>("value");
        QTest::newRow("quotes and a backslash") << "my fw \"v2\" a\\b.hex";
        QTest::newRow("a leading @@") << "@@home/user";
        QTest::newRow("a leading @") << "@home/user";
        QTest::newRow("what looks like a type") << "@Rect(1 2 3 4)";
        QTest::newRow("comma, semicolon, equals") << "a,b;c=d";
        QTest::newRow("spaces at both ends") << "  fw v2.hex  ";
        QTest::newRow("tab and line breaks") << "a\tb\nc\r";
        // The literal is split so that the \x01 escape stops before the digit '1' and does not
        // take it in.
        QTest::newRow("control character before a digit") << QString("ctl\x01"
                                                                     "1.hex");
        // The value holds a real backslash followed by "x41", which must come back as those four
        // characters and not as an escape.
        QTest::newRow("a backslash before x41") << "C:\\fw\\x41.hex";
        QTest::newRow("non-ASCII") << QString::fromUtf8("caf\xC3\xA9 \xE2\x98\xBA.hex");
        QTest::newRow("DEL") << QString("del\x7f.hex");
        QTest::newRow("a section header") << "[Properties]";
        QTest::newRow("a comment") << "; not a comment";
        QTest::newRow("empty") << "";
    }
    void everyValueComesBackExactlyAfterTheRescue() {
        QFETCH(QString, value);
        // Proves first that the intact file gives the value back, and then that the stray quote
        // really changes what QSettings reads, so the rescue has something to do.
        WriteSettings(SettingsFile(), value);
        const QVariantMap undamaged = EverythingIn(SettingsFile());
        QCOMPARE(undamaged.value("Properties/File").toString(), value);
        const QByteArray damaged = WithAStrayQuote(Contents(SettingsFile()));
        Put(SettingsFile(), damaged);
        QVERIFY(EverythingIn(SettingsFile()) != undamaged); // the quote does lose values

        {
            // The store opened on the damaged file must keep a byte-exact copy of it and still
            // read File correctly. The copy is removed here, before the store is destroyed.
            QtSettingsStore rescued;
            QVERIFY(!rescued.KeptCopy().isEmpty());
            QCOMPARE(Contents(rescued.KeptCopy()), damaged);
            QFile::remove(rescued.KeptCopy());
            QCOMPARE(QString::fromStdString(rescued.Read("File")), value);
        }
        // After the store is gone, every key of every group and type reads back as it did before
        // the damage, not only File.
        QCOMPARE(EverythingIn(SettingsFile()), undamaged);
        QVERIFY(QtSettingsStore().KeptCopy().isEmpty()); // clean from now on
    }

    void aDuplicatedKeyAloneIsNoDamage() {
        // Com appears twice. The store reads the later value "ttyACM0", keeps no copy, and leaves
        // the file's bytes as they were.
        const QByteArray text("[Properties]\nCom=ttyUSB0\nPath=/fw\nCom=ttyACM0\n");
        Put(SettingsFile(), text);
        QtSettingsStore settings;
        QVERIFY(settings.KeptCopy().isEmpty());
        QCOMPARE(settings.Read("Com"), "ttyACM0");
        QCOMPARE(settings.Read("Path"), "/fw");
        QCOMPARE(Contents(SettingsFile()), text);
    }

    // Dotfile managers keep the file elsewhere and link it into place.
    void aLinkedFileStaysALinkAndItsTargetIsRescued() {
        // The real file lives in a dotfiles folder and SettingsFile is a symlink to it. The rescue
        // must rewrite the target through the link, leave the link in place, and put the ".bad"
        // copy beside the target, not beside the link.
        const QString target = config_.filePath("dotfiles/trevanic.conf");
        WriteSettings(target, "blink.hex");
        const QVariantMap undamaged = EverythingIn(target);
        const QByteArray damaged = WithAStrayQuote(Contents(target));
        Put(target, damaged);
        QDir().mkpath(QFileInfo(SettingsFile()).path());
        QVERIFY(QFile::link(target, SettingsFile()));

        {
            QtSettingsStore rescued;
            QCOMPARE(rescued.KeptCopy(), target + ".bad");
            QCOMPARE(rescued.Read("File"), "blink.hex");
            rescued.Write("Com", "/dev/ttyUSB0");
        }
        QCOMPARE(QFileInfo(SettingsFile()).symLinkTarget(), target);
        QCOMPARE(Contents(target + ".bad"), damaged);
        QVERIFY(!QFile::exists(SettingsFile() + ".bad"));
        QVariantMap expected = undamaged;
        // The value written during the rescued run must join the rescued values in the target.
        expected.insert("Properties/Com", "/dev/ttyUSB0");
        QCOMPARE(EverythingIn(target), expected);
        QFile::remove(target + ".bad");
    }

    // Nothing is written without a copy of the damaged file beside it; when none can be made,
    // the file stays as it is and its values serve this run.
    void aDamagedFileThatCannotBeRewrittenIsStillRead_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        // Even root cannot put "<name>.bad" beside a file whose name has no room left for it.
        QTest::newRow("no room for the copy's name") << false;
    }
    void aDamagedFileThatCannotBeRewrittenIsStillRead() {
        QFETCH(bool, readOnlyFolder);
        // Root ignores folder permissions, so under root this row could not make the copy fail.
        if (readOnlyFolder && ::geteuid() == 0)
            QSKIP("root writes into a read-only folder; the other row covers the case");
        QTemporaryDir folder;
        // 252 characters plus ".bad" make 256, one more than the common 255-byte limit on a file
        // name.
        const QString target = folder.filePath(readOnlyFolder ? "trevanic.conf" : QString(252, 'n'));
        WriteSettings(folder.filePath("written.conf"), "my \"v2\".hex"); // QSettings too needs room
        // Written under a short name and then renamed into place.
        QVERIFY(QFile::rename(folder.filePath("written.conf"), target));
        const QByteArray damaged = WithAStrayQuote(Contents(target));
        Put(target, damaged);
        QDir().mkpath(QFileInfo(SettingsFile()).path());
        QVERIFY(QFile::link(target, SettingsFile()));
        // Saved so that the folder can be made writable again before QTemporaryDir deletes it.
        const auto writable = QFile::permissions(folder.path());
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));

        {
            QtSettingsStore settings;
            // No copy could be made, so none is reported; the values still come from the damaged
            // file, quotes in File included.
            QVERIFY(settings.KeptCopy().isEmpty());
            QCOMPARE(settings.Read("File"), "my \"v2\".hex");
            QCOMPARE(settings.Read("Form1.Top"), "1500");
        }
        QFile::setPermissions(folder.path(), writable);
        // The damaged file is left byte for byte as it was.
        QCOMPARE(Contents(target), damaged);
        // Hidden is included so that a leftover dot-named file would also be counted; the folder
        // must hold only the target.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A plain file stands where the settings folder should be, so the store cannot create its
    // file, and Write must throw. The path is pointed back at config_ afterwards so later tests
    // are not affected.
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
