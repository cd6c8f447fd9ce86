#pragma once

// The current user's secret key for stored passwords. The key-file store of this
// library serves until the application installs the desktop keyring's store; tests
// and builds without windows keep the key file.

#include <array>
#include <cstddef>

namespace kez::utils {

class IUserKeyStore
{
public:
    static constexpr std::size_t g_nKeySize = 32;
    using Key = std::array<unsigned char, g_nKeySize>;

    virtual ~IUserKeyStore() = default;

    // The user's key. With create, a user who has none gets a new random key; without,
    // that gives false. False also when the key can be neither read nor made; key is
    // then all zero. Called from any thread.
    virtual bool GetKey(Key& key, bool create) = 0;
};

// Installs the store used from now on (not owned; it must outlive every use) and
// returns the previous one. Null installs the key-file store again.
IUserKeyStore* SetUserKeyStore(IUserKeyStore* store);
IUserKeyStore& GetUserKeyStore();

} // namespace kez::utils
