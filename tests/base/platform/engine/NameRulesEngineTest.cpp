/*
 * Tests that the engine itself enforces the rules for names of users, groups, keywords, object
 * types, objects and servers. Each test sends unacceptable names through both adding and renaming,
 * checks the error code of each call, and then reads the server back to see that nothing was
 * stored. Names that must be accepted follow, so that the rules are not too strict either. The
 * fixture makes a fresh server with one user and one group, whose ids the tests use for renaming;
 * the server name test works without it, because it needs a root where no server has been made.
 */
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

constexpr const char* kNameRulesEngineServer = "Names";
constexpr std::uint16_t kFolderType = 1;
constexpr std::uint16_t kProjectType = 2;
constexpr std::uint16_t kImageType = 49;

// Names the engine refuses for users, groups and full names alike.
std::vector<std::string> BadTexts()
{
    // \xFF never occurs in UTF-8 and \xC3 is a lead byte whose second byte is missing, so both are
    // ill-formed. \xC2\x9B is well-formed but encodes the control character U+009B, which a check
    // for bytes below 0x20 would miss.
    return {std::string(256, 'n'),
            std::string(100 * 1024, 'n'),
            "Bell\x07",
            "Red\x1b[31m",
            "csi\xC2\x9B",
            "bad\xFF",
            "cut\xC3",
            "rlo\xE2\x80\xAE"
            "gpj.exe", // U+202E, right-to-left override
            "zw\xE2\x80\x8B"
            "sp", // U+200B, zero-width space
            ".",
            ".."};
}

// A server with the Administrator logged in; "jane" in group 2 and the group "Artists".
class NameRulesEngineTest : public ::testing::Test
{
protected:
    // Each step needs the one before: a server to connect to, an engine to open a session on, a
    // session to log in, and the administrator's rights to add jane and Artists. A failed ASSERT
    // ends SetUp and the test body is skipped.
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(kNameRulesEngineServer, failure)) << failure;
        DBERROR error;
        ASSERT_TRUE(
            ServerConnector::Connect("LOCALHOST", kNameRulesEngineServer, TestServerRoot::kPort, m_engine, error));
        ASSERT_TRUE(m_engine->OpenSession({}, m_session, error));
        UserRecord administrator;
        ASSERT_TRUE(m_engine->Login(m_session, "Administrator", TestServerRoot::kAdminPassword, administrator, error))
            << TestServerRoot::Describe(error);
        ASSERT_TRUE(m_engine->AddUser(m_session, {0, "jane", "Jane Doe", 0, 2, {}, true}, "pw", m_jane, error))
            << TestServerRoot::Describe(error);
        ASSERT_TRUE(m_engine->AddGroup(m_session, {0, "Artists", 0, true}, m_artists, error))
            << TestServerRoot::Describe(error);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed, so there may be no engine or no session
        // yet.
        if (m_engine && m_session != 0)
            m_engine->CloseSession(m_session, true);
        m_engine.reset();
    }

    // Reads the user from the engine on each call, so a comparison shows what is stored and not
    // what a test last put into its own record.
    UserRecord Jane()
    {
        UserRecord user;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetUser(m_session, m_jane, user, error));
        return user;
    }
    GroupRecord Artists()
    {
        GroupRecord group;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetGroup(m_session, m_artists, group, error));
        return group;
    }
    std::size_t UserCount()
    {
        std::vector<UserRecord> users;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetUsers(m_session, users, error));
        return users.size();
    }
    std::size_t GroupCount()
    {
        std::vector<GroupRecord> groups;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetGroups(m_session, groups, error));
        return groups.size();
    }

    // Declared first and therefore destroyed last, after the engine that works on the server
    // beneath it.
    TestServerRoot m_root;
    std::shared_ptr<IServerEngine> m_engine;
    SessionId m_session = 0;
    int m_jane = 0;
    unsigned m_artists = 0;
};

} // namespace

TEST_F(NameRulesEngineTest, UserNamesAreCheckedOnAddAndRename)
{
    std::vector<std::string> names = BadTexts();
    // A space is refused in a user name, though full names such as "Jane Doe" may contain one.
    // That is why this entry is not in BadTexts.
    names.push_back("ja ne");
    for (const std::string& name : names) {
        // Shortened, because one of the names is 100 KB long and would flood the output of a
        // failure.
        SCOPED_TRACE(name.substr(0, 16));
        DBERROR error;
        int id = 0;
        EXPECT_FALSE(m_engine->AddUser(m_session, {0, name, "", 0, 2, {}, true}, "pw", id, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantAddUser);

        // Starts from the stored record so that only the name differs, and the refusal can only
        // concern the name.
        UserRecord renamed = Jane();
        renamed.name = name;
        // Reset so that a code left by the refused AddUser cannot pass for the result of the
        // update.
        error = DBERROR();
        EXPECT_FALSE(m_engine->UpdateUser(m_session, renamed, nullptr, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantSetUserNickName);
    }
    // The Administrator and jane: none of the refused additions left a user behind.
    EXPECT_EQ(UserCount(), 2u);
    EXPECT_EQ(Jane().name, "jane");
    // At the limit the name is taken.
    UserRecord renamed = Jane();
    // The longest permitted name; reading it back also shows that it was not shortened.
    renamed.name = std::string(NameRules::kMaxUserName, 'j');
    DBERROR error;
    EXPECT_TRUE(m_engine->UpdateUser(m_session, renamed, nullptr, error)) << TestServerRoot::Describe(error);
    EXPECT_EQ(Jane().name, renamed.name);
}

TEST_F(NameRulesEngineTest, FullNamesAreCheckedOnAddAndUpdate)
{
    for (const std::string& fullName : BadTexts()) {
        SCOPED_TRACE(fullName.substr(0, 16));
        DBERROR error;
        int id = 0;
        // The name "bob" is valid and free, so only the full name can be the reason for the
        // refusal. As no bob is ever created, the name stays free for the next round.
        EXPECT_FALSE(m_engine->AddUser(m_session, {0, "bob", fullName, 0, 2, {}, true}, "pw", id, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantAddUser);

        UserRecord changed = Jane();
        changed.fullName = fullName;
        error = DBERROR();
        EXPECT_FALSE(m_engine->UpdateUser(m_session, changed, nullptr, error));
        // Adding reports one code for a bad name and a bad full name alike; updating has a
        // separate code for each.
        EXPECT_EQ(error.GetCode(), EngineError::errCantSetUserFullName);
    }
    EXPECT_EQ(UserCount(), 2u);
    EXPECT_EQ(Jane().fullName, "Jane Doe");
    // No full name at all is fine.
    UserRecord changed = Jane();
    changed.fullName.clear();
    DBERROR error;
    EXPECT_TRUE(m_engine->UpdateUser(m_session, changed, nullptr, error)) << TestServerRoot::Describe(error);
}

TEST_F(NameRulesEngineTest, GroupNamesAreCheckedOnAddAndRename)
{
    std::vector<std::string> names = BadTexts();
    // A group must have a name, whereas a user's full name may be empty.
    names.push_back("");
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 16));
        DBERROR error;
        unsigned id = 0;
        EXPECT_FALSE(m_engine->AddGroup(m_session, {0, name, 0, true}, id, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantAddGroup);

        GroupRecord renamed = Artists();
        renamed.name = name;
        error = DBERROR();
        EXPECT_FALSE(m_engine->UpdateGroup(m_session, renamed, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantSetGroupName);
    }
    // Artists and the two groups the server is created with.
    EXPECT_EQ(GroupCount(), 3u);
    EXPECT_EQ(Artists().name, "Artists");
    GroupRecord renamed = Artists();
    // Spaces and an ampersand are fine in a group name, while a user name may not even contain a
    // space.
    renamed.name = "Art & Design";
    DBERROR error;
    EXPECT_TRUE(m_engine->UpdateGroup(m_session, renamed, error)) << TestServerRoot::Describe(error);
}

TEST_F(NameRulesEngineTest, UserAndGroupNamesAreUniqueWithoutRegardToCase)
{
    // A second user and a second group are needed as targets for renaming: giving jane the name
    // "JANE" would only change the case of her own name, which is allowed.
    DBERROR error;
    int bob = 0;
    ASSERT_TRUE(m_engine->AddUser(m_session, {0, "bob", "", 0, 2, {}, true}, "pw", bob, error));
    unsigned editors = 0;
    ASSERT_TRUE(m_engine->AddGroup(m_session, {0, "Editors", 0, true}, editors, error));
    for (const char* taken : {"ADMINISTRATOR", "administrator", "JANE", "Jane"}) {
        SCOPED_TRACE(taken);
        int id = 0;
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddUser(m_session, {0, taken, "", 0, 2, {}, true}, "pw", id, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantAddUser);
        UserRecord renamed = Jane();
        // The record is jane's, but the id decides who is updated, so this tries to give bob a
        // name that is taken.
        renamed.id = bob;
        renamed.name = taken;
        error = DBERROR();
        EXPECT_FALSE(m_engine->UpdateUser(m_session, renamed, nullptr, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantSetUserNickName);
    }
    // "administrators" and "users" belong to groups the server comes with; the other two are
    // spellings of the fixture's Artists.
    for (const char* taken : {"ARTISTS", "administrators", "users", "artists"}) {
        SCOPED_TRACE(taken);
        unsigned id = 0;
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddGroup(m_session, {0, taken, 0, true}, id, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantAddGroup);
        GroupRecord renamed{editors, taken, 0, true};
        error = DBERROR();
        EXPECT_FALSE(m_engine->UpdateGroup(m_session, renamed, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantSetGroupName);
    }
    // The Administrator, jane and bob make 3 users; the two initial groups, Artists and Editors
    // make 4 groups.
    EXPECT_EQ(UserCount(), 3u);
    EXPECT_EQ(GroupCount(), 4u);
    // A user or group may change the case of its own name.
    UserRecord jane = Jane();
    // The uniqueness check must leave out the record being changed, or this would collide with
    // jane herself.
    jane.name = "Jane";
    EXPECT_TRUE(m_engine->UpdateUser(m_session, jane, nullptr, error)) << TestServerRoot::Describe(error);
    EXPECT_EQ(Jane().name, "Jane");
    GroupRecord artists = Artists();
    artists.name = "ARTISTS";
    EXPECT_TRUE(m_engine->UpdateGroup(m_session, artists, error)) << TestServerRoot::Describe(error);
    EXPECT_EQ(Artists().name, "ARTISTS");
}

// Covers every way used here to give an object a name: as a container at the root or in a folder,
// as a file, by Rename and by RenameLink.
TEST_F(NameRulesEngineTest, DotAndDotDotAreNoObjectNames)
{
    DBERROR error;
    CUUID folder;
    ASSERT_TRUE(m_engine->AddContainer(m_session, CUUID(), "Folder", kFolderType, folder, error));
    NewFileRecord image;
    image.name = "image.png";
    image.type = kImageType;
    std::vector<CUUID> files;
    ASSERT_TRUE(m_engine->AddFiles(m_session, folder, {image}, files, error)) << TestServerRoot::Describe(error);
    ASSERT_EQ(files.size(), 1u);

    for (const std::string name : {".", ".."}) {
        SCOPED_TRACE(name);
        CUUID uuid;
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddContainer(m_session, CUUID(), name, 2, uuid, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddContainer(m_session, folder, name, kFolderType, uuid, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);

        NewFileRecord file = image;
        // A copy of the record that was accepted above, so the name is the only thing that can be
        // wrong.
        file.name = name;
        std::vector<CUUID> added;
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddFiles(m_session, folder, {file}, added, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);

        error = DBERROR();
        EXPECT_FALSE(m_engine->Rename(m_session, folder, name, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
        error = DBERROR();
        EXPECT_FALSE(m_engine->Rename(m_session, files[0], name, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
        error = DBERROR();
        EXPECT_FALSE(m_engine->RenameLink(m_session, folder, files[0], name, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);

        // Starts as true so that the first lookup has to clear it. Looking for such a name is no
        // error: the call succeeds and reports that nothing was found.
        bool found = true;
        EXPECT_TRUE(m_engine->FindChild(m_session, CUUID(), name, -1, uuid, found, error));
        EXPECT_FALSE(found);
        EXPECT_TRUE(m_engine->FindChild(m_session, folder, name, -1, uuid, found, error));
        EXPECT_FALSE(found);
    }
    // Names made of dots, or beginning with one, are names like any other.
    CUUID dots;
    EXPECT_TRUE(m_engine->AddContainer(m_session, folder, "...", kFolderType, dots, error));
    EXPECT_TRUE(m_engine->RenameLink(m_session, folder, files[0], ".image.png", error));
}

// BadTexts and the empty name are refused for keywords and object types. The accepted keyword at
// the end contains U+00A0, a no-break space, so not every unusual space is refused. Its literal is
// split because the f of "final" would otherwise be read as a hex digit.
TEST_F(NameRulesEngineTest, KeywordTypeAndObjectNamesAreCheckedAsPlainText)
{
    DBERROR error;
    std::int16_t keyword = 0;
    ASSERT_TRUE(m_engine->AddKeyword(m_session, "approved", keyword, error)) << TestServerRoot::Describe(error);
    CUUID folder;
    ASSERT_TRUE(m_engine->AddContainer(m_session, CUUID(), "Folder", kFolderType, folder, error));

    std::vector<std::string> names = BadTexts();
    names.push_back("");
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 16));
        std::int16_t id = 0;
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddKeyword(m_session, name, id, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantAddKeyword);
        error = DBERROR();
        EXPECT_FALSE(m_engine->RenameKeyword(m_session, keyword, name, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantSetKeyword);
        error = DBERROR();
        // Each round tries the same id, 4000. None may leave a type behind, which the search
        // through all types confirms before that id is used with a valid name.
        EXPECT_FALSE(m_engine->WriteObjectType(m_session, {4000, name}, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantSetType);
        // Empty and overlong names are tried on keywords and types only; the object calls below
        // get names that are refused for their content.
        if (name.empty() || name.size() > NameRules::kMaxObjectName)
            continue;
        CUUID uuid;
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddContainer(m_session, folder, name, kFolderType, uuid, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
        error = DBERROR();
        // The rename is refused in each round, so the folder stays usable as the parent for the
        // next one.
        EXPECT_FALSE(m_engine->Rename(m_session, folder, name, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
        error = DBERROR();
        EXPECT_FALSE(m_engine->AddContainer(m_session, CUUID(), name, kProjectType, uuid, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
    }
    KeywordRecord kept;
    ASSERT_TRUE(m_engine->GetKeyword(m_session, keyword, kept, error));
    // Still the first name, so none of the refused renames was stored, not even in part.
    EXPECT_EQ(kept.name, "approved");
    std::vector<ObjectTypeRecord> types;
    ASSERT_TRUE(m_engine->GetObjectTypes(m_session, types, error));
    EXPECT_TRUE(std::none_of(types.begin(), types.end(), [](const ObjectTypeRecord& t) { return t.id == 4000; }));
    // Plain names are taken.
    EXPECT_TRUE(m_engine->RenameKeyword(m_session, keyword,
                                        "Approved\xC2\xA0"
                                        "final",
                                        error))
        << TestServerRoot::Describe(error);
    EXPECT_TRUE(m_engine->WriteObjectType(m_session, {4000, "Point Cloud"}, error)) << TestServerRoot::Describe(error);
}

TEST(NameRulesServerTest, AServerNameTooLongForItsFoldersIsRefusedBeforeAnythingIsMade)
{
    TestServerRoot root;
    const std::string tooLong(NameRules::kMaxServerName + 1, 's');
    // The first three are too long, the first by a single character; the last is short but
    // contains an escape character, so it is refused for its content.
    for (const std::string& name : {tooLong, std::string(255, 's'), std::string(300, 's'), std::string("De\x1bmo")}) {
        SCOPED_TRACE(name.size());
        DBERROR error;
        EXPECT_FALSE(ServerConnector::CreateServer({"LOCALHOST", name, TestServerRoot::kPort, "pw"}, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantOpenCreate) << error.GetText();
        // That text is the operating system's own message for an overlong name. Its absence shows
        // that the rule refused the name before a folder was attempted.
        EXPECT_EQ(error.GetText().find("File name too long"), std::string::npos) << error.GetText();
        // Not even the naming service's folder was made.
        EXPECT_FALSE(std::filesystem::exists(root.Path() / "LOCALHOST"));
    }
    // At the limit the server is made, and opens.
    const std::string longest(NameRules::kMaxServerName, 's');
    std::string failure;
    ASSERT_TRUE(TestServerRoot::CreateServer(longest, failure)) << failure;
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    // Connecting as well shows that the longest name also works when the server is opened, not
    // only when it is created.
    EXPECT_TRUE(ServerConnector::Connect("LOCALHOST", longest, TestServerRoot::kPort, engine, error))
        << TestServerRoot::Describe(error);
}
