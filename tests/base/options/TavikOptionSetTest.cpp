/*
 * Tests the import options of one source and the sealing of its secrets. The option cases load,
 * edit and write the set through the registry fixture. The secret cases use a fixture of their own
 * that installs a key store for the duration of a case, because SealSecret and OpenSecret take
 * their key from whichever store is installed. A sealed text is made of pieces of fixed length
 * that start with "@@", and it opens only when it is complete, unchanged and read with the key
 * that sealed it.
 */
#include "OptionsTestSupport.h"
#include "base/options/OptionsImportTavik.h"

#include "base/platform/singles/OSPath.h"
#include "base/utilities/KeyFileUserKeyStore.h"
#include "base/utilities/UserKeyStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using kez::utils::CKeyFileUserKeyStore;
using kez::utils::IUserKeyStore;

// Length in characters of one sealed piece. A sealed text is a whole multiple of it: 65 plain
// letters give 194 characters, 66 give 388.
constexpr std::size_t kStoredPieceLength = 194;

// A key store that has no key and can make none.
class CNoKeyStore : public IUserKeyStore
{
public:
    bool GetKey(Key& key, bool) override
    {
        key.fill(0);
        return false;
    }
};

// Every case seals with a key file of its own.
class TavikSecretTest : public ::testing::Test
{
protected:
    // SetUserKeyStore hands back the store installed before. It is put back in TearDown, since
    // m_store is destroyed with the fixture and must not stay installed.
    void SetUp() override { m_pPrevious = kez::utils::SetUserKeyStore(&m_store); }
    void TearDown() override { kez::utils::SetUserKeyStore(m_pPrevious); }

    // Checks the flag because the returned text alone is ambiguous: it is empty for an empty
    // secret and also when sealing fails.
    static std::wstring Sealed(const std::wstring& text)
    {
        bool sealed = false;
        const std::wstring stored = COptionsImportTavik::SealSecret(text, &sealed);
        EXPECT_TRUE(sealed) << text.size();
        return stored;
    }

    // m_store is built from this path, and members are initialised in the order they are declared,
    // so the path must stay above it.
    std::filesystem::path m_keys = kez::test::TestEnvironment::MakeTempDir("tavik-keys") / "keys";
    CKeyFileUserKeyStore m_store{m_keys};
    IUserKeyStore* m_pPrevious = nullptr;
};

class TavikOptionSetTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring Key() { return KeyPath(L"\\options\\import\\tavik"); }
};

// The texts of the defaults and their names are checked with every other set's; here, the
// typed values.
TEST_F(TavikOptionSetTest, DefaultsReadAsTheirTypes)
{
    COptionsImportTavik set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_EQ(set.GetValue<unsigned int>(COptionsImportTavik::idPort), 1521u);
    EXPECT_FALSE(set.GetValue<bool>(COptionsImportTavik::idUseConnString));
}

// An empty stored text counts as stored: Service reads as empty and not as its default. Protocol
// is not stored at all, so it keeps "TCP".
TEST_F(TavikOptionSetTest, StoredValuesWinOverTheDefaults)
{
    Store(Key(), L"LogBaseDir", L"/srv/tavik-logs/");
    Store(Key(), L"Host", L"db.example");
    Store(Key(), L"Port", L"1600");
    Store(Key(), L"UseConnString", L"Yes");
    Store(Key(), L"Service", L"");
    COptionsImportTavik set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_EQ(set.GetOptionString(COptionsImportTavik::idLogBaseDir), L"/srv/tavik-logs/");
    EXPECT_EQ(set.GetOptionString(COptionsImportTavik::idHost), L"db.example");
    EXPECT_EQ(set.GetValue<unsigned int>(COptionsImportTavik::idPort), 1600u);
    EXPECT_TRUE(set.GetValue<bool>(COptionsImportTavik::idUseConnString));
    EXPECT_EQ(set.GetOptionString(COptionsImportTavik::idService), L"");
    EXPECT_EQ(set.GetOptionString(COptionsImportTavik::idProtocol), L"TCP");
}

TEST_F(TavikOptionSetTest, LogBaseDirDefaultsToTheLocalDataFolder)
{
    KezSingles::OSPath* path = KezSingles::Get_WindowsPath();
    const std::wstring folder = COptionsImportTavik::GetDefaultLogBaseDir();
    EXPECT_EQ(folder, path->Get_LOCALAPPDATA());
    // Stops here on an empty folder, because back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_NE(folder.find(L"kez-qz-manager"), std::wstring::npos);
}

// The first argument wins whenever it is not empty; with both empty the result is empty too, so
// callers must be ready for no folder at all.
TEST_F(TavikOptionSetTest, WithoutALocalFolderTheRoamingOneIsTaken)
{
    EXPECT_EQ(COptionsImportTavik::PickLogBaseDir(L"/l/", L"/r/"), L"/l/");
    EXPECT_EQ(COptionsImportTavik::PickLogBaseDir(L"", L"/r/"), L"/r/");
    EXPECT_EQ(COptionsImportTavik::PickLogBaseDir(L"", L""), L"");
}

// LockAndWrite compares the edited copy with the set it is given, writes the two values that
// differ and brings that set up to date, so current shows the new user without being loaded again.
TEST_F(TavikOptionSetTest, EditedCopyWritesOnlyItsChanges)
{
    COptionsImportTavik current(HKEY_CURRENT_USER);
    current.LockAndLoad();
    COptionsImportTavik edited(current);
    edited.SetOptionValue<std::wstring>(COptionsImportTavik::idUser, L"reader");
    edited.SetOptionValue<bool>(COptionsImportTavik::idUseConnString, true);
    EXPECT_TRUE(edited.LockAndWrite(&current));
    EXPECT_EQ(CountValues(Key()), 2u);
    EXPECT_EQ(ReadStored(Key(), L"User"), L"reader");
    EXPECT_EQ(ReadStored(Key(), L"UseConnString"), L"Yes");
    EXPECT_EQ(current.GetOptionString(COptionsImportTavik::idUser), L"reader");
}

TEST_F(TavikOptionSetTest, DriverDefaultsToOracleAndTakesTheStoredName)
{
    {
        COptionsImportTavik set(HKEY_CURRENT_USER);
        EXPECT_TRUE(set.LockAndLoad());
        EXPECT_EQ(set.GetOptionString(COptionsImportTavik::idDriver), L"Oracle");
    }
    // Stored only after the first set has been loaded and checked, so that one shows the default;
    // a second set is needed to read the new name.
    Store(Key(), L"Driver", L"SQLite3");
    COptionsImportTavik set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_EQ(set.GetOptionString(COptionsImportTavik::idDriver), L"SQLite3");
}

// Secrets of every length come back whole, pieces never cut a character, and no piece of
// the text can pass for a stored form by itself.
TEST_F(TavikSecretTest, SealedSecretsOpenToTheirText)
{
    // 140 characters outside ASCII, enough for several pieces, so that cuts fall within such text.
    std::wstring umlauts;
    for (int i = 0; i < 70; ++i)
        umlauts += L"\u00e4\u20ac";
    // "@@0a" begins like a sealed piece and must still be treated as plain text. The last text has
    // its first non-ASCII character in 65th place, just where a piece of plain letters would end.
    const std::vector<std::wstring> texts = {
        L"x",
        L"S3cret!",
        L"@@0a",
        std::wstring(65, L'a'),
        std::wstring(66, L'b'),
        L"Driver=SQLite3;Database=/tmp/some/folder/with/a/long/name/tavik-source.sqlite;PWD={p;w}};",
        umlauts,
        std::wstring(64, L'c') + L"\u20ac\u20ac",
    };
    for (const std::wstring& text : texts) {
        const std::wstring stored = Sealed(text);
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.size() % kStoredPieceLength, 0u) << stored;
        for (std::size_t at = 0; at < stored.size(); at += kStoredPieceLength)
            EXPECT_EQ(stored.substr(at, 2), L"@@");
        // The plain text must not be readable anywhere in the stored form.
        EXPECT_EQ(stored.find(text), std::wstring::npos);
        std::wstring opened;
        EXPECT_TRUE(COptionsImportTavik::OpenSecret(stored, opened)) << text;
        EXPECT_EQ(opened, text);
    }
    EXPECT_EQ(Sealed(std::wstring(65, L'a')).size(), kStoredPieceLength);
    EXPECT_EQ(Sealed(std::wstring(66, L'a')).size(), 2 * kStoredPieceLength);
    // Sealing the same text twice gives different results, so stored forms cannot be compared to
    // find out whether two secrets are equal.
    EXPECT_NE(Sealed(L"same"), Sealed(L"same"));
}

TEST_F(TavikSecretTest, EmptyStaysEmpty)
{
    EXPECT_EQ(Sealed(L""), L"");
    // Filled beforehand to show that OpenSecret clears its output; an empty stored text opens
    // successfully to an empty secret.
    std::wstring opened = L"left over";
    EXPECT_TRUE(COptionsImportTavik::OpenSecret(L"", opened));
    EXPECT_EQ(opened, L"");
}

// Anything but an intact sealed value of this user opens to nothing.
TEST_F(TavikSecretTest, ForeignOrBrokenValuesDoNotOpen)
{
    // 100 characters take more than one piece, which the cases below need for cutting and
    // reordering.
    const std::wstring stored = Sealed(std::wstring(100, L'z'));
    std::wstring flipped = stored;
    // Picks a digit other than the present one, so the character is certain to change.
    flipped[20] = flipped[20] == L'0' ? L'1' : L'0';
    // In order: a plain text that was never sealed, a second piece cut down to its marker, a text
    // two characters short, one altered character, and the pieces in another order with an extra
    // character.
    const std::vector<std::wstring> broken = {
        L"Driver=SQLite3;Database=/tmp/x.sqlite;",
        stored.substr(0, kStoredPieceLength) + L"@@",
        stored.substr(0, stored.size() - 2),
        flipped,
        stored.substr(kStoredPieceLength) + stored.substr(0, kStoredPieceLength) + L"x",
    };
    for (const std::wstring& value : broken) {
        std::wstring opened = L"left over";
        EXPECT_FALSE(COptionsImportTavik::OpenSecret(value, opened)) << value;
        // On failure the output is emptied as well, so a caller never goes on with an earlier
        // secret.
        EXPECT_EQ(opened, L"");
    }

    // The sealed text is intact this time; only the key differs, so that alone must make opening
    // fail. TearDown restores the store saved in SetUp, so the one replaced here need not be kept.
    CKeyFileUserKeyStore otherUser(kez::test::TestEnvironment::MakeTempDir("tavik-other-keys") / "keys");
    kez::utils::SetUserKeyStore(&otherUser);
    std::wstring opened;
    EXPECT_FALSE(COptionsImportTavik::OpenSecret(stored, opened));
    EXPECT_EQ(opened, L"");
}

TEST_F(TavikSecretTest, WithoutAKeyNothingIsStored)
{
    CNoKeyStore noKey;
    kez::utils::SetUserKeyStore(&noKey);
    // Starts as true so that the check below proves SealSecret sets the flag on failure. The
    // result is empty rather than the plain secret, so nothing unsealed can reach the registry
    // through it.
    bool sealed = true;
    EXPECT_EQ(COptionsImportTavik::SealSecret(L"secret", &sealed), L"");
    EXPECT_FALSE(sealed);
}

} // namespace
