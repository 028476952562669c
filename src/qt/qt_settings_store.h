// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings_store.h"

#include <QSettings>

namespace trevanic::qt {

// The settings as an INI file in the user's configuration folder: Trevanic/Trevanic.conf, which
// is what Qt's native format is on Linux. A file that cannot be read cleanly is never lost: a
// copy of it is kept beside it (Trevanic.conf.bad) before anything is written, and the values of
// the program's section that can still be found are taken over.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();

    // Where the damaged file was kept; empty when the file read cleanly.
    const QString& KeptCopy() const { return keptCopy_; }

    std::string Read(std::string_view key) override;
    // Throws when the file cannot be written.
    void Write(std::string_view key, std::string_view value) override;

private:
    QString PathOf(std::string_view key) const;
    void RescueDamagedFile();

    QSettings settings_;
    QString keptCopy_;
};

} // namespace trevanic::qt
