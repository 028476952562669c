// SPDX-License-Identifier: MIT
#include "qt/linux_system_facts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace trevanic::qt {

namespace {

// Larger than any of the boards' flash as an Intel HEX file; what lies beyond is not read.
constexpr qint64 kLargestFirmwareBytes = 64 * 1024 * 1024;

QString ProcessName(const QString& pid) {
    QFile comm("/proc/" + pid + "/comm");
    if (!comm.open(QIODevice::ReadOnly))
        return "a program";
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

std::string LinuxSystemFacts::UserName() {
    if (const passwd* user = ::getpwuid(::getuid()))
        return user->pw_name;
    return qEnvironmentVariable("USER").toStdString();
}

std::string LinuxSystemFacts::PortHolder(const std::string& port) {
    const QString device = QFileInfo(QString::fromStdString(port)).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QString self = QString::number(::getpid());
    const QStringList pids = QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs);
    for (const QString& pid : pids) {
        if (pid == self)
            continue;
        const QDir descriptors("/proc/" + pid + "/fd");
        for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            if (descriptor.symLinkTarget() == device)
                return (ProcessName(pid) + " (process " + pid + ")").toStdString();
        }
    }
    return {};
}

bool LinuxSystemFacts::NamesFile(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    return file.exists() && !file.isDir();
}

FirmwareImage LinuxSystemFacts::ReadFirmware(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return {FileState::Missing, {}};
    if (QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly))
        return {FileState::Unreadable, {}};
    const QByteArray bytes = file.read(kLargestFirmwareBytes);
    return {FileState::Read, bytes.toStdString()};
}

} // namespace trevanic::qt
