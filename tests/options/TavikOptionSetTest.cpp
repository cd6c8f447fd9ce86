/*
 * Checks how COptionsImportTavik reads its options from the registry and writes them back:
 * defaults, exact value names, typed reads and partial writes. One table of ids, value names and
 * default texts drives both the load test and the full write test. The tests build a set on
 * HKEY_CURRENT_USER, load or write it, and then compare the set or the stored values with what is
 * expected; the log folder's choice is tested through static functions without a set.
 */
#include "OptionsTestSupport.h"
#include "options/OptionsImportTavik.h"

#include "platform/singles/OSPath.h"

#include <gtest/gtest.h>

namespace {

class TavikOptionSetTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring Key() { return KeyPath(L"\\options\\import\\tavik"); }
};

struct TavikOption
{
    unsigned int id;
    const wchar_t* name;
    std::wstring defaultText;
};

// An option added to the set needs a row here too: the tests compare the size of this table, nine
// rows, with the column count and with the number of values written.
std::vector<TavikOption> TavikOptions()
{
    return {{COptionsImportTavik::idLogBaseDir, L"LogBaseDir", COptionsImportTavik::GetDefaultLogBaseDir()},
            {COptionsImportTavik::idHost, L"Host", L""},
            {COptionsImportTavik::idProtocol, L"Protocol", L"TCP"},
            {COptionsImportTavik::idService, L"Service", L"DADAZUV"},
            {COptionsImportTavik::idPort, L"Port", L"1521"},
            {COptionsImportTavik::idUser, L"User", L""},
            {COptionsImportTavik::idPwd, L"Pwd", L""},
            {COptionsImportTavik::idConnString, L"ConnString", L""},
            {COptionsImportTavik::idUseConnString, L"UseConnString", L"No"}};
}

TEST_F(TavikOptionSetTest, EmptyRegistryGivesTheDefaults)
{
    COptionsImportTavik set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_EQ(set.GetKeyPath(), Key());
    EXPECT_EQ(set.GetRootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(set.GetColumnCount(), TavikOptions().size());
    for (const TavikOption& o : TavikOptions())
        EXPECT_EQ(TextOf(set, o.id), o.defaultText) << o.id;
    // The same options read as typed values: the text "1521" becomes the number 1521 and "No"
    // becomes false.
    EXPECT_EQ(set.GetValue<unsigned int>(COptionsImportTavik::idPort), 1521u);
    EXPECT_FALSE(set.GetValue<bool>(COptionsImportTavik::idUseConnString));
    // A load from a missing key succeeds on defaults alone and must not create the key.
    EXPECT_FALSE(KeyExists(Key()));
}

TEST_F(TavikOptionSetTest, WritesUnderTheExactValueNames)
{
    COptionsImportTavik set(HKEY_CURRENT_USER);
    // With no set to compare against, all options are stored, including those still at their
    // default.
    EXPECT_TRUE(set.LockAndWrite(nullptr));
    EXPECT_EQ(CountValues(Key()), TavikOptions().size());
    for (const TavikOption& o : TavikOptions())
        EXPECT_EQ(ReadStored(Key(), o.name), o.defaultText) << o.id;
}

TEST_F(TavikOptionSetTest, StoredValuesWinOverTheDefaults)
{
    // Values go in before the load. Protocol is left out on purpose, so it must still give its
    // default beside the stored ones.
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

TEST_F(TavikOptionSetTest, WithoutALocalFolderTheRoamingOneIsTaken)
{
    EXPECT_EQ(COptionsImportTavik::PickLogBaseDir(L"/l/", L"/r/"), L"/l/");
    EXPECT_EQ(COptionsImportTavik::PickLogBaseDir(L"", L"/r/"), L"/r/");
    EXPECT_EQ(COptionsImportTavik::PickLogBaseDir(L"", L""), L"");
}

TEST_F(TavikOptionSetTest, EditedCopyWritesOnlyItsChanges)
{
    COptionsImportTavik current(HKEY_CURRENT_USER);
    current.LockAndLoad();
    COptionsImportTavik edited(current);
    edited.SetOptionValue<std::wstring>(COptionsImportTavik::idUser, L"reader");
    edited.SetOptionValue<bool>(COptionsImportTavik::idUseConnString, true);
    // Only what differs from current is stored, two values here. The write also brings current up
    // to date, so it returns the new user below.
    EXPECT_TRUE(edited.LockAndWrite(&current));
    EXPECT_EQ(CountValues(Key()), 2u);
    EXPECT_EQ(ReadStored(Key(), L"User"), L"reader");
    EXPECT_EQ(ReadStored(Key(), L"UseConnString"), L"Yes");
    EXPECT_EQ(current.GetOptionString(COptionsImportTavik::idUser), L"reader");
}

} // namespace
