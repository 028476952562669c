// SPDX-License-Identifier: MIT
#include "station/records_folder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace trevanic {

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Binary mode keeps "\n" unchanged on every platform, and app puts every write at the end so
// earlier content stays. Throws with the path when the file cannot be opened.
std::ofstream OpenForAppending(const fs::path& path) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file)
        throw std::runtime_error("\"" + Utf8(path) + "\" cannot be written");
    return file;
}

class FileDeviceLog final : public DeviceLog {
public:
    explicit FileDeviceLog(std::ofstream file) : file_(std::move(file)) {}
    void Write(std::string_view text) override {
        file_.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing each write keeps the log on disk as the run goes.
        file_.flush();
    }

private:
    std::ofstream file_;
};

} // namespace

RecordsFolder::RecordsFolder(std::string folder) : folder_(std::move(folder)) {
    std::error_code error;
    const fs::path path = fs::u8path(folder_);
    // Its error alone decides nothing: the folder counts as made when it is a directory
    // afterwards, and the error text is only added to the message.
    fs::create_directories(path, error);
    if (!fs::is_directory(path))
        throw std::runtime_error("the records folder \"" + folder_ + "\" cannot be made" +
                                 (error ? ": " + error.message() : ""));
    // Decided before opening, since opening creates the file. The header goes only into a missing
    // or empty records.csv, so reopening an existing one does not repeat it.
    const bool newCsv = !fs::exists(path / "records.csv") || fs::file_size(path / "records.csv", error) == 0;
    csv_ = OpenForAppending(path / "records.csv");
    jsonLines_ = OpenForAppending(path / "records.jsonl");
    if (newCsv)
        csv_ << RecordsCsvHeader() << "\n" << std::flush;
}

void RecordsFolder::Append(const DeviceRecord& record) {
    csv_ << RecordCsvLine(record) << "\n" << std::flush;
    jsonLines_ << RecordJsonLine(record) << "\n" << std::flush;
}

std::unique_ptr<DeviceLog> RecordsFolder::OpenLog(const std::string& fileName) {
    const fs::path folder = fs::u8path(folder_);
    fs::path path = folder / fs::u8path(fileName);
    // Two boards started in the same second in the same slot cannot happen, but a clock set back can.
    for (int number = 2; fs::exists(path); ++number)
        path = folder / fs::u8path(Utf8(fs::u8path(fileName).stem()) + "-" + std::to_string(number) + ".log");
    return std::make_unique<FileDeviceLog>(OpenForAppending(path));
}

} // namespace trevanic
