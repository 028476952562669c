// SPDX-License-Identifier: MIT
#include "win32/console_window.h"

#include "ui/console_texts.h"
#include "ui/screen_geometry.h"
#include "win32/control_ids.h"
#include "win32/owned_window_proc.h"
#include "win32/point_font.h"
#include "win32/utf.h"
#include "win32/window_class.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <fstream>

namespace trevanic::win32 {

namespace {

using namespace console;

// Registered in the constructor and named again in Create; both must use the same name.
constexpr wchar_t kClassName[] = L"Trevanic.Console";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
// Sizes in pixels at 96 DPI, scaled with the window's DPI.
constexpr SIZE kDefaultSize = {680, 400};
// Serves both as the smallest placement Create accepts and as the smallest size the user can drag
// to, through WM_GETMINMAXINFO.
constexpr SIZE kMinimumSize = {420, 220};
constexpr int kMargin = 8;
constexpr int kRowHeight = 18;
constexpr int kStageWidth = 170;
constexpr int kButtonHeight = 25;
constexpr int kButtonWidth = 84;
constexpr int kVerifyWidth = 190;
constexpr int kMonitorWidth = 220;
constexpr int kLabelWidth = 60;
constexpr int kRateWidth = 80;
constexpr int kTimeoutWidth = 44;
constexpr int kDropDownHeight = 200;
// Subclass id for PassEscapeOn; setting and removing the subclass must use the same id.
constexpr UINT_PTR kEscapeSubclass = 1;
constexpr COLORREF kLogBackground = RGB(0, 0, 0);
constexpr COLORREF kLogText = RGB(0xC0, 0xC0, 0xC0);

// One child control: id doubles as its dialog-item id, so Control(id) finds it; caption is UTF-8,
// widened at creation.
struct ControlKind {
    int id;
    const wchar_t* windowClass;
    DWORD style;
    DWORD extendedStyle;
    std::string_view caption;
};

// Creation order is the tab order.
const ControlKind kControls[] = {
    {Stage, WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0, ""},
    {Progress, PROGRESS_CLASSW, 0, 0, ""},
    {Log, WC_EDITW,
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
     WS_EX_CLIENTEDGE, ""},
    {Monitor, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, 0, kConsoleMonitorCaption},
    {RateLabel, WC_STATICW, SS_RIGHT | SS_CENTERIMAGE, 0, kConsoleRateCaption},
    {MonitorRate, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, ""},
    {ExpectLabel, WC_STATICW, SS_RIGHT | SS_CENTERIMAGE, 0, kConsoleExpectCaption},
    {ExpectText, WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, ""},
    {TimeoutLabel, WC_STATICW, SS_RIGHT | SS_CENTERIMAGE, 0, kConsoleExpectTimeoutCaption},
    {ExpectTimeout, WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, ""},
    {MonitorStop, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kConsoleStopCaption},
    {ResetButton, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kConsoleResetCaption},
    {Verify, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, 0, kConsoleVerifyCaption},
    {CopyButton, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kConsoleCopyCaption},
    {SaveLogButton, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kConsoleSaveLogCaption},
    {FinishButton, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, kConsoleCloseCaption},
};

// Turns edges into origin and size: left 10, top 20, right 110, bottom 70 becomes {10, 20, 100,
// 50}.
ScreenRect RectOf(const RECT& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top),
            static_cast<double>(rect.right - rect.left), static_cast<double>(rect.bottom - rect.top)};
}

// A multi-line edit keeps Escape for itself; the console hears of it as the dialog keys' Cancel.
LRESULT CALLBACK PassEscapeOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Escape becomes an IDCANCEL command to the console, which OnCommand reports as EscapePressed;
    // returning 0 keeps the key from the edit.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        SendMessageW(GetParent(control), WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    // The subclass is removed as the control goes, and the last message still passes to
    // DefSubclassProc.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(control, &PassEscapeOn, kEscapeSubclass);
    return DefSubclassProc(control, message, wParam, lParam);
}

// Binary mode writes the CRLFs as they are, without a second CR; trunc replaces an older file;
// checking after close counts a failed flush too.
bool WriteUtf8File(const std::wstring& path, const std::string& text) {
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return !file.fail();
}

} // namespace

// Only registers the class; the window itself waits for Begin or Show.
ConsoleWindow::ConsoleWindow(HINSTANCE instance) : instance_(instance) {
    RegisterWindowClass(instance, kClassName, &OwnedWindowProc<ConsoleWindow>,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

ConsoleWindow::~ConsoleWindow() {
    Destroy();
}

void ConsoleWindow::Destroy() {
    if (window_)
        DestroyWindow(window_);
}

void ConsoleWindow::Begin(const std::string& title, const std::string& logFileName) {
    if (!window_)
        Create();
    // Creation can fail, hence the second check: without a window every step below has nothing to
    // act on.
    if (!window_)
        return;
    // The model and the edit are emptied together; every later Change counts offsets from what the
    // edit holds, so the two must start equal.
    text_.Clear();
    SetWindowTextW(Control(Log), L"");
    SetWindowTextW(window_, Widen(title).c_str());
    logFileName_ = Widen(logFileName);
    // An empty stage with a negative percent puts the bar into its marquee until real progress
    // arrives.
    SetProgress("", -1);
    // The main window keeps the focus: its upload button is the way to cancel.
    if (!IsWindowVisible(window_) || IsIconic(window_))
        ShowWindow(window_, SW_SHOWNOACTIVATE);
}

void ConsoleWindow::Show() {
    if (!window_)
        Create();
    if (!window_)
        return;
    // Unlike Begin, Show answers the user: a minimized window is restored, then brought to the
    // front.
    if (IsIconic(window_))
        ShowWindow(window_, SW_RESTORE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
}

void ConsoleWindow::Create() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // With no owner, MonitorFromWindow falls back to the primary monitor and the window is placed
    // over its work area.
    GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    RECT over = work;
    if (owner_) {
        GetWindowRect(owner_, &over);
        dpi_ = GetDpiForWindow(owner_);
    }
    // GetDpiForWindow gives 0 when it fails; 96 keeps Scaled from producing zero sizes.
    if (dpi_ == 0)
        dpi_ = 96;
    // The default size is capped by the work area, so a small screen still holds the whole window.
    const int width = std::min<int>(Scaled(kDefaultSize.cx), work.right - work.left);
    const int height = std::min<int>(Scaled(kDefaultSize.cy), work.bottom - work.top);
    const ScreenRect place = BesideInside(RectOf(over), width, height, RectOf(work), Scaled(kMinimumSize.cx),
                                          Scaled(kMinimumSize.cy));
    // window_ is not taken from the return value; it arrives through Attach during creation, with
    // this passed as the creation parameter, so a failed creation leaves it null.
    CreateWindowExW(0, kClassName, L"", kStyle, static_cast<int>(place.left), static_cast<int>(place.top),
                    static_cast<int>(place.width), static_cast<int>(place.height), nullptr, nullptr,
                    instance_, this);
    if (!window_)
        return;
    // The window may open on a monitor with another DPI than its owner's, so the controls are
    // sized with the window's own.
    const unsigned actual = GetDpiForWindow(window_);
    if (actual != 0)
        dpi_ = actual;
    // Order matters: fonts go to controls that must already exist, and Layout sizes controls
    // created at zero size.
    CreateControls();
    ApplyFonts();
    Layout();
}

void ConsoleWindow::CreateControls() {
    for (const auto& kind : kControls) {
        CreateWindowExW(kind.extendedStyle, kind.windowClass, Widen(kind.caption).c_str(),
                        WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kind.id)), instance_, nullptr);
    }
    HWND log = Control(Log);
    SendMessageW(log, EM_SETLIMITTEXT, 0, 0); // as long as memory allows; the text bounds itself
    SetWindowSubclass(log, &PassEscapeOn, kEscapeSubclass, 0);
    // Values set before the window existed are applied now from the stored fields.
    SendMessageW(Control(Verify), BM_SETCHECK, verifyChecked_ ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!stopOrCloseCaption_.empty())
        SetWindowTextW(Control(FinishButton), stopOrCloseCaption_.c_str());
    ShowMonitorOptions();
    ShowMonitoring();
}

void ConsoleWindow::ApplyFonts() {
    ScopedFont control = CreatePointFont(L"MS Sans Serif", 8.25f, false, dpi_);
    ScopedFont log = CreateFixedPitchFont(9, dpi_);
    for (const auto& kind : kControls) {
        // Only the log gets the fixed-pitch font, so the tool's columns line up.
        HFONT font = kind.id == Log ? log.Get() : control.Get();
        SendMessageW(Control(kind.id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The old fonts go only once no control uses them any more.
    controlFont_ = std::move(control);
    logFont_ = std::move(log);
}

int ConsoleWindow::Scaled(int pixelsAt96Dpi) const {
    // MulDiv rounds: a row height of 18 at 120 DPI is 22.5, which becomes 23.
    return MulDiv(pixelsAt96Dpi, static_cast<int>(dpi_), 96);
}

void ConsoleWindow::Layout() {
    RECT client;
    GetClientRect(window_, &client);
    const int margin = Scaled(kMargin);
    const int row = Scaled(kRowHeight);
    const int buttonHeight = Scaled(kButtonHeight);
    const int buttonWidth = Scaled(kButtonWidth);
    // Negative sizes, from a window narrower than its parts, are clamped to 0.
    const auto place = [&](int id, int left, int top, int width, int height) {
        SetWindowPos(Control(id), nullptr, left, top, std::max(width, 0), std::max(height, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const int stageWidth = Scaled(kStageWidth);
    place(Stage, margin, margin, stageWidth, row);
    // The bar takes the width left after the stage and three margins.
    place(Progress, 2 * margin + stageWidth, margin, client.right - 3 * margin - stageWidth, row);
    // At 96 DPI with a client height of 400, the log starts at 34, the monitor row at 334 and the
    // buttons at 367, leaving the log 292 high.
    const int logTop = 2 * margin + row;
    const int buttonsTop = client.bottom - margin - buttonHeight;
    const int monitorTop = buttonsTop - margin - buttonHeight;
    place(Log, margin, logTop, client.right - 2 * margin, monitorTop - margin - logTop);
    // The monitor's row: the check box, the rate, the Expect text taking what is left, its time
    // limit, Stop and Reset.
    int right = client.right - margin;
    // right moves leftwards past each control placed from the right edge; monitorLeft moves
    // rightwards, and the gap between them becomes the Expect text's width.
    for (const int id : {ResetButton, MonitorStop}) {
        place(id, right - buttonWidth, monitorTop, buttonWidth, buttonHeight);
        right -= margin + buttonWidth;
    }
    place(ExpectTimeout, right - Scaled(kTimeoutWidth), monitorTop, Scaled(kTimeoutWidth), buttonHeight);
    right -= Scaled(kTimeoutWidth) + margin / 2;
    place(TimeoutLabel, right - Scaled(kLabelWidth), monitorTop, Scaled(kLabelWidth), buttonHeight);
    right -= Scaled(kLabelWidth) + margin;
    int monitorLeft = margin;
    place(Monitor, monitorLeft, monitorTop, Scaled(kMonitorWidth), buttonHeight);
    monitorLeft += Scaled(kMonitorWidth);
    place(RateLabel, monitorLeft, monitorTop, Scaled(kLabelWidth) / 2, buttonHeight);
    monitorLeft += Scaled(kLabelWidth) / 2 + margin / 2;
    // A drop-down list's height includes its open list.
    place(MonitorRate, monitorLeft, monitorTop, Scaled(kRateWidth), Scaled(kDropDownHeight));
    monitorLeft += Scaled(kRateWidth) + margin;
    place(ExpectLabel, monitorLeft, monitorTop, Scaled(kLabelWidth), buttonHeight);
    monitorLeft += Scaled(kLabelWidth) + margin / 2;
    place(ExpectText, monitorLeft, monitorTop, right - monitorLeft, buttonHeight);
    place(Verify, margin, buttonsTop, Scaled(kVerifyWidth), buttonHeight);
    int left = client.right - margin - buttonWidth;
    // Close sits at the right edge, with Save log and Copy to its left, each a margin apart.
    for (const int id : {FinishButton, SaveLogButton, CopyButton}) {
        place(id, left, buttonsTop, buttonWidth, buttonHeight);
        left -= margin + buttonWidth;
    }
}

void ConsoleWindow::AppendNote(const std::string& text) {
    Apply(text_.AppendNote(text));
}

void ConsoleWindow::AppendOutput(std::string_view chunk) {
    Apply(text_.AppendOutput(chunk));
}

// One edit per piece of output: what fell off the top goes, then the open last line is replaced
// by the lines that were finished and its new state.
void ConsoleWindow::Apply(const TerminalText::Change& change) {
    HWND log = Control(Log);
    if (!log)
        return;
    // Redraw stays off across both replacements, so the edit is painted once per piece.
    SendMessageW(log, WM_SETREDRAW, FALSE, 0);
    if (change.removedFromTop > 0) {
        // Deleting from the start first makes replaceFrom, which counts after the cut, a valid
        // offset in the edit.
        SendMessageW(log, EM_SETSEL, 0, static_cast<LPARAM>(change.removedFromTop));
        SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    }
    // An end of -1 selects to the end of the text, which is the old live line.
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(change.replaceFrom), -1);
    const std::wstring text(change.text.begin(), change.text.end());
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(log, WM_SETREDRAW, TRUE, 0);
    // The caret sits after the inserted text at the end, so scrolling to it follows the output;
    // the repaint is forced because redraw was off.
    SendMessageW(log, EM_SCROLLCARET, 0, 0);
    InvalidateRect(log, nullptr, TRUE);
}

void ConsoleWindow::SetProgress(const std::string& caption, int percent) {
    if (!window_)
        return;
    SetWindowTextW(Control(Stage), Widen(caption).c_str());
    HWND bar = Control(Progress);
    const auto style = GetWindowLongPtrW(bar, GWL_STYLE);
    const bool busy = percent < 0;
    // The marquee style is changed only when it differs from the wanted mode.
    if (busy != ((style & PBS_MARQUEE) != 0))
        SetWindowLongPtrW(bar, GWL_STYLE, busy ? style | PBS_MARQUEE : style & ~LONG_PTR{PBS_MARQUEE});
    if (busy) {
        // 30 is the marquee's animation step in milliseconds.
        SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
        return;
    }
    SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    // Out-of-range values are clamped: 150 shows as 100.
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
}

void ConsoleWindow::SetStopOrCloseCaption(const std::string& caption) {
    // Kept so CreateControls can apply it to a window made later.
    stopOrCloseCaption_ = Widen(caption);
    if (window_)
        SetWindowTextW(Control(FinishButton), stopOrCloseCaption_.c_str());
}

void ConsoleWindow::SetVerifyChecked(bool checked) {
    verifyChecked_ = checked;
    if (window_)
        SendMessageW(Control(Verify), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void ConsoleWindow::SetMonitorRates(const std::vector<std::string>& rates) {
    // Stored first; ShowMonitorOptions returns early without a window, and CreateControls shows
    // the values later.
    monitorRates_ = rates;
    ShowMonitorOptions();
}

void ConsoleWindow::SetMonitorOptions(const MonitorOptions& options) {
    monitorOptions_ = options;
    ShowMonitorOptions();
}

void ConsoleWindow::SetMonitoring(bool monitoring) {
    monitoring_ = monitoring;
    ShowMonitoring();
}

// What the settings hold, kept until the window exists; setting the boxes is not the user's edit.
void ConsoleWindow::ShowMonitorOptions() {
    if (!window_)
        return;
    // Set around the box updates so OnCommand ignores the EN_CHANGE notices that SetWindowTextW
    // raises in the Expect edits.
    showingOptions_ = true;
    HWND rate = Control(MonitorRate);
    SendMessageW(rate, CB_RESETCONTENT, 0, 0);
    for (const auto& text : monitorRates_)
        SendMessageW(rate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
    // Selects the item that starts with the configured rate's text, searching the whole list; with
    // no match, nothing is selected after the reset.
    SendMessageW(rate, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(Widen(RateText(monitorOptions_.rate)).c_str()));
    SendMessageW(Control(Monitor), BM_SETCHECK, monitorOptions_.enabled ? BST_CHECKED : BST_UNCHECKED, 0);
    SetWindowTextW(Control(ExpectText), Widen(monitorOptions_.expectText).c_str());
    SetWindowTextW(Control(ExpectTimeout), Widen(ExpectSecondsText(monitorOptions_.expectSeconds)).c_str());
    showingOptions_ = false;
}

void ConsoleWindow::ShowMonitoring() {
    if (!window_)
        return;
    // Stop and Reset can be used only while monitoring runs.
    EnableWindow(Control(MonitorStop), monitoring_);
    EnableWindow(Control(ResetButton), monitoring_);
}

std::string ConsoleWindow::ControlText(int id) const {
    HWND control = Control(id);
    // One more character for the terminator GetWindowTextW writes; the string is then cut to the
    // count it returns, empty on failure.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void ConsoleWindow::Attach(HWND window) {
    // Only OwnedWindowProc, the friend, can call Attach and Detach; every method checks window_ to
    // learn whether the window exists.
    window_ = window;
}

void ConsoleWindow::Detach() {
    window_ = nullptr;
}

LRESULT ConsoleWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_CLOSE:
        Hide();
        if (events_)
            events_->ConsoleClosed(); // a tool that still runs is stopped: nobody would watch it
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // The smallest drag size follows the current DPI.
        limits->ptMinTrackSize = {Scaled(kMinimumSize.cx), Scaled(kMinimumSize.cy)};
        return 0;
    }
    case WM_CTLCOLORSTATIC: // a read-only edit asks here
        // Only the log gets the console colours; the stock black brush belongs to the system and
        // is never freed.
        if (reinterpret_cast<HWND>(lParam) == Control(Log)) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, kLogText);
            SetBkColor(dc, kLogBackground);
            return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
        }
        return DefWindowProcW(window_, message, wParam, lParam);
    case WM_DPICHANGED: {
        // Both words of wParam hold the new DPI; it is stored before SetWindowPos, whose WM_SIZE
        // runs Layout at the new scale.
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Fonts are remade at the new DPI, then the layout runs again so the controls fit them.
        ApplyFonts();
        Layout();
        return 0;
    }
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void ConsoleWindow::OnCommand(int id, int code) {
    // IDCANCEL arrives from PassEscapeOn with code 0, so its code is not checked.
    if (id == IDCANCEL) {
        if (events_)
            events_->EscapePressed();
    } else if (id == FinishButton && code == BN_CLICKED) {
        if (events_)
            events_->StopOrClosePressed();
    } else if (id == CopyButton && code == BN_CLICKED) {
        CopyLog();
    } else if (id == SaveLogButton && code == BN_CLICKED) {
        AskAndSaveLog();
    } else if (id == Monitor && code == BN_CLICKED) {
        // An auto check box has already toggled when BN_CLICKED arrives, so the state read here is
        // the new one.
        monitorOptions_.enabled = SendMessageW(Control(Monitor), BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (events_)
            events_->MonitorToggled(monitorOptions_.enabled);
    } else if (id == MonitorRate && code == CBN_SELCHANGE) {
        if (events_)
            events_->MonitorRateChosen(ControlText(MonitorRate));
    } else if (id == ExpectText && code == EN_CHANGE && !showingOptions_) {
        if (events_)
            events_->ExpectTextChanged(ControlText(ExpectText));
    } else if (id == ExpectTimeout && code == EN_CHANGE && !showingOptions_) {
        if (events_)
            events_->ExpectTimeoutChanged(ControlText(ExpectTimeout));
    } else if (id == MonitorStop && code == BN_CLICKED) {
        if (events_)
            events_->MonitorStopPressed();
    } else if (id == ResetButton && code == BN_CLICKED) {
        if (events_)
            events_->ResetPressed();
    } else if (id == Verify && code == BN_CLICKED) {
        verifyChecked_ = SendMessageW(Control(Verify), BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (events_)
            events_->VerifyToggled(verifyChecked_);
    }
}

void ConsoleWindow::Hide() {
    if (window_)
        ShowWindow(window_, SW_HIDE);
}

std::wstring ConsoleWindow::LogText() const {
    // Read from the model rather than from the edit control.
    const std::u16string text = text_.Text();
    return std::wstring(text.begin(), text.end());
}

void ConsoleWindow::CopyLog() const {
    const std::wstring text = LogText();
    if (!OpenClipboard(window_))
        return;
    // Emptying also makes this window the clipboard's owner.
    EmptyClipboard();
    // The size includes the terminating null that CF_UNICODETEXT needs; the clipboard takes
    // movable global memory.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory); // the clipboard did not take it over
    }
    CloseClipboard();
}

bool ConsoleWindow::SaveLog(const std::wstring& path) const {
    // The wide text is narrowed to UTF-8 and written byte for byte, CRLFs included.
    return WriteUtf8File(path, Narrow(LogText()));
}

void ConsoleWindow::AskAndSaveLog() {
    // Pairs of description and pattern, each null-terminated; the literal's own terminator ends
    // the list with the second null.
    static constexpr wchar_t kFilter[] =
        L"Log files (*.log)\0*.log\0Text files (*.txt)\0*.txt\0All files\0*.*\0";
    std::wstring path = logFileName_;
    // The name is padded with nulls to a 32768-character buffer, which the dialog fills with the
    // chosen path.
    path.resize(32768, L'\0');
    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = window_;
    record.lpstrFilter = kFilter;
    record.nFilterIndex = 1;
    record.lpstrFile = path.data();
    record.nMaxFile = static_cast<DWORD>(path.size());
    // Added when the user types a name without an extension; OFN_NOCHANGEDIR leaves the process's
    // current directory unchanged.
    record.lpstrDefExt = L"log";
    record.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&record))
        return; // cancelled
    // The string is cut back at the dialog's terminator.
    path.resize(wcslen(path.c_str()));
    // Only a failed write is reported; a dialog that returns nothing stays silent.
    if (!SaveLog(path) && events_)
        events_->LogSaveFailed(Narrow(path));
}

} // namespace trevanic::win32
