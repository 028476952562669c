// SPDX-License-Identifier: MIT
#include "win32/wmi_port_inventory.h"

#include "devices/device_name.h"
#include "devices/usb_ids.h"
#include "win32/scoped_handles.h"
#include "win32/serial_comm_ports.h"
#include "win32/utf.h"

#include <windows.h>

#include <oleauto.h>
#include <wbemidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace trevanic::win32 {

namespace {

using Microsoft::WRL::ComPtr;

// Any failing HRESULT becomes a runtime_error naming the step; success codes such as S_FALSE pass.
void Check(HRESULT result, const char* step) {
    if (FAILED(result))
        throw std::runtime_error(std::string("WMI: ") + step + " failed");
}

ComPtr<IWbemServices> ConnectTo(const std::wstring& wmiNamespace) {
    ComPtr<IWbemLocator> locator;
    Check(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&locator)),
          "creating the locator");
    ComPtr<IWbemServices> services;
    const ScopedBstr path(SysAllocString(wmiNamespace.c_str()));
    // Null user and password connect as the calling user.
    Check(locator->ConnectServer(path.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services),
          "connecting to the namespace");
    // Impersonation on the proxy lets the service act as the caller when it runs the query.
    Check(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                            RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
          "setting the proxy security");
    return services;
}

// A text property, or nothing when the device has none.
std::optional<std::wstring> TextProperty(IWbemClassObject& device, const wchar_t* property) {
    VARIANT value;
    VariantInit(&value);
    // A failed Get, such as one for an unknown property name, gives nothing. A property that is
    // present but null also gives nothing, since only VT_BSTR is taken.
    if (FAILED(device.Get(property, 0, &value, nullptr, nullptr)))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (value.vt == VT_BSTR && value.bstrVal)
        text.emplace(value.bstrVal, SysStringLen(value.bstrVal));
    // Frees the BSTR the variant owned.
    VariantClear(&value);
    return text;
}

// Windows gives a device's id as both properties; Wine only as DeviceID.
std::wstring DeviceIdOf(IWbemClassObject& device) {
    auto id = TextProperty(device, L"PNPDeviceID");
    // An empty id counts as absent, so DeviceID is tried; with neither, the result is empty.
    if (!id || id->empty())
        id = TextProperty(device, L"DeviceID");
    return id.value_or(L"");
}

bool IsListed(const std::vector<SerialPortEntry>& entries, std::string_view port) {
    // Exact comparison, so the case must match the WMI entry.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const SerialPortEntry& entry) { return entry.port == port; });
}

} // namespace

std::vector<PnpDevice> PnpDevices(const std::wstring& wmiNamespace) {
    // COM is set up for this call's thread. Declared first, it outlives every interface below.
    const ScopedCom com;
    const ComPtr<IWbemServices> services = ConnectTo(wmiNamespace);
    ComPtr<IEnumWbemClassObject> devices;
    const ScopedBstr language(SysAllocString(L"WQL"));
    const ScopedBstr query(SysAllocString(L"SELECT Name, PNPDeviceID, DeviceID FROM Win32_PnPEntity"));
    // Forward-only, immediate-return enumeration, walked one object at a time.
    Check(services->ExecQuery(language.Get(), query.Get(),
                              WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &devices),
          "querying the devices");

    std::vector<PnpDevice> found;
    for (;;) {
        ComPtr<IWbemClassObject> device;
        ULONG returned = 0;
        // Waits without limit for each object. A return with no object ends the walk, while a
        // failure throws.
        const HRESULT result = devices->Next(static_cast<LONG>(WBEM_INFINITE), 1, &device, &returned);
        Check(result, "reading the devices");
        if (returned == 0)
            break;
        // Devices without a Name are skipped.
        if (auto name = TextProperty(*device.Get(), L"Name"))
            found.push_back({std::move(*name), DeviceIdOf(*device.Get())});
    }
    return found;
}

std::vector<SerialPortEntry> SerialPortsAmong(const std::vector<PnpDevice>& devices) {
    std::vector<SerialPortEntry> entries;
    for (const auto& device : devices) {
        // Only devices whose name ParseDeviceName accepts become entries, and their USB ids come
        // from the device id.
        if (auto entry = ParseDeviceName(Narrow(device.name))) {
            entry->usb = UsbIdsFromDeviceId(Narrow(device.deviceId));
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

WmiPortInventory::WmiPortInventory(std::wstring wmiNamespace) : namespace_(std::move(wmiNamespace)) {}

std::vector<SerialPortEntry> WmiPortInventory::ListPorts() {
    std::vector<SerialPortEntry> entries;
    try {
        // Any WMI failure, even one partway through the walk, leaves entries empty, because
        // PnpDevices throws before anything is assigned.
        entries = SerialPortsAmong(PnpDevices(namespace_));
    } catch (const std::exception&) {
        // The serial-port map below still names the ports; their descriptions are what is lost.
    }
    // Ports missing from the WMI list are added after it in registry order, with empty text and no
    // USB ids. A port already listed under exactly the same name is not repeated.
    for (auto& port : SerialCommPorts()) {
        if (!IsListed(entries, port))
            entries.push_back({std::move(port), "", std::nullopt});
    }
    return entries;
}

} // namespace trevanic::win32
