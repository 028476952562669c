// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings_store.h"

#include <map>

namespace trevanic {

// Settings that live as long as the object; for tests and for running without a store.
class InMemorySettingsStore : public SettingsStore {
public:
    std::string Read(std::string_view key) override {
        const auto found = values_.find(key);
        return found == values_.end() ? std::string() : found->second;
    }
    void Write(std::string_view key, std::string_view value) override { values_[std::string(key)] = value; }

    const std::map<std::string, std::string, std::less<>>& Values() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace trevanic
