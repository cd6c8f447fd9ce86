#include "OptionsTestSupport.h"
#include "base/options/OptionsImportTavik.h"

#include "base/platform/singles/OSPath.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(edited.LockAndWrite(&current));
    EXPECT_EQ(CountValues(Key()), 2u);
    EXPECT_EQ(ReadStored(Key(), L"User"), L"reader");
    EXPECT_EQ(ReadStored(Key(), L"UseConnString"), L"Yes");
    EXPECT_EQ(current.GetOptionString(COptionsImportTavik::idUser), L"reader");
}

} // namespace
