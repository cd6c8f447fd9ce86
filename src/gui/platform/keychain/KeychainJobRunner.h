#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kez::keychain {

// Runs keyring jobs on one thread of its own ("KeyringJobs"), one at a time, each inside
// a local event loop that ends when the job is done or its time-out has passed. All
// keyring jobs of the process go through Instance(): the keyring library queues its
// jobs in an unlocked process-wide object that belongs to the thread of the first job,
// and it talks to the session bus, so it needs the application object; without one,
// nothing runs.
class CKeychainJobRunner
{
public:
    // Marks the task done. Called on the runner thread only, at any time, also long after
    // the time-out, when it does nothing; a second call does nothing either.
    using Done = std::function<void()>;
    // Starts the work on the runner thread and arranges for done to be called when it ends.
    using Task = std::function<void(Done done)>;

    CKeychainJobRunner() = default;
    ~CKeychainJobRunner();
    CKeychainJobRunner(const CKeychainJobRunner&) = delete;
    CKeychainJobRunner& operator=(const CKeychainJobRunner&) = delete;

    // Stopped when the application object is destroyed, while the library can still
    // clean up.
    static CKeychainJobRunner& Instance();

    // True when the task called done within timeout from now; waiting in the queue
    // counts. False without an application object, after Stop, or on time-out: the
    // work then goes on unobserved, so a task keeps what it writes to alive itself.
    // Blocks the calling thread; never call it from a task.
    bool Run(Task task, std::chrono::milliseconds timeout);

    // Ends the thread after its current task; later calls of Run fail.
    void Stop();

private:
    struct SRequest;

    void ThreadMain();
    void Execute(SRequest& request);
    void PumpLateEvents();

    std::mutex m_lock;
    std::condition_variable m_wake;     // the runner thread: a request or stop
    std::condition_variable m_answered; // callers: a request ended
    std::deque<std::shared_ptr<SRequest>> m_queue;
    bool m_bStopped = false;
    // Tasks that missed their time-out and have not called done yet; runner thread only.
    int m_iLate = 0;
    std::mutex m_joinLock;
    std::thread m_thread;
};

} // namespace kez::keychain
