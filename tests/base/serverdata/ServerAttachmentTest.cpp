// Attaching a logged-in server to the server data and detaching it.

#include "ServerDataTestSupport.h"

#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/ServerReceivers.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ServerAttachmentTest : public kez::test::serverdata::ServerCachesFixture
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

    // Whether the connection holds the registrations of data, and which are active.
    void ExpectRegistered(CVQZServerData& data, bool registered)
    {
        bool active = false;
        EXPECT_EQ(m_server->IsRegistered(
                      static_cast<CKezDbIUpdateInDBEngineReceiver*>(&data.m_UpdateInDBEngineDistributor), &active),
                  registered);
        EXPECT_EQ(active, registered) << "the caches are active receivers of row changes";
        active = false;
        EXPECT_EQ(m_server->IsRegistered(static_cast<CKezDbIUserChangedReceiver*>(&data.m_ChangedUsersEtcDistributor),
                                         &active),
                  registered);
        EXPECT_EQ(active, registered) << "the users cache is an active receiver";
        EXPECT_EQ(m_server->IsRegistered(static_cast<CKezDbIMessageReceiver*>(&data.m_MessageDistributor)), registered);
    }

    std::unique_ptr<CVQZServersData> m_registry;
    CVQZServersData* m_previous = nullptr;
};

TEST_F(ServerAttachmentTest, AttachLoadsTheCachesAndRegistersTheDistributorsDetachUndoesIt)
{
    ASSERT_TRUE(KezServerData::AttachServer(*m_server, m_id));
    CVQZServerData* data = m_registry->GetServerData(m_id);
    ASSERT_NE(data, m_registry->GetServerData(0));
    EXPECT_EQ(data->GetUserId(), m_server->GetUser().GetID());
    EXPECT_NE(data->GetTimeStamp(), 0) << "the server's start time";
    EXPECT_NE(CVQZServersData::GetServerUserIdByName(m_id, L"Administrator"), 0);
    ExpectRegistered(*data, true);

    EXPECT_FALSE(KezServerData::AttachServer(*m_server, m_id)) << "an attached server is attached once";

    ASSERT_TRUE(KezServerData::DetachServer(*m_server, m_id));
    EXPECT_EQ(m_registry->GetServerData(m_id), m_registry->GetServerData(0));
    ExpectRegistered(*data, false);
    EXPECT_FALSE(KezServerData::DetachServer(*m_server, m_id)) << "nothing left to detach";
}

TEST_F(ServerAttachmentTest, RefusesIdsOfNoServerAndAMissingRegistry)
{
    for (const unsigned short id : {0, 255, 300})
        EXPECT_FALSE(KezServerData::AttachServer(*m_server, id)) << id;
    KezServerData::SetServersData(nullptr);
    EXPECT_FALSE(KezServerData::AttachServer(*m_server, m_id));
    EXPECT_FALSE(KezServerData::DetachServer(*m_server, m_id));
    KezServerData::SetServersData(m_registry.get());
    EXPECT_EQ(m_registry->GetServerData(m_id), m_registry->GetServerData(0));
}

class CMessageListener : public IVMessageReceiver
{
public:
    bool OnNotification(const std::uint16_t&, const SPara&) override { return true; }
};

class CKeywordListener : public IVKeywChangedReceiver
{
public:
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation&, const std::uint16_t&) override
    {
        return true;
    }
};

TEST_F(ServerAttachmentTest, LoadNameCachesLoadsTheFourCachesOfAnAttachedServerOnly)
{
    struct Case
    {
        const char* what;
        bool attached;
        bool loaded;
    };
    const Case cases[] = {
        {"not attached", false, false},
        {"attached", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.attached) {
            ASSERT_TRUE(KezServerData::AttachServer(*m_server, m_id));
        }
        EXPECT_EQ(KezServerData::LoadNameCaches(m_id), c.loaded);
        if (!c.attached)
            continue;
        CVQZServerData* data = m_registry->GetServerData(m_id);
        EXPECT_TRUE(data->m_Users.IsLoaded());
        EXPECT_TRUE(data->m_Groups.IsLoaded());
        EXPECT_TRUE(data->m_Keywords.IsLoaded());
        EXPECT_TRUE(data->m_Types.IsLoaded());
        EXPECT_TRUE(KezServerData::LoadNameCaches(m_id)) << "loaded ones stay loaded";
        ASSERT_TRUE(KezServerData::DetachServer(*m_server, m_id));
    }
}

TEST_F(ServerAttachmentTest, ReceiversJoinAndLeaveTheSetsOfTheServersDistributors)
{
    using KezServerData::EReceiverSet;
    ASSERT_TRUE(KezServerData::AttachServer(*m_server, m_id));
    CVQZServerData* data = m_registry->GetServerData(m_id);
    CMessageListener messages;
    CKeywordListener keywords;
    const unsigned short id = m_id;
    std::size_t active = 0;

    EXPECT_TRUE(KezServerData::AddReceiver(EReceiverSet::Message, &id, &messages, true, &active, false));
    EXPECT_EQ(active, 1u);
    EXPECT_FALSE(KezServerData::AddReceiver(EReceiverSet::Message, &id, &messages, true, &active, false))
        << "a receiver joins a set once";
    EXPECT_TRUE(KezServerData::AddReceiver(EReceiverSet::Message, &id, &messages, true, &active, true))
        << "unless the caller only wants it there";
    EXPECT_TRUE(KezServerData::AddReceiver(EReceiverSet::KeywChanged, &id, &keywords, false, &active, false));
    EXPECT_TRUE(data->m_ChangedUsersEtcDistributor.GetKeywordsSet()->IsReceiverRegistered(&keywords));
    EXPECT_FALSE(data->m_ChangedUsersEtcDistributor.GetUsersSet()->IsReceiverRegistered(&keywords));

    EXPECT_TRUE(KezServerData::RemoveReceiver(EReceiverSet::Message, &id, &messages, &active));
    EXPECT_EQ(active, 0u);
    EXPECT_FALSE(KezServerData::RemoveReceiver(EReceiverSet::Message, &id, &messages, &active));
    EXPECT_TRUE(KezServerData::RemoveReceiver(EReceiverSet::KeywChanged, &id, &keywords, nullptr));

    const unsigned short unknown = 17;
    EXPECT_FALSE(KezServerData::AddReceiver(EReceiverSet::Message, &unknown, &messages, true, nullptr, false));
    EXPECT_FALSE(KezServerData::AddReceiver(EReceiverSet::Message, nullptr, &messages, true, nullptr, false));
    EXPECT_TRUE(KezServerData::DetachServer(*m_server, m_id));
}

} // namespace
