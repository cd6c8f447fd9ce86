#include "gui/serverdiff/usersettings/UserSettingsUserMapping.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using kez::serverdiff::CUserSettingsUserMapping;
using kez::serverdiff::IUserSettingsServers;
using kez::serverdiff::SUserSettingsGroup;
using kez::serverdiff::SUserSettingsUser;
using kez::test::MessageBoxResponder;

namespace {

constexpr std::uint16_t kSource = 1;
constexpr std::uint16_t kTarget = 2;
constexpr int kAlways = XMB_CHECKBOX_CHECKED;

// Two servers as the mapping sees them: users and groups by id, and what was created.
class FakeServers : public IUserSettingsServers
{
public:
    struct SServer
    {
        std::map<std::uint16_t, SUserSettingsUser> users;
        std::map<std::uint16_t, SUserSettingsGroup> groups;
    };

    bool HasConnection(std::uint16_t server) override { return connected.count(server) != 0; }
    std::wstring GetDisplayName(std::uint16_t server) override { return server == kSource ? L"Left" : L"Right"; }
    std::optional<SUserSettingsUser> GetUser(std::uint16_t server, std::uint16_t userId) override
    {
        const auto& users = servers[server].users;
        const auto found = users.find(userId);
        return found == users.end() ? std::nullopt : std::optional(found->second);
    }
    std::uint16_t GetUserIdByName(std::uint16_t server, const std::wstring& name) override
    {
        for (const auto& [id, user] : servers[server].users) {
            if (user.hasName && user.name == name)
                return id;
        }
        return 0;
    }
    std::optional<SUserSettingsGroup> GetGroup(std::uint16_t server, std::uint16_t groupId) override
    {
        const auto& groups = servers[server].groups;
        const auto found = groups.find(groupId);
        return found == groups.end() ? std::nullopt : std::optional(found->second);
    }
    std::uint16_t GetGroupIdByName(std::uint16_t server, const std::wstring& name) override
    {
        for (const auto& [id, group] : servers[server].groups) {
            if (group.name == name)
                return id;
        }
        return 0;
    }
    unsigned AddGroup(std::uint16_t server, const SUserSettingsGroup& group) override
    {
        groupsAdded.push_back(group.id);
        if (!groupsCanBeAdded)
            return 0;
        servers[server].groups[group.id] = group;
        return group.id;
    }
    int AddUserWithSourcePassword(std::uint16_t, std::uint16_t target, const SUserSettingsUser& user,
                                  std::uint16_t targetGroup) override
    {
        usersAdded.push_back({user.id, targetGroup});
        if (!usersCanBeAdded)
            return 0;
        SUserSettingsUser added = user;
        added.groupId = targetGroup;
        servers[target].users[user.id] = added;
        return user.id;
    }

    std::map<std::uint16_t, SServer> servers;
    std::set<std::uint16_t> connected{kSource, kTarget};
    bool groupsCanBeAdded = true;
    bool usersCanBeAdded = true;
    std::vector<std::uint16_t> groupsAdded;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> usersAdded; // user id, target group
};

SUserSettingsUser User(std::uint16_t id, const std::wstring& name, std::uint16_t group = 3)
{
    SUserSettingsUser user;
    user.id = id;
    user.name = name;
    user.groupId = group;
    return user;
}

// The source: anna (5, group "Artists" 3), a row 7 without a name, bob (8) with an empty name.
// The target: anna as 9, carl as 6 (also on the source as 6), groups "Users" 2 and maybe
// "Artists" as 4.
FakeServers MakeServers(bool artistsOnTarget = true)
{
    FakeServers servers;
    auto& source = servers.servers[kSource];
    source.users[5] = User(5, L"anna");
    SUserSettingsUser noName = User(7, L"");
    noName.hasName = false;
    source.users[7] = noName;
    source.users[8] = User(8, L"");
    source.users[6] = User(6, L"carl");
    source.users[10] = User(10, L"dora");
    source.users[11] = User(11, L"emil", 12);
    source.groups[3] = {3, L"Artists", 0, true};
    auto& target = servers.servers[kTarget];
    target.users[9] = User(9, L"anna", 2);
    target.users[6] = User(6, L"carl", 2);
    target.groups[2] = {2, L"Users", 0, true};
    if (artistsOnTarget)
        target.groups[4] = {4, L"Artists", 0, true};
    return servers;
}

TEST(SDUserSettingsMapping, AnswersOfTheUserQuestionsAsATable)
{
    struct SCase
    {
        const char* label;
        std::uint16_t user;
        std::vector<int> answers;
        std::uint16_t expected;
        std::vector<std::wstring> boxes; // the start of each box's text
        bool artistsOnTarget = true;
        bool connected = true;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> usersAdded = {};
        std::vector<std::uint16_t> groupsAdded = {};
    };
    const std::wstring differentId = L"The user 'anna' exists on 'Right' with a different user id (id=9)!";
    const std::wstring missingName = L"Failed to get name for user with id <7> on server 'Left'!";
    const std::wstring missingDora = L"The user 'dora' (id=10) does not exist on server 'Right'.";
    const std::vector<SCase> cases = {
        {"same name and id", 6, {}, 6, {}},
        {"other id, continue", 5, {IDYES}, 9, {differentId}},
        {"other id, skip", 5, {IDNO}, 0, {differentId}},
        {"other id, box closed", 5, {IDCANCEL}, 0, {differentId}},
        {"no name, copy settings", 7, {IDYES}, 7, {missingName}},
        {"no name, skip", 7, {IDNO}, 0, {missingName}},
        {"no source row, copy settings", 30, {IDYES}, 30, {L"Failed to get name for user with id <30>"}},
        {"empty name stands for its id, missing there",
         8,
         {IDNO},
         8,
         {L"The user '' (id=8) does not exist on server 'Right'."}},
        {"missing, continue without user", 10, {IDNO}, 10, {missingDora}},
        {"missing, skip", 10, {IDCANCEL}, 0, {missingDora}},
        {"missing, create in the group found by name", 10, {IDYES}, 10, {missingDora}, true, true, {{10, 4}}},
        {"missing, create with its group first", 10, {IDYES}, 10, {missingDora}, false, true, {{10, 3}}, {3}},
        {"missing, source group missing",
         11,
         {IDYES},
         0,
         {L"The user 'emil' (id=11)", CUserSettingsUserMapping::kNoSourceGroup}},
        {"no connection", 5, {}, 0, {}, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        FakeServers servers = MakeServers(c.artistsOnTarget);
        if (!c.connected)
            servers.connected.erase(kTarget);
        MessageBoxResponder responder(IDOK);
        for (const int answer : c.answers)
            responder.QueueAnswer(answer);
        CUserSettingsUserMapping mapping(servers);
        EXPECT_EQ(mapping.TranslateUser(c.user, kSource, kTarget), c.expected);
        const auto boxes = responder.Boxes();
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].text.substr(0, c.boxes[i].size()), c.boxes[i]) << boxes[i].text;
        EXPECT_EQ(servers.usersAdded, c.usersAdded);
        EXPECT_EQ(servers.groupsAdded, c.groupsAdded);
        // Nothing is remembered without the check box.
        EXPECT_EQ(mapping.GetDifferentIdAnswer(), 0);
        EXPECT_EQ(mapping.GetMissingUserAnswer(), 0);
    }
}

// The three boxes as the operator sees them.
TEST(SDUserSettingsMapping, QuestionsHaveTheirTextsButtonsAndCheckBox)
{
    FakeServers servers = MakeServers();
    MessageBoxResponder responder(IDNO);
    CUserSettingsUserMapping mapping(servers);
    mapping.TranslateUser(7, kSource, kTarget);
    mapping.TranslateUser(5, kSource, kTarget);
    mapping.TranslateUser(10, kSource, kTarget);
    const auto boxes = responder.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    struct SExpected
    {
        std::wstring text;
        UINT buttons;
        std::map<int, std::wstring> texts;
    };
    const SExpected expected[] = {
        {L"Failed to get name for user with id <7> on server 'Left'!\nDo you want to copy the user-settings anyway?",
         MB_YESNO,
         {{IDYES, L"Copy settings"}, {IDNO, L"Skip"}}},
        {L"The user 'anna' exists on 'Right' with a different user id (id=9)!\nContinue anyway?",
         MB_YESNO,
         {{IDYES, L"Continue"}, {IDNO, L"Skip"}}},
        {L"The user 'dora' (id=10) does not exist on server 'Right'.\nDo you want to create the user 'dora' on server "
         L"'Right'?",
         MB_YESNOCANCEL,
         {{IDYES, L"Create user"}, {IDNO, L"Continue without user"}, {IDCANCEL, L"Skip"}}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].text, expected[i].text);
        EXPECT_EQ(boxes[i].type & MB_TYPEMASK, expected[i].buttons);
        EXPECT_EQ(boxes[i].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(boxes[i].buttonTexts, expected[i].texts);
        EXPECT_EQ(boxes[i].checkBoxText, L"Always perform this action.");
    }
}

TEST(SDUserSettingsMapping, TickedAnswersAreRememberedUntilTheNextRun)
{
    FakeServers servers = MakeServers();
    auto& source = servers.servers[kSource];
    source.users[20] = User(20, L"fred");
    servers.servers[kTarget].users[21] = User(21, L"fred", 2);
    source.users[22] = User(22, L"gina");
    MessageBoxResponder responder(IDYES);
    CUserSettingsUserMapping mapping(servers);

    // "Continue" with the box ticked answers the next user of another id too.
    responder.QueueAnswer(IDYES | kAlways);
    EXPECT_EQ(mapping.TranslateUser(5, kSource, kTarget), 9);
    EXPECT_EQ(mapping.TranslateUser(20, kSource, kTarget), 21);
    EXPECT_EQ(responder.Count(), 1u);
    EXPECT_EQ(mapping.GetDifferentIdAnswer(), IDYES);

    // "Skip" on a missing name, ticked, also skips missing users without asking.
    responder.QueueAnswer(IDNO | kAlways);
    EXPECT_EQ(mapping.TranslateUser(7, kSource, kTarget), 0);
    EXPECT_EQ(mapping.TranslateUser(10, kSource, kTarget), 0);
    EXPECT_EQ(mapping.TranslateUser(30, kSource, kTarget), 0);
    EXPECT_EQ(responder.Count(), 2u);
    EXPECT_EQ(mapping.GetMissingNameAnswer(), CUserSettingsUserMapping::kMissingNameSkip);
    EXPECT_EQ(mapping.GetMissingUserAnswer(), IDCANCEL);

    // A new run asks again; "Copy settings" ticked continues without missing users.
    mapping.Reset();
    EXPECT_EQ(mapping.GetDifferentIdAnswer(), 0);
    responder.QueueAnswer(IDYES | kAlways);
    EXPECT_EQ(mapping.TranslateUser(7, kSource, kTarget), 7);
    EXPECT_EQ(mapping.TranslateUser(22, kSource, kTarget), 22);
    EXPECT_EQ(responder.Count(), 3u);
    EXPECT_EQ(mapping.GetMissingUserAnswer(), IDNO);
    EXPECT_TRUE(servers.usersAdded.empty());

    // The view's initialisation forgets only the missing-name answer.
    mapping.ResetMissingNameAnswer();
    EXPECT_EQ(mapping.GetMissingNameAnswer(), CUserSettingsUserMapping::kMissingNameNone);
    EXPECT_EQ(mapping.GetMissingUserAnswer(), IDNO);
}

TEST(SDUserSettingsMapping, MissingUserIsCreatedOrTheFailureShownOnce)
{
    struct SCase
    {
        const char* label;
        bool groups;
        bool users;
        std::uint16_t user;
        std::uint16_t expected;
        const wchar_t* error;
    };
    const SCase cases[] = {
        {"created", true, true, 10, 10, nullptr},
        {"group cannot be made", false, true, 10, 0, CUserSettingsUserMapping::kGroupNotCreated},
        {"user cannot be made", true, false, 10, 0, CUserSettingsUserMapping::kUserNotCreated},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        FakeServers servers = MakeServers(false);
        servers.groupsCanBeAdded = c.groups;
        servers.usersCanBeAdded = c.users;
        MessageBoxResponder responder(IDOK);
        responder.QueueAnswer(IDYES);
        CUserSettingsUserMapping mapping(servers);
        CRowColorable first;
        first.AddColumn<short>(1, static_cast<short>(c.user));
        CRowColorable second(first);
        EXPECT_EQ(mapping.PrepareRow(first, 1, kSource, kTarget), c.expected != 0);
        EXPECT_EQ(mapping.PrepareRow(second, 1, kSource, kTarget), c.expected != 0);
        const auto boxes = responder.Boxes();
        ASSERT_EQ(boxes.size(), c.error ? 2u : 1u);
        if (c.error) {
            EXPECT_EQ(boxes[1].text, c.error);
            EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        }
        EXPECT_EQ(mapping.GetMap().at(c.user), c.expected);
    }
}

// Rows of one user are translated once; the row's user column gets the target id.
TEST(SDUserSettingsMapping, RowsGetTheTargetsUserIdAskedOncePerUser)
{
    FakeServers servers = MakeServers();
    MessageBoxResponder responder(IDOK);
    responder.QueueAnswer(IDYES);
    CUserSettingsUserMapping mapping(servers);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CRowColorable row;
        row.AddColumn<short>(201, 5);
        row.AddColumn<short>(1, 77);
        ASSERT_TRUE(mapping.PrepareRow(row, 201, kSource, kTarget));
        EXPECT_EQ(row.GetColumn<short>(201), 9);
        EXPECT_EQ(row.GetColumn<short>(1), 77);
    }
    EXPECT_EQ(responder.Count(), 1u);
    EXPECT_EQ(mapping.GetMap(), (std::map<std::uint16_t, std::uint16_t>{{5, 9}}));

    struct SCase
    {
        const char* label;
        std::function<void(CRow&)> fill;
        std::uint16_t source;
        std::uint16_t target;
    };
    const SCase refused[] = {
        {"user 0", [](CRow& row) { row.AddColumn<short>(1, 0); }, kSource, kTarget},
        {"null user", [](CRow& row) { row.AddNullColumn<short>(1); }, kSource, kTarget},
        {"negative user", [](CRow& row) { row.AddColumn<short>(1, -3); }, kSource, kTarget},
        {"no user column", [](CRow& row) { row.AddColumn<short>(2, 5); }, kSource, kTarget},
        {"not a 16-bit id", [](CRow& row) { row.AddColumn<long>(1, 5); }, kSource, kTarget},
        {"source 0", [](CRow& row) { row.AddColumn<short>(1, 6); }, 0, kTarget},
        {"target 256", [](CRow& row) { row.AddColumn<short>(1, 6); }, kSource, 256},
    };
    for (const SCase& c : refused) {
        SCOPED_TRACE(c.label);
        CRowColorable row;
        c.fill(row);
        EXPECT_FALSE(mapping.PrepareRow(row, 1, c.source, c.target));
    }
    EXPECT_EQ(responder.Count(), 1u);
}

} // namespace
