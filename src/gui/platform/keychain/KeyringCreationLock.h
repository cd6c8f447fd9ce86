#pragma once

// Serialises the making of a keyring key among the processes of this user: the keyring
// has no exclusive create, so without it two consoles starting at once could each store
// a key of their own and the later one would strand what the first encrypted. The lock
// is an advisory lock on an empty file in a private folder; it is held until this object
// is destroyed, which may be after the write that needed it has timed out.

#include <chrono>
#include <filesystem>

namespace kez::keychain {

class CKeyringCreationLock
{
public:
    static constexpr const char* g_szLockFileName = "keyring.lock";

    // An empty folder stands for the key file's default folder.
    explicit CKeyringCreationLock(std::filesystem::path folder = {});
    ~CKeyringCreationLock();
    CKeyringCreationLock(const CKeyringCreationLock&) = delete;
    CKeyringCreationLock& operator=(const CKeyringCreationLock&) = delete;

    // Waits until the lock is ours or the deadline has passed.
    bool Acquire(std::chrono::steady_clock::time_point deadline);
    bool IsHeld() const { return m_fd >= 0; }

private:
    std::filesystem::path m_folder;
    int m_fd = -1;
};

} // namespace kez::keychain
