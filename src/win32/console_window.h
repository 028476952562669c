// SPDX-License-Identifier: MIT
#pragma once

#include "ui/console_view.h"
#include "ui/terminal_text.h"
#include "win32/scoped_handles.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace trevanic::win32 {

// The console on the Win32 API: the tool's output in a read-only edit of fixed-width text, a
// progress bar with the stage above it, Cancel or Close, Copy, Save log and the verify check box.
// The window is made on the first Begin, since most starts of the program never upload; closing
// it only hides it, so the log stays until the next upload.
class ConsoleWindow final : public ConsoleView {
public:
    explicit ConsoleWindow(HINSTANCE instance);
    ~ConsoleWindow() override;
    ConsoleWindow(const ConsoleWindow&) = delete;
    ConsoleWindow& operator=(const ConsoleWindow&) = delete;

    // Who hears of the console's controls.
    void Connect(ConsoleEvents& events) { events_ = &events; }
    // The window it opens over, inside the work area of that window's monitor.
    void SetOwner(HWND owner) { owner_ = owner; }
    // As the program closes.
    void Destroy();

    void Begin(const std::string& title, const std::string& logFileName) override;
    void Show() override;
    void AppendNote(const std::string& text) override;
    void AppendOutput(std::string_view chunk) override;
    void SetProgress(const std::string& caption, int percent) override;
    void SetStopOrCloseCaption(const std::string& caption) override;
    void SetVerifyChecked(bool checked) override;
    void SetMonitorRates(const std::vector<std::string>& rates) override;
    void SetMonitorOptions(const MonitorOptions& options) override;
    void SetMonitoring(bool monitoring) override;
    void Hide() override;

    HWND Handle() const { return window_; }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    std::wstring LogText() const;
    // Writes the log as UTF-8 text with CRLF line ends; false when the file cannot be written.
    bool SaveLog(const std::wstring& path) const;

private:
    template <typename Owner> friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND window);
    void Detach();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);

    void Create();
    void CreateControls();
    void ApplyFonts();
    void Layout();
    int Scaled(int pixelsAt96Dpi) const;
    void Apply(const TerminalText::Change& change);
    void ShowMonitorOptions();
    void ShowMonitoring();
    std::string ControlText(int id) const;
    void CopyLog() const;
    void AskAndSaveLog();

    HINSTANCE instance_;
    ConsoleEvents* events_ = nullptr;
    HWND owner_ = nullptr;
    HWND window_ = nullptr;
    unsigned dpi_ = 96;
    ScopedFont controlFont_;
    ScopedFont logFont_;
    TerminalText text_{u"\r\n"}; // as the edit control wants its lines
    std::wstring logFileName_;
    std::wstring stopOrCloseCaption_;
    bool verifyChecked_ = false;
    std::vector<std::string> monitorRates_;
    MonitorOptions monitorOptions_;
    bool monitoring_ = false;
    bool showingOptions_ = false; // the program sets the boxes: their change notices are not the user's
};

} // namespace trevanic::win32
