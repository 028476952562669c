// SPDX-License-Identifier: MIT
// After a good upload: the board's own output in the console, its Reset, and the check that the
// firmware started.
#include "ui/main_presenter.h"

#include "base/attempt.h"

#include <exception>

namespace trevanic {

void MainPresenter::LoadMonitorOptions() {
    monitorOptions_ = MonitorOptionsFromSettings(ReadSetting(kMonitorKey), ReadSetting(kMonitorRateKey),
                                                 ReadSetting(kExpectKey), ReadSetting(kExpectTimeoutKey));
    std::vector<std::string> rates;
    for (const int rate : MonitorRates())
        rates.push_back(RateText(rate));
    Attempt([&] {
        console_.SetMonitorRates(rates);
        console_.SetMonitorOptions(monitorOptions_);
        console_.SetMonitoring(false);
    });
}

void MainPresenter::StartMonitor() {
    const std::string header =
        "Board output on " + monitorPort_ + " at " + RateText(monitorOptions_.rate) + " baud:";
    Attempt([&] { console_.AppendNote(header); });
    try {
        monitor_.Open(monitorPort_, monitorOptions_.rate, *this);
    } catch (const std::exception& error) {
        Attempt(
            [&] { console_.AppendNote("The board's output cannot be shown: " + std::string(error.what())); });
        return;
    }
    Attempt([&] { console_.SetMonitoring(true); });
    expect_.reset();
    if (!monitorOptions_.expectText.empty()) {
        expect_.emplace(monitorOptions_.expectText, monitorOptions_.expectSeconds);
        Attempt([&] { monitor_.SetAlarm(ExpectAlarmDelay(monitorOptions_.expectSeconds)); });
    }
}

// note: what the log says about the stop; nothing when the user's next step explains it.
void MainPresenter::StopMonitor(std::string_view note) {
    expect_.reset();
    if (!monitor_.IsOpen())
        return;
    Attempt([&] { monitor_.Close(); });
    Attempt([&] {
        console_.SetMonitoring(false);
        if (!note.empty())
            console_.AppendNote(std::string(note));
    });
}

void MainPresenter::MonitorBytes(std::string_view bytes) {
    Attempt([&] { console_.AppendOutput(bytes); });
    if (expect_)
        ShowExpectResult(expect_->Feed(bytes, monitor_.SecondsOpen()));
}

void MainPresenter::MonitorAlarm() {
    if (expect_)
        ShowExpectResult(expect_->GiveUp());
}

// A board unplugged while it talks: a plain line, the monitor off, no dialog.
void MainPresenter::MonitorPortGone(const std::string& reason) {
    Attempt([&] {
        console_.SetMonitoring(false);
        console_.AppendNote("The board's port " + monitorPort_ + " is gone (" + reason +
                            "); the output stops here.");
    });
    if (expect_)
        ShowExpectResult(expect_->GiveUp());
    expect_.reset();
}

// Beside the verdict, which stays "Upload OK": the tooltip and the log say whether it started.
void MainPresenter::ShowExpectResult(const std::optional<ExpectResult>& result) {
    if (!result)
        return;
    expectResult_ = result;
    const std::string sentence = ExpectSentence(*result);
    SetStatusTooltip(verdictTooltip_.empty() ? sentence : verdictTooltip_ + "\n" + sentence);
    Attempt([&] { console_.AppendNote(">> " + sentence); });
}

void MainPresenter::MonitorStopPressed() {
    StopMonitor("Stopped showing the board's output.");
}

void MainPresenter::ResetPressed() {
    if (!monitor_.IsOpen())
        return;
    try {
        monitor_.Reset(ResetKindFor(monitorBoard_));
        Attempt([&] { console_.AppendNote("Board reset."); });
    } catch (const std::exception& error) {
        Attempt([&] { console_.AppendNote("The board could not be reset: " + std::string(error.what())); });
    }
}

void MainPresenter::MonitorToggled(bool checked) {
    monitorOptions_.enabled = checked;
    WriteSetting(kMonitorKey, checked ? "1" : "0");
    if (!checked)
        StopMonitor("Stopped showing the board's output.");
}

// A rate that is not offered is not taken; the box shows the list, so it comes only from a stray
// event.
void MainPresenter::MonitorRateChosen(const std::string& rate) {
    if (const auto parsed = ParseMonitorRate(rate)) {
        monitorOptions_.rate = *parsed;
        WriteSetting(kMonitorRateKey, RateText(*parsed));
    }
}

void MainPresenter::ExpectTextChanged(const std::string& text) {
    monitorOptions_.expectText = text;
    WriteSetting(kExpectKey, text);
}

// A limit half typed ("", "1.") keeps the last good one until the text is one again.
void MainPresenter::ExpectTimeoutChanged(const std::string& seconds) {
    if (const auto parsed = ParseExpectSeconds(seconds)) {
        monitorOptions_.expectSeconds = *parsed;
        WriteSetting(kExpectTimeoutKey, seconds);
    }
}

} // namespace trevanic
