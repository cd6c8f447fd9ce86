/*
 * Keeps an engine open for the servers listed in the default naming service, so that their tasks
 * run with no client. Start scans once on the caller's thread, then a thread scans again after
 * each period until Stop wakes it. The mutex guards m_open, m_failed and m_stop, while engines are
 * connected and let go outside it.
 */
#include "ServedServers.h"

#include "base/platform/engine/core/NamingDirectory.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"

#include <pthread.h>
#include <utility>
#include <vector>

namespace kez::qzserver {

ServedServers::~ServedServers()
{
    Stop();
}

void ServedServers::Start(std::chrono::milliseconds period, Log log)
{
    m_period = period;
    m_log = std::move(log);
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    Scan();
    m_thread = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "kez-serve-open");
        Run();
    });
}

void ServedServers::Stop()
{
    {
        // Set under the mutex, so that Run cannot miss the wake-up between testing m_stop and
        // starting to wait.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined before m_open is emptied, so that no scan can add an engine afterwards.
    if (m_thread.joinable())
        m_thread.join();
    std::map<std::string, std::shared_ptr<engine::IServerEngine>> open;
    {
        std::lock_guard lock(m_mutex);
        open.swap(m_open);
        m_failed.clear();
    }
    // Closed outside the lock: an engine's close waits for its threads.
    open.clear();
}

std::size_t ServedServers::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_open.size();
}

void ServedServers::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, m_period, [this] { return m_stop; }))
                return;
        }
        Scan();
    }
}

void ServedServers::Scan()
{
    std::vector<engine::NamingDirectory::SServerEntry> entries;
    CVDBConstants::DBERROR error;
    // A failed listing changes nothing; taken for an empty one, it would drop every open server.
    if (!engine::NamingDirectory::ListServers(engine::NamingService::kDefaultName, entries, error))
        return;
    // Keyed by name and port, so a server whose port changes counts as one gone and one new.
    std::map<std::string, std::pair<std::string, std::uint16_t>> listed;
    for (const auto& entry : entries)
        listed.emplace(entry.name + ":" + std::to_string(entry.port), std::make_pair(entry.name, entry.port));

    std::vector<std::shared_ptr<engine::IServerEngine>> gone;
    std::vector<std::pair<std::string, std::pair<std::string, std::uint16_t>>> missing;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_open.begin(); it != m_open.end();) {
            if (listed.count(it->first) != 0) {
                ++it;
                continue;
            }
            m_log("no longer holding the server " + it->first + ": it is gone from the naming root");
            gone.push_back(std::move(it->second));
            it = m_open.erase(it);
        }
        // Forgets failures of servers no longer listed, so that one made again under the same key
        // is reported anew.
        for (auto it = m_failed.begin(); it != m_failed.end();)
            it = listed.count(*it) != 0 ? std::next(it) : m_failed.erase(it);
        for (const auto& server : listed) {
            if (m_open.count(server.first) == 0)
                missing.emplace_back(server);
        }
    }
    gone.clear();

    for (const auto& [key, server] : missing) {
        std::shared_ptr<engine::IServerEngine> opened;
        CVDBConstants::DBERROR failure;
        const bool ok = engine::ServerConnector::Connect(engine::NamingService::kDefaultName, server.first,
                                                         server.second, opened, failure);
        std::lock_guard lock(m_mutex);
        // Stop may come while Connect runs; the remaining servers are then skipped, so that its
        // join does not wait for them.
        if (m_stop)
            return;
        if (!ok) {
            // The insert succeeds only for a new key, so a server that fails scan after scan is
            // logged once.
            if (m_failed.insert(key).second)
                m_log("cannot open the server " + key + ": " + failure.GetText());
            continue;
        }
        m_failed.erase(key);
        m_open.emplace(key, std::move(opened));
        m_log("holding the server " + key + " open for its tasks");
    }
}

} // namespace kez::qzserver
