// SPDX-License-Identifier: MIT
#include "qt/qt_file_dialog.h"

#include "qt/strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace trevanic::qt {

namespace {

// Qt reads the patterns from the parentheses of each description, e.g. "File Hex ( *.hex )".
QStringList FirmwareFilters() {
    QStringList filters;
    for (const FileFilter& filter : kFirmwareFilters)
        filters << ToQString(filter.description);
    return filters;
}

} // namespace

std::optional<ChosenFile> QtFileDialog::Open(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title));
    dialog.setObjectName("FileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is taken, as on Windows: the check before the run names a file that is not there.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = FirmwareFilters();
    dialog.setNameFilters(filters);
    const auto index = static_cast<qsizetype>(request.filterIndex) - 1;
    if (index >= 0 && index < filters.size())
        dialog.selectNameFilter(filters[index]);
    if (!request.initialFolder.empty())
        dialog.setDirectory(QString::fromStdString(request.initialFolder));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    return ChosenFile{chosen.absoluteFilePath().toStdString(), chosen.fileName().toStdString()};
}

} // namespace trevanic::qt
