/*
 * Opens the log on the first line written and holds the descriptor until destruction. The folder
 * is opened first and the file then relative to that descriptor, so a folder renamed in between
 * cannot redirect the open. A failed attempt is remembered, and later lines are dropped without
 * another try.
 */
#include "base/platform/tavik/TavikDiffLog.h"

#include "base/platform/tavik/TavikRunLog.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace KezQZTavikDiff::detail {

CDiffLog::~CDiffLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CDiffLog::Open()
{
    if (m_fd >= 0)
        return true;
    if (m_failed || m_path.empty() || m_path.back() == '/')
        return false;
    // Set before the attempt so that the early returns below leave it set; reaching the end clears
    // it.
    m_failed = true;
    const std::filesystem::path path(m_path);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    const std::string name = path.filename().string();
    if (name == "." || name == ".." || !kez::tavik::MakePrivateFolders(folder))
        return false;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dir);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_failed = false;
    return true;
}

void CDiffLog::Write(const std::string& text)
{
    if (Open())
        kez::tavik::WriteStampedLine(m_fd, text);
}

} // namespace KezQZTavikDiff::detail
