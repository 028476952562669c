// SPDX-License-Identifier: MIT
#include "win32/main_window.h"

#include "ui/control_texts.h"
#include "win32/client_size.h"
#include "win32/control_ids.h"
#include "win32/control_text.h"
#include "win32/main_window_layout.h"
#include "win32/owned_window_proc.h"
#include "win32/twips.h"
#include "win32/utf.h"

#include <commctrl.h>
#include <windowsx.h>

namespace trevanic::win32 {

namespace {

using namespace form1;

constexpr wchar_t kClassName[] = L"Trevanic.Form1";

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, kClassName, &windowClass))
        return;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
}

} // namespace

MainWindow::MainWindow(HINSTANCE instance, const MainWindowServices& services, std::string applicationFolder)
    : instance_(instance), about_(instance),
      presenter_(*this, services.settings, services.ports, services.dialog, services.runner, services.tools,
                 std::move(applicationFolder), Platform::Windows) {
    RegisterWindowClass(instance, &OwnedWindowProc<MainWindow>);
}

MainWindow::~MainWindow() {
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
    CreateControls();
    ApplyLayout();
    presenter_.Load();
    ShowWindow(window_, showCommand);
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
    AddTooltip(Control(Combo2), Widen(kBoardBoxTooltip));
    AddTooltip(Control(Combo1), L"");
    AddTooltip(Control(Text4), Widen(kFileBoxTooltip));
    AddTooltip(Control(Command3), Widen(kBrowseButtonTooltip));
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
    Font control = CreatePointFont(L"MS Sans Serif", 8.25f, false, dpi_);
    Font frame = CreatePointFont(L"MS Sans Serif", 8.25f, true, dpi_);
    Font status = CreatePointFont(L"MS Sans Serif", 12, true, dpi_);
    for (const auto& kind : kControls) {
        HFONT font = control.get();
        if (kind.id == Frame1 || kind.id == Frame3)
            font = frame.get();
        else if (kind.id == Label1)
            font = status.get();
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

    SetClientSize(window_, TwipsToPixels(kClientWidth, dpi_), TwipsToPixels(kClientHeight, dpi_), dpi_);
}

void MainWindow::Place(int id, float left, float top, float width, float height) {
    SetWindowPos(Control(id), nullptr, TwipsToPixels(left, dpi_), TwipsToPixels(top, dpi_),
                 TwipsToPixels(width, dpi_), TwipsToPixels(height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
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
        presenter_.Closing(); // the close is never cancelled
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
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

void MainWindow::OnDpiChanged(unsigned dpi, const RECT& suggested) {
    dpi_ = dpi;
    MoveTo(suggested.left, suggested.top);
    ApplyLayout(); // the size comes from the twips, not from the suggestion, so it stays exact
}

void MainWindow::SetWindowCaption(const std::string& caption) {
    SetText(window_, caption);
}

float MainWindow::WindowTop() const {
    RECT frame;
    GetWindowRect(window_, &frame);
    return PixelsToTwips(frame.top, dpi_);
}

float MainWindow::WindowLeft() const {
    RECT frame;
    GetWindowRect(window_, &frame);
    return PixelsToTwips(frame.left, dpi_);
}

void MainWindow::SetWindowTop(float twips) {
    RECT frame;
    GetWindowRect(window_, &frame);
    MoveTo(frame.left, TwipsToPixels(twips, dpi_));
}

void MainWindow::SetWindowLeft(float twips) {
    RECT frame;
    GetWindowRect(window_, &frame);
    MoveTo(TwipsToPixels(twips, dpi_), frame.top);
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

int MainWindow::PortIndex() const {
    return IndexMatchingText(Control(Combo1));
}

std::string MainWindow::PortText() const {
    return Narrow(WindowText(Control(Combo1)));
}

void MainWindow::SetPortTooltip(const std::string& tooltip) {
    SetTooltipText(Control(Combo1), Widen(tooltip));
}

void MainWindow::SetBoardList(const std::vector<std::string>& boards) {
    SetList(Control(Combo2), boards);
}

int MainWindow::BoardIndex() const {
    return IndexMatchingText(Control(Combo2));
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
}

void MainWindow::SetBrowseButtonCaption(const std::string& caption) {
    SetText(Control(Command3), caption);
}

void MainWindow::SetStatusCaption(const std::string& caption) {
    SetText(Control(Label1), caption);
}

void MainWindow::SetStatusColour(Colour colour) {
    statusColour_ = colour;
    InvalidateRect(Control(Label1), nullptr, TRUE);
}

// Only paints are served here: a click waiting in the queue must not start another handler in
// the middle of this one.
void MainWindow::ProcessPendingEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
        DispatchMessageW(&message);
}

void MainWindow::ShowAbout() {
    about_.Show(window_);
}

void MainWindow::CloseAbout() {
    about_.Close();
}

} // namespace trevanic::win32
