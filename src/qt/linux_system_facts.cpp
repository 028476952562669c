// SPDX-License-Identifier: MIT
#include "qt/linux_system_facts.h"

#include "upload/firmware_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevanic::qt {

namespace {

// The name comes from /proc/<pid>/comm with its trailing newline trimmed; an unreadable entry
// gives the words "a program".
QString ProcessName(const QString& pid) {
    QFile comm("/proc/" + pid + "/comm");
    if (!comm.open(QIODevice::ReadOnly))
        return "a program";
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// Only a regular file carries a size; a serial port, a character device, comes out as Device.
FileLook LookOf(const struct stat& status) {
    const mode_t type = status.st_mode & S_IFMT;
    switch (type) {
    case S_IFREG:
        return {FileKind::Regular, static_cast<std::uint64_t>(status.st_size)};
    case S_IFDIR:
        return {FileKind::Folder};
    case S_IFIFO:
        return {FileKind::Pipe};
    case S_IFCHR:
    case S_IFBLK:
        return {FileKind::Device};
    case S_IFSOCK:
        return {FileKind::Socket};
    default:
        return {FileKind::Other};
    }
}

// ENOENT and ENOTDIR (a path such as "a/b" where "a" is a file) mean Missing; any other error,
// such as EACCES, means Unreadable.
FileLook LookOfError(int error) {
    return {error == ENOENT || error == ENOTDIR ? FileKind::Missing : FileKind::Unreadable};
}

// The firmware file through POSIX calls: Qt's QFile would open a FIFO blocking.
class PosixFirmwareFile : public FirmwareFileAccess {
public:
    explicit PosixFirmwareFile(const std::string& path) : path_(path) {}
    ~PosixFirmwareFile() override {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    PosixFirmwareFile(const PosixFirmwareFile&) = delete;
    PosixFirmwareFile& operator=(const PosixFirmwareFile&) = delete;

    FileLook LookAt() override {
        struct stat status {};
        if (::stat(path_.c_str(), &status) != 0)
            return LookOfError(errno);
        return LookOf(status);
    }

    FileLook Open() override {
        // O_NONBLOCK lets a FIFO with no writer open at once, O_NOCTTY keeps a terminal from
        // becoming the controlling one, and O_CLOEXEC keeps the descriptor out of the tools
        // started later.
        descriptor_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor_ < 0)
            return LookOfError(errno);
        struct stat status {};
        // fstat looks at what was actually opened, even if the path changed after LookAt.
        if (::fstat(descriptor_, &status) != 0)
            return {FileKind::Unreadable};
        const FileLook look = LookOf(status);
        size_ = look.size;
        return look;
    }

    // Reads at most `most` bytes in 64 KiB pieces: for 100000 that is 65536, then 34464. Read
    // stops early at end of file and retries on EINTR; any other error, EAGAIN from an empty
    // non-blocking FIFO among them, gives nullopt.
    std::optional<std::string> Read(std::size_t most) override {
        std::string bytes;
        // Reserves at most the file's size, so a large `most` on a small file allocates little.
        bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, most)));
        std::array<char, 64 * 1024> buffer{};
        while (bytes.size() < most) {
            const std::size_t wanted = std::min(buffer.size(), most - bytes.size());
            const ssize_t got = ::read(descriptor_, buffer.data(), wanted);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                break;
            bytes.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return bytes;
    }

private:
    std::string path_;
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

// The parent in /proc/<pid>/stat, after the name in parentheses (which may hold any character).
long ParentOf(long pid) {
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // For "42 (a) b) S 7 ...", the text after the last ')' and its space is "S 7 ...", so
    // fields[1] is 7.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLong() : 0;
}

bool IsThisProgramOrItsChild(const QString& pid) {
    const long self = ::getpid();
    long process = pid.toLong();
    // The walk stops after 64 steps, at process 1, or at 0 when a stat entry could not be read.
    for (int depth = 0; depth < 64 && process > 1; ++depth) {
        if (process == self)
            return true;
        process = ParentOf(process);
    }
    return false;
}

} // namespace

std::string LinuxSystemFacts::UserName() {
    // Falls back to $USER when the real uid has no entry in the password database.
    if (const passwd* user = ::getpwuid(::getuid()))
        return user->pw_name;
    return qEnvironmentVariable("USER").toStdString();
}

// The tool this program runs has the port open while it waits for the board: it and everything
// else this program started are no other program.
std::string LinuxSystemFacts::PortHolder(const std::string& port) {
    // Symbolic links such as the ones under /dev/serial resolve to the device itself; a port that
    // does not exist gives an empty path and so no holder.
    const QString device = QFileInfo(QString::fromStdString(port)).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QStringList pids = QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs);
    for (const QString& pid : pids) {
        if (IsThisProgramOrItsChild(pid))
            continue;
        const QDir descriptors("/proc/" + pid + "/fd");
        // QDir::System is needed because the fd entries are links that may point at no file, such
        // as pipes and sockets; another user's fd folder lists nothing and is passed over.
        for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            if (descriptor.symLinkTarget() == device)
                return (ProcessName(pid) + " (process " + pid + ")").toStdString();
        }
    }
    return {};
}

bool LinuxSystemFacts::NamesFile(const std::string& path) {
    // Anything that exists and is not a folder counts, including a device or a pipe.
    const QFileInfo file(QString::fromStdString(path));
    return file.exists() && !file.isDir();
}

FirmwareImage LinuxSystemFacts::ReadFirmware(const std::string& path) {
    PosixFirmwareFile file(path);
    // The descriptor is closed when the file leaves scope on return.
    return ReadFirmwareFile(file);
}

} // namespace trevanic::qt
