// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings_store.h"

#include <QSettings>

namespace trevanic::qt {

// The settings as an INI file in the user's configuration folder: Trevanic/Trevanic.conf, which
// is what Qt's native format is on Linux.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();

    std::string Read(std::string_view key) override;
    // Throws when the file cannot be written.
    void Write(std::string_view key, std::string_view value) override;

private:
    QString PathOf(std::string_view key) const;

    QSettings settings_;
};

} // namespace trevanic::qt
