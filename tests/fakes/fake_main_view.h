// SPDX-License-Identifier: MIT
#pragma once

#include "ui/main_view.h"

#include <algorithm>
#include <string>
#include <vector>

namespace trevanic::testing {

// A main window without pixels: it holds what a real one would show. Combo box indexes follow
// the text as an editable combo box does: -1 whenever the text is not a list entry.
class FakeMainView : public MainView {
public:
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
    std::string statusCaption = "Label1";
    Colour statusColour = kRed;
    int pendingEventRounds = 0;
    bool aboutShown = false;

    // What a user does.
    void ChoosePort(int index) { portText = portList.at(static_cast<std::size_t>(index)); }
    void ChooseBoard(int index) { boardText = boardList.at(static_cast<std::size_t>(index)); }

    void SetWindowCaption(const std::string& caption) override { windowCaption = caption; }
    float WindowTop() const override { return windowTop; }
    float WindowLeft() const override { return windowLeft; }
    void SetWindowTop(float twips) override { windowTop = twips; }
    void SetWindowLeft(float twips) override { windowLeft = twips; }
    void SetDeviceFrameCaption(const std::string& caption) override { deviceFrameCaption = caption; }
    void SetFileFrameCaption(const std::string& caption) override { fileFrameCaption = caption; }
    void SetPortList(const std::vector<std::string>& ports) override {
        portList = ports;
        portText.clear();
    }
    void SelectPort(int index) override { ChoosePort(index); }
    int PortIndex() const override { return IndexOf(portList, portText); }
    std::string PortText() const override { return portText; }
    void SetPortTooltip(const std::string& tooltip) override { portTooltip = tooltip; }
    void SetBoardList(const std::vector<std::string>& boards) override { boardList = boards; }
    int BoardIndex() const override { return IndexOf(boardList, boardText); }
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
    void ProcessPendingEvents() override { ++pendingEventRounds; }
    void ShowAbout() override { aboutShown = true; }
    void CloseAbout() override { aboutShown = false; }

private:
    static int IndexOf(const std::vector<std::string>& list, const std::string& text) {
        const auto found = std::find(list.begin(), list.end(), text);
        return found == list.end() ? -1 : static_cast<int>(found - list.begin());
    }
};

} // namespace trevanic::testing
