// SPDX-License-Identifier: MIT
// The program as main() builds it (the system's settings, ports, file dialog, process runner and tool
// search), with its application folder somewhere temporary, driven through its windows as a user would.
#pragma once

#include "posix/posix_tool_probe.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt/form_about.h"
#include "qt/linux_system_facts.h"
#include "qt/qprocess_runner.h"
#include "qt/qt_file_dialog.h"
#include "qt/qt_serial_monitor.h"
#include "qt/qt_settings_store.h"
#include "qt/serial_port_inventory.h"
#include "qt_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace trevanic::e2e {

using qt::testing::ChooseFromList;
using qt::testing::Find;

inline const QColor kDarkGreenText(0, 128, 0);
inline const QColor kRedText(255, 0, 0);

// Makes `link` (and the folders above it) point at `target`.
inline bool Link(const QString& target, const QString& link) {
    return QDir().mkpath(QFileInfo(link).path()) && QFile::link(target, link);
}

// Types text key by key; a letter beyond ASCII comes as a key event that carries only its text,
// as from a keyboard layout that has it.
inline void Type(QWidget* widget, const QString& text) {
    for (const QChar letter : text) {
        if (letter.unicode() < 0x80) {
            QTest::keyClick(widget, letter.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        }
    }
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class Program {
public:
    explicit Program(const QString& applicationFolder)
        : form_(std::make_unique<qt::Form1>(qt::Form1Services{settings_, ports_, dialog_, runner_, console_,
                                                              system_, tools_, monitor_,
                                                              applicationFolder.toStdString()})) {
        form_->show();
        if (!QTest::qWaitForWindowExposed(form_.get()))
            qFatal("the main window did not show");
    }

    qt::Form1& Window() { return *form_; }
    qt::ConsoleWindow& Console() { return console_.Window(); }
    template <typename Control> Control& Get(const char* name) { return Find<Control>(*form_, name); }
    QComboBox& PortBox() { return Get<QComboBox>("Combo1"); }
    QComboBox& BoardBox() { return Get<QComboBox>("Combo2"); }
    QLineEdit& FileBox() { return Get<QLineEdit>("Text4"); }
    QLineEdit& AddressBox() { return Get<QLineEdit>("Text1"); }
    QLabel& Status() { return Get<QLabel>("Label1"); }
    QColor StatusColour() { return Status().palette().color(QPalette::WindowText); }

    // Clicks into the port box, which empties it, and types the port.
    void TypePort(const QString& port) {
        ClickInto(PortBox());
        Type(&PortBox(), port);
    }

    void ChooseBoard(int index) {
        ClickInto(BoardBox());
        ChooseFromList(BoardBox(), index);
    }

    void TypeAddress(const QString& address) {
        QLineEdit& box = AddressBox();
        Activate();
        QTest::mouseClick(&box, Qt::LeftButton);
        box.selectAll();
        Type(&box, address);
    }

    // Presses the browse button, pastes the file's full path into the open-file dialog's name box
    // and presses Enter. (Typed key by key, each "/" would send the dialog into that folder.) False
    // if the dialog did not show or did not take the file.
    bool ChooseFile(const QString& path) {
        bool dialogShown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogShown = true;
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (name) {
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            }
            if (dialog->isVisible()) // it did not take the file; do not leave the test waiting on it
                dialog->reject();
        });
        QTest::mouseClick(&Get<QPushButton>("Command3"), Qt::LeftButton);
        return dialogShown && FileBox().text() == QFileInfo(path).fileName();
    }

    // Returns when the upload has ended (the window answers meanwhile), or after four minutes.
    void PressUpload() {
        QTest::mouseClick(&Get<QPushButton>("Command1"), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !form_->Presenter().IsRunning(); }, 240000))
            qWarning("the upload did not end");
    }

    // As the user closes it: the window gets its close event and goes.
    void Close() {
        form_->close();
        form_.reset();
    }

private:
    // A click into a window that is not the active one makes it active first, as the window
    // manager does; only then is the click a move of the focus. (The console takes over while a
    // tool runs.)
    void Activate() {
        if (form_->isActiveWindow())
            return;
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_.get()))
            qWarning("the main window did not become active");
    }
    void ClickInto(QComboBox& box) {
        Activate();
        QTest::mouseClick(box.lineEdit(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return box.hasFocus(); }))
            qWarning("%s did not take the focus", qPrintable(box.objectName()));
    }

    qt::QtSettingsStore settings_;
    qt::SerialPortInventory ports_;
    qt::QtFileDialog dialog_;
    qt::QProcessRunner runner_;
    qt::LazyConsole console_;
    qt::LinuxSystemFacts system_;
    posix::PosixToolProbe tools_;
    qt::QtSerialMonitor monitor_;
    std::unique_ptr<qt::Form1> form_;
};

// Runs a Qt Test class on the offscreen platform (unless another is asked for) with a
// configuration folder of its own, so the user's settings are neither read nor changed.
template <typename TestClass> int RunTests(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid())
        qFatal("no temporary folder");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path())); // private to this user, as Qt wants
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Trevanic");
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace trevanic::e2e
