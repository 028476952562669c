// SPDX-License-Identifier: MIT
#include "qt/qt_settings_store.h"

#include "qt/strings.h"
#include "ui/application_facts.h"

#include <stdexcept>

namespace trevanic::qt {

QtSettingsStore::QtSettingsStore()
    : settings_(ToQString(kApplicationFacts.title), ToQString(kApplicationFacts.title)) {}

std::string QtSettingsStore::Read(std::string_view key) {
    return settings_.value(PathOf(key)).toString().toStdString();
}

void QtSettingsStore::Write(std::string_view key, std::string_view value) {
    settings_.setValue(PathOf(key), ToQString(value));
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
        throw std::runtime_error("cannot write " + settings_.fileName().toStdString());
}

QString QtSettingsStore::PathOf(std::string_view key) const {
    return ToQString(kSettingsSection) + '/' + ToQString(key);
}

} // namespace trevanic::qt
