/*
 * Lets processes nudge each other through datagram sockets that they find by listing a shared
 * folder. Open checks the folder, binds a socket under a fresh name and creates an eventfd;
 * WakeOthers sends to the other names in the folder, and Wait sleeps on the socket and the eventfd
 * until one of them is ready. The descriptors are shared state under a shared mutex: Open and
 * Close change them with the exclusive lock, while the other methods use or copy them under the
 * shared one.
 */
#include "base/platform/engine/core/NotificationWake.h"

#include "base/platform/engine/core/ProcessIdentity.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>

namespace kez::engine {

namespace {

std::string Hex(std::uint64_t value)
{
    // Sixteen zero-padded digits and the terminator, so the result has the same length for every
    // value: 255 becomes "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Socket names are "HOST.PID.RANDOM": the host part tells this host's sockets from those of
// other machines that share the folder, the random part keeps a new process from ever taking
// the name of a dead one with the same process id.
std::string HostPrefix()
{
    return Hex(std::hash<std::string>{}(ProcessIdentity::HostName(EngineSettings{}))) + ".";
}

void CloseFd(int& fd)
{
    // Setting the descriptor to -1 makes a second call harmless and marks the channel as closed
    // for the other methods.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

NotificationWake::~NotificationWake()
{
    Close();
}

bool NotificationWake::Open(const std::filesystem::path& serverFolder, std::string& problem)
{
    // Reopening first drops the old socket and its name. Close takes the exclusive lock itself, so
    // it has to run before this method locks the mutex, which is not recursive.
    Close();
    const int server = ::open(serverFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (server < 0) {
        problem = "cannot open the server's folder: " + std::string(std::strerror(errno));
        return false;
    }
    // A folder that already exists is fine at this point; its owner and mode are checked below.
    if (::mkdirat(server, kFolder, 0700) != 0 && errno != EEXIST) {
        problem = "cannot make the wake folder: " + std::string(std::strerror(errno));
        ::close(server);
        return false;
    }
    // The checks use the opened descriptor rather than the path, so they describe the very folder
    // that is used afterwards. O_NOFOLLOW refuses a symbolic link in its place, and the mode must
    // be exactly 0700, so 0750 or an added sticky bit is rejected.
    int folder = ::openat(server, kFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(server);
    struct stat info
    {
    };
    if (folder < 0 || ::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 07777) != 0700) {
        problem = "the wake folder is not a private folder of this user";
        if (folder >= 0)
            ::close(folder);
        return false;
    }

    std::unique_lock lock(m_mutex);
    m_folder = folder;
    m_folderPath = (serverFolder / kFolder).string();
    m_hostPrefix = HostPrefix();
    std::random_device random;
    m_name =
        m_hostPrefix + std::to_string(::getpid()) + "." + Hex((static_cast<std::uint64_t>(random()) << 32) ^ random());
    sockaddr_un address{};
    unsigned length = 0;
    m_socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_socket < 0 || m_stop < 0 || !Address(m_name, address, length) ||
        ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // The message is built before the descriptors are closed, because close may change errno.
        problem = "cannot bind the wake socket: " + std::string(std::strerror(errno));
        CloseFd(m_socket);
        CloseFd(m_stop);
        CloseFd(m_folder);
        return false;
    }
    return true;
}

void NotificationWake::Close()
{
    std::unique_lock lock(m_mutex);
    // The name is removed relative to the folder's descriptor, so this has to come before the
    // folder is closed.
    if (m_socket >= 0)
        ::unlinkat(m_folder, m_name.c_str(), 0);
    CloseFd(m_socket);
    CloseFd(m_stop);
    CloseFd(m_folder);
}

// Callers already hold m_mutex, so this must not lock it again.
bool NotificationWake::Address(const std::string& name, sockaddr_un& address, unsigned& length) const
{
    // A long folder is reached through this process's descriptor of it.
    std::string path = m_folderPath + "/" + name;
    // sun_path is a small fixed array and must also hold the terminator, hence >=. The fallback is
    // short whatever the folder's depth, for example "/proc/self/fd/7/" and the name, but works
    // only while m_folder is open.
    if (path.size() >= sizeof address.sun_path)
        path = "/proc/self/fd/" + std::to_string(m_folder) + "/" + name;
    if (path.size() >= sizeof address.sun_path)
        return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    length = static_cast<unsigned>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

void NotificationWake::WakeOthers()
{
    // Held through the whole pass, so Close cannot close the socket or the folder while they are
    // in use.
    std::shared_lock lock(m_mutex);
    if (m_socket < 0)
        return;
    // Opening "." gives a descriptor with a read position of its own, which closedir can close
    // while m_folder stays open. A duplicate would share its position with m_folder and with other
    // passes.
    const int listing = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* folder = ::fdopendir(listing);
    if (folder == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == m_name)
            continue;
        // Some file systems do not report the entry type, so an unknown one is tried as well.
        if (entry->d_type != DT_SOCK && entry->d_type != DT_UNKNOWN)
            continue;
        sockaddr_un address{};
        unsigned length = 0;
        if (!Address(name, address, length))
            continue;
        // The datagram is empty, so 0 bytes sent is success and a failure is -1.
        if (::sendto(m_socket, "", 0, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                     length) == 0)
            continue;
        // Nobody is bound to a socket of this host that refuses: its process is gone. (A full
        // queue already holds a wake; other failures leave the socket for its own process.)
        if (errno == ECONNREFUSED && name.starts_with(m_hostPrefix))
            ::unlinkat(m_folder, name.c_str(), 0);
    }
    ::closedir(folder);
}

bool NotificationWake::Wait()
{
    int socket = -1;
    int stop = -1;
    {
        // The lock covers just the copying of the descriptors. Held across the endless poll, it
        // would keep Open and Close waiting for their exclusive lock.
        std::shared_lock lock(m_mutex);
        socket = m_socket;
        stop = m_stop;
    }
    if (socket < 0 || stop < 0)
        return false;
    std::array<pollfd, 2> fds = {pollfd{socket, POLLIN, 0}, pollfd{stop, POLLIN, 0}};
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Tested before the socket, so an interrupt wins over a wake that arrived at the same
        // time.
        if (fds[1].revents != 0)
            return false;
        // An error state without readable data ends the wait instead of spinning in the loop.
        if ((fds[0].revents & POLLIN) == 0)
            return false;
        // The content of a datagram means nothing: take every waiting one and drop it.
        char ignored[64];
        // An empty datagram yields 0, so the loop has to accept 0 and ends at -1 when the queue is
        // drained. Five queued wakes thus cause one return.
        while (::recv(socket, ignored, sizeof ignored, MSG_DONTWAIT) >= 0) {
        }
        return true;
    }
}

void NotificationWake::Interrupt()
{
    std::shared_lock lock(m_mutex);
    // Nothing reads the eventfd back, so it stays ready: an interrupt sent before Wait is not
    // lost, and later Waits also return false until Open creates a new one.
    if (m_stop >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    }
}

} // namespace kez::engine
