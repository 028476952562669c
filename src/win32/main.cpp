// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"
#include "ui/application_facts.h"
#include "win32/application_folder.h"
#include "win32/comm_serial_monitor.h"
#include "win32/file_tool_probe.h"
#include "win32/job_process_runner.h"
#include "win32/main_window.h"
#include "win32/message_loop.h"
#include "win32/open_file_dialog.h"
#include "win32/registry_settings_store.h"
#include "win32/scoped_handles.h"
#include "win32/utf.h"
#include "win32/windows_system_facts.h"
#include "win32/wmi_port_inventory.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

namespace {

// COM for the window thread (the file dialog and WMI need it), with the process-wide security
// that WMI's sample clients set once.
class ComApartment {
public:
    ComApartment() {
        // This runs after scope_ has initialised COM on this thread, because members are built
        // before the constructor body runs.
        CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    }

private:
    trevanic::win32::ScopedCom scope_{COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE};
};

// The firmware file named after the program (`trevanic.exe FILE`, a file opened with it), as a
// full path; empty when none is named.
std::string FileArgument() {
    int count = 0;
    // arguments[0] is the program itself; when the split fails, no file is named.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::wstring full;
    if (count > 1) {
        full.resize(MAX_PATH);
        // When the buffer is too small, GetFullPathNameW returns the size needed including the
        // NUL. For a 300-character path it returns 301, the buffer grows to 301, and the second
        // call returns 300.
        DWORD length = GetFullPathNameW(arguments[1], static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length > full.size()) {
            full.resize(length);
            length = GetFullPathNameW(arguments[1], length, full.data(), nullptr);
        }
        // A length of 0 (failure) or one that still does not fit leaves no file named.
        full.resize(length < full.size() ? length : 0);
    }
    // CommandLineToArgvW allocates the whole array in one block, which LocalFree releases.
    LocalFree(arguments);
    return trevanic::win32::Narrow(full);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    using namespace trevanic;
    using namespace trevanic::win32;

    // This is declared first, so it is destroyed last: COM outlives every object below.
    const ComApartment com;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    auto settings = RegistrySettingsStore::ForApplication(kApplicationFacts.title);
    WmiPortInventory ports;
    OpenFileDialog dialog;
    // The services are declared before the window, so they are destroyed after it; the window's
    // destructor may still call runner.CancelAndWait.
    JobProcessRunner runner(instance);
    FileToolProbe tools;
    WindowsSystemFacts system;
    CommSerialMonitor monitor(instance);
    MainWindow window(instance, {settings, ports, dialog, runner, system, tools, monitor},
                      ApplicationFolder());
    if (!window.Create(showCommand))
        return 1;
    // The presenter is given the file only after Create, which has already loaded it.
    window.Presenter().FileArgument(FileArgument());
    // The process exits with the code that PostQuitMessage hands to the loop.
    return RunMessageLoop();
}
