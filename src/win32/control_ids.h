// SPDX-License-Identifier: MIT
#pragma once

namespace trevanic::win32 {

// Control ids carry the controls' names, so tests and the window procedure speak of the same things.
namespace form1 {
enum ControlId : int {
    Frame1 = 101,
    Combo2,
    Line1,
    Combo1,
    Frame3,
    Text4,
    Text1,
    Line2,
    Command3,
    Label1,
    Command1,
    Line6,
    Line5,
};
} // namespace form1

namespace form_about {
enum ControlId : int {
    Label1 = 201,
};
} // namespace form_about

namespace console {
enum ControlId : int {
    Stage = 301,
    Progress,
    Log,
    Verify,
    CopyButton,
    SaveLogButton,
    FinishButton, // "Cancel" while a tool runs, "Close" afterwards
    Monitor,
    RateLabel,
    MonitorRate,
    ExpectLabel,
    ExpectText,
    TimeoutLabel,
    ExpectTimeout,
    MonitorStop,
    ResetButton,
};
} // namespace console

} // namespace trevanic::win32
