/*
 * Takes an exclusive flock on a file in a private folder, polling until a deadline. Acquire opens
 * and checks the file before it tries the lock, and m_fd is set only once the lock is won, so a
 * valid descriptor means held.
 */
#include "gui/platform/keychain/KeyringCreationLock.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/KeyFileUserKeyStore.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kez::keychain {

namespace {

constexpr std::chrono::milliseconds g_retryPeriod{10};

} // namespace

CKeyringCreationLock::CKeyringCreationLock(std::filesystem::path folder) : m_folder(std::move(folder)) {}

CKeyringCreationLock::~CKeyringCreationLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CKeyringCreationLock::Acquire(std::chrono::steady_clock::time_point deadline)
{
    if (m_fd >= 0)
        return true;
    const std::filesystem::path folder =
        m_folder.empty() ? kez::utils::CKeyFileUserKeyStore::GetDefaultFolder() : m_folder;
    if (folder.empty() || !KezSingles::EnsurePrivateFolder(folder))
        return false;
    const std::filesystem::path file = folder / g_szLockFileName;
    // O_NOFOLLOW refuses a symbolic link in place of the file. O_CLOEXEC keeps a started program
    // from inheriting the descriptor, which would hold the lock after it is closed here.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return false;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        // Checked after the attempt, so even a deadline already past gets one try.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(g_retryPeriod);
    }
    ::close(fd);
    return false;
}

} // namespace kez::keychain
