/*
 * Hands tasks from calling threads to one worker thread, started with the first request, and
 * blocks each caller until its task reports done or its deadline passes. Run queues a shared
 * request and waits on m_answered; ThreadMain takes requests in order and Execute drives each in a
 * local event loop. m_lock guards the queue, the stop flag and the request flags, while m_iLate
 * belongs to the worker. Tasks still open after their deadline get their events from
 * PumpLateEvents between requests.
 */
#include "gui/platform/keychain/KeychainJobRunner.h"

#include "base/platform/win/ThreadNames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <system_error>

namespace kez::keychain {

namespace {

// Late results only release what their task holds, so a coarse poll is enough.
constexpr std::chrono::milliseconds g_lateEventPoll{50};

void StopInstance()
{
    CKeychainJobRunner::Instance().Stop();
}

} // namespace

// Shared by the caller and the worker, so a caller that timed out can leave while the worker still
// uses the request.
struct CKeychainJobRunner::SRequest
{
    Task m_task;
    std::chrono::steady_clock::time_point m_deadline;
    // Guarded by the runner's lock.
    bool m_bDone = false;
    // Set when the worker or Stop has finished with the request, done or not, so the caller need
    // not wait out its deadline.
    bool m_bEnded = false;
};

CKeychainJobRunner::~CKeychainJobRunner()
{
    Stop();
}

CKeychainJobRunner& CKeychainJobRunner::Instance()
{
    static CKeychainJobRunner runner;
    static const bool registered = [] {
        qAddPostRoutine(&StopInstance);
        return true;
    }();
    (void)registered;
    return runner;
}

bool CKeychainJobRunner::Run(Task task, std::chrono::milliseconds timeout)
{
    if (!task || QCoreApplication::instance() == nullptr)
        return false;
    auto request = std::make_shared<SRequest>();
    request->m_task = std::move(task);
    request->m_deadline = std::chrono::steady_clock::now() + timeout;

    std::unique_lock lock(m_lock);
    if (m_bStopped)
        return false;
    // m_lock is held, so two first callers cannot both start the thread.
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { ThreadMain(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    m_queue.push_back(request);
    m_wake.notify_one();
    // The result of the wait is not needed: m_bDone is read under the lock, so a done that lands
    // just as the wait expires still counts.
    m_answered.wait_until(lock, request->m_deadline, [&] { return request->m_bDone || request->m_bEnded; });
    return request->m_bDone;
}

void CKeychainJobRunner::Stop()
{
    {
        std::scoped_lock lock(m_lock);
        m_bStopped = true;
        for (const std::shared_ptr<SRequest>& request : m_queue)
            request->m_bEnded = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_answered.notify_all();
    // m_lock must be free during the join, since the worker needs it to see the stop flag. The
    // second lock lets concurrent calls join only once, and the id check keeps the worker from
    // joining itself.
    std::scoped_lock join(m_joinLock);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CKeychainJobRunner::ThreadMain()
{
    kez::win::SetCurrentThreadName("KeyringJobs");
    for (;;) {
        std::shared_ptr<SRequest> request;
        {
            std::unique_lock lock(m_lock);
            const auto ready = [this] { return m_bStopped || !m_queue.empty(); };
            if (m_iLate > 0)
                m_wake.wait_for(lock, g_lateEventPoll, ready);
            else
                m_wake.wait(lock, ready);
            if (m_bStopped)
                break;
            // An empty queue here means the poll period ran out while late tasks are open.
            if (!m_queue.empty()) {
                request = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (request)
            Execute(*request);
        else
            PumpLateEvents();
    }
}

void CKeychainJobRunner::Execute(SRequest& request)
{
    // Done may be called from inside the task, from the loop below, or on a later
    // loop of this thread after the time-out; state tells those apart.
    struct STaskState
    {
        QEventLoop* m_pLoop = nullptr;
        bool m_bDone = false;
        bool m_bLate = false;
    };

    // A request whose deadline passed in the queue is never started, only marked ended.
    if (std::chrono::steady_clock::now() < request.m_deadline && QCoreApplication::instance() != nullptr) {
        QEventLoop loop;
        auto state = std::make_shared<STaskState>();
        state->m_pLoop = &loop;
        // The raw pointer is used only while m_pLoop is set, which is within Execute, when the
        // request is alive. A late done takes the other branch.
        SRequest* const target = &request;
        Done done = [this, state, target] {
            if (state->m_bDone)
                return;
            state->m_bDone = true;
            if (state->m_pLoop != nullptr) {
                {
                    std::scoped_lock lock(m_lock);
                    target->m_bDone = true;
                }
                m_answered.notify_all();
                state->m_pLoop->quit();
            } else if (state->m_bLate) {
                --m_iLate;
            }
        };
        try {
            request.m_task(std::move(done));
        } catch (...) {
            // A task that throws never calls done; it ends with its time-out.
        }
        // A quit before exec is lost, so the loop runs only while the task is pending,
        // and again when the timer fired a little before the deadline.
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (state->m_bDone || now >= request.m_deadline)
                break;
            // Rounded up: with 0.4 ms left the timer gets 1 ms, where 0 would make the loop spin.
            timer.start(std::chrono::ceil<std::chrono::milliseconds>(request.m_deadline - now));
            loop.exec();
        }
        // The loop is about to leave scope, so a later done must not find it.
        state->m_pLoop = nullptr;
        if (!state->m_bDone) {
            state->m_bLate = true;
            ++m_iLate;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        std::scoped_lock lock(m_lock);
        request.m_bEnded = true;
    }
    m_answered.notify_all();
}

void CKeychainJobRunner::PumpLateEvents()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    QEventLoop loop;
    loop.processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kez::keychain
