#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace kez::qzserver {

// Answers the consoles' UDP searches for naming services on a port of every address with a
// name and the TCP port of the service. The socket takes SO_REUSEADDR, so that other
// responders of this computer bound to the same port hear the same broadcasts. Only
// naming-service searches are answered, each to the address it came from; anything else is
// ignored.
class NamingResponder
{
public:
    using Log = std::function<void(const std::string& line)>;

    NamingResponder() = default;
    ~NamingResponder();
    NamingResponder(const NamingResponder&) = delete;
    NamingResponder& operator=(const NamingResponder&) = delete;

    // Binds the port and starts answering on a thread of its own; false with the reason.
    bool Start(std::uint16_t udpPort, std::string name, std::uint16_t tcpPort, Log log, std::string& problem);
    // Ends the thread; answers nothing after.
    void Stop();

private:
    void Run();

    int m_socket = -1;
    int m_wake = -1;
    std::string m_answer;
    Log m_log;
    std::thread m_thread;
};

} // namespace kez::qzserver
