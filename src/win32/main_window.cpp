// SPDX-License-Identifier: MIT
#include "win32/main_window.h"

#include "ui/control_texts.h"
#include "win32/client_size.h"
#include "win32/control_ids.h"
#include "win32/control_text.h"
#include "win32/main_window_layout.h"
#include "win32/message_loop.h"
#include "win32/owned_window_proc.h"
#include "win32/point_font.h"
#include "win32/twips.h"
#include "win32/utf.h"
#include "win32/window_class.h"

#include <commctrl.h>
#include <dbt.h>
#include <windowsx.h>

#include <optional>

namespace trevanic::win32 {

namespace {

using namespace form1;

constexpr wchar_t kClassName[] = L"Trevanic.Form1";
constexpr UINT_PTR kPortRefreshTimer = 1;
constexpr UINT_PTR kEnterSubclass = 1;
constexpr UINT kAnnounceStatusMessage = WM_APP + 1;
constexpr UINT kEnterPressedMessage = WM_APP + 2;

// Enter in the file and address boxes goes to the presenter, which takes it as the last step of
// filling them in. The boxes ask the dialog keys for Enter, which would otherwise go to a default
// button the window does not have.
LRESULT CALLBACK PressUploadOnEnter(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR) {
    switch (message) {
    case WM_GETDLGCODE: {
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        LRESULT code = DefSubclassProc(box, message, wParam, lParam);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        if (wParam != VK_RETURN)
            break;
        SendMessageW(GetParent(box), kEnterPressedMessage, 0, 0);
        return 0;
    case WM_CHAR:
        if (wParam == L'\r' || wParam == L'\n')
            return 0; // the key was Upload's, not a character for the box
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(box, &PressUploadOnEnter, kEnterSubclass);
        break;
    default:
        break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

// Ports come and go with USB adapters; DBT_DEVNODES_CHANGED also covers drivers that announce no
// port of their own.
bool IsPortChange(WPARAM event, LPARAM data) {
    if (event == DBT_DEVNODES_CHANGED)
        return true;
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return false;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    return header && header->dbch_devicetype == DBT_DEVTYP_PORT;
}

// The one file of a drop; a folder or several files are nothing this window can flash.
std::optional<std::wstring> LoneDroppedFile(HDROP drop) {
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1)
        return std::nullopt;
    std::wstring path(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (path.empty() || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)))
        return std::nullopt;
    return path;
}

} // namespace

MainWindow::MainWindow(HINSTANCE instance, const MainWindowServices& services, std::string applicationFolder)
    : instance_(instance), runner_(services.runner), about_(instance), console_(instance),
      presenter_(*this,
                 {services.settings, services.ports, services.dialog, services.runner, console_,
                  services.system, services.tools, services.monitor},
                 std::move(applicationFolder), Platform::Windows) {
    console_.Connect(presenter_);
    RegisterWindowClass(instance, kClassName, &OwnedWindowProc<MainWindow>,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

MainWindow::~MainWindow() {
    if (presenter_.IsRunning())
        runner_.CancelAndWait(); // the presenter it would report to goes with this window
    if (window_)
        DestroyWindow(window_);
}

bool MainWindow::Create(int showCommand) {
    CreateWindowExW(0, kClassName, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                    instance_, this);
    if (!window_)
        return false;
    dpi_ = GetDpiForWindow(window_);
    if (dpi_ == 0)
        dpi_ = kDefaultDpi;
    console_.SetOwner(window_);
    CreateControls();
    NameControlsForScreenReaders();
    ApplyLayout();
    DragAcceptFiles(window_, TRUE);
    presenter_.Load();
    ShowWindow(window_, showCommand);
    // The focus shows from the start, not only once Alt or Tab is pressed: the window is meant to
    // be worked from the keyboard as well.
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    UpdateWindow(window_);
    SetFocus(Control(Combo2));
    return true;
}

void MainWindow::CreateControls() {
    for (const auto& control : kControls) {
        CreateWindowExW(control.extendedStyle, control.windowClass, L"",
                        WS_CHILD | WS_VISIBLE | control.style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance_, nullptr);
    }
    tooltips_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    // A width makes the tips break lines: the port's and the status label's hold several.
    SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, PixelsFromTwips(6000, dpi_));
    AddTooltip(Control(Combo2), Widen(kBoardBoxTooltip));
    AddTooltip(Control(Combo1), L"");
    AddTooltip(Control(Text4), Widen(kFileBoxTooltip));
    AddTooltip(Control(Command3), Widen(kBrowseButtonTooltip));
    AddTooltip(Control(Label1), L"");
    for (const int box : {Text4, Text1})
        SetWindowSubclass(Control(box), &PressUploadOnEnter, kEnterSubclass, 0);
}

// Captions and tooltips do not tell the controls apart ("...", two boxes under one frame caption);
// the lines only draw.
void MainWindow::NameControlsForScreenReaders() {
    const std::pair<int, std::string_view> names[] = {
        {Combo2, kBoardBoxName},       {Combo1, kPortBoxName},
        {Text4, kFileBoxName},         {Text1, kAddressBoxName},
        {Command3, kBrowseButtonName}, {Command1, UploadButtonName(kUploadCaption)},
        {Label1, kStatusLabelName},
    };
    for (const auto& [id, name] : names) {
        readers_.SetName(Control(id), name);
        // A combo box's field is what takes the focus, so it carries the box's name too.
        COMBOBOXINFO combo{};
        combo.cbSize = sizeof combo;
        if (GetComboBoxInfo(Control(id), &combo) && combo.hwndItem)
            readers_.SetName(combo.hwndItem, name);
    }
    readers_.MarkAsLiveRegion(Control(Label1));
    for (const int line : {Line1, Line2, Line6, Line5})
        readers_.HideFromReaders(Control(line));
}

void MainWindow::AddTooltip(HWND control, const std::wstring& text) {
    SendTooltip(TTM_ADDTOOLW, control, text);
}

void MainWindow::SetTooltipText(HWND control, const std::wstring& text) {
    SendTooltip(TTM_UPDATETIPTEXTW, control, text);
}

// A combo box's field is its own child window, which is where the mouse rests: both carry the tip.
void MainWindow::SendTooltip(UINT message, HWND control, const std::wstring& text) {
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    HWND field = GetComboBoxInfo(control, &combo) ? combo.hwndItem : nullptr;
    for (HWND target : {control, field}) {
        if (!target)
            continue;
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(target);
        tool.lpszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(tooltips_, message, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void MainWindow::ApplyFonts() {
    ScopedFont control = CreatePointFont(L"MS Sans Serif", 8.25f, false, dpi_);
    ScopedFont frame = CreatePointFont(L"MS Sans Serif", 8.25f, true, dpi_);
    ScopedFont status = CreatePointFont(L"MS Sans Serif", 12, true, dpi_);
    for (const auto& kind : kControls) {
        HFONT font = control.Get();
        if (kind.id == Frame1 || kind.id == Frame3)
            font = frame.Get();
        else if (kind.id == Label1)
            font = status.Get();
        SendMessageW(Control(kind.id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The old fonts go only once no control uses them any more.
    controlFont_ = std::move(control);
    frameFont_ = std::move(frame);
    statusFont_ = std::move(status);
}

void MainWindow::ApplyLayout() {
    ApplyFonts();
    for (const auto& placement : kPlacements)
        Place(placement.id, placement.left, placement.top, placement.width, placement.height);
    Place(Text4, kText4.left, kText4.top, fileBoxWidth_, kText4.height);

    SetClientSize(window_, PixelsFromTwips(kClientWidth, dpi_), PixelsFromTwips(kClientHeight, dpi_), dpi_);
}

void MainWindow::Place(int id, float left, float top, float width, float height) {
    SetWindowPos(Control(id), nullptr, PixelsFromTwips(left, dpi_), PixelsFromTwips(top, dpi_),
                 PixelsFromTwips(width, dpi_), PixelsFromTwips(height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::MoveTo(int left, int top) {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Attach(HWND window) {
    window_ = window;
}

void MainWindow::Detach() {
    window_ = nullptr;
    tooltips_ = nullptr;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        if (IsOnWindowSurface({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            presenter_.WindowMousePressed();
        return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_CLOSE:
        presenter_.Closing(); // never refused: a running tool is stopped and waited for first
        console_.Destroy();
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        KillTimer(window_, kPortRefreshTimer);
        readers_.Clear();
        PostQuitMessage(0);
        return 0;
    case WM_DEVICECHANGE:
        OnDeviceChange(wParam, lParam);
        return TRUE;
    case WM_TIMER:
        if (wParam == kPortRefreshTimer)
            OnPortRefreshTimer();
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_HELP:
        presenter_.HelpRequested();
        return TRUE;
    case kEnterPressedMessage:
        presenter_.EnterPressed();
        return 0;
    case kShowLogMessage:
        presenter_.ShowLog();
        return 0;
    case kAnnounceStatusMessage:
        announcementPending_ = false;
        if (!statusCaption_.empty())
            ScreenReaderProperties::AnnounceChange(Control(Label1));
        return 0;
    case WM_ACTIVATE:
        return OnActivate(wParam);
    case WM_CTLCOLORSTATIC:
        return OnStaticColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void MainWindow::OnCommand(int id, int code) {
    const bool focusEvent = code == CBN_SETFOCUS || code == CBN_KILLFOCUS;
    if (focusEvent && !active_)
        return; // the focus left or came back with the whole window, not within it
    if (id == Combo1 && code == CBN_SETFOCUS) {
        presenter_.PortBoxFocusIn();
    } else if (id == Combo1 && code == CBN_KILLFOCUS) {
        presenter_.PortBoxFocusOut();
    } else if (id == Combo2 && code == CBN_SETFOCUS) {
        presenter_.BoardBoxFocusIn();
    } else if (id == Combo2 && code == CBN_SELCHANGE) {
        // The field shows the chosen entry only after this notification; show it now, so the
        // presenter reads the board that was chosen.
        HWND combo = Control(Combo2);
        const auto chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        if (chosen >= 0)
            SetWindowTextW(combo, ItemText(combo, chosen).c_str());
        presenter_.BoardChosen();
    } else if (id == Command3 && code == BN_CLICKED) {
        presenter_.Browse();
    } else if (id == Command1 && code == BN_CLICKED) {
        presenter_.Upload();
    } else if (id == Label1 && code == STN_CLICKED) {
        presenter_.ShowLog();
    }
}

// Frames and the status label let presses through to the window, but a press on them is theirs.
bool MainWindow::IsOnWindowSurface(POINT point) const {
    HWND hit = ChildWindowFromPointEx(window_, point, CWP_SKIPINVISIBLE);
    return hit != Control(Frame1) && hit != Control(Frame3) && hit != Control(Label1);
}

// Keyboard focus returns to the control that had it when the window was left. Focus changes
// while the window is inactive, or on its way in or out, are not moves between its controls.
LRESULT MainWindow::OnActivate(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        active_ = false;
        HWND focus = GetFocus();
        focusBeforeDeactivation_ = focus && IsChild(window_, focus) ? focus : nullptr;
        return 0;
    }
    if (focusBeforeDeactivation_ && IsWindow(focusBeforeDeactivation_))
        SetFocus(focusBeforeDeactivation_);
    else
        DefWindowProcW(window_, WM_ACTIVATE, wParam, 0);
    active_ = true;
    return 0;
}

LRESULT MainWindow::OnStaticColour(HDC dc, HWND control) {
    if (control != Control(Label1))
        return DefWindowProcW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                              reinterpret_cast<LPARAM>(control));
    SetTextColor(dc, statusColour_);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Each message starts the wait again, so a burst ends in one refresh.
void MainWindow::OnDeviceChange(WPARAM event, LPARAM data) {
    if (IsPortChange(event, data))
        SetTimer(window_, kPortRefreshTimer, kPortRefreshDelayMs, nullptr);
}

// A list that is open under the user's pointer is not changed; the refresh waits until it closes.
void MainWindow::OnPortRefreshTimer() {
    if (SendMessageW(Control(Combo1), CB_GETDROPPEDSTATE, 0, 0))
        return;
    KillTimer(window_, kPortRefreshTimer);
    presenter_.PortsChanged();
}

void MainWindow::OnDropFiles(HDROP drop) {
    const std::optional<std::wstring> path = LoneDroppedFile(drop);
    DragFinish(drop);
    if (path)
        presenter_.FileDropped(Narrow(*path));
}

void MainWindow::OnDpiChanged(unsigned dpi, const RECT& suggested) {
    dpi_ = dpi;
    MoveTo(suggested.left, suggested.top);
    ApplyLayout(); // the size comes from the twips, not from the suggestion, so it stays exact
}

void MainWindow::SetWindowCaption(const std::string& caption) {
    SetText(window_, caption);
}

float MainWindow::Twips(int pixels) const {
    return TwipsFromPixels(pixels, dpi_);
}

ScreenRect MainWindow::TwipsRect(const RECT& pixels) const {
    return {Twips(pixels.left), Twips(pixels.top), Twips(pixels.right - pixels.left),
            Twips(pixels.bottom - pixels.top)};
}

float MainWindow::WindowTop() const {
    RECT frame;
    GetWindowRect(window_, &frame);
    return Twips(frame.top);
}

float MainWindow::WindowLeft() const {
    RECT frame;
    GetWindowRect(window_, &frame);
    return Twips(frame.left);
}

ScreenRect MainWindow::WindowFrame() const {
    RECT frame;
    GetWindowRect(window_, &frame);
    return TwipsRect(frame);
}

std::vector<ScreenRect> MainWindow::ScreenWorkAreas() const {
    std::vector<RECT> areas;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM found) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info))
                reinterpret_cast<std::vector<RECT>*>(found)->push_back(info.rcWork);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    std::vector<ScreenRect> twips;
    for (const RECT& area : areas)
        twips.push_back(TwipsRect(area));
    return twips;
}

void MainWindow::SetWindowTop(float twips) {
    RECT frame;
    GetWindowRect(window_, &frame);
    MoveTo(frame.left, PixelsFromTwips(twips, dpi_));
}

void MainWindow::SetWindowLeft(float twips) {
    RECT frame;
    GetWindowRect(window_, &frame);
    MoveTo(PixelsFromTwips(twips, dpi_), frame.top);
}

void MainWindow::SetDeviceFrameCaption(const std::string& caption) {
    SetText(Control(Frame1), caption);
}

void MainWindow::SetFileFrameCaption(const std::string& caption) {
    SetText(Control(Frame3), caption);
}

void MainWindow::SetPortList(const std::vector<std::string>& ports) {
    SetList(Control(Combo1), ports);
}

void MainWindow::SelectPort(int index) {
    SendMessageW(Control(Combo1), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string MainWindow::PortText() const {
    return Narrow(WindowText(Control(Combo1)));
}

void MainWindow::SetPortText(const std::string& text) {
    SetText(Control(Combo1), text);
}

void MainWindow::SetPortTooltip(const std::string& tooltip) {
    SetTooltipText(Control(Combo1), Widen(tooltip));
}

void MainWindow::SetBoardList(const std::vector<std::string>& boards) {
    SetList(Control(Combo2), boards);
}

std::string MainWindow::BoardText() const {
    return Narrow(WindowText(Control(Combo2)));
}

void MainWindow::SetBoardText(const std::string& text) {
    SetText(Control(Combo2), text);
}

std::string MainWindow::FileText() const {
    return Narrow(WindowText(Control(Text4)));
}

void MainWindow::SetFileText(const std::string& text) {
    SetText(Control(Text4), text);
}

void MainWindow::SetFileBoxWidth(float twips) {
    fileBoxWidth_ = twips;
    Place(Text4, kText4.left, kText4.top, fileBoxWidth_, kText4.height);
}

std::string MainWindow::AddressText() const {
    return Narrow(WindowText(Control(Text1)));
}

void MainWindow::SetAddressText(const std::string& text) {
    SetText(Control(Text1), text);
}

void MainWindow::SetAddressBoxVisible(bool visible) {
    ShowWindow(Control(Text1), visible ? SW_SHOW : SW_HIDE);
}

void MainWindow::SetUploadButtonCaption(const std::string& caption) {
    SetText(Control(Command1), caption);
    readers_.SetName(Control(Command1), UploadButtonName(caption));
}

void MainWindow::SetBrowseButtonCaption(const std::string& caption) {
    SetText(Control(Command3), caption);
}

void MainWindow::SetStatusCaption(const std::string& caption) {
    SetText(Control(Label1), caption);
    statusCaption_ = caption;
}

void MainWindow::SetStatusColour(Colour colour) {
    statusColour_ = colour;
    InvalidateRect(Control(Label1), nullptr, TRUE);
}

// The label is painted on the dialog face colour (see OnStaticColour).
Colour MainWindow::StatusBackground() const {
    return GetSysColor(COLOR_BTNFACE);
}

void MainWindow::SetControlsEnabled(bool enabled) {
    const int controls[] = {Combo2, Combo1, Text4, Text1, Command3, Frame1, Frame3};
    // A disabled control keeps no focus: the keyboard stays with the upload button, the way to
    // cancel.
    HWND focus = GetFocus();
    if (!enabled && focus && focus != Control(Command1) && IsChild(window_, focus))
        SetFocus(Control(Command1));
    for (const int id : controls)
        EnableWindow(Control(id), enabled ? TRUE : FALSE);
}

void MainWindow::SetStatusTooltip(const std::string& tooltip) {
    SetTooltipText(Control(Label1), Widen(tooltip));
}

// The verdict and its cause arrive one after the other, so the change is announced once both are
// set, when the presenter's handler has returned.
void MainWindow::SetStatusDescription(const std::string& description, bool announce) {
    readers_.SetDescription(Control(Label1), description);
    if (announce && !announcementPending_)
        announcementPending_ = PostMessageW(window_, kAnnounceStatusMessage, 0, 0) != FALSE;
}

// The balloon stands beside the field the focus goes to and hides by itself; a reader speaks it
// with the field's name, as its description.
void MainWindow::ShowHint(MissingInput input, const std::string& hint) {
    HWND control = Control(input == MissingInput::Board ? Combo2 : Text4);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    HWND field = GetComboBoxInfo(control, &combo) && combo.hwndItem ? combo.hwndItem : control;
    readers_.SetDescription(field, hint);
    SetFocus(field);
    const std::wstring text = Widen(hint);
    EDITBALLOONTIP balloon{sizeof balloon, L"", text.c_str(), TTI_NONE};
    SendMessageW(field, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&balloon));
}

// Paints what is invalid at once, by calling the window procedures directly: nothing else waiting
// in the queue, a click least of all, runs in the middle of the presenter's handler.
void MainWindow::RepaintNow() {
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// After a run the window the user started it from comes back in front of the console.
void MainWindow::BringToFront() {
    if (IsIconic(window_))
        ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
}

void MainWindow::ShowAbout() {
    about_.Show(window_);
}

void MainWindow::CloseAbout() {
    about_.Close();
}

} // namespace trevanic::win32
