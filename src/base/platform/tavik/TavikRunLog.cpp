/*
 * Gives an importer run its own log file and appends stamped lines to it through plain system
 * calls. Open first builds the folder chain, then creates a new file relative to a descriptor of
 * that folder; Write passes its lines to WriteStampedLine, which works on a bare descriptor. The
 * descriptor alone decides whether anything is written, so Write before Open or after Close does
 * nothing.
 */
#include "base/platform/tavik/TavikRunLog.h"

#include "base/platform/win/Text.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::tavik {

bool MakePrivateFolders(const std::string& path)
{
    // Starting at index 1 skips a leading slash: "/a/b" makes "/a", then the whole path once find
    // returns npos.
    for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        const std::string part = path.substr(0, pos);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            return true;
    }
}

void WriteStampedLine(int fd, const std::string& text)
{
    if (fd < 0)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    std::string line = stamp;
    for (const char c : text)
        line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    line.push_back('\n');
    std::size_t done = 0;
    // write may take part of the line, so the loop goes on from done; an interrupted call is
    // repeated, while another failure drops the rest unreported.
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

CRunLog::~CRunLog()
{
    Close();
}

bool CRunLog::Open(const std::wstring& folder, const std::string& prefix)
{
    Close();
    if (folder.empty())
        return false;
    std::string path = kez::win::WideToUtf8(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!MakePrivateFolders(path))
        return false;
    // Creating the file through this descriptor keeps it in the folder opened here, even if the
    // path is renamed meanwhile.
    const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // O_EXCL refuses an existing name, so later attempts add "-1" up to "-99"; errors other than
    // EEXIST end the loop.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        std::string name = prefix;
        name.append("-").append(stamp).append("-").append(std::to_string(::getpid()));
        if (attempt > 0)
            name += "-" + std::to_string(attempt);
        name += ".log";
        m_fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            m_path = path + "/" + name;
        else if (errno != EEXIST)
            break;
    }
    ::close(dir);
    return m_fd >= 0;
}

void CRunLog::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // m_path is kept, so Path still names the last file after closing.
    m_fd = -1;
}

void CRunLog::Write(int level, const std::wstring& text) const
{
    if (m_fd >= 0)
        WriteStampedLine(m_fd, std::to_string(level) + " " + kez::win::WideToUtf8(text));
}

} // namespace kez::tavik
