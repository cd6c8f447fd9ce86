#pragma once

// The user's key in a file of its own: 32 random bytes, mode 0600, in a private folder
// (mode 0700) below the per-user configuration folder. The file is published with a
// hard link from a finished temporary file, so it is created exclusively and is never
// seen half written; when two processes make a key at once, both use the first one.
// A key file that is not a regular file of this user, that group or others may access,
// or that has the wrong size is refused, never replaced.

#include "base/utilities/UserKeyStore.h"

#include <filesystem>
#include <mutex>

namespace kez::utils {

class CKeyFileUserKeyStore : public IUserKeyStore
{
public:
    static constexpr const char* g_szKeyFileName = "stored-passwords.key";

    // An empty folder stands for the default folder, found anew at every call.
    explicit CKeyFileUserKeyStore(std::filesystem::path folder = {});

    bool GetKey(Key& key, bool create) override;

    // $XDG_CONFIG_HOME/kez-qz-manager/keys
    static std::filesystem::path GetDefaultFolder();
    std::filesystem::path GetKeyFile() const;

private:
    bool ReadKey(const std::filesystem::path& file, Key& key) const;
    bool MakeKey(const std::filesystem::path& folder, const std::filesystem::path& file, Key& key) const;

    std::filesystem::path m_folder;
    // Serialises the threads of this process; other processes meet at the link.
    std::mutex m_lock;
};

} // namespace kez::utils
