// SPDX-License-Identifier: MIT
#include "win32/registry_settings_store.h"

#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <system_error>

namespace trevanic::win32 {
namespace {

using testing::ScratchRegistryKey;

// Each test gets a fresh scratch key under HKEY_CURRENT_USER, and the store points at its path.
class RegistrySettingsStoreTest : public ::testing::Test {
protected:
    ScratchRegistryKey key;
    RegistrySettingsStore store{HKEY_CURRENT_USER, key.Path()};
};

TEST_F(RegistrySettingsStoreTest, AKeyNeverWrittenReadsEmpty) {
    // Reading from a key that does not exist yet yields an empty string, not an error. After
    // another value creates the key, an unwritten name still reads empty.
    EXPECT_EQ(store.Read("Path"), ""); // the key itself does not exist yet
    store.Write("Com", "COM3");
    EXPECT_EQ(store.Read("Path"), "");
}

TEST_F(RegistrySettingsStoreTest, KeepsValuesAsUtf16Strings) {
    // The cases are an ordinary number, an empty string, a path with multi-byte UTF-8, a
    // 1000-character string and a four-byte UTF-8 sequence. That last one becomes a surrogate pair
    // in UTF-16.
    const std::string values[] = {"2400", "",
                                  "C:\\Pr\xC3\xBC"
                                  "fung\\\xE2\x9C\x93 fw",
                                  std::string(1000, 'x'), "a\xF0\x9F\x94\xA5z"};
    for (const auto& value : values) {
        store.Write("Path", value);
        EXPECT_EQ(store.Read("Path"), value);
        // key.Value reads the registry directly, so this checks the stored form independently of
        // the store.
        EXPECT_EQ(key.Value("Path"), value); // REG_SZ, as other programs read it
    }
}

TEST_F(RegistrySettingsStoreTest, ReadsWhatAnotherProgramWrote) {
    key.SetValue("Form1.Top", "1500");
    EXPECT_EQ(store.Read("Form1.Top"), "1500");
}

TEST_F(RegistrySettingsStoreTest, AWriteThatIsRefusedThrows) {
    store.Write("Com", "COM3");
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.Path().c_str(), 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    // A store over a handle opened only for reading, with an empty subpath, reads the existing
    // value. Its write must throw and leave the value unchanged.
    RegistrySettingsStore locked(readOnly, L"");
    EXPECT_EQ(locked.Read("Com"), "COM3");
    EXPECT_THROW(locked.Write("Com", "COM4"), std::system_error);
    RegCloseKey(readOnly);
    EXPECT_EQ(store.Read("Com"), "COM3");
}

TEST(RegistrySettingsStoreForApplication, KeepsTheApplicationsSettingsWhereSuchProgramsDo) {
    const std::wstring application = L"Software\\VB and VBA Program Settings\\Trevanic test application";
    auto store = RegistrySettingsStore::ForApplication("Trevanic test application");
    store.Write("File", "blink.hex");
    wchar_t data[64];
    DWORD bytes = sizeof data;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, (application + L"\\Properties").c_str(), L"File",
                                        RRF_RT_REG_SZ, nullptr, data, &bytes);
    // The tree is deleted before asserting, so a failed assertion still leaves nothing behind in
    // the registry.
    RegDeleteTreeW(HKEY_CURRENT_USER, application.c_str());
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(data), L"blink.hex");
}

} // namespace
} // namespace trevanic::win32
