#pragma once

// Picks the per-user key store at start-up. KEZ_KEY_STORE=file forces the key file and
// never asks the keyring; otherwise the keyring is used when it answers within its
// time-out, unless it holds no key while the key file does: that key stays in use, so
// passwords stored while no keyring was there remain readable.

#include "base/utilities/UserKeyStore.h"
#include "gui/platform/keychain/KeychainUserKeyStore.h"

namespace kez::keychain {

inline constexpr const char* g_szKeyStoreSetting = "KEZ_KEY_STORE";
inline constexpr const char* g_szKeyStoreFile = "file";

kez::utils::IUserKeyStore& ChooseUserKeyStore(CKeychainUserKeyStore& keyring, kez::utils::IUserKeyStore& keyFile);

// The same over the process's own keyring and key-file stores.
kez::utils::IUserKeyStore& ChooseUserKeyStore();

// Chooses and installs the store for stored passwords; returns the one installed.
kez::utils::IUserKeyStore& InstallUserKeyStore();

} // namespace kez::keychain
