// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace trevanic::posix {

// A small event loop on poll(): readable descriptors, one-shot timers, tasks posted for later and
// signals turned into ordinary events, so that every handler runs on the loop's thread, never
// inside a signal handler.
class PollLoop {
public:
    using Handler = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    PollLoop();
    ~PollLoop();
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    // Calls `onReadable` whenever the descriptor can be read (or has hung up) until Unwatch.
    int Watch(int descriptor, Handler onReadable);
    void Unwatch(int watch);
    int After(std::chrono::milliseconds delay, Handler handler);
    void CancelTimer(int timer);
    void Post(Handler handler);
    // From now on the signal is caught and `handler` runs on the loop once per arrival (arrivals
    // before the loop serves may be merged). One loop per program handles signals.
    void OnSignal(int signal, Handler handler);
    // Like OnSignal for a signal that several owners hear (SIGCHLD, with one runner per slot),
    // until DropSignal with the returned id.
    int ShareSignal(int signal, Handler handler);
    void DropSignal(int shared);

    // Serves events for at most `most`; returns early once something was handled.
    void ServeOnce(std::chrono::milliseconds most);
    // Serves until done() holds; false when `most` passed first.
    bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds most);

private:
    struct Watched {
        int descriptor;
        Handler handler;
    };
    struct Timer {
        Clock::time_point due;
        Handler handler;
    };

    bool RunPosted();
    bool RunDueTimers();
    void TakeSignals();

    int next_ = 1;
    std::map<int, Watched> watches_;
    std::map<int, Timer> timers_;
    std::deque<Handler> posted_;
    std::map<int, Handler> signalHandlers_;
    std::map<int, std::pair<int, Handler>> sharedSignals_; // id -> signal, handler
};

} // namespace trevanic::posix
