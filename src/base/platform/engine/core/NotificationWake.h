#pragma once

#include <sys/un.h>

#include <filesystem>
#include <shared_mutex>
#include <string>

namespace kez::engine {

// Wake-ups between the processes that follow one server's notification log. Each process binds
// a datagram socket in the folder "wake" of the server's folder, which must be a folder of
// mode 0700 owned by this user (anything else leaves the process without a channel); after a
// commit that wrote notifications a process sends an empty datagram to every other socket
// there. A wake carries no data: whatever a datagram holds is discarded, and it only makes
// the receiver read the log now rather than at its next poll. So a lost wake costs a poll
// period and a stray one a log read; the log stays the one source of what happened.
class NotificationWake
{
public:
    static constexpr const char* kFolder = "wake";

    NotificationWake() = default;
    ~NotificationWake();
    NotificationWake(const NotificationWake&) = delete;
    NotificationWake& operator=(const NotificationWake&) = delete;

    // Makes the private folder when missing and binds this process's socket in it.
    bool Open(const std::filesystem::path& serverFolder, std::string& problem);
    // Removes this process's socket; a waiting Wait returns false.
    void Close();
    bool IsOpen() const noexcept { return m_socket >= 0; }

    // Sends a wake to the socket of every other process; never blocks. A socket of this host
    // that nobody listens on any more (its process died) is removed.
    void WakeOthers();
    // Blocks until a wake arrives (true, all waiting ones taken) or Interrupt is called (false).
    bool Wait();
    void Interrupt();

private:
    // The socket address of a name in the wake folder.
    bool Address(const std::string& name, sockaddr_un& address, unsigned& length) const;

    mutable std::shared_mutex m_mutex; // Close against WakeOthers
    int m_socket = -1;
    int m_folder = -1; // the wake folder, opened without following links
    int m_stop = -1;   // eventfd that ends Wait
    std::string m_folderPath;
    std::string m_name;       // this process's socket
    std::string m_hostPrefix; // the start of the names of this host's sockets
};

} // namespace kez::engine
