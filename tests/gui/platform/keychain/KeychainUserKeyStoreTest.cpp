/*
 * Checks how the keyring-backed key store reads, creates, keeps and reports the user's key, and
 * how its creation lock stops several stores from creating at once. Most tests run the real GetKey
 * and Probe over a fake whose ReadEntry and WriteEntry work on an SFakeKeyring in memory. Stores
 * that share one such keyring and one lock folder stand for several processes. The tests near the
 * end use the real keyring class with no session bus or no application object, where it must give
 * no key.
 */
#include "gui/platform/keychain/KeychainUserKeyStore.h"

#include "KeychainTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kez::keychain {
namespace {

using namespace std::chrono_literals;
using Key = kez::utils::IUserKeyStore::Key;
using test::CFakeKeychainUserKeyStore;
using test::IsZero;
using test::SFakeKeyring;

// Counts up from first, wrapping at 256 through the cast. Bytes(32, 7) gives 7 to 38, so no byte
// is zero and a key left cleared or copied out of order can't pass for it.
std::vector<unsigned char> Bytes(std::size_t size, unsigned char first)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return bytes;
}

class KeychainUserKeyStoreTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so MakeTempDir runs again each time. Within
    // one test the stores get the same folder and so compete for the same creation lock.
    std::filesystem::path m_lockFolder = kez::test::TestEnvironment::MakeTempDir("keyring-lock");
};

TEST_F(KeychainUserKeyStoreTest, GetKeyFollowsTheEntry)
{
    enum class EEntry
    {
        eNone,
        eKey,
        eShort,
    };
    struct SCase
    {
        const char* name;
        EEntry entry;
        bool failReads;
        bool failWrites;
        bool dropWrites;
        bool create;
        bool expectKey;
        int expectWrites;
    };
    // In the last row WriteEntry returns true but m_entry stays empty. GetKey can only come back
    // false there by reading the entry again after the write, so that read must not be dropped as
    // needless.
    const std::vector<SCase> cases = {
        {"missing, reading never creates", EEntry::eNone, false, false, false, false, false, 0},
        {"missing, created when asked", EEntry::eNone, false, false, false, true, true, 1},
        {"present, read", EEntry::eKey, false, false, false, false, true, 0},
        {"present, kept when create is asked", EEntry::eKey, false, false, false, true, true, 0},
        {"wrong size, refused and never replaced", EEntry::eShort, false, false, false, true, false, 0},
        {"keyring fails, nothing written", EEntry::eNone, true, false, false, true, false, 0},
        {"write fails", EEntry::eNone, false, true, false, true, false, 1},
        {"write dropped by the keyring", EEntry::eNone, false, false, true, true, false, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFakeKeyring keyring;
        // ReadEntry compares the stored size with key.size(), which is 32. The 16-byte entry is
        // therefore answered with eRefused, which must not be treated like eMissing: create is
        // true in that row and still no write is expected.
        const std::vector<unsigned char> stored = Bytes(c.entry == EEntry::eShort ? 16 : 32, 7);
        if (c.entry != EEntry::eNone)
            keyring.m_entry = stored;
        keyring.m_bFailReads = c.failReads;
        keyring.m_bFailWrites = c.failWrites;
        keyring.m_bDropWrites = c.dropWrites;
        CFakeKeychainUserKeyStore store(keyring, m_lockFolder);

        Key key;
        // A non-zero fill, so that IsZero below shows a failed GetKey clearing the caller's buffer
        // and not just leaving it alone.
        key.fill(0xAA);
        EXPECT_EQ(store.GetKey(key, c.create), c.expectKey);
        EXPECT_EQ(keyring.Writes(), c.expectWrites);
        if (!c.expectKey) {
            EXPECT_TRUE(IsZero(key));
            // A failed call must leave the keyring as it was: still without an entry, or still
            // holding the 16 bytes, which may belong to somebody else.
            if (c.entry == EEntry::eNone) {
                EXPECT_FALSE(keyring.m_entry.has_value());
            } else {
                EXPECT_EQ(keyring.m_entry, stored);
            }
            continue;
        }
        ASSERT_TRUE(keyring.m_entry.has_value());
        // A new key's value can't be known beforehand, so it is compared with what the keyring now
        // holds. Only the rows that began with a key can also be compared with stored.
        EXPECT_EQ(std::vector<unsigned char>(key.begin(), key.end()), *keyring.m_entry);
        if (c.entry == EEntry::eKey) {
            EXPECT_EQ(*keyring.m_entry, stored);
        }
    }
}

TEST_F(KeychainUserKeyStoreTest, NewKeysAreRandomAndSharedThroughTheKeyring)
{
    SFakeKeyring first;
    SFakeKeyring second;
    // Two keyrings but one lock folder: the first store must have let go of the creation lock when
    // its GetKey returned, or the second would wait out its 500 ms and fail.
    CFakeKeychainUserKeyStore a(first, m_lockFolder);
    CFakeKeychainUserKeyStore b(second, m_lockFolder);
    Key keyA{};
    Key keyB{};
    ASSERT_TRUE(a.GetKey(keyA, true));
    ASSERT_TRUE(b.GetKey(keyB, true));
    EXPECT_FALSE(IsZero(keyA));
    EXPECT_NE(keyA, keyB);

    // Another console on the same keyring reads the same key.
    CFakeKeychainUserKeyStore otherProcess(first, m_lockFolder);
    Key again{};
    // With create false the key can only come from the entry the first store wrote.
    ASSERT_TRUE(otherProcess.GetKey(again, false));
    EXPECT_EQ(again, keyA);
}

TEST_F(KeychainUserKeyStoreTest, KeyReadOnceIsKeptWithoutAskingAgain)
{
    SFakeKeyring keyring;
    keyring.m_entry = Bytes(32, 1);
    CFakeKeychainUserKeyStore store(keyring, m_lockFolder);
    Key first{};
    ASSERT_TRUE(store.GetKey(first, false));
    // From here on a read would give eFailed, so the second GetKey and the Probe can only succeed
    // from the key the store kept. The count of one read at the end covers both.
    keyring.m_bFailReads = true;
    Key second{};
    EXPECT_TRUE(store.GetKey(second, false));
    EXPECT_EQ(second, first);
    EXPECT_EQ(store.Probe(), CKeychainUserKeyStore::EProbe::eHasEntry);
    EXPECT_EQ(keyring.Reads(), 1);
}

TEST_F(KeychainUserKeyStoreTest, ProbeTellsWhatTheKeyringHolds)
{
    struct SCase
    {
        const char* name;
        std::optional<std::vector<unsigned char>> entry;
        bool failReads;
        CKeychainUserKeyStore::EProbe expect;
    };
    // Probe tells whether something is there, not whether it is usable: 31 bytes, one short of a
    // key, still count as eHasEntry although ReadEntry refuses them. No answer must stay apart
    // from empty, since only empty means a key may be created.
    const std::vector<SCase> cases = {
        {"empty", std::nullopt, false, CKeychainUserKeyStore::EProbe::eEmpty},
        {"key", Bytes(32, 3), false, CKeychainUserKeyStore::EProbe::eHasEntry},
        {"wrong size", Bytes(31, 3), false, CKeychainUserKeyStore::EProbe::eHasEntry},
        {"no answer", std::nullopt, true, CKeychainUserKeyStore::EProbe::eNoAnswer},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFakeKeyring keyring;
        keyring.m_entry = c.entry;
        keyring.m_bFailReads = c.failReads;
        CFakeKeychainUserKeyStore store(keyring, m_lockFolder);
        EXPECT_EQ(store.Probe(), c.expect);
        EXPECT_EQ(keyring.Writes(), 0);
        EXPECT_EQ(keyring.m_entry, c.entry);
    }
}

// Without the creation lock each console would store a key of its own, and the later
// write would strand what the earlier one encrypted.
TEST_F(KeychainUserKeyStoreTest, ConsolesCreatingAtOnceShareOneKey)
{
    constexpr int kProcesses = 4;
    SFakeKeyring keyring;
    // The fake takes its answer first and sleeps afterwards, outside its mutex, so all four
    // threads can hold eMissing before one of them writes. A store that wrote on such an old
    // answer, without reading under the creation lock, would push the write count above one.
    keyring.m_readDelay = 20ms;
    std::vector<std::unique_ptr<CFakeKeychainUserKeyStore>> stores;
    for (int i = 0; i < kProcesses; ++i)
        stores.push_back(std::make_unique<CFakeKeychainUserKeyStore>(keyring, m_lockFolder, 5s));
    // Sized before the threads start, so the vector never moves. Each thread touches only its own
    // element of keys and stores, which is why neither needs a lock.
    std::vector<Key> keys(kProcesses);
    std::atomic<int> succeeded{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kProcesses; ++i)
        threads.emplace_back([&, i] {
            // Holds the early threads back until all are started, so that their GetKey calls
            // overlap.
            while (!go.load())
                std::this_thread::yield();
            if (stores[i]->GetKey(keys[i], true))
                ++succeeded;
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(succeeded.load(), kProcesses);
    EXPECT_EQ(keyring.Writes(), 1);
    for (const Key& key : keys)
        EXPECT_EQ(key, keys.front());
}

// A write that outlives its time-out may still land; until it ends nobody else may make
// a key that it would then overwrite.
TEST_F(KeychainUserKeyStoreTest, WriteThatTimedOutKeepsTheCreationLock)
{
    SFakeKeyring keyring;
    // The fake moves the hold it was given into m_hungWrites and returns false. The lock object
    // thus outlives the failed GetKey, as it would with a real write still under way.
    keyring.m_bHangWrites = true;
    CFakeKeychainUserKeyStore first(keyring, m_lockFolder, 100ms);
    Key key{};
    EXPECT_FALSE(first.GetKey(key, true));
    ASSERT_EQ(keyring.Writes(), 1);

    keyring.m_bHangWrites = false;
    CFakeKeychainUserKeyStore second(keyring, m_lockFolder, 100ms);
    // The keyring would accept a write again, so this failure comes from the lock alone. The count
    // staying at 1 shows WriteEntry was not reached.
    EXPECT_FALSE(second.GetKey(key, true));
    EXPECT_EQ(keyring.Writes(), 1);

    // Drops the reference that kept the lock, which stands for the late write ending. It stored
    // nothing, so the second store finds no entry and makes the key itself.
    keyring.m_hungWrites.clear();
    EXPECT_TRUE(second.GetKey(key, true));
    EXPECT_EQ(keyring.Writes(), 2);
}

TEST(KeyringCreationLockTest, IsExclusiveUntilReleased)
{
    // The "keys" folder isn't there yet: Acquire has to create it, open to its owner only.
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("creation-lock") / "keys";
    auto first = std::make_unique<CKeyringCreationLock>(folder);
    // The deadline has already come when Acquire looks at it, so it must try once before checking
    // the time.
    ASSERT_TRUE(first->Acquire(std::chrono::steady_clock::now()));
    EXPECT_TRUE(first->IsHeld());
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // Both locks live in one process, so they must exclude each other by object. Classic POSIX
    // fcntl locks belong to the process and would let the second one in.
    CKeyringCreationLock second(folder);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.Acquire(start + 60ms));
    // Only the lower bound is checked; an upper one would depend on how busy the machine is.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
    EXPECT_FALSE(second.IsHeld());

    first.reset();
    EXPECT_TRUE(second.Acquire(std::chrono::steady_clock::now()));
}

TEST(KeyringCreationLockTest, RefusesALockFileThatIsNoRegularFile)
{
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("creation-lock-link");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    // The link's target doesn't exist. An open that followed the link and created the file would
    // make "elsewhere", which the last check rules out.
    std::filesystem::create_symlink(folder / "elsewhere", folder / CKeyringCreationLock::g_szLockFileName);
    CKeyringCreationLock lock(folder);
    EXPECT_FALSE(lock.Acquire(std::chrono::steady_clock::now()));
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
}

class KeychainUserKeyStoreNoBusTest : public ::testing::Test
{
protected:
    // Runs once, before the suite's first test. The application object it makes stays until the
    // process ends.
    static void SetUpTestSuite() { test::EnsureApplicationWithoutSessionBus(); }
};

TEST_F(KeychainUserKeyStoreNoBusTest, RealKeyringWithoutSessionBusGivesNoKey)
{
    CKeychainUserKeyStore store(CKeychainUserKeyStore::g_szServiceName,
                                kez::test::TestEnvironment::MakeTempDir("keyring-lock"));
    EXPECT_EQ(store.Probe(), CKeychainUserKeyStore::EProbe::eNoAnswer);
    // Asking to create must fail as well: a keyring that gives no answer may still hold a key, so
    // it isn't taken for an empty one.
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "create" : "read");
        Key key;
        key.fill(0x55);
        EXPECT_FALSE(store.GetKey(key, create));
        EXPECT_TRUE(IsZero(key));
    }
}

TEST(KeychainUserKeyStoreWithoutApplicationTest, GivesNoKey)
{
    // The block runs in a child process and reports by exit code: 0 needs no application object, a
    // failed GetKey with a zeroed key, and eNoAnswer from Probe.
    EXPECT_EXIT(
        {
            CKeychainUserKeyStore store(CKeychainUserKeyStore::g_szServiceName,
                                        kez::test::TestEnvironment::MakeTempDir("keyring-lock"));
            Key key{};
            const bool noKey = !store.GetKey(key, true) && IsZero(key);
            const bool noAnswer = store.Probe() == CKeychainUserKeyStore::EProbe::eNoAnswer;
            std::exit(QCoreApplication::instance() == nullptr && noKey && noAnswer ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kez::keychain
