/*
 * Stops another thread's event loop by posting it an event whose handler blocks on a condition
 * variable until the suspend count is back at 0. SuspendThread raises the count in a gate shared
 * through a map by thread id, and the first suspension posts the holder; ResumeThread lowers the
 * count and wakes it. Where both locks are needed, the map's lock is taken before the gate's.
 */
#include "gui/platform/ui/ThreadSuspension.h"

#include "gui/platform/ui/WinThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The gate's lock guards count and held; held is true while the thread really waits, not from the
// moment of the request.
struct SGate
{
    std::mutex lock;
    std::condition_variable resumed;
    DWORD count = 0;
    bool held = false;
};

std::mutex g_gatesLock;
// By thread id; an entry lives while its count is above 0 (a waiting holder keeps its own).
std::map<DWORD, std::shared_ptr<SGate>> g_gates;

const QEvent::Type kHoldEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the suspended thread; its one event holds the thread until the count is 0.
class CHolder : public QObject
{
public:
    explicit CHolder(std::shared_ptr<SGate> gate) : m_gate(std::move(gate)) {}

    bool event(QEvent* e) override
    {
        if (e->type() != kHoldEvent)
            return QObject::event(e);
        {
            std::unique_lock<std::mutex> lock(m_gate->lock);
            m_gate->held = m_gate->count > 0;
            // Waiting releases the lock, so ResumeThread can lower the count. If the resume came
            // before this event was delivered, the count is already 0 and the thread passes
            // straight through.
            m_gate->resumed.wait(lock, [this] { return m_gate->count == 0; });
            m_gate->held = false;
        }
        // The object is still inside its own event handler, so its deletion is left to the loop.
        deleteLater();
        return true;
    }

private:
    std::shared_ptr<SGate> m_gate;
};

} // namespace

namespace kez::ui {

DWORD SuspendThread(CWinThread& thread)
{
    QObject* receiver = thread.ThreadMessageReceiver();
    if (!thread.m_hThread || !receiver)
        return static_cast<DWORD>(-1);
    std::shared_ptr<SGate> gate;
    {
        std::lock_guard<std::mutex> lock(g_gatesLock);
        std::shared_ptr<SGate>& entry = g_gates[thread.m_nThreadID];
        if (!entry)
            entry = std::make_shared<SGate>();
        gate = entry;
    }
    std::lock_guard<std::mutex> lock(gate->lock);
    const DWORD previous = gate->count++;
    if (previous == 0) {
        auto* holder = new CHolder(gate);
        // The move comes before the post so that the event is handled by the suspended thread's
        // loop, not the caller's.
        holder->moveToThread(receiver->thread());
        QCoreApplication::postEvent(holder, new QEvent(kHoldEvent), Qt::HighEventPriority);
    }
    return previous;
}

DWORD ResumeThread(CWinThread& thread)
{
    std::shared_ptr<SGate> gate;
    {
        std::lock_guard<std::mutex> lock(g_gatesLock);
        const auto found = g_gates.find(thread.m_nThreadID);
        if (found == g_gates.end())
            return 0;
        gate = found->second;
        std::lock_guard<std::mutex> gateLock(gate->lock);
        // The last resume drops the map entry; the local pointer and the holder's keep the gate
        // alive for the wake-up below.
        if (gate->count == 1)
            g_gates.erase(found);
    }
    std::lock_guard<std::mutex> lock(gate->lock);
    // After two suspensions the first resume returns 2 and leaves the thread held; the second
    // returns 1 and wakes it.
    const DWORD previous = gate->count;
    if (gate->count > 0 && --gate->count == 0)
        gate->resumed.notify_all();
    return previous;
}

bool IsThreadHeldInSuspension(const CWinThread& thread)
{
    std::lock_guard<std::mutex> lock(g_gatesLock);
    const auto found = g_gates.find(thread.m_nThreadID);
    if (found == g_gates.end())
        return false;
    std::lock_guard<std::mutex> gateLock(found->second->lock);
    return found->second->held;
}

} // namespace kez::ui
