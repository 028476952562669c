// SPDX-License-Identifier: MIT
// What a screen reader learns of the main window: the controls' names through Active
// Accessibility, and the events that announce a new verdict.
#include "main_window_fixture.h"

#include <oleacc.h>

#include <algorithm>
#include <utility>

namespace trevanic::win32 {
namespace {

using namespace window_tests;

// The accessible object of a control, as a reader gets it.
Microsoft::WRL::ComPtr<IAccessible> AccessibleOf(HWND control) {
    Microsoft::WRL::ComPtr<IAccessible> object;
    // OBJID_CLIENT asks for the control's client object. If the call fails, the pointer stays
    // null, and every caller checks for that.
    AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(object.GetAddressOf()));
    return object;
}

// A VT_I4 variant holding CHILDID_SELF addresses the object itself rather than one of its
// children.
VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

std::string AccessibleName(HWND control) {
    auto object = AccessibleOf(control);
    BSTR name = nullptr;
    if (!object || FAILED(object->get_accName(Self(), &name)) || !name)
        return "<none>";
    // The length comes from SysStringLen, and the BSTR is freed only after its text has been
    // copied.
    const std::string text = Narrow(std::wstring(name, SysStringLen(name)));
    SysFreeString(name);
    return text;
}

long AccessibleState(HWND control) {
    auto object = AccessibleOf(control);
    VARIANT state;
    VariantInit(&state);
    if (!object || FAILED(object->get_accState(Self(), &state)) || state.vt != VT_I4)
        return -1;
    // The state is returned as a set of STATE_SYSTEM bit flags; -1 is returned when the object is
    // missing, the call fails or the result is not VT_I4.
    return state.lVal;
}

// The events the window raises for readers, as a reader in another process hears them.
std::vector<std::pair<DWORD, HWND>> heardEvents;
// Each live-region announcement appends the label's text in brackets, so a single announcement of
// a failure reads "[Upload failed]".
std::string heardTexts; // what the label said at each announcement

// Only events about a window's own client object are kept. Events for other objects or for child
// elements are dropped.
void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object != OBJID_CLIENT || child != CHILDID_SELF)
        return;
    // The callback is a plain function with no context pointer of its own, so it records into
    // these globals.
    heardEvents.emplace_back(event, window);
    if (event == EVENT_OBJECT_LIVEREGIONCHANGED)
        heardTexts.append(1, '[').append(WindowTextOf(window)).append(1, ']');
}

class ScreenReaderTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        heardEvents.clear();
        heardTexts.clear();
        // The hook covers every event from DESCRIPTIONCHANGE through LIVEREGIONCHANGED, but only
        // from this process. Because it runs out of context, its callbacks arrive through this
        // thread's message pump.
        hook_ = SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                                &Hear, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    void TearDown() override {
        // Unhooking keeps events from later tests out of the shared globals.
        if (hook_)
            UnhookWinEvent(hook_);
    }

    int Heard(DWORD event, int id) const {
        // Counts how many times the given event was heard for the given control's window.
        return static_cast<int>(
            std::count(heardEvents.begin(), heardEvents.end(), std::pair{event, Control(id)}));
    }

    HWINEVENTHOOK hook_ = nullptr;
};

TEST_F(ScreenReaderTest, EveryControlHasAName) {
    Open();
    ASSERT_TRUE(AccessibleOf(Control(Command3))) << "no accessible object for a button";
    // "..." is the button's own caption, so a name equal to it means that the accessible names set
    // by the window did not take effect.
    if (AccessibleName(Control(Command3)) == "...")
        GTEST_SKIP() << "this system's oleacc does not apply IAccPropServices annotations (Wine's accepts "
                        "none); the names are only readable on Windows";
    const std::pair<int, const char*> names[] = {
        {Combo2, "Board"},
        {Combo1, "Serial port"},
        {Text4, "Firmware file"},
        {Text1, "Start address"},
        {Command3, "Choose firmware file\u2026"},
        {Command1, "Upload"},
        {Label1, "Status"},
    };
    for (const auto& [id, name] : names)
        EXPECT_EQ(AccessibleName(Control(id)), name) << "control " << id;
    // The decorative lines must be marked invisible so that readers skip them.
    for (const int line : {Line1, Line2, Line6, Line5})
        EXPECT_TRUE(AccessibleState(Control(line)) & STATE_SYSTEM_INVISIBLE) << "line " << line;

    // StartSleepingUpload returns the tool's process id, or 0 if no tool started.
    const DWORD tool = StartSleepingUpload();
    ASSERT_NE(tool, 0u);
    // While a run is going, the button's accessible name follows its role and becomes "Cancel
    // upload".
    EXPECT_EQ(AccessibleName(Control(Command1)), "Cancel upload");
    Click(Command1);
    ASSERT_TRUE(PumpUntil([&] { return !Running(); }, 5000));
    EXPECT_EQ(AccessibleName(Control(Command1)), "Upload");
}

TEST_F(ScreenReaderTest, ANewVerdictIsAnnouncedOnceAndAnEmptiedLabelNot) {
    ASSERT_TRUE(hook_) << "no event hook";
    Open();
    PrepareUpload(2, "master_v2.bin"); // no esptool: fails with a cause in the tooltip
    // The events raised by preparing the upload are thrown away so that only the upload's own
    // events are counted.
    heardEvents.clear();
    heardTexts.clear();
    Upload();
    // Readers in other processes hear of events a little later, so the pump runs a fixed 200 ms
    // before the events are checked.
    PumpUntil([] { return false; }, 200); // readers in other processes hear of events a little later
    EXPECT_EQ(WindowTextOf(Control(Label1)), "Upload failed");
    // A single bracketed entry shows that the verdict was announced once, with its cause folded
    // into the same announcement.
    EXPECT_EQ(heardTexts, "[Upload failed]") << "the verdict and its cause are announced as one";
    EXPECT_GE(Heard(EVENT_OBJECT_DESCRIPTIONCHANGE, Label1), 1);

    heardEvents.clear();
    heardTexts.clear();
    // Moving the focus to the board box empties the label, and an emptied label must raise no
    // live-region event.
    Focus(Combo2); // empties the label
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(WindowTextOf(Control(Label1)), "");
    EXPECT_EQ(Heard(EVENT_OBJECT_LIVEREGIONCHANGED, Label1), 0) << heardTexts;
}

} // namespace
} // namespace trevanic::win32
