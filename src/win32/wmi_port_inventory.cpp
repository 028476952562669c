// SPDX-License-Identifier: MIT
#include "win32/wmi_port_inventory.h"

#include "devices/device_name.h"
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
    Check(locator->ConnectServer(path.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services),
          "connecting to the namespace");
    Check(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                            RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
          "setting the proxy security");
    return services;
}

// The Name property, or nothing when the device has none.
std::optional<std::wstring> NameOf(IWbemClassObject& device) {
    VARIANT value;
    VariantInit(&value);
    if (FAILED(device.Get(L"Name", 0, &value, nullptr, nullptr)))
        return std::nullopt;
    std::optional<std::wstring> name;
    if (value.vt == VT_BSTR && value.bstrVal)
        name.emplace(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return name;
}

bool IsListed(const std::vector<SerialPortEntry>& entries, std::string_view port) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const SerialPortEntry& entry) { return entry.port == port; });
}

} // namespace

std::vector<std::wstring> PnpDeviceNames(const std::wstring& wmiNamespace) {
    const ScopedCom com;
    const ComPtr<IWbemServices> services = ConnectTo(wmiNamespace);
    ComPtr<IEnumWbemClassObject> devices;
    const ScopedBstr language(SysAllocString(L"WQL"));
    const ScopedBstr query(SysAllocString(L"SELECT * FROM Win32_PnPEntity"));
    Check(services->ExecQuery(language.Get(), query.Get(),
                              WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &devices),
          "querying the devices");

    std::vector<std::wstring> names;
    for (;;) {
        ComPtr<IWbemClassObject> device;
        ULONG returned = 0;
        const HRESULT result = devices->Next(static_cast<LONG>(WBEM_INFINITE), 1, &device, &returned);
        Check(result, "reading the devices");
        if (returned == 0)
            break;
        if (auto name = NameOf(*device.Get()))
            names.push_back(std::move(*name));
    }
    return names;
}

WmiPortInventory::WmiPortInventory(std::wstring wmiNamespace) : namespace_(std::move(wmiNamespace)) {}

std::vector<SerialPortEntry> WmiPortInventory::ListPorts() {
    std::vector<SerialPortEntry> entries;
    try {
        for (const auto& name : PnpDeviceNames(namespace_)) {
            if (auto entry = ParseDeviceName(Narrow(name)))
                entries.push_back(std::move(*entry));
        }
    } catch (const std::exception&) {
        // The serial-port map below still names the ports; their descriptions are what is lost.
    }
    for (auto& port : SerialCommPorts()) {
        if (!IsListed(entries, port))
            entries.push_back({std::move(port), "", std::nullopt});
    }
    return entries;
}

} // namespace trevanic::win32
