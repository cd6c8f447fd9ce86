#pragma once

#include "gui/platform/keychain/KeychainUserKeyStore.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kez::keychain::test {

// The keyring library needs an application object; the shared test main makes none.
// Before it exists the session bus is taken away, so nothing can reach a real keyring,
// start a bus by X11 autolaunch, or wait on a prompt.
inline void EnsureApplicationWithoutSessionBus()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    static int argc = 1;
    static char name[] = "test_keychain";
    static char* argv[] = {name, nullptr};
    // Kept for the life of the process, like the console's own application object.
    new QCoreApplication(argc, argv);
}

// Sets (or, with null, removes) an environment variable for one scope.
class CScopedEnv
{
public:
    CScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~CScopedEnv()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// An in-memory keyring shared by several stores, as the desktop keyring is shared by
// several consoles.
struct SFakeKeyring
{
    std::mutex m_lock;
    std::optional<std::vector<unsigned char>> m_entry;
    bool m_bFailReads = false;
    bool m_bFailWrites = false;
    bool m_bDropWrites = false; // reports success, stores nothing
    bool m_bHangWrites = false; // never ends: keeps the creation lock, reports a time-out
    std::chrono::milliseconds m_readDelay{0};
    int m_iReads = 0;
    int m_iWrites = 0;
    std::vector<std::shared_ptr<CKeyringCreationLock>> m_hungWrites;

    int Reads()
    {
        std::scoped_lock lock(m_lock);
        return m_iReads;
    }
    int Writes()
    {
        std::scoped_lock lock(m_lock);
        return m_iWrites;
    }
};

class CFakeKeychainUserKeyStore : public CKeychainUserKeyStore
{
public:
    CFakeKeychainUserKeyStore(SFakeKeyring& keyring, std::filesystem::path lockFolder,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(500))
        : CKeychainUserKeyStore("kez-qz-manager-test", std::move(lockFolder), timeout), m_keyring(keyring)
    {
    }

protected:
    EEntry ReadEntry(Key& key) override
    {
        key.fill(0);
        // The answer is what the keyring held when asked, however late it arrives.
        EEntry entry = EEntry::eMissing;
        std::chrono::milliseconds delay;
        {
            std::scoped_lock lock(m_keyring.m_lock);
            ++m_keyring.m_iReads;
            delay = m_keyring.m_readDelay;
            if (m_keyring.m_bFailReads) {
                entry = EEntry::eFailed;
            } else if (m_keyring.m_entry && m_keyring.m_entry->size() != key.size()) {
                entry = EEntry::eRefused;
            } else if (m_keyring.m_entry) {
                std::copy(m_keyring.m_entry->begin(), m_keyring.m_entry->end(), key.begin());
                entry = EEntry::eRead;
            }
        }
        std::this_thread::sleep_for(delay);
        return entry;
    }

    bool WriteEntry(const Key& key, std::shared_ptr<CKeyringCreationLock> hold) override
    {
        std::scoped_lock lock(m_keyring.m_lock);
        ++m_keyring.m_iWrites;
        if (m_keyring.m_bHangWrites) {
            m_keyring.m_hungWrites.push_back(std::move(hold));
            return false;
        }
        if (m_keyring.m_bFailWrites)
            return false;
        if (!m_keyring.m_bDropWrites)
            m_keyring.m_entry.emplace(key.begin(), key.end());
        return true;
    }

private:
    SFakeKeyring& m_keyring;
};

inline bool IsZero(const kez::utils::IUserKeyStore::Key& key)
{
    for (unsigned char byte : key)
        if (byte != 0)
            return false;
    return true;
}

} // namespace kez::keychain::test
