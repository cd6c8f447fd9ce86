/*
 * Gives a handle to counting semaphores that processes of one user share, built on POSIX named
 * semaphores and the files under /dev/shm that back them. A wide name becomes a per-user POSIX
 * name and from that a file path. Creating replaces a semaphore of this user that already has the
 * name, while opening requires one to exist. Both check the owner of the file before they wrap the
 * open semaphore in a KernelNamedSemaphore, which keeps the file's device and inode so that its
 * destructor can tell whether the name still leads to the same semaphore.
 */
#include "base/platform/win/KernelNamedSemaphore.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::win {

namespace {

constexpr mode_t kSemaphoreMode = 0600;
// Removing a stale semaphore and creating it again can lose to another process of this
// user doing the same; a few rounds settle it.
constexpr int kCreateAttempts = 4;

// Errors not listed, such as EMFILE or ENOSPC, count as a lack of resources and come out as
// ERROR_NOT_ENOUGH_MEMORY.
DWORD ErrorOf(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EINVAL:
    case ENAMETOOLONG:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Callers pass ErrorOf(errno) as the argument, so errno is read before SetLastError runs.
HANDLE Fail(DWORD error)
{
    ::SetLastError(error);
    return nullptr;
}

// The backing file as it is now, without following a link; nullopt with errno set.
std::optional<struct stat> StatFile(const std::string& file)
{
    struct stat info
    {
    };
    if (::lstat(file.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

// StatFile does not follow links, so a symbolic link fails the S_ISREG test even when its target
// belongs to this user.
bool OwnedByThisUser(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

HANDLE Insert(std::shared_ptr<KernelNamedSemaphore> semaphore)
{
    // No name is passed on, so the in-process name table is not consulted: the system resolves the
    // name, and each create or open yields an object of its own.
    return CreateKernelObject(nullptr, ObjectKind::NamedSemaphore, [&] { return semaphore; });
}

} // namespace

std::string NamedSemaphoreFile(const std::string& posixName)
{
    // Drops the leading slash, so "/kez-1000-Job" gives "/dev/shm/sem.kez-1000-Job". The name must
    // not be empty, or substr throws.
    return "/dev/shm/sem." + posixName.substr(1);
}

std::string NamedSemaphorePath(std::wstring_view name)
{
    // The user id keeps the names of different users apart. For user 1000, L"Global\Job 1" becomes
    // "/kez-1000-Global_Job_1"; a slash has to be replaced too, since a POSIX semaphore name may
    // hold one only at its start.
    std::string path = "/kez-" + std::to_string(::geteuid()) + "-";
    path.reserve(path.size() + name.size());
    for (const wchar_t c : name) {
        const bool kept =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
        path += kept ? static_cast<char>(c) : '_';
    }
    return path;
}

KernelNamedSemaphore::KernelNamedSemaphore(sem_t* semaphore, std::string posixName, LONG maximumCount, bool creator,
                                           dev_t device, ino_t inode)
    : KernelObject(ObjectKind::NamedSemaphore), m_semaphore(semaphore), m_posixName(std::move(posixName)),
      m_maximum(maximumCount), m_creator(creator), m_creatorProcess(::getpid()), m_device(device), m_inode(inode)
{
}

KernelNamedSemaphore::~KernelNamedSemaphore()
{
    ::sem_close(m_semaphore);
    // A forked child leaves the name to its parent; a name that now backs another
    // semaphore is not ours to remove.
    if (!m_creator || ::getpid() != m_creatorProcess)
        return;
    // Unlinking takes away only the name; processes that have the semaphore open go on using it.
    const std::optional<struct stat> now = StatFile(NamedSemaphoreFile(m_posixName));
    if (now && now->st_dev == m_device && now->st_ino == m_inode)
        ::sem_unlink(m_posixName.c_str());
}

KernelNamedSemaphore::TakeResult
KernelNamedSemaphore::TakeUntil(const std::optional<std::chrono::steady_clock::time_point>& deadline)
{
    for (;;) {
        int result = 0;
        if (!deadline) {
            result = ::sem_wait(m_semaphore);
        } else {
            // The steady clock is CLOCK_MONOTONIC.
            const auto since = deadline->time_since_epoch();
            // Splits the deadline into whole seconds and the rest: 12.5 s gives tv_sec 12 and
            // tv_nsec 500000000.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
            timespec until{};
            until.tv_sec = static_cast<time_t>(seconds.count());
            until.tv_nsec =
                static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
            result = ::sem_clockwait(m_semaphore, CLOCK_MONOTONIC, &until);
        }
        if (result == 0)
            return TakeResult::Taken;
        // A signal handler interrupted the wait. The deadline is an absolute time, so starting
        // over does not lengthen it.
        if (errno == EINTR)
            continue;
        if (errno == ETIMEDOUT)
            return TakeResult::TimedOut;
        ::SetLastError(ERROR_INVALID_HANDLE);
        return TakeResult::Failed;
    }
}

bool KernelNamedSemaphore::Release(LONG count, LONG* previousCount, DWORD& error)
{
    if (count <= 0) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    int value = 0;
    if (::sem_getvalue(m_semaphore, &value) != 0) {
        error = ERROR_INVALID_HANDLE;
        return false;
    }
    // Subtracting from the maximum avoids the overflow that value + count could have. With maximum
    // 5 and count 3, a value of 2 passes and a value of 3 is refused.
    if (value > m_maximum - count) {
        error = ERROR_TOO_MANY_POSTS;
        return false;
    }
    for (LONG i = 0; i < count; ++i)
        if (::sem_post(m_semaphore) != 0) {
            error = errno == EOVERFLOW ? ERROR_TOO_MANY_POSTS : ERROR_INVALID_HANDLE;
            return false;
        }
    if (previousCount != nullptr)
        *previousCount = value;
    return true;
}

HANDLE CreateNamedSemaphore(std::wstring_view name, LONG initialCount, LONG maximumCount)
{
    const std::string posixName = NamedSemaphorePath(name);
    const std::string file = NamedSemaphoreFile(posixName);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // With O_EXCL a name in use fails with EEXIST. Without it sem_open would open the existing
        // semaphore and ignore both the mode and the initial count.
        sem_t* semaphore =
            ::sem_open(posixName.c_str(), O_CREAT | O_EXCL, kSemaphoreMode, static_cast<unsigned>(initialCount));
        if (semaphore != SEM_FAILED) {
            // The umask may have taken bits from the mode, and a semaphore has no descriptor
            // for fchmod: the file is set by its path, which only this user can replace in
            // the sticky folder.
            std::optional<struct stat> info = StatFile(file);
            if (info && OwnedByThisUser(*info) && (info->st_mode & 07777) != kSemaphoreMode &&
                ::chmod(file.c_str(), kSemaphoreMode) == 0)
                info = StatFile(file);
            if (!info || !OwnedByThisUser(*info) || (info->st_mode & 07777) != kSemaphoreMode) {
                // Worked out before sem_close, which may change the errno left by StatFile.
                const DWORD error = info ? ERROR_ACCESS_DENIED : ErrorOf(errno);
                ::sem_close(semaphore);
                if (info && info->st_uid == ::geteuid())
                    ::sem_unlink(posixName.c_str());
                return Fail(error);
            }
            return Insert(std::make_shared<KernelNamedSemaphore>(semaphore, posixName, maximumCount, true, info->st_dev,
                                                                 info->st_ino));
        }
        if (errno != EEXIST)
            return Fail(ErrorOf(errno));
        const std::optional<struct stat> existing = StatFile(file);
        if (!existing) {
            // The name went away between sem_open and lstat, so the next round can try to create
            // it.
            if (errno == ENOENT)
                continue;
            return Fail(ErrorOf(errno));
        }
        if (!OwnedByThisUser(*existing))
            return Fail(ERROR_ACCESS_DENIED);
        // ENOENT means another process removed the name first, which serves the next round just as
        // well.
        if (::sem_unlink(posixName.c_str()) != 0 && errno != ENOENT)
            return Fail(ErrorOf(errno));
    }
    return Fail(ERROR_ACCESS_DENIED);
}

HANDLE OpenNamedSemaphore(std::wstring_view name)
{
    const std::string posixName = NamedSemaphorePath(name);
    const std::string file = NamedSemaphoreFile(posixName);
    const std::optional<struct stat> before = StatFile(file);
    if (!before)
        return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorOf(errno));
    if (!OwnedByThisUser(*before))
        return Fail(ERROR_ACCESS_DENIED);
    // Without O_CREAT a name that has vanished since the check makes the open fail instead of
    // creating a semaphore.
    sem_t* semaphore = ::sem_open(posixName.c_str(), 0);
    if (semaphore == SEM_FAILED)
        return Fail(ErrorOf(errno));
    // What was opened must be the file checked above.
    const std::optional<struct stat> after = StatFile(file);
    if (!after || after->st_dev != before->st_dev || after->st_ino != before->st_ino || !OwnedByThisUser(*after)) {
        ::sem_close(semaphore);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // The system keeps no maximum with the semaphore, so an opened handle takes the largest LONG
    // as its limit. It is not the creator, and its end leaves the name in place.
    return Insert(std::make_shared<KernelNamedSemaphore>(semaphore, posixName, std::numeric_limits<LONG>::max(), false,
                                                         after->st_dev, after->st_ino));
}

} // namespace kez::win

HANDLE OpenSemaphoreW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name)
{
    // Checked before the pointer turns into a wstring_view, which cannot be built from null. The
    // access and inheritance arguments have no effect.
    if (name == nullptr || *name == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return kez::win::OpenNamedSemaphore(name);
}
