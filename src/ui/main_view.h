// SPDX-License-Identifier: MIT
#pragma once

#include "ui/colour.h"
#include "ui/screen_geometry.h"

#include <string>
#include <vector>

namespace trevanic {

// The controls a refused press may point to.
enum class MissingInput { Board, File };

// The main window as the presenter sees it. Each method sets or reads one thing; geometry is in
// twips. The view decides nothing: list indexes, placement and what runs when are the presenter's.
class MainView {
public:
    virtual ~MainView() = default;

    virtual void SetWindowCaption(const std::string& caption) = 0;
    virtual float WindowTop() const = 0;
    virtual float WindowLeft() const = 0;
    // Where the window would stand if it were opened now, and the screens' work areas.
    virtual ScreenRect WindowFrame() const = 0;
    virtual std::vector<ScreenRect> ScreenWorkAreas() const = 0;
    virtual void SetWindowTop(float twips) = 0;
    virtual void SetWindowLeft(float twips) = 0;

    virtual void SetDeviceFrameCaption(const std::string& caption) = 0;
    virtual void SetFileFrameCaption(const std::string& caption) = 0;

    // Port box (Combo1). Replacing the list leaves the box's text empty.
    virtual void SetPortList(const std::vector<std::string>& ports) = 0;
    virtual void SelectPort(int index) = 0;
    virtual std::string PortText() const = 0;
    virtual void SetPortText(const std::string& text) = 0;
    virtual void SetPortTooltip(const std::string& tooltip) = 0;

    // Board box (Combo2).
    virtual void SetBoardList(const std::vector<std::string>& boards) = 0;
    virtual std::string BoardText() const = 0;
    virtual void SetBoardText(const std::string& text) = 0;

    // File box (Text4) and start-address box (Text1).
    virtual std::string FileText() const = 0;
    virtual void SetFileText(const std::string& text) = 0;
    virtual void SetFileBoxWidth(float twips) = 0;
    virtual std::string AddressText() const = 0;
    virtual void SetAddressText(const std::string& text) = 0;
    virtual void SetAddressBoxVisible(bool visible) = 0;

    virtual void SetUploadButtonCaption(const std::string& caption) = 0;
    virtual void SetBrowseButtonCaption(const std::string& caption) = 0;
    // Every control but the upload button, which stays the way to cancel a run.
    virtual void SetControlsEnabled(bool enabled) = 0;

    // Status label (Label1).
    virtual void SetStatusCaption(const std::string& caption) = 0;
    virtual void SetStatusColour(Colour colour) = 0;
    // What the label's text stands on, as the desktop's theme paints it.
    virtual Colour StatusBackground() const = 0;
    virtual void SetStatusTooltip(const std::string& tooltip) = 0;
    // What a screen reader learns of the label, and whether to speak it now.
    virtual void SetStatusDescription(const std::string& description, bool announce) = 0;

    // A press that cannot run points to what is missing: the focus goes to that control and a
    // short hint appears beside it for a few seconds, as a tooltip would, read by screen readers.
    virtual void ShowHint(MissingInput input, const std::string& hint) = 0;

    // Draws what changed at once. It serves paint requests only, never the user's input: a click
    // waiting in the queue must not start another handler in the middle of this one.
    virtual void RepaintNow() = 0;
    virtual void BringToFront() = 0;

    virtual void ShowAbout() = 0;
    virtual void CloseAbout() = 0;
};

} // namespace trevanic
