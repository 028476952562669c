// SPDX-License-Identifier: MIT
#pragma once

#include "ui/main_presenter.h"
#include "ui/main_view.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trevanic::qt {

class FormAbout;
class LazyConsole;
class PortWatcher;

// What the main window works with; main() passes the system's, tests pass stand-ins.
struct Form1Services {
    SettingsStore& settings;
    PortInventory& ports;
    FileDialog& dialog;
    ProcessRunner& runner;
    LazyConsole& console;
    SystemFacts& system;
    ToolProbe& tools;
    SerialMonitor& monitor;
    std::string applicationFolder; // holds the tools folder
};

// The main window. It draws what the presenter sets and hands every control event to it.
class Form1 : public QWidget, public MainView {
public:
    explicit Form1(const Form1Services& services, QWidget* parent = nullptr);
    ~Form1() override;

    const MainPresenter& Presenter() const { return presenter_; }
    MainPresenter& Presenter() { return presenter_; }
    // Nothing until the first mouse press on the window opened it.
    FormAbout* About() const { return about_.get(); }
    // The port list follows the watcher's news of plugging and unplugging.
    void FollowPorts(PortWatcher& watcher);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void NameControlsForScreenReaders();
    void SetTabOrder();
    void ConnectEvents();
    // Every control event reaches the presenter through here, so the port news can wait until the
    // presenter is done: a dialog it opened runs events while its call is still under way.
    template <typename Handler> void Tell(Handler&& handler);
    void RefreshPortsWhenFree();

    QGroupBox* frame1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QFrame* line1_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QFrame* line2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QLabel* label1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QFrame* line6_ = nullptr;
    QFrame* line5_ = nullptr;

    std::unique_ptr<FormAbout> about_;
    int presenterCalls_ = 0;
    bool portsChanged_ = false;
    MainPresenter presenter_;
};

} // namespace trevanic::qt
