// SPDX-License-Identifier: MIT
#pragma once

#include "ui/main_presenter.h"
#include "win32/control_ids.h"

#include <windows.h>

#include <commctrl.h>

namespace trevanic::win32::form1 {

inline constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU; // fixed single border, no min/max
inline constexpr float kClientWidth = 5325;
inline constexpr float kClientHeight = 2190;
inline constexpr float kComboListHeight = 1800; // the drop-down list below a combo box's field
inline constexpr float kLineThickness = 15;     // one pixel at 96 DPI

// Where each control stands in Form1's client area, in twips. The frames are drawn around their
// controls, so a control's place is the frame's place plus its place inside the frame.
struct Placement {
    int id;
    float left;
    float top;
    float width;
    float height;
};

inline constexpr Placement kPlacements[] = {
    {Frame1, 120, 0, 5055, 735},
    {Combo2, 120 + 120, 240, 3615, 315 + kComboListHeight},
    {Line1, 120 + 3840, 240, kLineThickness, 600 - 240},
    {Combo1, 120 + 3960, 240, 975, 315 + kComboListHeight},
    {Frame3, 120, 720, 5055, 735},
    // Text4's width follows the start-address box; it is placed apart.
    {Text1, 120 + 3000, 720 + 240, 735, 315},
    {Line2, 120 + 3840, 720 + 240, kLineThickness, 600 - 240},
    {Command3, 120 + 3960, 720 + 240, 975, 330},
    {Label1, 240, 1560, 2055, 375},
    {Command1, 4080, 1560, 975, 375},
    {Line6, 5160, 1560, kLineThickness, 2040 - 1560},
    {Line5, 4560, 2040, 5160 - 4560 + kLineThickness, kLineThickness},
};
inline constexpr Placement kText4 = {Text4, 120 + 120, 720 + 240, MainPresenter::kWideFileBoxWidth, 285};

struct ControlKind {
    int id;
    const wchar_t* windowClass;
    DWORD style;
    DWORD extendedStyle;
};

// Creation order is the tab order: Combo2 first, so it holds the focus when the window opens. The
// frames, the label and the lines come after them and take no focus.
inline constexpr ControlKind kControls[] = {
    {Combo2, WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0},
    {Combo1, WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0},
    {Text4, WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {Text1, WC_EDITW, ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {Command3, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {Command1, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {Frame1, WC_BUTTONW, BS_GROUPBOX | WS_CLIPSIBLINGS, 0},
    {Frame3, WC_BUTTONW, BS_GROUPBOX | WS_CLIPSIBLINGS, 0},
    {Label1, WC_STATICW, SS_LEFT | SS_NOTIFY, 0}, // SS_NOTIFY: the mouse reaches it, and so its tooltip
    {Line1, WC_STATICW, SS_BLACKRECT, 0},
    {Line2, WC_STATICW, SS_BLACKRECT, 0},
    {Line6, WC_STATICW, SS_BLACKRECT, 0},
    {Line5, WC_STATICW, SS_BLACKRECT, 0},
};
} // namespace trevanic::win32::form1
