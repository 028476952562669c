// SPDX-License-Identifier: MIT
#pragma once

#include "ui/main_view.h"

#include <optional>
#include <string>
#include <vector>

namespace trevanic::testing {

// A main window without pixels: it holds what a real one would show.
class FakeMainView : public MainView {
public:
    // Each field holds the last value handed to its setter, or the starting value below until a
    // setter runs, so a test drives the code under test and then asserts on these fields directly.
    std::string windowCaption;
    float windowTop = 0;
    float windowLeft = 0;
    std::string deviceFrameCaption;
    std::string fileFrameCaption;
    std::vector<std::string> portList;
    std::string portText;
    std::string portTooltip;
    std::vector<std::string> boardList;
    std::string boardText;
    std::string fileText;
    float fileBoxWidth = 0;
    std::string addressText;
    bool addressBoxVisible = true;
    std::string uploadButtonCaption;
    std::string browseButtonCaption;
    // These starting values are what the status area shows before the code under test sets
    // anything, so a test can tell an untouched status from a set one.
    std::string statusCaption = "Label1";
    Colour statusColour = kRed;
    Colour statusBackground = MakeColour(0xF0, 0xF0, 0xF0);
    std::string statusTooltip;
    std::string statusDescription;
    // announcements counts only announced descriptions; repaints and broughtToFront count calls,
    // so a test can check how many times each happened, not just whether it did.
    int announcements = 0;
    bool controlsEnabled = true;
    int repaints = 0;
    int broughtToFront = 0;
    bool aboutShown = false;
    std::optional<MissingInput> hintedInput; // where the last hint pointed
    std::string hint;
    // Taking 15 twips per pixel, as the work area's comment implies (28800 / 1920), the frame's
    // 5325 by 2700 twips come to 355 by 180 pixels.
    ScreenRect frame{0, 0, 5325, 2700};
    std::vector<ScreenRect> workAreas{{0, 0, 28800, 16200}}; // 1920 x 1080 pixels

    // What a user does.
    void ChoosePort(int index) { portText = portList.at(static_cast<std::size_t>(index)); }
    // at() throws std::out_of_range for an index outside the list; a negative index turns into a
    // huge size_t and throws too, so a bad choice fails the test instead of leaving stale text.
    void ChooseBoard(int index) { boardText = boardList.at(static_cast<std::size_t>(index)); }

    void SetWindowCaption(const std::string& caption) override { windowCaption = caption; }
    float WindowTop() const override { return windowTop; }
    float WindowLeft() const override { return windowLeft; }
    // The window's placement is read only from frame and workAreas, so a test sets these fields
    // before the code under test asks where the window is and which screens it may use.
    ScreenRect WindowFrame() const override { return frame; }
    std::vector<ScreenRect> ScreenWorkAreas() const override { return workAreas; }
    void SetWindowTop(float twips) override { windowTop = twips; }
    void SetWindowLeft(float twips) override { windowLeft = twips; }
    void SetDeviceFrameCaption(const std::string& caption) override { deviceFrameCaption = caption; }
    void SetFileFrameCaption(const std::string& caption) override { fileFrameCaption = caption; }
    // A new port list leaves no port chosen, while SetBoardList keeps boardText as it was.
    void SetPortList(const std::vector<std::string>& ports) override {
        portList = ports;
        portText.clear();
    }
    // Goes through ChoosePort, so the index must fall inside the list most recently given to
    // SetPortList.
    void SelectPort(int index) override { ChoosePort(index); }
    std::string PortText() const override { return portText; }
    void SetPortText(const std::string& text) override { portText = text; }
    void SetPortTooltip(const std::string& tooltip) override { portTooltip = tooltip; }
    void SetBoardList(const std::vector<std::string>& boards) override { boardList = boards; }
    std::string BoardText() const override { return boardText; }
    void SetBoardText(const std::string& text) override { boardText = text; }
    std::string FileText() const override { return fileText; }
    void SetFileText(const std::string& text) override { fileText = text; }
    void SetFileBoxWidth(float twips) override { fileBoxWidth = twips; }
    std::string AddressText() const override { return addressText; }
    void SetAddressText(const std::string& text) override { addressText = text; }
    void SetAddressBoxVisible(bool visible) override { addressBoxVisible = visible; }
    void SetUploadButtonCaption(const std::string& caption) override { uploadButtonCaption = caption; }
    void SetBrowseButtonCaption(const std::string& caption) override { browseButtonCaption = caption; }
    void SetStatusCaption(const std::string& caption) override { statusCaption = caption; }
    void SetStatusColour(Colour colour) override { statusColour = colour; }
    Colour StatusBackground() const override { return statusBackground; }
    void SetControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
    void SetStatusTooltip(const std::string& tooltip) override { statusTooltip = tooltip; }
    // The description is stored on every call, but only announced ones raise the count.
    void SetStatusDescription(const std::string& description, bool announce) override {
        statusDescription = description;
        announcements += announce ? 1 : 0;
    }
    // Only the latest hint is kept; an earlier one is overwritten, not queued.
    void ShowHint(MissingInput input, const std::string& text) override {
        hintedInput = input;
        hint = text;
    }
    void RepaintNow() override { ++repaints; }
    void BringToFront() override { ++broughtToFront; }
    void ShowAbout() override { aboutShown = true; }
    void CloseAbout() override { aboutShown = false; }
};

} // namespace trevanic::testing
