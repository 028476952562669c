// SPDX-License-Identifier: MIT
#include "qt/system_tool_probe.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace trevanic::qt {

namespace {

// The core's paths are UTF-8, as the rest of the program passes them.
QString FromPath(const std::string& path) {
    return QString::fromStdString(path);
}

std::string ToPath(const QString& path) {
    return path.toStdString();
}

} // namespace

// A link counts as the file it leads to, so a link that has gone counts as missing.
bool SystemToolProbe::IsFile(const std::string& path) {
    return QFileInfo(FromPath(path)).isFile();
}

bool SystemToolProbe::IsExecutable(const std::string& path) {
    const QFileInfo file(FromPath(path));
    return file.isFile() && file.isExecutable();
}

bool SystemToolProbe::IsFolder(const std::string& path) {
    return QFileInfo(FromPath(path)).isDir();
}

std::string SystemToolProbe::RealPath(const std::string& path) {
    const QString real = QFileInfo(FromPath(path)).canonicalFilePath();
    return real.isEmpty() ? path : ToPath(real);
}

std::optional<std::string> SystemToolProbe::FindOnPath(const std::string& name) {
    const QString found = QStandardPaths::findExecutable(FromPath(name));
    return found.isEmpty() ? std::nullopt : std::optional(ToPath(found));
}

std::string SystemToolProbe::HomeFolder() {
    return ToPath(QDir::homePath());
}

std::vector<std::string> SystemToolProbe::ListFolder(const std::string& path) {
    std::vector<std::string> names;
    for (const QString& name : QDir(FromPath(path)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        names.push_back(ToPath(name));
    return names;
}

} // namespace trevanic::qt
