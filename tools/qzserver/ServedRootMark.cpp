/*
 * Marks a naming root as served with a locked file and finds a root's serves by trying those
 * locks. Hold writes the line that Find reads back through ParseMark, so both must agree on its
 * keys. The open descriptor carries the lock from Hold to Release.
 */
#include "ServedRootMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace kez::qzserver {

namespace {
constexpr const char* kPrefix = ".serve-";
constexpr const char* kSuffix = ".lock";
// A mark holds one short line.
constexpr std::size_t kMaxMark = 128;

// Repeats a call that a signal interrupted. Any other failure is returned with errno untouched,
// which Hold and Find read.
int LockedFlock(int descriptor, int operation)
{
    int result = 0;
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Takes words in any order, such as "pid=812 port=19396 udp=0". The pid and port are required; a
// missing udp stays 0. An unknown key refuses the whole mark, so a key added in Hold must be added
// here too.
bool ParseMark(const std::string& text, ServedRootMark::SServe& serve)
{
    std::istringstream stream(text);
    std::string word;
    bool port = false;
    while (stream >> word) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        // Digits only, so stoul meets no sign or stray text; ten are enough for the largest pid,
        // 2147483647.
        if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long number = std::stoul(value);
        if (key == "pid" && number > 0 && number <= 0x7FFFFFFFul) {
            serve.pid = static_cast<pid_t>(number);
        } else if (key == "port" && number > 0 && number <= 65535) {
            serve.port = static_cast<std::uint16_t>(number);
            port = true;
        } else if (key == "udp" && number <= 65535) {
            serve.udpPort = static_cast<std::uint16_t>(number);
        } else {
            return false;
        }
    }
    return port && serve.pid > 0;
}
} // namespace

ServedRootMark::~ServedRootMark()
{
    Release();
}

bool ServedRootMark::Hold(const std::filesystem::path& root, std::uint16_t port, std::uint16_t udpPort,
                          std::string& problem)
{
    Release();
    const pid_t pid = ::getpid();
    m_file = root / (kPrefix + std::to_string(pid) + kSuffix);
    // O_NOFOLLOW refuses a link under this name. O_CLOEXEC keeps a program started from here from
    // inheriting the descriptor and holding the lock on.
    m_descriptor = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_descriptor < 0 || LockedFlock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
        problem = "cannot mark the naming root as served (" + m_file.string() + "): " + std::strerror(errno);
        Release();
        return false;
    }
    const std::string line =
        "pid=" + std::to_string(pid) + " port=" + std::to_string(port) + " udp=" + std::to_string(udpPort) + "\n";
    // A file left by an earlier process with the same pid may have another mode or a longer line,
    // so both are reset before writing.
    if (::fchmod(m_descriptor, 0600) != 0 || ::ftruncate(m_descriptor, 0) != 0 ||
        ::pwrite(m_descriptor, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
        problem = "cannot write the mark of the served naming root (" + m_file.string() + "): " + std::strerror(errno);
        Release();
        return false;
    }
    return true;
}

void ServedRootMark::Release()
{
    if (m_descriptor < 0)
        return;
    std::error_code error;
    // Removed while still locked, so that the name is gone before the lock is.
    std::filesystem::remove(m_file, error);
    ::close(m_descriptor);
    m_descriptor = -1;
}

std::vector<ServedRootMark::SServe> ServedRootMark::Find(const std::filesystem::path& root)
{
    std::vector<SServe> found;
    std::error_code error;
    std::filesystem::directory_iterator it(root, error);
    if (error)
        return found;
    const std::string prefix = kPrefix;
    const std::string suffix = kSuffix;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // O_NONBLOCK keeps a FIFO with a matching name from hanging the open; fstat then rules it
        // out.
        const int descriptor = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0)
            continue;
        struct stat info
        {
        };
        // Held by a serve of this user: a shared lock is refused while it holds its own.
        const bool held = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                          LockedFlock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (held) {
            char buffer[kMaxMark + 1];
            // A serve that holds its lock but has not written its line yet gives length 0 and is
            // left out.
            const ssize_t length = ::pread(descriptor, buffer, kMaxMark, 0);
            SServe serve;
            if (length > 0 && ParseMark(std::string(buffer, static_cast<std::size_t>(length)), serve))
                found.push_back(serve);
        }
        ::close(descriptor);
        if (error)
            break;
    }
    return found;
}

} // namespace kez::qzserver
