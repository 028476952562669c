// SPDX-License-Identifier: MIT
#include "qt/qt_settings_store.h"

#include "qt/strings.h"
#include "settings/ini_scan.h"
#include "ui/application_facts.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSize>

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

// A settings file kept elsewhere by a dotfile manager is reached through a link, which stays.
QString FileBehind(const QString& name) {
    const QFileInfo info(name);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : QString();
    return target.isEmpty() ? name : target;
}

QList<int> Numbers(const QString& written, qsizetype open) {
    QList<int> numbers;
    for (const QString& part : written.mid(open + 1, written.size() - open - 2).split(' '))
        numbers.append(part.toInt());
    return numbers;
}

// The types QSettings writes with an '@' form of their own, read back as it reads them.
QVariant TypedValue(const QString& written) {
    const qsizetype open = written.indexOf('(');
    const QString type = written.left(open);
    if (type == "@Variant" || type == "@DateTime") {
        QByteArray bytes = written.mid(open + 1, written.size() - open - 2).toLatin1();
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        stream.setVersion(type == "@DateTime" ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        QVariant value;
        stream >> value;
        return value;
    }
    const QList<int> n = Numbers(written, open);
    if (type == "@Rect" && n.size() == 4)
        return QRect(n[0], n[1], n[2], n[3]);
    if (type == "@Size" && n.size() == 2)
        return QSize(n[0], n[1]);
    if (type == "@Point" && n.size() == 2)
        return QPoint(n[0], n[1]);
    return written;
}

QVariant VariantOf(const IniValue& value) {
    switch (value.kind) {
    case IniValue::Kind::Text:
        break;
    case IniValue::Kind::List: {
        QStringList items;
        for (const auto& item : value.items)
            items.append(QString::fromStdString(item));
        return items;
    }
    case IniValue::Kind::Bytes:
        return QString::fromStdString(value.text).toLatin1();
    case IniValue::Kind::Invalid:
        return {};
    case IniValue::Kind::Typed:
        return TypedValue(QString::fromStdString(value.text));
    }
    return QString::fromStdString(value.text);
}

} // namespace

void QtSettingsStore::RescueDamagedFile() {
    const QString file = FileBehind(settings_.fileName());
    QFile damaged(file);
    if (!damaged.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = damaged.readAll();
    damaged.close();
    const IniScan scan = ScanIni(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!scan.runsOn && settings_.status() == QSettings::NoError)
        return; // a duplicated key or a line of junk loses nothing: QSettings reads past them
    QVariantHash values;
    for (const auto& entry : scan.entries)
        values.insert(QString::fromStdString(entry.key), VariantOf(entry.value));
    if (!RewriteBesideACopy(file, text, values))
        unsaved_ = values;
}

// Without a copy of the damaged file nothing is written: what it holds is never lost.
bool QtSettingsStore::RewriteBesideACopy(const QString& file, const QByteArray& damaged,
                                         const QVariantHash& values) {
    const QString copy = FreeCopyName(file);
    if (!QFile::copy(file, copy))
        return false;
    settings_.clear();
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        settings_.setValue(value.key(), value.value());
    settings_.sync();
    // The status keeps the first error, often the damaged file's own: the file tells better.
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly) || written.readAll() == damaged) {
        QFile::remove(copy);
        return false;
    }
    keptCopy_ = copy;
    return true;
}

std::string QtSettingsStore::Read(std::string_view key) {
    const QString path = PathOf(key);
    const auto unsaved = unsaved_.constFind(path);
    const QVariant value = unsaved != unsaved_.cend() ? *unsaved : settings_.value(path);
    return value.toString().toStdString();
}

void QtSettingsStore::Write(std::string_view key, std::string_view value) {
    const QString path = PathOf(key);
    unsaved_.remove(path);
    settings_.setValue(path, ToQString(value));
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
        throw std::runtime_error("cannot write " + settings_.fileName().toStdString());
}

QString QtSettingsStore::PathOf(std::string_view key) const {
    return ToQString(kSettingsSection) + '/' + ToQString(key);
}

} // namespace trevanic::qt
