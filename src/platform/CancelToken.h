#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A shared flag that a caller sets to stop blocking work at once. Copies share one
// state. Work that waits on something (a socket, a child process) registers a callback
// so that cancel() can wake it instead of being polled.
class CancelToken {
public:
    CancelToken();

    void cancel() const;
    bool isCancelled() const;

    // Runs `fn` on cancel (on the cancelling thread), or at once when already
    // cancelled. The returned id removes it again; remove before `fn`'s captures die.
    int onCancel(std::function<void()> fn) const;
    // Once this returns, `fn` is not running and never will: when another thread is
    // running it right now, this waits for it to finish. So a callback only wakes
    // (notifies, signals, kills): it never waits for the thread that removes it, nor for
    // a lock that thread holds while removing it.
    void removeCallback(int id) const;

private:
    struct State {
        std::atomic_bool cancelled{false};
        std::mutex mutex;
        int nextId = 1;
        std::vector<std::pair<int, std::function<void()>>> callbacks;
        int runningId = 0; // the callback cancel() runs right now
        std::thread::id runningThread;
        std::condition_variable finished;
    };
    std::shared_ptr<State> m_state;
};

// Registers a cancel callback for the lifetime of a scope.
class CancelCallbackScope {
public:
    CancelCallbackScope(const CancelToken* token, std::function<void()> fn);
    ~CancelCallbackScope();
    CancelCallbackScope(const CancelCallbackScope&) = delete;
    CancelCallbackScope& operator=(const CancelCallbackScope&) = delete;

private:
    const CancelToken* m_token;
    int m_id = 0;
};
