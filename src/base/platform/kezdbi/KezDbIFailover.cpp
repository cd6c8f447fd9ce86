#include "base/platform/kezdbi/KezDbIFailover.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/SessionOpenRequest.h"
#include "base/platform/kezrpc/EngineConnector.h"

#include <string.h>

#include <algorithm>
#include <utility>

using kez::engine::IServerEngine;
using kez::engine::SessionId;
using kez::rpc::EngineConnector;

namespace {
// A round that found no serve waits this long before the next.
constexpr std::chrono::milliseconds kRoundPause{250};

void Wipe(std::string& text)
{
    if (!text.empty())
        ::explicit_bzero(text.data(), text.size());
    text.clear();
}

std::chrono::system_clock::time_point SystemDeadline(std::chrono::steady_clock::time_point deadline)
{
    return std::chrono::system_clock::now() +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(deadline - std::chrono::steady_clock::now());
}
} // namespace

void CKezDbI::SetEndpoints(std::vector<kez::rpc::SEndpoint> endpoints)
{
    SFailover& failover = *m_failover;
    failover.endpoints = std::move(endpoints);
    failover.current = 0;
    failover.partner.reset();
    failover.stop = false;
}

void CKezDbI::SetEndpointsOf(const CKezDbI& other)
{
    SFailover& failover = *m_failover;
    std::lock_guard lock(other.m_mutex);
    failover.endpoints = other.m_failover->endpoints;
    failover.current = other.m_failover->current;
    failover.partner = other.m_failover->partner;
    failover.stop = false;
}

void CKezDbI::KeepCredentials(bool byId, int userId, const std::string& userName, const std::string& password)
{
    WipeCredentials();
    SFailover& failover = *m_failover;
    // A failover and ReestablishConnection log in again with them.
    failover.loggedInById = byId;
    failover.userId = userId;
    failover.userName = userName;
    failover.password = password;
    failover.haveCredentials = true;
}

void CKezDbI::WipeCredentials()
{
    SFailover& failover = *m_failover;
    Wipe(failover.password);
    failover.userName.clear();
    failover.userId = 0;
    failover.haveCredentials = false;
}

bool CKezDbI::BeginFailover()
{
    std::unique_lock lock(m_mutex);
    SFailover& failover = *m_failover;
    if (!m_engine || m_failSafeMs == 0 || failover.stop)
        return false;
    // The sessions a failover tries share the sink: their losses are its own to tell.
    if (failover.running) {
        failover.lossHeard = true;
        return true;
    }
    // A session lost on its server alone (disconnected by an administrator, expired) stays
    // lost; only a lost connection means the serve is gone.
    if (!EngineConnector::IsConnectionLost(*m_engine))
        return false;
    // The serves known now, those told since the session opened among them.
    std::vector<kez::rpc::SEndpoint> endpoints;
    DBERROR ignored;
    if (EngineConnector::Endpoints(m_namingService, m_serverName, m_port, endpoints, ignored) &&
        endpoints.size() > failover.endpoints.size() && !failover.endpoints.empty() &&
        endpoints.front().Target() == failover.endpoints.front().Target())
        failover.endpoints = std::move(endpoints);
    if (!failover.CanFailOver())
        return false;
    failover.running = true;
    failover.pending = true;
    failover.lossHeard = false;
    failover.lost = m_engine;
    failover.lostSession = m_session;
    failover.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_failSafeMs);
    if (!failover.thread.joinable())
        failover.thread = std::thread([this] { RunFailovers(); });
    failover.changed.notify_all();
    return true;
}

void CKezDbI::RunFailovers()
{
    std::unique_lock lock(m_mutex);
    SFailover& failover = *m_failover;
    for (;;) {
        failover.changed.wait(lock, [&] { return failover.stop || failover.pending; });
        if (failover.stop)
            return;
        failover.pending = false;
        std::shared_ptr<IServerEngine> lost = std::move(failover.lost);
        const SessionId lostSession = failover.lostSession;
        lock.unlock();
        RunFailover(lost, lostSession);
        lost.reset();
        lock.lock();
    }
}

void CKezDbI::RunFailover(const std::shared_ptr<IServerEngine>& lost, SessionId lostSession)
{
    std::unique_lock lock(m_mutex);
    SFailover& failover = *m_failover;
    const std::vector<kez::rpc::SEndpoint> endpoints = failover.endpoints;
    const std::size_t from = failover.current;
    const auto deadline = failover.deadline;
    const std::string serverName = m_serverName;
    const std::string namingService = m_namingService;
    const std::uint16_t port = m_port;
    const bool locked = m_lockedOnServer;
    const bool loggedIn = m_loggedIn && failover.haveCredentials;
    const bool byId = failover.loggedInById;
    const int userId = failover.userId;
    const std::string userName = failover.userName;
    std::string password = failover.password;
    const kez::engine::SessionOpenRequest request = OpenRequest();
    lock.unlock();

    // A failure names as the partner the serve the session could not reach: the first other
    // one from its naming service's own, or the one it ran on. True when a loss was heard since
    // the last session tried subscribed: after a move, the new session's.
    const auto finish = [&](bool failed) {
        Wipe(password);
        std::lock_guard guard(m_mutex);
        if (failed)
            failover.partner = from == 0 ? 1 : from;
        failover.running = false;
        failover.changed.notify_all();
        return std::exchange(failover.lossHeard, false);
    };
    const auto stopped = [&] {
        std::lock_guard guard(m_mutex);
        return failover.stop;
    };

    if (locked) {
        finish(false);
        OnServerChanged(eSrvChngIgnored);
        OnConnectionLost();
        return;
    }
    // Away from the naming service's own serve, that one comes first; then the others after the
    // one the session ran on, which comes last.
    const std::size_t count = endpoints.size();
    std::vector<std::size_t> order;
    if (from != 0)
        order.push_back(0);
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t index = (from + step) % count;
        if (index != 0 || from == 0)
            order.push_back(index);
    }
    for (;;) {
        for (const std::size_t index : order) {
            if (stopped()) {
                finish(false);
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                finish(true);
                OnServerChanged(eSrvChngFailed);
                OnConnectionLost();
                return;
            }
            OnTraceMessage("[110] failover: trying %s:%u for %s", endpoints[index].host.c_str(),
                           static_cast<unsigned>(endpoints[index].port), serverName.c_str());
            std::shared_ptr<IServerEngine> engine;
            SessionId session = 0;
            DBERROR error;
            if (!EngineConnector::ConnectAt(namingService, endpoints[index], serverName, port, SystemDeadline(deadline),
                                            engine, error) ||
                !engine->OpenSession(request, session, error))
                continue;
            {
                std::lock_guard guard(m_mutex);
                failover.lossHeard = false;
            }
            engine->Subscribe(session, &m_sink);
            const auto drop = [&] {
                engine->Unsubscribe(session);
                engine->CloseSession(session, true);
            };
            if (loggedIn) {
                kez::engine::UserRecord user;
                const bool in = byId ? engine->Login(session, userId, password, user, error)
                                     : engine->Login(session, userName, password, user, error);
                if (!in) {
                    drop();
                    continue;
                }
            }
            // The naming service's own serve goes by the naming service's name.
            const std::string reached = index == 0 ? namingService : endpoints[index].host;
            OnCheckServer(serverName.c_str(), reached.c_str());
            lock.lock();
            // Closed, or opened anew, meanwhile: the new session is not this one's any more.
            if (failover.stop || m_engine != lost || m_session != lostSession) {
                lock.unlock();
                drop();
                finish(false);
                return;
            }
            // Lost already: the next serve.
            if (failover.lossHeard) {
                lock.unlock();
                drop();
                continue;
            }
            m_engine = engine;
            m_session = session;
            m_deployInfo.reset();
            // Back on the serve it ran on, the partner stays the one it had.
            if (index != from)
                failover.partner = index == 0 ? from : index;
            failover.current = index;
            lock.unlock();
            lost->Unsubscribe(lostSession);
            lost->CloseSession(lostSession, false);
            const bool lostAgain = finish(false);
            OnFailover(1);
            OnServerChanged(eSrvChngSwitched);
            // The session it moved to was lost before the move was told.
            if (lostAgain && !BeginFailover())
                OnConnectionLost();
            return;
        }
        lock.lock();
        failover.changed.wait_until(lock, std::min(std::chrono::steady_clock::now() + kRoundPause, deadline),
                                    [&] { return failover.stop; });
        lock.unlock();
    }
}

void CKezDbI::StopFailover()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        SFailover& failover = *m_failover;
        failover.stop = true;
        failover.pending = false;
        failover.lost.reset();
        failover.changed.notify_all();
        if (failover.thread.joinable())
            thread.swap(failover.thread);
    }
    // From a callback of the thread itself: it ends once the callback returns.
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
        return;
    }
    if (thread.joinable())
        thread.join();
}

void CKezDbI::AwaitFailover(std::unique_lock<std::mutex>& lock) const
{
    SFailover& failover = *m_failover;
    if (!failover.running || failover.thread.get_id() == std::this_thread::get_id())
        return;
    failover.changed.wait_until(lock, failover.deadline, [&] { return !failover.running; });
}

bool CKezDbI::IsRedirected(CLUSTER_STATE* state) const
{
    static_cast<void>(state);
    std::lock_guard lock(m_mutex);
    return m_engine && m_failover->Elsewhere() != nullptr;
}

bool CKezDbI::IsRedirectedToDeployPartner() const
{
    return IsRedirected(nullptr);
}
