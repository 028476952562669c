// SPDX-License-Identifier: MIT
#include "posix/linux_system_facts.h"

#include "upload/firmware_read.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevanic::posix {

namespace {

namespace fs = std::filesystem;

// Falls back to "a program" when the process has gone or its comm file is empty or unreadable.
std::string ProcessName(const std::string& pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    if (!comm || !std::getline(comm, name) || name.empty())
        return "a program";
    return name;
}

// Digits only, so /proc entries such as "self" or "sys" are skipped.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Only a regular file carries a size; the other kinds are returned with their kind alone.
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

// ENOENT and ENOTDIR mean the path does not lead to anything, for example when a regular file is
// used as a folder. Any other error, such as EACCES, counts as unreadable.
FileLook LookOfError(int error) {
    return {error == ENOENT || error == ENOTDIR ? FileKind::Missing : FileKind::Unreadable};
}

// The firmware file through POSIX calls, opened without waiting: a FIFO would block otherwise.
class PosixFirmwareFile : public FirmwareFileAccess {
public:
    explicit PosixFirmwareFile(const std::string& path) : path_(path) {}
    ~PosixFirmwareFile() override {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    PosixFirmwareFile(const PosixFirmwareFile&) = delete;
    PosixFirmwareFile& operator=(const PosixFirmwareFile&) = delete;

    // Looks at the path without opening it; stat follows symbolic links.
    FileLook LookAt() override {
        struct stat status {};
        if (::stat(path_.c_str(), &status) != 0)
            return LookOfError(errno);
        return LookOf(status);
    }

    FileLook Open() override {
        // O_NONBLOCK keeps a FIFO with no writer from blocking the open. O_NOCTTY keeps a terminal
        // device from becoming the controlling terminal. O_CLOEXEC keeps the descriptor out of the
        // tools this program starts.
        descriptor_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor_ < 0)
            return LookOfError(errno);
        struct stat status {};
        // fstat describes what was actually opened, even if the path changed after LookAt. On
        // failure the descriptor stays open until the destructor closes it.
        if (::fstat(descriptor_, &status) != 0)
            return {FileKind::Unreadable};
        const FileLook look = LookOf(status);
        // The size is kept only to size the buffer in Read.
        size_ = look.size;
        return look;
    }

    std::optional<std::string> Read(std::size_t most) override {
        std::string bytes;
        // Reserves the smaller of the file size and the cap, so a large file with a small cap does
        // not over-allocate. A pipe, whose size is 0, reserves nothing.
        bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, most)));
        std::array<char, 64 * 1024> buffer{};
        // Reads until the cap or end of file. A signal interruption is retried, but any other
        // error, including EAGAIN from an empty non-blocking pipe, discards what was read so far.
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
    // Any failure along the way gives 0, which stops the walk in IsThisProgramOrItsChild.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text))
        return 0;
    // The last ')' is searched for because the name itself may hold ')'. In "12 (a) b) S 45 …",
    // the state letter comes two bytes after it and the parent follows the next space, giving 45.
    // The size check ensures ") S " fits.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size())
        return 0;
    const std::size_t parent = text.find(' ', close + 2); // past the state letter
    return parent == std::string::npos ? 0 : std::strtol(text.c_str() + parent + 1, nullptr, 10);
}

bool IsThisProgramOrItsChild(const std::string& pid) {
    const long self = ::getpid();
    long process = std::strtol(pid.c_str(), nullptr, 10);
    // Walks up the parent chain at most 64 steps and stops at pid 1 or at an unreadable parent
    // (0). Any descendant of this program, however deep, is matched.
    for (int depth = 0; depth < 64 && process > 1; ++depth) {
        if (process == self)
            return true;
        process = ParentOf(process);
    }
    return false;
}

} // namespace

std::string LinuxSystemFacts::UserName() {
    // The password database comes first, then $USER, and an empty name when neither gives one.
    if (const passwd* user = ::getpwuid(::getuid()))
        return user->pw_name;
    const char* name = std::getenv("USER");
    return name ? name : "";
}

// The tool this program runs has the port open while it waits for the board: it and everything
// else this program started are no other program.
std::string LinuxSystemFacts::PortHolder(const std::string& port) {
    std::error_code error;
    // The device path is resolved through symbolic links, such as a by-id name, to the node that
    // the fd links point at. A path that cannot be resolved reports no holder.
    const fs::path device = fs::canonical(port, error);
    if (error)
        return {};
    // If /proc cannot be listed, the iterator ends at once and no holder is reported.
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename();
        if (!IsNumber(pid) || IsThisProgramOrItsChild(pid))
            continue;
        bool holdsPort = false;
        bool madePseudoTerminal = false;
        std::error_code unreadable;
        // Another user's fd folder cannot be read, so it yields no entries and that process is
        // passed over. A link that vanishes gives an empty target, which matches nothing.
        for (const auto& descriptor : fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            const fs::path target = fs::read_symlink(descriptor.path(), gone);
            holdsPort = holdsPort || target == device;
            madePseudoTerminal = madePseudoTerminal || target == "/dev/ptmx" || target == "/dev/pts/ptmx";
        }
        // The far end of a pseudo-terminal (a simulator, socat) is the board, not another reader.
        if (holdsPort && !madePseudoTerminal)
            return ProcessName(pid) + " (process " + pid + ")";
    }
    // An empty result means no other program was found holding the port.
    return {};
}

bool LinuxSystemFacts::NamesFile(const std::string& path) {
    struct stat status {};
    // True for anything that exists and is not a folder, devices and pipes included.
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

FirmwareImage LinuxSystemFacts::ReadFirmware(const std::string& path) {
    // The descriptor is closed by the file's destructor when this returns.
    PosixFirmwareFile file(path);
    return ReadFirmwareFile(file);
}

} // namespace trevanic::posix
