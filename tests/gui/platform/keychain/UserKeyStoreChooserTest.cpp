/*
 * Checks how the user's key store is chosen between the keyring and a key file: first by the
 * environment setting, then by what the keyring answers, then by whether a key file exists. Most
 * tests hand their own two stores to ChooseUserKeyStore and compare the address of the result,
 * while the last one uses the forms without arguments, which work on the process-wide stores. The
 * suite runs with an application object but no session bus, so the real keyring code runs and gets
 * no answer.
 */
#include "gui/platform/keychain/UserKeyStoreChooser.h"

#include "KeychainTestSupport.h"
#include "base/utilities/KeyFileUserKeyStore.h"
#include "gui/platform/keychain/KeychainJobRunner.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace kez::keychain {
namespace {

using namespace std::chrono_literals;
using Key = kez::utils::IUserKeyStore::Key;
using test::CFakeKeychainUserKeyStore;
using test::CScopedEnv;
using test::SFakeKeyring;

class UserKeyStoreChooserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { test::EnsureApplicationWithoutSessionBus(); }

    std::filesystem::path m_folder = kez::test::TestEnvironment::MakeTempDir("chooser");
    // Must stay below m_folder: members are initialised in the order they are declared, and this
    // one uses the folder's path.
    kez::utils::CKeyFileUserKeyStore m_keyFile{m_folder / "keys"};
};

TEST_F(UserKeyStoreChooserTest, PicksTheStoreThatHoldsTheKey)
{
    enum class EKeyring
    {
        eEmpty,
        eKey,
        eNoAnswer,
    };
    enum class EExpect
    {
        eKeyring,
        eKeyFile,
    };
    struct SCase
    {
        const char* name;
        const char* setting; // null: not set
        EKeyring keyring;
        bool keyFileHasKey;
        EExpect expect;
        int expectReads;
    };
    // An empty keyring is chosen for a new user, but with a key file present the file wins, since
    // its key may already be in use. Once the keyring holds a key it wins over the file. The
    // settings "" and "keyring" behave as if none were set. With "file" the read count of 0 shows
    // the choice is made before the keyring is asked.
    const std::vector<SCase> cases = {
        {"file setting, keyring never asked", "file", EKeyring::eKey, false, EExpect::eKeyFile, 0},
        {"file setting with a key file", "file", EKeyring::eNoAnswer, true, EExpect::eKeyFile, 0},
        {"keyring holds the key", nullptr, EKeyring::eKey, false, EExpect::eKeyring, 1},
        {"keyring key wins over a key file", nullptr, EKeyring::eKey, true, EExpect::eKeyring, 1},
        {"new user: the keyring", nullptr, EKeyring::eEmpty, false, EExpect::eKeyring, 1},
        {"key file's key stays in use", nullptr, EKeyring::eEmpty, true, EExpect::eKeyFile, 1},
        {"keyring does not answer", nullptr, EKeyring::eNoAnswer, false, EExpect::eKeyFile, 1},
        {"empty setting", "", EKeyring::eKey, false, EExpect::eKeyring, 1},
        {"other setting", "keyring", EKeyring::eKey, false, EExpect::eKeyring, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CScopedEnv setting(g_szKeyStoreSetting, c.setting);
        // The rows share one folder and one m_keyFile, so a key from the row before must go. The
        // third row, which follows one with a key file, also relies on m_keyFile looking at the
        // disk again and not remembering the old key.
        std::filesystem::remove_all(m_folder / "keys");
        Key fileKey{};
        if (c.keyFileHasKey) {
            ASSERT_TRUE(m_keyFile.GetKey(fileKey, true));
        }
        SFakeKeyring keyring;
        if (c.keyring == EKeyring::eKey)
            keyring.m_entry = std::vector<unsigned char>(32, 9);
        keyring.m_bFailReads = c.keyring == EKeyring::eNoAnswer;
        CFakeKeychainUserKeyStore keyringStore(keyring, m_folder);

        kez::utils::IUserKeyStore& chosen = ChooseUserKeyStore(keyringStore, m_keyFile);
        // The two arms have different pointer types, so both are cast to the interface to give ?:
        // a common type.
        EXPECT_EQ(&chosen, c.expect == EExpect::eKeyring ? static_cast<kez::utils::IUserKeyStore*>(&keyringStore)
                                                         : static_cast<kez::utils::IUserKeyStore*>(&m_keyFile));
        EXPECT_EQ(keyring.Reads(), c.expectReads);
        EXPECT_EQ(keyring.Writes(), 0);
        // Choosing makes no key anywhere.
        Key probe{};
        // Asked with create false, so the check itself can't make the file whose absence it tests.
        EXPECT_EQ(m_keyFile.GetKey(probe, false), c.keyFileHasKey);
        if (c.keyFileHasKey) {
            EXPECT_EQ(probe, fileKey);
        }
    }
}

TEST_F(UserKeyStoreChooserTest, NoSessionBusFallsBackToTheKeyFile)
{
    // Null removes the variable for this test, so a setting in the tester's own environment can't
    // decide the result.
    CScopedEnv setting(g_szKeyStoreSetting, nullptr);
    CKeychainUserKeyStore keyring(CKeychainUserKeyStore::g_szServiceName, m_folder);
    kez::utils::IUserKeyStore& chosen = ChooseUserKeyStore(keyring, m_keyFile);
    EXPECT_EQ(&chosen, &m_keyFile);
    Key key{};
    // The fallback must be usable for a new user too: no key file exists yet, and creating one has
    // to work.
    EXPECT_TRUE(chosen.GetKey(key, true));
    EXPECT_TRUE(std::filesystem::exists(m_keyFile.GetKeyFile()));
}

// A keyring that never answers, through the real job runner.
class CSilentKeyringStore : public CKeychainUserKeyStore
{
public:
    explicit CSilentKeyringStore(std::filesystem::path lockFolder)
        : CKeychainUserKeyStore("kez-qz-manager-test", std::move(lockFolder), 150ms)
    {
    }

protected:
    EEntry ReadEntry(Key& key) override
    {
        key.fill(0);
        // The job drops its Done callback without calling it, so Run can end only by the 150 ms
        // time-out. It then returns false and the entry counts as eFailed.
        return m_runner.Run([](CKeychainJobRunner::Done) {}, GetTimeout()) ? EEntry::eRead : EEntry::eFailed;
    }

private:
    CKeychainJobRunner m_runner;
};

TEST_F(UserKeyStoreChooserTest, SilentKeyringFallsBackAfterItsTimeOut)
{
    CScopedEnv setting(g_szKeyStoreSetting, nullptr);
    CSilentKeyringStore keyring(m_folder);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(&ChooseUserKeyStore(keyring, m_keyFile), &m_keyFile);
    // Coming back sooner would mean the keyring was given up without the full wait, for instance
    // because the job never started.
    EXPECT_GE(std::chrono::steady_clock::now() - start, keyring.GetTimeout());
}

TEST_F(UserKeyStoreChooserTest, InstallsTheKeyFileWhenTheSettingSaysSo)
{
    CScopedEnv setting(g_szKeyStoreSetting, g_szKeyStoreFile);
    kez::utils::IUserKeyStore& chosen = ChooseUserKeyStore();
    EXPECT_NE(dynamic_cast<kez::utils::CKeyFileUserKeyStore*>(&chosen), nullptr);
    // Clears the installed store and keeps the old one, so that the checks below see what
    // InstallUserKeyStore sets and not what was there before.
    kez::utils::IUserKeyStore* previous = kez::utils::SetUserKeyStore(nullptr);
    // The same address as before: the forms without arguments hand out one lasting object and
    // don't build a new store per call.
    EXPECT_EQ(&InstallUserKeyStore(), &chosen);
    EXPECT_EQ(&kez::utils::GetUserKeyStore(), &chosen);
    // The installed store is global to the process, so it is put back for the tests that follow.
    kez::utils::SetUserKeyStore(previous);
}

} // namespace
} // namespace kez::keychain
