/*
 * Replaces a file in one step: the bytes go to a temporary file beside the target, which is
 * renamed over it only after being synced and closed. Open, Write and Commit must run in that
 * order on one object. They share the descriptor, the temporary name and the first error. A
 * failure passes through Fail, which removes the temporary file and leaves the error in errno and
 * the last-error code, so an existing target keeps its old content until the rename.
 */
#include "base/platform/win/SafeFile.h"

#include "base/platform/win/Kernel.h"

#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::win {

namespace {

std::mutex g_faultMutex;
std::optional<SafeFile::FaultPlan> g_faultPlan;

// Codes without a case of their own, such as EINVAL, EBADF and EIO, become ERROR_WRITE_FAULT.
DWORD PlatformError(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    default:
        return ERROR_WRITE_FAULT;
    }
}

std::string RandomSuffix()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // The bounds are inclusive and sizeof counts the closing NUL: 62 characters give a size of 63
    // and a last index of 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix)
        c = kAlphabet[pick(generator)];
    return suffix;
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The rename has happened; a folder that cannot be synced changes nothing for the caller.
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void SafeFile::SetFaultPlan(std::optional<FaultPlan> plan)
{
    std::lock_guard lock(g_faultMutex);
    g_faultPlan = plan;
}

std::optional<SafeFile::FaultPlan> SafeFile::GetFaultPlan()
{
    std::lock_guard lock(g_faultMutex);
    return g_faultPlan;
}

bool SafeFile::WriteFile(const std::filesystem::path& target, std::string_view bytes, std::optional<mode_t> mode)
{
    SafeFile file;
    return file.Open(target, mode) && file.Write(bytes) && file.Commit();
}

SafeFile::~SafeFile()
{
    // The close and unlink in Discard can change errno, and a caller of WriteFile reads it after
    // this destructor has run.
    const int savedErrno = errno;
    Discard();
    errno = savedErrno;
}

bool SafeFile::Open(const std::filesystem::path& target, std::optional<mode_t> mode)
{
    Discard();
    m_error = 0;
    m_written = 0;
    m_target = target;
    // The plan is copied here, so a later SetFaultPlan affects only files opened after it.
    m_faults = GetFaultPlan();
    if (target.empty() || !target.has_filename())
        return Fail(EINVAL);

    std::optional<mode_t> finalMode = mode;
    struct stat existing
    {
    };
    // Without an explicit mode, a regular file being replaced passes on its permission bits.
    if (!finalMode && ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        finalMode = existing.st_mode & 07777;

    const std::filesystem::path folder = target.parent_path();
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary file shares the target's folder because rename cannot cross file systems.
        std::filesystem::path candidate = folder / (prefix + RandomSuffix());
        // Mode 0600 until the content is complete: a half-written file is nobody else's business.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, finalMode ? 0600 : 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = std::move(candidate);
            break;
        }
        // Only a name collision is worth another random suffix; other errors end the attempt at
        // once.
        if (errno != EEXIST)
            return Fail(errno);
    }
    if (m_fd < 0)
        return Fail(EEXIST);
    // Empty when no mode was given and no regular file was there; the file then keeps 0666 less
    // the umask, and Commit skips fchmod.
    m_mode = finalMode;
    return true;
}

bool SafeFile::Write(const void* data, std::size_t size)
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    std::size_t allowed = size;
    bool injected = false;
    if (m_faults && m_faults->failAfterBytes) {
        const std::uint64_t limit = *m_faults->failAfterBytes;
        // With a limit of 10, 8 bytes written and 5 more requested, room is 2: two bytes reach the
        // file, then the planned error is reported. A write that ends exactly at the limit still
        // succeeds.
        const std::uint64_t room = limit > m_written ? limit - m_written : 0;
        if (room < size) {
            allowed = static_cast<std::size_t>(room);
            injected = true;
        }
    }
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(m_fd, bytes + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        done += static_cast<std::size_t>(n);
        m_written += static_cast<std::uint64_t>(n);
    }
    if (injected)
        return Fail(m_faults->error);
    return true;
}

bool SafeFile::Commit()
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    if (m_mode && ::fchmod(m_fd, *m_mode) != 0)
        return Fail(errno);
    // Synced before the rename, so that the target's name does not come to refer to content that
    // has not reached the disk.
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    const int fd = m_fd;
    // Cleared before close, because a failure leads to Discard, which would otherwise close the
    // same descriptor number again.
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    if (m_faults && m_faults->failRename)
        return Fail(m_faults->error);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return Fail(errno);
    // The temporary name no longer exists after the rename; clearing it leaves Discard nothing to
    // unlink.
    m_temporary.clear();
    SyncFolder(m_target.parent_path());
    ::SetLastError(ERROR_SUCCESS);
    return true;
}

void SafeFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool SafeFile::Fail(int error)
{
    // The first error wins: a Write or Commit after a failure finds no descriptor and reports the
    // original cause again, not EBADF.
    if (m_error == 0)
        m_error = error;
    Discard();
    // Set after Discard, whose system calls may overwrite errno.
    errno = m_error;
    ::SetLastError(PlatformError(m_error));
    return false;
}

} // namespace kez::win
