/*
 * Takes, tests and releases a whole-file advisory lock on an archive's companion file, and reads
 * or rewrites the note stored in it. Acquire keeps the descriptor it locked in m_fd; ReadNote and
 * WriteNote work through that descriptor, so they need a successful Acquire first, and Release
 * ends lock and access together by closing it. WriterHolds uses a descriptor of its own and needs
 * no object.
 */
#include "base/platform/kezarchive/KzaLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::kza {

namespace {

int OpenNoFollow(const std::string& path, int flags, mode_t mode)
{
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open from hanging when the name is a FIFO, and O_NOFOLLOW makes it
        // fail when the name is a symbolic link.
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool IsRegular(int fd)
{
    struct stat info = {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string KzaLock::LockPath(const std::string& archivePath)
{
    return archivePath + ".lock";
}

KzaLock::Result KzaLock::Acquire(const std::string& archivePath, bool exclusive, mode_t mode, std::string& error)
{
    Release();
    const std::string path = LockPath(archivePath);
    int fd = OpenNoFollow(path, exclusive ? (O_RDWR | O_CREAT) : (O_RDONLY | O_CREAT), mode);
    // A reader that may not create the file, or is on a read-only file system, still tries one
    // that is already there; a writer has no such fallback.
    if (fd < 0 && !exclusive && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = OpenNoFollow(path, O_RDONLY, 0);
        if (fd < 0 && errno == ENOENT)
            return Result::Locked; // read-only media: no writer can lock it either
    }
    if (fd < 0) {
        error = "cannot open the lock file \"" + path + "\": " + std::strerror(errno);
        return Result::Failed;
    }
    if (!IsRegular(fd)) {
        ::close(fd);
        error = "the lock file \"" + path + "\" is not a regular file";
        return Result::Failed;
    }
    struct flock lock = {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    // l_start and l_len stay 0, which covers the whole file however long the note grows.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EAGAIN || reason == EACCES)
            return Result::InUse;
        error = "cannot lock \"" + path + "\": " + std::strerror(reason);
        return Result::Failed;
    }
    m_fd = fd;
    m_exclusive = exclusive;
    return Result::Locked;
}

void KzaLock::Release() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_exclusive = false;
}

bool KzaLock::WriterHolds(const std::string& archivePath)
{
    const int fd = OpenNoFollow(LockPath(archivePath), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    // A read lock conflicts with write locks only, so shared holders do not count; the kernel sets
    // l_type to F_UNLCK when nothing stands in the way.
    const bool held = IsRegular(fd) && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

std::string KzaLock::ReadNote() const
{
    std::string note(kMaxNote, '\0');
    std::size_t size = 0;
    while (m_fd >= 0 && size < note.size()) {
        const ssize_t got = ::pread(m_fd, note.data() + size, note.size() - size, static_cast<off_t>(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    note.resize(size);
    return note;
}

bool KzaLock::WriteNote(std::string_view note)
{
    if (m_fd < 0 || !m_exclusive || note.size() > kMaxNote)
        return false;
    // The new text first, then the cut: a writer killed between the two leaves the old tail
    // after the new lines.
    std::size_t done = 0;
    while (done < note.size()) {
        const ssize_t put = ::pwrite(m_fd, note.data() + done, note.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return ::ftruncate(m_fd, static_cast<off_t>(note.size())) == 0;
}

} // namespace kez::kza
