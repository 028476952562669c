// SPDX-License-Identifier: MIT
#include "cli/cli_program.h"
#include "win32/scoped_handles.h"
#include "win32/utf.h"
#include "win32/windows_cli_host.h"

#include <windows.h>

#include <objbase.h>

#include <iostream>

int wmain(int argc, wchar_t* argv[]) {
    using namespace trevanic;
    // WMI lists the ports; the process-wide security is what its sample clients set.
    const win32::ScopedCom com{COINIT_APARTMENTTHREADED};
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    // The console reads the narrow text written to std::cout as UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> words;
    // The loop starts at 1 to skip the program's own name, and each wide argument becomes UTF-8
    // for the command-line parser.
    for (int at = 1; at < argc; ++at)
        words.push_back(win32::Narrow(argv[at]));
    int code = 0;
    {
        // The inner block ends host before com leaves scope at the end of wmain.
        win32::WindowsCliHost host;
        code = cli::RunCommandLine(words, host, std::cout, std::cerr);
        std::cout.flush();
        // Called after the flush and before host is destroyed at the closing brace.
        win32::WindowsCliHost::Finished();
    }
    return code;
}
