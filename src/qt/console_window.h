// SPDX-License-Identifier: MIT
#pragma once

#include "ui/console_view.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace trevanic::qt {

class TerminalView;

// The window that shows a tool at work: the stage and its progress bar, the log, and the means to
// stop the tool, copy or save the log, and ask for a read-back after writing.
class ConsoleWindow : public QWidget, public ConsoleView {
public:
    explicit ConsoleWindow(ConsoleEvents& events, QWidget* parent = nullptr);
    // The window it stands beside.
    void SetOwner(const QWidget* owner) { owner_ = owner; }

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
    void Hide() override { hide(); }

    QString LogText() const;
    // Writes the log as plain UTF-8 text; false when the file cannot be written.
    bool SaveLogTo(const QString& path) const;
    const QString& ProposedLogFileName() const { return logFileName_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    QLayout* CreateMonitorControls();
    void PlaceOnScreen();
    void CopyLog() const;
    void AskWhereToSaveLog();

    ConsoleEvents& events_;
    const QWidget* owner_ = nullptr;
    QLabel* stage_ = nullptr;
    QProgressBar* progress_ = nullptr;
    TerminalView* terminal_ = nullptr;
    QCheckBox* verify_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* stopOrClose_ = nullptr;
    QCheckBox* monitor_ = nullptr;
    QComboBox* rate_ = nullptr;
    QLineEdit* expect_ = nullptr;
    QLineEdit* expectTimeout_ = nullptr;
    QPushButton* stopMonitor_ = nullptr;
    QPushButton* reset_ = nullptr;
    QString logFileName_;
    QString lastSaveFolder_;
};

// Stands for the console until the first upload needs it: most starts of the program never
// upload, and the window costs start-up time.
class LazyConsole : public ConsoleView {
public:
    explicit LazyConsole(ConsoleEvents* events = nullptr) : events_(events) {}
    void SetEvents(ConsoleEvents& events) { events_ = &events; }
    void SetOwner(const QWidget* owner);

    void Begin(const std::string& title, const std::string& logFileName) override;
    void Show() override { Window().Show(); }
    void AppendNote(const std::string& text) override { Window().AppendNote(text); }
    void AppendOutput(std::string_view chunk) override { Window().AppendOutput(chunk); }
    void SetProgress(const std::string& caption, int percent) override {
        Window().SetProgress(caption, percent);
    }
    void SetStopOrCloseCaption(const std::string& caption) override {
        Window().SetStopOrCloseCaption(caption);
    }
    void SetVerifyChecked(bool checked) override;
    void SetMonitorRates(const std::vector<std::string>& rates) override;
    void SetMonitorOptions(const MonitorOptions& options) override;
    void SetMonitoring(bool monitoring) override;
    void Hide() override {
        if (window_)
            window_->Hide();
    }

    ConsoleWindow& Window();

private:
    ConsoleEvents* events_;
    const QWidget* owner_ = nullptr;
    std::unique_ptr<ConsoleWindow> window_;
    bool verifyChecked_ = false;
    std::vector<std::string> monitorRates_;
    MonitorOptions monitorOptions_;
};

} // namespace trevanic::qt
