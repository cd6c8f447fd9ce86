#pragma once

// The user's key in the desktop keyring: 32 random bytes, a binary entry of the service
// "kez-qz-manager". Reading never creates; a missing key is made only when asked, and an
// entry of the wrong size is refused, never replaced. Every keyring job waits at most the
// time-out, so a keyring that prompts or hangs costs seconds, not a frozen console. A key
// once read is kept in memory for the life of the store, so later calls neither prompt
// nor wait.

#include "base/utilities/UserKeyStore.h"
#include "gui/platform/keychain/KeyringCreationLock.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace kez::keychain {

class CKeychainUserKeyStore : public kez::utils::IUserKeyStore
{
public:
    static constexpr const char* g_szServiceName = "kez-qz-manager";
    static constexpr const char* g_szEntryName = "stored-passwords";
    static constexpr std::chrono::milliseconds g_defaultTimeout{2000};

    enum class EProbe
    {
        eNoAnswer, // no keyring, or it failed or did not answer in time
        eEmpty,    // the keyring answered and holds no key
        eHasEntry, // the keyring holds a key (or an entry that is refused as one)
    };

    // An empty lock folder stands for the key file's default folder.
    explicit CKeychainUserKeyStore(std::string service = g_szServiceName, std::filesystem::path lockFolder = {},
                                   std::chrono::milliseconds timeout = g_defaultTimeout);
    ~CKeychainUserKeyStore() override;
    CKeychainUserKeyStore(const CKeychainUserKeyStore&) = delete;
    CKeychainUserKeyStore& operator=(const CKeychainUserKeyStore&) = delete;

    bool GetKey(Key& key, bool create) override;

    // Asks the keyring once whether it answers and holds a key; a key found is kept.
    EProbe Probe();

    std::chrono::milliseconds GetTimeout() const { return m_timeout; }

protected:
    enum class EEntry
    {
        eRead,
        eMissing,
        eRefused, // present, but not a key of the right size
        eFailed,  // no keyring, an error, or no answer within the time-out
    };

    // One keyring job each, bounded by the time-out. WriteEntry keeps hold alive until the
    // job has really ended, even when that is after the time-out.
    virtual EEntry ReadEntry(Key& key);
    virtual bool WriteEntry(const Key& key, std::shared_ptr<CKeyringCreationLock> hold);

private:
    bool CreateKey(Key& key);
    void Remember(const Key& key);

    const std::string m_service;
    const std::filesystem::path m_lockFolder;
    const std::chrono::milliseconds m_timeout;
    std::mutex m_lock;
    bool m_bKnown = false;
    Key m_key{};
};

} // namespace kez::keychain
