// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <utility>

namespace trevanic::win32 {

// One owned Windows resource, released exactly once by its owner. Each kind differs only in
// what counts as "none" and how it is released; the owner itself is the same for all of them.
template <typename Traits> class Scoped {
public:
    using Value = typename Traits::Value;

    Scoped() = default;
    explicit Scoped(Value value) : value_(value) {}
    ~Scoped() { Reset(); }
    Scoped(Scoped&& other) noexcept : value_(other.Release()) {}
    Scoped& operator=(Scoped&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

    Value Get() const { return value_; }
    bool IsValid() const { return Traits::IsValid(value_); }
    explicit operator bool() const { return IsValid(); }

    // Lets go of the resource without releasing it.
    Value Release() { return std::exchange(value_, Traits::kNone); }
    void Reset(Value value = Traits::kNone) {
        if (Traits::IsValid(value_))
            Traits::Free(value_);
        value_ = value;
    }
    // For the functions that hand a new resource back through a pointer.
    Value* Receive() {
        Reset();
        return &value_;
    }

private:
    Value value_ = Traits::kNone;
};

struct KernelHandleTraits {
    using Value = HANDLE;
    static constexpr HANDLE kNone = nullptr;
    // Some functions answer INVALID_HANDLE_VALUE, others null: neither is a handle to close.
    static bool IsValid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
    static void Free(HANDLE handle) { CloseHandle(handle); }
};

template <typename Object> struct GdiObjectTraits {
    using Value = Object;
    static constexpr Object kNone = nullptr;
    static bool IsValid(Object object) { return object != nullptr; }
    static void Free(Object object) { DeleteObject(object); }
};

struct RegistryKeyTraits {
    using Value = HKEY;
    static constexpr HKEY kNone = nullptr;
    static bool IsValid(HKEY key) { return key != nullptr; }
    static void Free(HKEY key) { RegCloseKey(key); }
};

struct BstrTraits {
    using Value = BSTR;
    static constexpr BSTR kNone = nullptr;
    static bool IsValid(BSTR text) { return text != nullptr; }
    static void Free(BSTR text) { SysFreeString(text); }
};

struct WindowTraits {
    using Value = HWND;
    static constexpr HWND kNone = nullptr;
    static bool IsValid(HWND window) { return window != nullptr; }
    static void Free(HWND window) { DestroyWindow(window); }
};

using ScopedHandle = Scoped<KernelHandleTraits>;
using ScopedFont = Scoped<GdiObjectTraits<HFONT>>;
using ScopedRegistryKey = Scoped<RegistryKeyTraits>;
using ScopedBstr = Scoped<BstrTraits>;
using ScopedWindow = Scoped<WindowTraits>;

// COM for the calling thread while the object lives, unless the thread already has it in either
// model.
class ScopedCom {
public:
    explicit ScopedCom(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
    ~ScopedCom() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ScopedCom(const ScopedCom&) = delete;
    ScopedCom& operator=(const ScopedCom&) = delete;

private:
    HRESULT result_;
};

} // namespace trevanic::win32
