// SPDX-License-Identifier: MIT
#include "win32/about_window.h"

#include "ui/about_text.h"
#include "ui/application_facts.h"
#include "ui/colour.h"
#include "ui/screen_geometry.h"
#include "win32/client_size.h"
#include "win32/control_ids.h"
#include "win32/fade_form.h"
#include "win32/owned_window_proc.h"
#include "win32/point_font.h"
#include "win32/twips.h"
#include "win32/utf.h"
#include "win32/window_class.h"

namespace trevanic::win32 {

namespace {

constexpr wchar_t kClassName[] = L"Trevanic.FormAbout";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU; // fixed single border, no min/max
// Sizes are in twips and are turned into pixels at the window's DPI by ApplyLayout. The label
// leaves 4695 - 120 - 4455 = 120 twips on the right, matching the left margin, and 2445 - 120 -
// 2175 = 150 twips below.
constexpr float kClientWidth = 4695;
constexpr float kClientHeight = 2445;
constexpr float kLabelLeft = 120;
constexpr float kLabelTop = 120;
constexpr float kLabelWidth = 4455;
constexpr float kLabelHeight = 2175;

// Converts Win32 edges into the left, top, width and height that ScreenRect takes; for example, a
// rectangle from 10 to 110 gives width 100.
ScreenRect RectOf(const RECT& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top),
            static_cast<double>(rect.right - rect.left), static_cast<double>(rect.bottom - rect.top)};
}

// Centred over the other window, but kept inside the work area of its monitor.
POINT CentredOver(HWND other, SIZE size) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // With a null window, MonitorFromWindow falls back to the primary monitor, and its work area
    // stays as the rectangle to centre in.
    GetMonitorInfoW(MonitorFromWindow(other, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT area = monitor.rcWork;
    if (other)
        GetWindowRect(other, &area);
    const ScreenRect place = CentredInside(RectOf(area), size.cx, size.cy, RectOf(monitor.rcWork));
    return {static_cast<LONG>(place.left), static_cast<LONG>(place.top)};
}

} // namespace

AboutWindow::AboutWindow(HINSTANCE instance) : instance_(instance) {
    // No background brush: the gradient covers the whole client area.
    RegisterWindowClass(instance, kClassName, &OwnedWindowProc<AboutWindow>, nullptr);
}

AboutWindow::~AboutWindow() {
    // Destroys any open window, so that it cannot deliver messages to this object after the object
    // is gone.
    Close();
}

void AboutWindow::Show(HWND centreOver) {
    // window_ stays null until a window has been attached, so creation happens only when none is
    // open; otherwise Show only shows the existing window and brings it forward.
    if (!window_)
        Create(centreOver);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
}

void AboutWindow::Close() {
    if (window_)
        DestroyWindow(window_);
}

void AboutWindow::Create(HWND centreOver) {
    const std::wstring caption = Widen(WindowCaption(kApplicationFacts));
    // The returned handle is not kept. window_ is tested next because Attach, reached through
    // OwnedWindowProc with this as the creation data, sets it while the window is being created.
    CreateWindowExW(0, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr,
                    nullptr, instance_, this);
    if (!window_)
        return;
    const std::wstring text = Widen(AboutText(kApplicationFacts));
    // The label starts at zero position and size; ApplyLayout places it once the DPI is known.
    label_ = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 0, 0,
                             window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(form_about::Label1)),
                             instance_, nullptr);
    dpi_ = GetDpiForWindow(window_);
    // Layout must come before centring, because the frame size measured next follows from the
    // client size that ApplyLayout sets.
    ApplyLayout();
    RECT frame;
    GetWindowRect(window_, &frame);
    const POINT place = CentredOver(centreOver, {frame.right - frame.left, frame.bottom - frame.top});
    SetWindowPos(window_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AboutWindow::ApplyLayout() {
    // A 12-point face scaled to dpi_, so it is rebuilt whenever the DPI changes.
    ScopedFont font = CreatePointFont(L"Comic Sans MS", 12, false, dpi_);
    SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    labelFont_ = std::move(font); // the old font goes only once the label has let go of it
    SetWindowPos(label_, nullptr, PixelsFromTwips(kLabelLeft, dpi_), PixelsFromTwips(kLabelTop, dpi_),
                 PixelsFromTwips(kLabelWidth, dpi_), PixelsFromTwips(kLabelHeight, dpi_),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area is set last, after the label, so the window is sized to the twip layout at
    // the current DPI.
    SetClientSize(window_, PixelsFromTwips(kClientWidth, dpi_), PixelsFromTwips(kClientHeight, dpi_), dpi_);
}

void AboutWindow::Attach(HWND window) {
    window_ = window;
}

void AboutWindow::Detach() {
    window_ = nullptr;
    label_ = nullptr;
}

LRESULT AboutWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) // Escape, through the dialog keys
            Close();
        return 0;
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE)
            return DefWindowProcW(window_, message, wParam, lParam);
        // Only Escape closes the window; every other key goes to the default handling.
        Close();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the gradient paints every pixel
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window_, &paint);
        // The gradient is drawn between BeginPaint and EndPaint so that the invalid region is
        // validated afterwards.
        FadeForm(window_, kBlue, kBlack);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_SIZE:
        // The bands depend on the height, so the whole gradient and the label above it are redrawn.
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The label text takes kAboutTextColour, and the transparent mode together with the null
        // brush leaves the gradient showing behind the static control.
        SetTextColor(dc, kAboutTextColour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_DPICHANGED: {
        // The high word holds the new DPI. Only the position of the suggested rectangle is used,
        // because ApplyLayout then sets the client size for that DPI itself.
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyLayout();
        return 0;
    }
    default:
        // Every message not handled above gets the default window behaviour.
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace trevanic::win32
