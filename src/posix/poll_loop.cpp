// SPDX-License-Identifier: MIT
#include "posix/poll_loop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace trevanic::posix {

namespace {

// The self-pipe: a signal handler may only write a byte; the loop reads it and runs the handler.
int signalPipe[2] = {-1, -1};

// Does only what a signal handler may do: it writes one byte, the signal's number, and restores
// errno so the interrupted code sees its own value. Because the pipe is non-blocking, a full pipe
// drops the byte instead of stalling the handler.
extern "C" void NoteSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// One pipe serves every loop in the process. It is created on the first OnSignal and is not closed
// here.
void OpenSignalPipe() {
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for signals");
}

} // namespace

PollLoop::PollLoop() = default;

// Restores the default action for every signal given a handler, including those installed through
// ShareSignal.
PollLoop::~PollLoop() {
    for (const auto& [signal, handler] : signalHandlers_)
        ::signal(signal, SIG_DFL);
}

int PollLoop::Watch(int descriptor, Handler onReadable) {
    // Watches, timers and shared signals all draw ids from the same counter.
    const int id = next_++;
    watches_[id] = {descriptor, std::move(onReadable)};
    return id;
}

void PollLoop::Unwatch(int watch) {
    watches_.erase(watch);
}

int PollLoop::After(std::chrono::milliseconds delay, Handler handler) {
    const int id = next_++;
    // The due time is fixed at the moment of the call, so a zero delay is due on the next round.
    timers_[id] = {Clock::now() + delay, std::move(handler)};
    return id;
}

void PollLoop::CancelTimer(int timer) {
    timers_.erase(timer);
}

void PollLoop::Post(Handler handler) {
    posted_.push_back(std::move(handler));
}

// A second call for the same signal replaces its handler. SA_RESTART lets interrupted system calls
// elsewhere resume.
void PollLoop::OnSignal(int signal, Handler handler) {
    OpenSignalPipe();
    signalHandlers_[signal] = std::move(handler);
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// If the signal has no main handler yet, an empty one is installed so the signal still reaches the
// pipe. Subscribers run after the main handler.
int PollLoop::ShareSignal(int signal, Handler handler) {
    if (!signalHandlers_.contains(signal))
        OnSignal(signal, [] {});
    sharedSignals_[next_] = {signal, std::move(handler)};
    return next_++;
}

void PollLoop::DropSignal(int shared) {
    sharedSignals_.erase(shared);
}

bool PollLoop::RunPosted() {
    if (posted_.empty())
        return false;
    // Only what was posted before: a handler that posts again waits for the next round.
    std::deque<Handler> now;
    // Swapping first means a handler that posts again lands in the fresh queue and waits for the
    // next round.
    now.swap(posted_);
    for (auto& handler : now)
        handler();
    return true;
}

// The search starts over after each handler because a handler may add or cancel timers. Since
// "now" is taken anew each time, a zero-delay timer added by a handler runs within this same call.
bool PollLoop::RunDueTimers() {
    bool ran = false;
    for (;;) {
        const auto due =
            std::find_if(timers_.begin(), timers_.end(),
                         [now = Clock::now()](const auto& timer) { return timer.second.due <= now; });
        if (due == timers_.end())
            return ran;
        // The handler is moved out and its entry erased before the call, so the handler can set or
        // cancel timers without touching a removed entry.
        Handler handler = std::move(due->second.handler);
        timers_.erase(due);
        handler();
        ran = true;
    }
}

void PollLoop::TakeSignals() {
    std::array<unsigned char, 64> bytes{};
    ssize_t got = 0;
    // Drains the non-blocking pipe until read finds it empty. Each byte runs the main handler
    // first, then the subscribers.
    while ((got = ::read(signalPipe[0], bytes.data(), bytes.size())) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            const int signal = bytes[static_cast<std::size_t>(i)];
            const auto handler = signalHandlers_.find(signal);
            if (handler != signalHandlers_.end())
                handler->second();
            // A handler may drop its own or another's subscription.
            std::vector<int> sharing;
            for (const auto& [id, shared] : sharedSignals_)
                if (shared.first == signal)
                    sharing.push_back(id);
            for (const int id : sharing)
                if (const auto shared = sharedSignals_.find(id); shared != sharedSignals_.end())
                    shared->second.second();
        }
    }
}

void PollLoop::ServeOnce(std::chrono::milliseconds most) {
    // Posted work and due timers come first. If any ran, the call returns without polling, so
    // ServeUntil can check its condition again.
    if (RunPosted() || RunDueTimers())
        return;
    auto wait = most;
    // The wait is capped by the nearest timer and rounded up, so poll does not wake just before a
    // timer is due. An overdue timer is clamped to 0.
    for (const auto& [id, timer] : timers_)
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(timer.due - Clock::now()));
    wait = std::max(wait, std::chrono::milliseconds(0));

    std::vector<pollfd> descriptors;
    std::vector<int> ids;
    // The signal pipe is polled only once some handler exists, under the id 0.
    if (!signalHandlers_.empty()) {
        descriptors.push_back({signalPipe[0], POLLIN, 0});
        ids.push_back(0);
    }
    for (const auto& [id, watched] : watches_) {
        descriptors.push_back({watched.descriptor, POLLIN, 0});
        ids.push_back(id);
    }
    const int ready = ::poll(descriptors.data(), descriptors.size(), static_cast<int>(wait.count()));
    // A timeout or an interrupted poll only runs the timers that have become due.
    if (ready <= 0) {
        RunDueTimers();
        return;
    }
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        // Any revents, including POLLHUP or POLLERR, runs the handler, so it can read the end of
        // file or the error.
        if (descriptors[i].revents == 0)
            continue;
        if (ids[i] == 0) {
            TakeSignals();
            continue;
        }
        // A handler may have removed this watch or others meanwhile.
        const auto watched = watches_.find(ids[i]);
        if (watched != watches_.end()) {
            // The handler is copied so it stays alive even if it removes its own watch.
            const Handler handler = watched->second.handler;
            handler();
        }
    }
    RunDueTimers();
}

// Returns true as soon as the condition holds, checked before each round, and false once the time
// is used up first.
bool PollLoop::ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds most) {
    const auto deadline = Clock::now() + most;
    while (!done()) {
        // The time left is rounded up, so 0.3 ms left gives a 1 ms wait rather than none.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds(0))
            return false;
        ServeOnce(left);
    }
    return true;
}

} // namespace trevanic::posix
