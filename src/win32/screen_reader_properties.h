// SPDX-License-Identifier: MIT
#pragma once

#include "win32/scoped_handles.h"

#include <windows.h>

#include <oleacc.h>
#include <wrl/client.h>

#include <string_view>
#include <vector>

namespace trevanic::win32 {

// What screen readers learn about a control beyond what the control itself says, through the
// system's annotation service (IAccPropServices). Without that service each call does nothing:
// the controls still speak for themselves, only less clearly. The annotations go when this does.
class ScreenReaderProperties {
public:
    ScreenReaderProperties();
    ~ScreenReaderProperties();
    ScreenReaderProperties(const ScreenReaderProperties&) = delete;
    ScreenReaderProperties& operator=(const ScreenReaderProperties&) = delete;

    // Each returns whether the service took the annotation.
    bool SetName(HWND control, std::string_view name);
    bool SetDescription(HWND control, std::string_view description);
    // For what only draws, such as a separator line.
    bool HideFromReaders(HWND control);
    // Readers speak of changes to the control without being asked; AnnounceChange tells them one
    // happened.
    bool MarkAsLiveRegion(HWND control);
    static void AnnounceChange(HWND control);

    // Drops every annotation, for windows that are about to go.
    void Clear();

private:
    bool Annotate(HWND control, const MSAAPROPID& property, const VARIANT& value);
    bool AnnotateText(HWND control, const MSAAPROPID& property, std::string_view text);
    void Remember(HWND control);

    ScopedCom com_;
    Microsoft::WRL::ComPtr<IAccPropServices> service_;
    std::vector<HWND> annotated_;
};

} // namespace trevanic::win32
