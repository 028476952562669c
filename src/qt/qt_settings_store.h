// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings_store.h"

#include <QSettings>
#include <QVariantHash>

namespace trevanic::qt {

// The settings as an INI file in the user's configuration folder: Trevanic/Trevanic.conf, which
// is what Qt's native format is on Linux. A file that cannot be read cleanly is never lost: a
// copy of it is kept beside it (Trevanic.conf.bad) before it is written again with every value
// that can still be found, exactly as it was. When it cannot be written, it is left as it is and
// its values serve this run.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();

    // Where the damaged file was kept; empty when the file read cleanly or was left as it was.
    const QString& KeptCopy() const { return keptCopy_; }

    std::string Read(std::string_view key) override;
    // Throws when the file cannot be written.
    void Write(std::string_view key, std::string_view value) override;

private:
    QString PathOf(std::string_view key) const;
    void RescueDamagedFile();
    bool RewriteBesideACopy(const QString& file, const QByteArray& damaged, const QVariantHash& values);

    QSettings settings_;
    QString keptCopy_;
    QVariantHash unsaved_; // the values of a damaged file that could not be rewritten
};

} // namespace trevanic::qt
