// The names that file rows and log rows show, answered by the caches once installed.

#include "ServerDataTestSupport.h"

#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/ServerDataNames.h"
#include "base/abstractdata/SysApplicationNames.h"
#include "base/serverdata/VQZServerDataApplications.h"
#include "base/serverdata/VQZServerDataGroups.h"
#include "base/serverdata/VQZServerDataKeywords.h"
#include "base/serverdata/VQZServerDataNames.h"
#include "base/serverdata/VQZServerDataTypes.h"
#include "base/serverdata/VQZServerDataUsers.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint16_t kVQZServerDataNamesArchive = 257;

// The caches of one open archive, as the registry of per-server data would answer.
class ArchiveCaches : public IServerDataCaches
{
public:
    CVQZServerDataUsers* GetUsersCache(std::uint16_t id) const override
    {
        return id == kVQZServerDataNamesArchive ? &users : nullptr;
    }
    CVQZServerDataGroups* GetGroupsCache(std::uint16_t id) const override
    {
        return id == kVQZServerDataNamesArchive ? &groups : nullptr;
    }
    CVQZServerDataKeywords* GetKeywordsCache(std::uint16_t id) const override
    {
        return id == kVQZServerDataNamesArchive ? &keywords : nullptr;
    }
    CVQZServerDataTypes* GetTypesCache(std::uint16_t id) const override
    {
        return id == kVQZServerDataNamesArchive ? &types : nullptr;
    }
    CVQZServerDataApplications* GetApplicationsCache(std::uint16_t id) const override
    {
        return id == kVQZServerDataNamesArchive ? &applications : nullptr;
    }

    mutable CVQZServerDataUsers users{kVQZServerDataNamesArchive};
    mutable CVQZServerDataGroups groups{0};
    mutable CVQZServerDataKeywords keywords{kVQZServerDataNamesArchive};
    mutable CVQZServerDataTypes types{kVQZServerDataNamesArchive};
    mutable CVQZServerDataApplications applications{0};
};

class VQZServerDataNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SOpenArchiveTables tables;
        tables.m_mapUsers = {{2, "editor"}};
        tables.m_mapKeywords = {{3, "Sky"}};
        tables.m_mapTypes = {{20, "JPEG image"}};
        m_archives.Open(kVQZServerDataNamesArchive, tables);
        KezServerData::InstallServerDataNames(&m_caches);
    }
    void TearDown() override { KezServerData::InstallServerDataNames(nullptr); }

    kez::test::serverdata::FakeOpenArchives m_archives;
    ArchiveCaches m_caches;
};

TEST_F(VQZServerDataNamesTest, RowsShowTheCachedNames)
{
    const struct
    {
        const char* name;
        std::wstring shown;
        std::wstring expected;
    } cases[] = {
        {"type", KezAD::GetTypeName(kVQZServerDataNamesArchive, 20), L"JPEG image"},
        {"type 0", KezAD::GetTypeName(kVQZServerDataNamesArchive, 0), L"<No type!>"},
        {"unknown type", KezAD::GetTypeName(kVQZServerDataNamesArchive, 21), L"<21>"},
        {"type of an unknown server", KezAD::GetTypeName(kVQZServerDataNamesArchive + 1, 20), L"<20>"},
        {"user", KezAD::GetUserName(kVQZServerDataNamesArchive, 2), L"editor"},
        {"unknown user", KezAD::GetUserName(kVQZServerDataNamesArchive, 9), L""},
        {"keyword", KezAD::GetKeywordName(kVQZServerDataNamesArchive, 3), L"Sky"},
        {"keyword 0", KezAD::GetKeywordName(kVQZServerDataNamesArchive, 0), L"<No keyword!>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.name;
}

TEST_F(VQZServerDataNamesTest, ReferencesFollowTheCachedEntry)
{
    const KezAD::IServerDataNames* names = KezAD::GetServerDataNames();
    ASSERT_NE(names, nullptr);
    const ADpMT<std::wstring>* user = names->GetpUserName(kVQZServerDataNamesArchive, 2);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user, names->GetpUserName(kVQZServerDataNamesArchive, 2));
    EXPECT_EQ(names->GetpUserName(kVQZServerDataNamesArchive, 0), nullptr);
    const ADpMT<std::wstring>* group = names->GetpGroupName(kVQZServerDataNamesArchive, 12);
    ASSERT_NE(group, nullptr) << "an archive's groups are placeholders";
    EXPECT_EQ(*group->Get(), L"12");

    m_caches.users.OnModified(
        kVQZServerDataNamesArchive,
        *std::unique_ptr<CRowDbUser>(CVQZServerDataUsers::MakeLoadedRow(2, L"chief", L"", 0, true, 0)));
    EXPECT_EQ(*user->Get(), L"chief") << "the row's reference reads the new name";
}

TEST_F(VQZServerDataNamesTest, AlertRowsShowTheirApplicationsName)
{
    const CUUID application("49DEE533-C6FB-4837-9841B0BF403E0C89");
    CRowSysAlert alert(CUUID("11111111-2222-3333-4444555566667777"));
    alert.AddColumn<CUUID>(CRowSysAlert::eColApplicationID, application);
    ASSERT_NE(alert.AddApplicationName(kVQZServerDataNamesArchive), nullptr);
    const AD<CUUID> id(application);
    std::wstring text;
    EXPECT_EQ(alert.GetApplicationName(), KezAD::GetText(&id, text)) << "the placeholder of a cache without server";
}

} // namespace
