#pragma once

#include "base/platform/engineapi/ServerEngine.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace kez::qzserver {

// Keeps every server of the process's default naming service open while serve runs, so that
// its engine holds the server's task lease whether or not a client is connected. The folder is
// looked at again every period: servers made later are opened, removed ones let go.
class ServedServers
{
public:
    using Log = std::function<void(const std::string&)>;

    ServedServers() = default;
    ~ServedServers();
    ServedServers(const ServedServers&) = delete;
    ServedServers& operator=(const ServedServers&) = delete;

    // Opens the servers there are now, then goes on looking on a thread of its own.
    void Start(std::chrono::milliseconds period, Log log);
    // Ends the thread and lets every server go.
    void Stop();

    // The servers held open now.
    std::size_t Count() const;

private:
    void Scan();
    void Run();

    std::chrono::milliseconds m_period{1000};
    Log m_log;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // By "name:port".
    std::map<std::string, std::shared_ptr<engine::IServerEngine>> m_open;
    // Servers that failed to open, logged once until they open.
    std::set<std::string> m_failed;
};

} // namespace kez::qzserver
