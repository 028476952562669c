// SPDX-License-Identifier: MIT
#include "win32/screen_reader_properties.h"

#include "win32/utf.h"

#include <algorithm>
#include <string>

namespace trevanic::win32 {

namespace {

// UI Automation's live-setting property, which the annotation service takes like its own.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPoliteLiveSetting = 1; // spoken once the reader has finished what it says

// Only an integer goes in, so the VARIANT owns nothing and needs no VariantClear after use.
VARIANT Number(LONG value) {
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_I4;
    variant.lVal = value;
    return variant;
}

} // namespace

// If CoCreateInstance fails, service_ stays null and every annotating call returns false. com_ is
// declared before service_, so COM is set up for this thread before the service is made and is
// shut down only after the service is released.
ScreenReaderProperties::ScreenReaderProperties() {
    // mingw-w64 declares no __uuidof for this interface, so its id is named.
    CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                     reinterpret_cast<void**>(service_.ReleaseAndGetAddressOf()));
}

ScreenReaderProperties::~ScreenReaderProperties() {
    // Clears while service_ is still held, since members are destroyed only after this body runs.
    Clear();
}

bool ScreenReaderProperties::SetName(HWND control, std::string_view name) {
    return AnnotateText(control, PROPID_ACC_NAME, name);
}

bool ScreenReaderProperties::SetDescription(HWND control, std::string_view description) {
    return AnnotateText(control, PROPID_ACC_DESCRIPTION, description);
}

bool ScreenReaderProperties::HideFromReaders(HWND control) {
    // Gives the state property STATE_SYSTEM_INVISIBLE as a VT_I4.
    return Annotate(control, PROPID_ACC_STATE, Number(STATE_SYSTEM_INVISIBLE));
}

bool ScreenReaderProperties::MarkAsLiveRegion(HWND control) {
    return Annotate(control, kLiveSettingProperty, Number(kPoliteLiveSetting));
}

void ScreenReaderProperties::AnnounceChange(HWND control) {
    // Raises both a description change and a live-region change on the client object, so a reader
    // that follows either event hears of it.
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, control, OBJID_CLIENT, CHILDID_SELF);
}

bool ScreenReaderProperties::AnnotateText(HWND control, const MSAAPROPID& property, std::string_view text) {
    // A missing service or a null window fails without touching annotated_, so only controls the
    // service accepted are cleared later.
    if (!service_ || !control)
        return false;
    const std::wstring wide = Widen(text);
    if (FAILED(service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                                        wide.c_str())))
        return false;
    Remember(control);
    return true;
}

bool ScreenReaderProperties::Annotate(HWND control, const MSAAPROPID& property, const VARIANT& value) {
    if (!service_ || !control)
        return false;
    if (FAILED(
            service_->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property, value)))
        return false;
    Remember(control);
    return true;
}

void ScreenReaderProperties::Remember(HWND control) {
    // A linear search keeps each window once, so Clear issues one ClearHwndProps per control
    // however many properties were set on it.
    if (std::find(annotated_.begin(), annotated_.end(), control) == annotated_.end())
        annotated_.push_back(control);
}

void ScreenReaderProperties::Clear() {
    if (!service_)
        return;
    // All four properties are cleared for each remembered control, whether or not each was set.
    // Their results are not checked, and the list empties either way.
    const MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION, PROPID_ACC_STATE,
                                     kLiveSettingProperty};
    for (HWND control : annotated_)
        service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                                 static_cast<int>(std::size(properties)));
    annotated_.clear();
}

} // namespace trevanic::win32
