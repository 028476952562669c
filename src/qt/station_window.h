// SPDX-License-Identifier: MIT
#pragma once

#include "station/station_presenter.h"

#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace trevanic::qt {

// The station's timers as Qt single-shot timers owned by one object, so none outlives it.
class QtStationTimers final : public QObject, public StationTimers {
public:
    int After(std::chrono::milliseconds delay, std::function<void()> handler) override;
    void Cancel(int timer) override;

private:
    int next_ = 1;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

// The station window: the job with its hash at the top, one row per slot in large words and
// colour, the counters, Start/Stop and the records folder. It draws; StationPresenter decides.
class StationWindow final : public QWidget, public StationView {
public:
    StationWindow(const StationShell& shell, std::string recordsFolder);

    void ShowJob(const std::string& text) override;
    void ShowSlots(const std::vector<SlotRow>& rows) override;
    void ShowCounters(const std::string& text) override;
    void ShowRunning(bool running) override;
    void ShowProblem(const std::string& text) override;

    // The file box as if typed into.
    void SetFile(const std::string& path);
    StationPresenter& Presenter() { return presenter_; }

private:
    StationJobInput Input() const;
    void JobEdited();
    void ChooseFile();
    void OpenRecordsFolder();

    QComboBox* board_;
    QLineEdit* file_;
    QCheckBox* verify_;
    QLabel* job_;
    QTableWidget* slots_;
    QLabel* counters_;
    QLabel* problem_;
    QPushButton* startStop_;
    QPushButton* choose_;
    QTimer poll_;
    StationPresenter presenter_;
};

} // namespace trevanic::qt
