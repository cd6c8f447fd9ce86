// The registry of per-server data, the per-server object and the read accessors.

#include "ServerDataTestSupport.h"

#include "base/serverdata/VQZServersData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using NameMap = CVQZServersData::NameMap;

constexpr unsigned short kVQZServersDataArchive = 300;

template <class T> std::wstring DefaultText(const T& value)
{
    const AD<T> holder(value);
    std::wstring text;
    return KezAD::GetText(&holder, text);
}

SArchiveProperties Properties()
{
    SArchiveProperties properties;
    properties.m_usUserId = 2;
    return properties;
}

SOpenArchiveTables Tables(const std::string& typeName)
{
    SOpenArchiveTables tables;
    tables.m_mapUsers = {{2, "editor"}, {4, "editor"}};
    tables.m_mapKeywords = {{3, "Sky"}};
    tables.m_mapTypes = {{20, typeName}};
    return tables;
}

class VQZServersDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_archives.Open(kVQZServersDataArchive, Tables("JPEG image"));
        m_registry = std::make_unique<CVQZServersData>();
        m_previous = KezServerData::SetServersData(m_registry.get());
    }
    void TearDown() override
    {
        KezServerData::SetServersData(m_previous);
        m_registry.reset();
    }

    kez::test::serverdata::FakeOpenArchives m_archives;
    std::unique_ptr<CVQZServersData> m_registry;
    CVQZServersData* m_previous = nullptr;
};

TEST_F(VQZServersDataTest, IdsWithoutEntryGiveTheDefaultData)
{
    CVQZServerData* fallback = m_registry->GetServerData(0);
    ASSERT_NE(fallback, nullptr);
    for (unsigned short id : {0, 7, 255, 256, 301})
        EXPECT_EQ(m_registry->GetServerData(id), fallback) << id;
    EXPECT_EQ(fallback->GetIndex(), 0);
    EXPECT_FALSE(m_registry->AddServer(255, DBVERSION(), 0, 0));
    EXPECT_FALSE(m_registry->AddServer(256, Properties(), 0xFF));
    EXPECT_FALSE(m_registry->RemoveServer(255));
    EXPECT_FALSE(m_registry->RemoveServer(9));
    EXPECT_EQ(m_registry->ProcessOnIdle(0), FALSE);
}

TEST_F(VQZServersDataTest, ArchiveEntryIsPausedUntilItsRefreshAndServesItsTables)
{
    EXPECT_TRUE(m_registry->AddServer(kVQZServersDataArchive, Properties(), 0xFF));
    CVQZServerData* archive = m_registry->GetServerData(kVQZServersDataArchive);
    ASSERT_NE(archive, m_registry->GetServerData(0));
    EXPECT_EQ(archive->GetIndex(), 0);
    EXPECT_EQ(archive->GetUserId(), 2);
    EXPECT_EQ(archive->m_Users.GetServerId(), kVQZServersDataArchive);
    EXPECT_EQ(archive->m_Types.GetServerId(), kVQZServersDataArchive);
    EXPECT_EQ(archive->m_Keywords.GetServerId(), kVQZServersDataArchive);
    EXPECT_EQ(archive->m_Groups.GetServerId(), 0);
    EXPECT_EQ(archive->m_Alerts.GetServerId(), 0);
    EXPECT_TRUE(archive->IsPaused());
    EXPECT_EQ(archive->ProcessAllNotificationQueuesOnIdle(0), FALSE);

    EXPECT_TRUE(m_registry->AddServer(kVQZServersDataArchive, Properties(), 0));
    EXPECT_FALSE(archive->IsPaused());
    EXPECT_TRUE(archive->m_Types.IsLoaded());
    EXPECT_EQ(CVQZServersData::GetTypeName(kVQZServersDataArchive, 20), L"JPEG image");

    // A new reading with a changed type table: only the caches of the changed tables read again.
    m_archives.Open(kVQZServersDataArchive, Tables("JPEG picture"));
    const auto* keyword = archive->m_Keywords.FindKeyword(3);
    EXPECT_TRUE(m_registry->AddServer(kVQZServersDataArchive, Properties(), CVQZServersData::kChangedTypes));
    EXPECT_EQ(CVQZServersData::GetTypeName(kVQZServersDataArchive, 20), L"JPEG picture");
    EXPECT_EQ(archive->m_Keywords.FindKeyword(3), keyword);
    EXPECT_FALSE(m_registry->RemoveServer(kVQZServersDataArchive)) << "archives stay until the registry ends";
}

TEST_F(VQZServersDataTest, AccessorsAnswerForEveryKindOfId)
{
    m_registry->AddServer(kVQZServersDataArchive, Properties(), 0xFF);
    const struct
    {
        const char* name;
        std::wstring answer;
        std::wstring expected;
    } cases[] = {
        {"user", CVQZServersData::GetUserName(kVQZServersDataArchive, 2), L"editor"},
        {"user 0", CVQZServersData::GetUserName(kVQZServersDataArchive, 0), L""},
        {"full name 0", CVQZServersData::GetUserFullName(kVQZServersDataArchive, 0), L""},
        {"unknown user", CVQZServersData::GetUserName(kVQZServersDataArchive, 1234),
         L"<" + DefaultText<unsigned short>(1234) + L">"},
        {"group 0", CVQZServersData::GetGroupName(kVQZServersDataArchive, 0), L"<No group!>"},
        {"archive group", CVQZServersData::GetGroupName(kVQZServersDataArchive, 12), L"12"},
        {"keyword", CVQZServersData::GetKeywordName(kVQZServersDataArchive, 3), L"Sky"},
        {"keyword 0", CVQZServersData::GetKeywordName(kVQZServersDataArchive, 0), L"<No keyword!>"},
        {"type 0", CVQZServersData::GetTypeName(kVQZServersDataArchive, 0), L"<No type!>"},
        {"unknown type", CVQZServersData::GetTypeName(kVQZServersDataArchive, 21), L"<21>"},
        {"type of the default data", CVQZServersData::GetTypeName(0, 21), L"21"},
        {"type of server 255", CVQZServersData::GetTypeName(255, 21), L"21"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.name;

    EXPECT_EQ(CVQZServersData::GetServerUserIdByName(kVQZServersDataArchive, L"editor"), 2)
        << "the lowest id of a shared name";
    EXPECT_EQ(CVQZServersData::GetServerUserIdByName(kVQZServersDataArchive, L"Editor"), 0);
    EXPECT_EQ(CVQZServersData::GetServerTypeIdByName(0, L"21"), 0);
    NameMap names{{1, L"kept"}};
    CVQZServersData::GetUserNames(0, &names);
    EXPECT_TRUE(names.empty());
    CVQZServersData::GetKeywordNames(kVQZServersDataArchive, &names);
    EXPECT_EQ(names, (NameMap{{3, L"Sky"}}));

    bool found = true;
    EXPECT_FALSE(CVQZServersData::IsUserActive(kVQZServersDataArchive, CVRowDbUserPrimaryKey(0), &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(CVQZServersData::GetUserRights(kVQZServersDataArchive, CVRowDbUserPrimaryKey(2), &found), 65535);
    EXPECT_TRUE(found);
    EXPECT_TRUE(CVQZServersData::IsUserActive(kVQZServersDataArchive, CVRowDbUserPrimaryKey(2), nullptr));
    EXPECT_EQ(CVQZServersData::GetpUserName(kVQZServersDataArchive, CVRowDbUserPrimaryKey(9)), nullptr);
    ASSERT_NE(CVQZServersData::GetpKeywordName(kVQZServersDataArchive, CVRowDbKeywordPrimaryKey(3)), nullptr);

    const CUUID application("49DEE533-C6FB-4837-9841B0BF403E0C89");
    EXPECT_EQ(CVQZServersData::GetApplicationName(kVQZServersDataArchive, application), DefaultText(application))
        << "an archive's applications are placeholders";
    const CVRowSysAlertPrimaryKey alert(application, 3);
    EXPECT_EQ(CVQZServersData::GetAlertSubject(0, alert), DefaultText(application) + L" / 3");
}

class VQZServersDataServerTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    void SetUp() override
    {
        ServerCachesFixture::SetUp();
        m_registry = std::make_unique<CVQZServersData>();
        m_previous = KezServerData::SetServersData(m_registry.get());
    }
    void TearDown() override
    {
        KezServerData::SetServersData(m_previous);
        m_registry.reset();
        ServerCachesFixture::TearDown();
    }

    std::unique_ptr<CVQZServersData> m_registry;
    CVQZServersData* m_previous = nullptr;
};

TEST_F(VQZServersDataServerTest, AttachingRegistersTheCachesAndDetachingRemovesThem)
{
    ASSERT_TRUE(m_registry->AddServer(m_id, m_server->GetServerVersion(false), 42, 1));
    CVQZServerData* data = m_registry->GetServerData(m_id);
    ASSERT_NE(data, m_registry->GetServerData(0));
    EXPECT_EQ(data->GetTimeStamp(), 42);
    EXPECT_EQ(data->m_UpdateInDBEngineDistributor.GetNumberOfActiveReceivers(), 4u);
    EXPECT_EQ(data->m_ChangedUsersEtcDistributor.GetUsersSet()->GetNumberOfActiveReceivers(), 1u);
    EXPECT_EQ(data->m_ChangedUsersEtcDistributor.GetKeywordsSet()->GetNumberOfActiveReceivers(), 1u);
    EXPECT_EQ(data->m_MessageDistributor.GetNumberOfReceivers(), 0u);

    EXPECT_FALSE(m_registry->AddServer(m_id, m_server->GetServerVersion(false), 42, 1))
        << "an attached server is only loaded";
    EXPECT_TRUE(data->m_Users.IsLoaded());
    EXPECT_TRUE(data->m_Alerts.IsLoaded());
    EXPECT_EQ(data->m_UpdateInDBEngineDistributor.GetNumberOfActiveReceivers(), 4u) << "nothing attached twice";
    EXPECT_NE(CVQZServersData::GetServerUserIdByName(m_id, L"Administrator"), 0);

    EXPECT_TRUE(m_registry->RemoveServer(m_id));
    EXPECT_EQ(m_registry->GetServerData(m_id), m_registry->GetServerData(0));
    EXPECT_EQ(data->m_UpdateInDBEngineDistributor.GetNumberOfReceivers(), 0u);
    EXPECT_EQ(data->m_ChangedUsersEtcDistributor.GetUsersSet()->GetNumberOfReceivers(), 0u);
    EXPECT_TRUE(data->m_Users.IsLoaded()) << "an object taken out stays usable";
    EXPECT_FALSE(m_registry->RemoveServer(m_id));
}

} // namespace
