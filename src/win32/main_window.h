// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"
#include "files/file_dialog.h"
#include "settings/settings_store.h"
#include "ui/main_presenter.h"
#include "ui/main_view.h"
#include "upload/process_runner.h"
#include "upload/tool_locator.h"
#include "win32/about_window.h"
#include "win32/console_window.h"
#include "win32/scoped_handles.h"
#include "win32/screen_reader_properties.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace trevanic::win32 {

struct MainWindowServices {
    SettingsStore& settings;
    PortInventory& ports;
    FileDialog& dialog;
    ProcessRunner& runner;
    SystemFacts& system;
    ToolProbe& tools;
    SerialMonitor& monitor;
};

// Form1 on the Win32 API. The window procedure turns each control event into one presenter call;
// the view methods below set or read one control each. Geometry is kept in twips and laid out
// with the window's DPI. The window owns the console the presenter writes into. It follows the
// plugging of serial devices, takes files dropped onto it and names its controls for screen
// readers.
class MainWindow final : public MainView {
public:
    // A burst of device messages (a hub with several adapters, a driver that installs) asks the
    // system for its ports once, this long after the last of them.
    static constexpr UINT kPortRefreshDelayMs = 250;

    MainWindow(HINSTANCE instance, const MainWindowServices& services, std::string applicationFolder);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window and its controls, runs the load and shows the window. False when the
    // window could not be created.
    bool Create(int showCommand);

    HWND Handle() const { return window_; }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    HWND Tooltips() const { return tooltips_; }
    HWND AboutHandle() const { return about_.Handle(); }
    ConsoleWindow& Console() { return console_; }
    const MainPresenter& Presenter() const { return presenter_; }
    MainPresenter& Presenter() { return presenter_; }

    void SetWindowCaption(const std::string& caption) override;
    float WindowTop() const override;
    float WindowLeft() const override;
    ScreenRect WindowFrame() const override;
    std::vector<ScreenRect> ScreenWorkAreas() const override;
    void SetWindowTop(float twips) override;
    void SetWindowLeft(float twips) override;
    void SetDeviceFrameCaption(const std::string& caption) override;
    void SetFileFrameCaption(const std::string& caption) override;
    void SetPortList(const std::vector<std::string>& ports) override;
    void SelectPort(int index) override;
    std::string PortText() const override;
    void SetPortText(const std::string& text) override;
    void SetPortTooltip(const std::string& tooltip) override;
    void SetBoardList(const std::vector<std::string>& boards) override;
    std::string BoardText() const override;
    void SetBoardText(const std::string& text) override;
    std::string FileText() const override;
    void SetFileText(const std::string& text) override;
    void SetFileBoxWidth(float twips) override;
    std::string AddressText() const override;
    void SetAddressText(const std::string& text) override;
    void SetAddressBoxVisible(bool visible) override;
    void SetUploadButtonCaption(const std::string& caption) override;
    void SetBrowseButtonCaption(const std::string& caption) override;
    void SetControlsEnabled(bool enabled) override;
    void SetStatusCaption(const std::string& caption) override;
    void SetStatusColour(Colour colour) override;
    Colour StatusBackground() const override;
    void SetStatusTooltip(const std::string& tooltip) override;
    void SetStatusDescription(const std::string& description, bool announce) override;
    void ShowHint(MissingInput input, const std::string& hint) override;
    void RepaintNow() override;
    void BringToFront() override;
    void ShowAbout() override;
    void CloseAbout() override;

private:
    template <typename Owner> friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND window);
    void Detach();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);
    bool IsOnWindowSurface(POINT point) const;
    LRESULT OnActivate(WPARAM wParam);
    LRESULT OnStaticColour(HDC dc, HWND control);
    void OnDpiChanged(unsigned dpi, const RECT& suggested);
    void OnDeviceChange(WPARAM event, LPARAM data);
    void OnPortRefreshTimer();
    void OnDropFiles(HDROP drop);
    void NameControlsForScreenReaders();

    void CreateControls();
    void AddTooltip(HWND control, const std::wstring& text);
    void SetTooltipText(HWND control, const std::wstring& text);
    void SendTooltip(UINT message, HWND control, const std::wstring& text);
    void ApplyLayout();
    void ApplyFonts();
    void Place(int id, float left, float top, float width, float height);
    void MoveTo(int left, int top);
    float Twips(int pixels) const;
    ScreenRect TwipsRect(const RECT& pixels) const;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND tooltips_ = nullptr;
    HWND focusBeforeDeactivation_ = nullptr;
    bool active_ = false;
    unsigned dpi_ = 0;
    float fileBoxWidth_ = MainPresenter::kWideFileBoxWidth;
    Colour statusColour_ = kRed;
    std::string statusCaption_;
    bool announcementPending_ = false;
    ScopedFont controlFont_;
    ScopedFont frameFont_;
    ScopedFont statusFont_;
    ProcessRunner& runner_;
    ScreenReaderProperties readers_;
    AboutWindow about_;
    ConsoleWindow console_;
    MainPresenter presenter_;
};

} // namespace trevanic::win32
