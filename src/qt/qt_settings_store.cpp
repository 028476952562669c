// SPDX-License-Identifier: MIT
#include "qt/qt_settings_store.h"

#include "qt/strings.h"
#include "settings/ini_scan.h"
#include "ui/application_facts.h"

#include <QFile>

#include <stdexcept>

namespace trevanic::qt {

QtSettingsStore::QtSettingsStore()
    : settings_(ToQString(kApplicationFacts.title), ToQString(kApplicationFacts.title)) {
    RescueDamagedFile();
}

namespace {

// A name beside the file that holds no earlier copy.
QString FreeCopyName(const QString& file) {
    QString name = file + ".bad";
    for (int n = 2; QFile::exists(name); ++n)
        name = file + ".bad-" + QString::number(n);
    return name;
}

} // namespace

void QtSettingsStore::RescueDamagedFile() {
    QFile file(settings_.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    const IniScan scan =
        ScanIni(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), kSettingsSection);
    const bool clean =
        settings_.status() == QSettings::NoError && settings_.allKeys().size() >= scan.keyLines;
    if (clean)
        return;
    keptCopy_ = FreeCopyName(file.fileName());
    if (!QFile::copy(file.fileName(), keptCopy_)) {
        keptCopy_.clear();
        return; // without a copy, the damaged file stays as it is
    }
    // Start a clean file from what could be found, so that the next writes are not refused.
    file.close();
    QFile::remove(file.fileName());
    settings_.clear();
    for (const auto& [key, value] : scan.values)
        settings_.setValue(PathOf(key), ToQString(value));
    settings_.sync();
}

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
