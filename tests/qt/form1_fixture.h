// SPDX-License-Identifier: MIT
#pragma once

#include "fakes/fake_main_view.h"
#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "qt/console_window.h"
#include "qt/form1.h"
#include "qt_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace trevanic::qt::testing {

// The main window over stand-in services, shown and active, with its controls found by name as a
// test that only has the window would find them.
class Form1Fixture {
protected:
    // Builds the window over the fixture's fakes and the given dialog, then waits until it is the
    // active window, since focus and key tests depend on that. A QVERIFY failure here returns only
    // from this helper, so the calling test goes on.
    void Open(FileDialog& dialog) {
        form_ = std::make_unique<Form1>(Form1Services{settings_, ports_, dialog, runner_, console_, system_,
                                                      tools_, monitor_, "/opt/trevanic"});
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    // Uses the fixture's own dialog_, whose answer a test sets before clicking Command3.
    void Open() { Open(dialog_); }

    // Looks controls up by object name. PortBox and the helpers after it give the fixed names
    // Combo1, Combo2, Text4, Text1 and Label1 a role once, for every test.
    template <typename Control> Control& Get(const char* name) { return Find<Control>(*form_, name); }
    QComboBox& PortBox() { return Get<QComboBox>("Combo1"); }
    QComboBox& BoardBox() { return Get<QComboBox>("Combo2"); }
    QLineEdit& FileBox() { return Get<QLineEdit>("Text4"); }
    QLineEdit& AddressBox() { return Get<QLineEdit>("Text1"); }
    QLabel& Status() { return Get<QLabel>("Label1"); }

    trevanic::testing::FakeSettingsStore settings_;
    trevanic::testing::FakePortInventory ports_;
    trevanic::testing::FakeFileDialog dialog_;
    trevanic::testing::FakeProcessRunner runner_;
    LazyConsole console_;
    trevanic::testing::FakeSystemFacts system_;
    trevanic::testing::FakeToolProbe tools_;
    trevanic::testing::FakeSerialMonitor monitor_;
    // Declared last, so it is destroyed first: the window goes before the fakes it was given.
    std::unique_ptr<Form1> form_;
};

} // namespace trevanic::qt::testing
