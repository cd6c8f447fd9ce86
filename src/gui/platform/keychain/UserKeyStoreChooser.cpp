/*
 * Decides between the keyring and the key file, first by the environment setting and then by a
 * probe of the keyring. InstallUserKeyStore uses the overload without arguments, which passes the
 * process-wide stores to the one that decides.
 */
#include "gui/platform/keychain/UserKeyStoreChooser.h"

#include "base/utilities/KeyFileUserKeyStore.h"
#include "base/utilities/KezDebug.h"

#include <cstdlib>
#include <string.h>
#include <string_view>

namespace kez::keychain {

kez::utils::IUserKeyStore& ChooseUserKeyStore(CKeychainUserKeyStore& keyring, kez::utils::IUserKeyStore& keyFile)
{
    KEZ_FUNCTION_TRACE(L"ChooseUserKeyStore");
    const char* setting = std::getenv(g_szKeyStoreSetting);
    if (setting != nullptr && std::string_view(setting) == g_szKeyStoreFile)
        return keyFile;
    switch (keyring.Probe()) {
    case CKeychainUserKeyStore::EProbe::eHasEntry:
        return keyring;
    case CKeychainUserKeyStore::EProbe::eEmpty: {
        kez::utils::IUserKeyStore::Key key{};
        // With create false this only looks and makes no key. Just its presence matters, so the
        // bytes are wiped at once.
        const bool inFile = keyFile.GetKey(key, false);
        ::explicit_bzero(key.data(), key.size());
        return inFile ? keyFile : static_cast<kez::utils::IUserKeyStore&>(keyring);
    }
    case CKeychainUserKeyStore::EProbe::eNoAnswer:
        break;
    }
    return keyFile;
}

kez::utils::IUserKeyStore& ChooseUserKeyStore()
{
    // Statics, because the returned reference and the installed pointer must outlive the call.
    static CKeychainUserKeyStore keyring;
    static kez::utils::CKeyFileUserKeyStore keyFile;
    return ChooseUserKeyStore(keyring, keyFile);
}

kez::utils::IUserKeyStore& InstallUserKeyStore()
{
    kez::utils::IUserKeyStore& store = ChooseUserKeyStore();
    kez::utils::SetUserKeyStore(&store);
    return store;
}

} // namespace kez::keychain
