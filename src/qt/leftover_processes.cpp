// SPDX-License-Identifier: MIT
#include "qt/leftover_processes.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace trevanic::qt {

namespace {

constexpr char kMarkName[] = "TREVANIC_TOOL_RUN";
// A process ended by SIGKILL is gone at once; what is adopted after the first look is found by
// the next one. Bounded, so a process stuck in the kernel cannot hold the window.
constexpr int kRounds = 20;
constexpr auto kRoundPause = std::chrono::milliseconds(10);

bool CarriesMark(const QString& pid, const QByteArray& mark) {
    QFile environment("/proc/" + pid + "/environ");
    if (!environment.open(QIODevice::ReadOnly))
        return false; // gone, or another user's
    const QByteArray entries = environment.readAll();
    for (const QByteArray& entry : entries.split('\0')) {
        if (entry == mark)
            return true;
    }
    return false;
}

std::vector<pid_t> MarkedProcesses(const QByteArray& mark) {
    std::vector<pid_t> found;
    const pid_t self = ::getpid();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t id = pid.toInt(&number);
        if (number && id != self && CarriesMark(pid, mark))
            found.push_back(id);
    }
    return found;
}

} // namespace

void LeftoverProcesses::AdoptOrphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

std::string LeftoverProcesses::NextMark() {
    mark_ = std::string(kMarkName) + "=" + std::to_string(::getpid()) + "." + std::to_string(++run_);
    return mark_;
}

void LeftoverProcesses::EndMarked() const {
    if (mark_.empty())
        return;
    const QByteArray mark = QByteArray::fromStdString(mark_);
    std::vector<pid_t> unreaped;
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<pid_t> left = MarkedProcesses(mark);
        for (const pid_t pid : left) {
            ::kill(pid, SIGKILL);
            unreaped.push_back(pid);
        }
        // Only the adopted ones are ours to reap; waitpid says so of the others at once.
        std::erase_if(unreaped, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
        if (left.empty() && unreaped.empty())
            return;
        std::this_thread::sleep_for(kRoundPause);
    }
}

} // namespace trevanic::qt
