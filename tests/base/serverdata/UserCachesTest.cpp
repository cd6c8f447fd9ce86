// The users, groups, keywords and types caches of a connected server: loads, look-ups by id
// and by name, and the change handling that keeps them current.

#include "ServerDataTestSupport.h"

#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/serverdata/DbObjectRows.h"
#include "base/serverdata/VQZServerDataGroups.h"
#include "base/serverdata/VQZServerDataKeywords.h"
#include "base/serverdata/VQZServerDataTypes.h"
#include "base/serverdata/VQZServerDataUsers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using NameMap = std::map<unsigned short, std::wstring>;

// Every announcement of the users cache, as "kind id value".
class RecordingUsersReceiver : public CVQZServerDataUsersUpdateReceiver
{
public:
    bool WantsNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return wantsNames; }
    bool WantsFullNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
    bool WantsGroupChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
    bool WantsActiveChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
    bool WantsRightsChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
    bool WantsDeleted(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
    bool WantsAdded(const std::uint16_t&) override { return wantsAdded; }
    void OnNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey& key, const std::wstring* name) override
    {
        Note(L"name", key, *name);
    }
    void OnFullNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey& key, const std::wstring* name) override
    {
        Note(L"fullname", key, *name);
    }
    void OnGroupChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey& key, const unsigned short* group) override
    {
        Note(L"group", key, std::to_wstring(*group));
    }
    void OnActiveChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey& key, const bool* active) override
    {
        Note(L"active", key, *active ? L"true" : L"false");
    }
    void OnRightsChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey& key, const unsigned short* rights) override
    {
        Note(L"rights", key, std::to_wstring(*rights));
    }
    void OnDeleted(const std::uint16_t&, const CVRowBaseForPrimaryKey& key) override { Note(L"deleted", key, L""); }
    void OnAdded(const std::uint16_t&, const CRowDbUser& row) override
    {
        events.push_back(L"added " + std::to_wstring(row.GetId()));
    }

    void Note(const std::wstring& kind, const CVRowBaseForPrimaryKey& key, const std::wstring& value)
    {
        events.push_back(kind + L" " + std::to_wstring(key.GetColumn<unsigned short>(1)) + L" " + value);
    }

    bool wantsNames = true;
    bool wantsAdded = true;
    std::vector<std::wstring> events;
};

class UserCachesTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    void SetUp() override
    {
        ServerCachesFixture::SetUp();
        m_group = CVDBGroupTable(m_server.get()).Add(0, "Editors", 0x30, true);
        ASSERT_NE(m_group, 0u);
        m_user = CVDBUserTable(m_server.get()).Add("jdoe", "pw secret", 0x12345, m_group, "Jane Doe", true, 0);
        ASSERT_NE(m_user, 0);
        m_keyword = CVDBKeywordTable(m_server.get()).Add("Sky", 0);
        ASSERT_NE(m_keyword, 0);
    }

    unsigned short Id() const { return static_cast<unsigned short>(m_user); }

    unsigned m_group = 0;
    int m_user = 0;
    std::int16_t m_keyword = 0;
};

TEST_F(UserCachesTest, LoadedCachesAnswerByIdAndByName)
{
    CVQZServerDataUsers users(m_id);
    CVQZServerDataGroups groups(m_id);
    CVQZServerDataKeywords keywords(m_id);
    CVQZServerDataTypes types(m_id);

    EXPECT_EQ(users.GetUserIdByName(L"jdoe"), Id());
    EXPECT_NE(users.GetUserIdByName(L"Administrator"), 0);
    EXPECT_EQ(users.GetUserIdByName(L"JDOE"), 0);
    EXPECT_EQ(groups.GetGroupIdByName(L"Editors"), m_group);
    EXPECT_EQ(keywords.GetKeywordIdByName(L"Sky"), m_keyword);
    EXPECT_TRUE(users.IsLoaded() && groups.IsLoaded() && keywords.IsLoaded());

    const CVRowDbUserData* user = users.FindUser(Id());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetFullName(), L"Jane Doe");
    EXPECT_EQ(user->GetGroupId(), m_group);
    EXPECT_TRUE(user->IsActive());
    EXPECT_EQ(user->GetRights(), 0x2345) << "rights keep their low 16 bits";
    EXPECT_EQ(users.FindUser(999), nullptr) << "a loaded cache does not ask the server";

    // Types: whatever the server enumerates, the cache holds the same.
    NameMap expected;
    for (int id = m_server->GetNextFileType(0); id > 0; id = m_server->GetNextFileType(id)) {
        const std::string name = m_server->GetFileType(id);
        if (!name.empty())
            expected[static_cast<unsigned short>(id)] = kez::utils::FromUtf8(name);
    }
    NameMap names;
    types.GetTypeNames(&names);
    EXPECT_EQ(names, expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(types.GetTypeIdByName(expected.begin()->second), expected.begin()->first);
}

TEST_F(UserCachesTest, CacheThatIsNotLoadedFetchesSingleObjects)
{
    CVQZServerDataUsers users(m_id);
    CVQZServerDataKeywords keywords(m_id);
    const CVRowDbUserData* user = users.FindUser(Id());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetName(), L"jdoe");
    EXPECT_EQ(users.FindUser(Id()), user);
    EXPECT_EQ(users.FindUser(999), nullptr);
    EXPECT_FALSE(users.IsLoaded());
    ASSERT_NE(keywords.FindKeyword(m_keyword), nullptr);
    EXPECT_EQ(keywords.FindKeyword(m_keyword)->GetName(), L"Sky");
}

TEST_F(UserCachesTest, CacheOfAServerThatIsGoneFailsAndSaysSo)
{
    CVQZServerDataUsers users(m_id + 1);
    EXPECT_EQ(users.GetUserIdByName(L"jdoe"), 0);
    EXPECT_EQ(users.GetLoadState(), CVQZServerDataBase::eLoadFailed);
}

// One change of the users cache and what it leaves and announces.
struct SUserChange
{
    const char* name;
    SVChangedUsersEtc::EOperation operation;
    bool knownId;
    std::wstring newName;
    std::wstring newFullName;
    unsigned short newGroup;             // 0: the user's own
    std::vector<std::wstring> announced; // "%" stands for the user's id
    std::wstring nameAfter;              // empty: the user is gone
};

TEST_F(UserCachesTest, EachKindOfChangeIsAppliedAndAnnounced)
{
    const std::vector<SUserChange> changes = {
        {"rename", SVChangedUsersEtc::eModified, true, L"jane", L"Jane Doe", 0, {L"name % jane"}, L"jane"},
        {"full name only",
         SVChangedUsersEtc::eModified,
         true,
         L"jdoe",
         L"Jane M. Doe",
         0,
         {L"fullname % Jane M. Doe"},
         L"jdoe"},
        {"group", SVChangedUsersEtc::eModified, true, L"jdoe", L"Jane Doe", 5, {L"group % 5"}, L"jdoe"},
        {"nothing changed", SVChangedUsersEtc::eModified, true, L"jdoe", L"Jane Doe", 0, {}, L"jdoe"},
        {"unknown user modified", SVChangedUsersEtc::eModified, false, L"x", L"x", 0, {}, L"jdoe"},
        {"added again", SVChangedUsersEtc::eAdded, true, L"other", L"Other", 0, {}, L"jdoe"},
        {"deleted", SVChangedUsersEtc::eDeleted, true, L"", L"", 0, {L"deleted % "}, L""},
        {"unknown user deleted", SVChangedUsersEtc::eDeleted, false, L"", L"", 0, {}, L"jdoe"},
    };
    for (const SUserChange& change : changes) {
        SCOPED_TRACE(change.name);
        CVQZServerDataUsers users(m_id);
        RecordingUsersReceiver receiver;
        users.AddReceiver(&receiver, true);
        users.GetUserNames(nullptr);
        const unsigned short id = change.knownId ? Id() : 999;
        EXPECT_TRUE(users.IsNotificationWanted(m_id, change.operation, id));

        if (change.operation == SVChangedUsersEtc::eDeleted) {
            users.OnDeleted(m_id, CVRowDbUserPrimaryKey(id));
        } else {
            std::unique_ptr<CRowDbUser> row(CVQZServerDataUsers::MakeLoadedRow(
                id, change.newName, change.newFullName, change.newGroup ? change.newGroup : m_group, true, 0x2345));
            if (change.operation == SVChangedUsersEtc::eAdded)
                users.OnAdded(m_id, *row);
            else
                users.OnModified(m_id, *row);
        }

        std::vector<std::wstring> expected;
        for (std::wstring text : change.announced) {
            text.replace(text.find(L'%'), 1, std::to_wstring(Id()));
            expected.push_back(text);
        }
        EXPECT_EQ(receiver.events, expected);
        const CVRowDbUserData* user = users.FindUser(Id());
        EXPECT_EQ(user ? user->GetName() : std::wstring(), change.nameAfter);
        users.RemoveReceiver(&receiver);
    }
}

TEST_F(UserCachesTest, CacheThatIsNotLoadedTakesAdditionsOnlyForItsSubscribers)
{
    CVQZServerDataUsers users(m_id);
    EXPECT_FALSE(users.IsNotificationWanted(m_id, SVChangedUsersEtc::eAdded, 77));
    EXPECT_FALSE(users.IsNotificationWanted(m_id, SVChangedUsersEtc::eModified, Id()));
    EXPECT_FALSE(users.IsNotificationWanted(m_id, SVChangedUsersEtc::eLoggedIn, Id()));

    RecordingUsersReceiver receiver;
    users.AddReceiver(&receiver, true);
    EXPECT_TRUE(users.IsNotificationWanted(m_id, SVChangedUsersEtc::eAdded, 77));
    std::unique_ptr<CRowDbUser> row(CVQZServerDataUsers::MakeLoadedRow(77, L"new", L"New", 0, true, 1));
    users.OnAdded(m_id, *row);
    EXPECT_EQ(receiver.events, std::vector<std::wstring>{L"added 77"});
    ASSERT_NE(users.FindUser(77), nullptr);
    EXPECT_TRUE(users.IsNotificationWanted(m_id, SVChangedUsersEtc::eModified, 77)) << "now it is cached";
    EXPECT_FALSE(users.IsNotificationWanted(m_id, SVChangedUsersEtc::eLoggedOut, 77));
    EXPECT_FALSE(users.IsLoaded());

    users.SetReceiverActive(&receiver, false);
    EXPECT_FALSE(users.IsNotificationWanted(m_id, SVChangedUsersEtc::eAdded, 78));
    users.RemoveReceiver(&receiver);
}

TEST_F(UserCachesTest, RenameOnOneServerLeavesTheSharedNameOfAnotherAlone)
{
    CVQZServerDataKeywords first(m_id);
    CVQZServerDataKeywords second(0);
    first.GetKeywordNames(nullptr);
    std::unique_ptr<CRowDbKeyword> sky(new CRowDbKeyword(5, L"Sky"));
    bool present = false;
    ASSERT_TRUE(second.AddRow(KezServerData::KeyOfId(5), *sky, present));
    const ADpMT<std::wstring>* other = second.FindKeyword(5)->GetpName();
    EXPECT_EQ(first.FindKeyword(m_keyword)->GetpName()->Get(), other->Get());

    first.OnModified(m_id, CRowDbKeyword(static_cast<unsigned short>(m_keyword), L"Heaven"));
    EXPECT_EQ(first.FindKeyword(m_keyword)->GetName(), L"Heaven");
    EXPECT_EQ(*other->Get(), L"Sky");
}

TEST_F(UserCachesTest, GroupChangesAreAppliedAndAnnouncedColumnByColumn)
{
    struct SRecorder : CVQZServerDataGroupsUpdateReceiver
    {
        bool WantsNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
        bool WantsActiveChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
        bool WantsAdded(const std::uint16_t&) override { return true; }
        void OnNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey&, const std::wstring* name) override
        {
            events.push_back(L"name " + *name);
        }
        void OnActiveChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey&, const bool* active) override
        {
            events.push_back(*active ? L"active" : L"inactive");
        }
        void OnAdded(const std::uint16_t&, const CRowDbGroup& row) override { events.push_back(L"added"); }
        std::vector<std::wstring> events;
    } receiver;
    CVQZServerDataGroups groups(m_id);
    groups.AddReceiver(&receiver, true);
    groups.GetGroupNames(nullptr);
    const auto id = static_cast<unsigned short>(m_group);

    std::unique_ptr<CRowDbGroup> again(CVQZServerDataGroups::MakeLoadedRow(id, L"Other", true, 0x30));
    groups.OnAdded(m_id, *again);
    EXPECT_EQ(groups.FindGroup(id)->GetName(), L"Editors") << "an added group that is cached keeps its name";
    std::unique_ptr<CRowDbGroup> changed(CVQZServerDataGroups::MakeLoadedRow(id, L"Writers", false, 0x30));
    groups.OnModified(m_id, *changed);
    EXPECT_EQ(receiver.events, (std::vector<std::wstring>{L"name Writers", L"inactive"}));
    EXPECT_EQ(groups.GetGroupIdByName(L"Writers"), id);
    groups.RemoveReceiver(&receiver);
}

} // namespace
