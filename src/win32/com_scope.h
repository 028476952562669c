// SPDX-License-Identifier: MIT
#pragma once

#include <objbase.h>

namespace trevanic::win32 {

// COM for the calling thread while the object lives, unless the thread already has it in
// either model.
class ComScope {
public:
    explicit ComScope(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
    ~ComScope() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

} // namespace trevanic::win32
