/*
 * Runs writes against an engine from several logged-in sessions and checks which are accepted and
 * which are refused, with the code, detail and text of the refusal. The fixture makes the
 * accounts, and both tests work with its user ids and sessions. The rule table runs in order on
 * one server, so a row may need what an earlier row left behind, such as a changed password or a
 * new administrator. The keyword test instead makes a new keyword and file for each row. Both read
 * records back afterwards, to show that a refusal changed nothing.
 */
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using Detail = CVDBConstants::DBERROR::Detail;
using kez::test::TestServerRoot;

namespace {

// The password SetUp gives to each of the four users. It stops being paul's once the rule table
// has reset it, so Login("paul") works with it only before those rows.
constexpr const char* kPassword = "rules secret";

// The Administrator logged in; the group "Artists" with "paul" (logged in), "olga", who owns the
// folder "/data/Olga", and "ivan"; "vera", a second administrator (logged in); the empty group
// "Empty"; the keyword "Wood".
class DirectoryRulesTest : public kez::test::EngineFixture
{
protected:
    DirectoryRulesTest() : EngineFixture("Rules") {}

    // Builds the accounts in the order they depend on each other: groups before their members,
    // olga before the folder she is to own, and users before their sessions.
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only leaves that function. The macro ends this one
        // as well, so the calls below don't run without a working engine and m_admin.
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        DBERROR error;
        // The record goes in with id 0, and the engine hands the new id back through m_artists.
        // The users below need that id.
        ASSERT_TRUE(Engine().AddGroup(m_admin, {0, "Artists", 0x11, true}, m_artists, error)) << Describe(error);
        ASSERT_TRUE(Engine().AddGroup(m_admin, {0, "Empty", 0, true}, m_empty, error)) << Describe(error);
        // The id comes back unsigned while the user record takes an int, and a braced initializer
        // accepts no narrowing of a variable without a cast.
        const int artists = static_cast<int>(m_artists);
        ASSERT_TRUE(
            Engine().AddUser(m_admin, {0, "paul", "Paul P.", 0x11, artists, {}, true}, kPassword, m_paulId, error))
            << Describe(error);
        ASSERT_TRUE(
            Engine().AddUser(m_admin, {0, "olga", "Olga O.", 0x11, artists, {}, true}, kPassword, m_olgaId, error))
            << Describe(error);
        ASSERT_TRUE(
            Engine().AddUser(m_admin, {0, "ivan", "Ivan I.", 0x11, artists, {}, true}, kPassword, m_ivanId, error))
            << Describe(error);
        // Group 1 is what makes vera an administrator; her own rights are 0. The rule table relies
        // on this when it moves users into and out of that group.
        ASSERT_TRUE(Engine().AddUser(m_admin, {0, "vera", "Vera V.", 0, 1, {}, true}, kPassword, m_veraId, error))
            << Describe(error);
        CUUID folder;
        // The Administrator makes the folder and then hands it over, so olga owns exactly one
        // object. The refusal to delete her counts it: "'olga' owns 1 object".
        ASSERT_TRUE(Engine().AddContainer(m_admin, m_data, "Olga", 1, folder, error)) << Describe(error);
        ASSERT_TRUE(Engine().SetOwner(m_admin, folder, m_olgaId, error)) << Describe(error);
        ASSERT_TRUE(Engine().AddKeyword(m_admin, "Wood", m_wood, error)) << Describe(error);
        m_paul = Login("paul");
        m_olga = Login("olga");
        m_vera = Login("vera");
    }

    // Opens a new session for each call, so several users are logged in side by side. It uses
    // EXPECT because ASSERT macros need a function that returns void; after a failure the session
    // id is still returned and the later calls show the error.
    SessionId Login(const std::string& name)
    {
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(Engine().OpenSession({}, session, error)) << Describe(error);
        UserRecord user;
        EXPECT_TRUE(Engine().Login(session, name, kPassword, user, error)) << Describe(error);
        return session;
    }

    // Reads the user through the Administrator's session at the moment of the call. The last rows
    // of the rule table need this read to work even after the Administrator has become inactive.
    UserRecord User(int id)
    {
        UserRecord user;
        DBERROR error;
        EXPECT_TRUE(Engine().GetUser(m_admin, id, user, error)) << Describe(error);
        return user;
    }
    GroupRecord Group(unsigned id)
    {
        GroupRecord group;
        DBERROR error;
        EXPECT_TRUE(Engine().GetGroup(m_admin, id, group, error)) << Describe(error);
        return group;
    }

    // A damaged or older server: the Administrator inactive, written past the engine.
    void DeactivateAdministratorInTheDatabase()
    {
        // Opens the server's database next to the running engine. The engine refuses this change
        // itself, as the row that deactivates the Administrator shows, so it can only be made from
        // outside.
        kez::test::ServerDatabase store;
        StoreError storeError;
        ASSERT_TRUE(store.Open(ServerFolder(), storeError)) << storeError.message;
        auto transaction = store.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        EXPECT_TRUE(EngineSql(store.GetDialect())
                        .Run(*transaction, "UPDATE engine_users SET active = 0 WHERE id = 1", {}, storeError))
            << storeError.message;
        // The engine works through its own access to the database, so the change counts for it
        // only after the commit.
        EXPECT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }

    static std::string Describe(const DBERROR& error) { return TestServerRoot::Describe(error); }

    unsigned m_artists = 0;
    unsigned m_empty = 0;
    int m_paulId = 0;
    int m_olgaId = 0;
    int m_ivanId = 0;
    int m_veraId = 0;
    std::int16_t m_wood = 0;
    // Sessions, not user ids: m_paul is what a call is made with, m_paulId is the user a call is
    // about. The sessions stay open through the rows that change passwords, groups and the active
    // flag.
    SessionId m_paul = 0;
    SessionId m_olga = 0;
    SessionId m_vera = 0;
};

} // namespace

// The engine refuses what the console refuses, whoever calls it. Rows run in order on one
// server; a row's before step changes the server first.
TEST_F(DirectoryRulesTest, WritesOfUsersGroupsAndTypesFollowTheRules)
{
    using Call = std::function<bool(IServerEngine&, DBERROR&)>;
    struct SCase
    {
        const char* what;
        // Runs when its row is reached, not when the table is built. Records read inside it
        // therefore show the server as the earlier rows left it.
        Call call;
        int code;         // 0: the call succeeds
        // Compared on refusals even when left empty: {} then demands that the refusal carries an
        // empty detail.
        Detail detail;    // checked on a refusal
        std::string text; // a part of the refusal's text
        // Left empty in most rows. The loop tests for that, since calling an empty std::function
        // throws.
        std::function<void()> before = {};
    };
    // The before steps take no arguments, so they reach the engine through this reference. The
    // calls get theirs as a parameter.
    IServerEngine& e = Engine();
    // UpdateUser takes a whole record, so this reads the current one and changes a single thing in
    // it. A record built by hand could differ in a second field and be refused for the wrong
    // reason.
    const auto withUser = [this](int id, const std::function<void(UserRecord&)>& change) {
        UserRecord user = User(id);
        change(user);
        return user;
    };
    // The order matters. Among others, paul's password is reset before he uses the new one, the
    // Artists group is switched off before it is switched on again, and the Administrator becomes
    // inactive before vera can be the last active administrator.
    const std::vector<SCase> cases = {
        // A plain user writes no user, group or object type; keywords are open to every user.
        {"a user adds a user",
         [&](IServerEngine& en, DBERROR& err) {
             int id = 0;
             // The new user would land in group 1, so accepting this call would let a plain user
             // create an administrator.
             return en.AddUser(m_paul, {0, "sneaky", "", 0, 1, {}, true}, kPassword, id, err);
         },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user changes a user",
         [&](IServerEngine& en, DBERROR& err) {
             // Here paul tries to move himself into group 1. The same change succeeds near the end
             // of the table, when vera makes it for him.
             return en.UpdateUser(m_paul, withUser(m_paulId, [](UserRecord& u) { u.groupId = 1; }), nullptr, err);
         },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user deletes a user",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteUser(m_paul, m_ivanId, err); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user adds a group",
         [&](IServerEngine& en, DBERROR& err) {
             unsigned id = 0;
             return en.AddGroup(m_paul, {0, "Mine", 0, true}, id, err);
         },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user changes a group",
         [&](IServerEngine& en, DBERROR& err) {
             return en.UpdateGroup(m_paul, {m_artists, "Artists", 0, true}, err);
         },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user deletes a group",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteGroup(m_paul, m_empty, err); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user writes an object type",
         [&](IServerEngine& en, DBERROR& err) {
             return en.WriteObjectType(m_paul, {12, "Scene"}, err);
         },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user deletes an object type",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteObjectType(m_paul, 1, err); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user adds a keyword",
         [&](IServerEngine& en, DBERROR& err) {
             std::int16_t id = 0;
             // Shows that paul's session is in order: the refusals above come from his lack of
             // rank, not from a broken login.
             return en.AddKeyword(m_paul, "Stone", id, err);
         },
         0,
         {},
         ""},
        {"a user renames a keyword",
         [&](IServerEngine& en, DBERROR& err) { return en.RenameKeyword(m_paul, m_wood, "Oak", err); },
         0,
         {},
         ""},
        {"a user deletes a keyword",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteKeyword(m_paul, m_wood, err); },
         0,
         {},
         ""},

        // The Administrator stays active, in group 1, with its write rights, and is never deleted.
        {"deactivate the Administrator",
         [&](IServerEngine& en, DBERROR& err) {
             // The caller is the Administrator itself, so the rule protects the account even from
             // its own session.
             return en.UpdateUser(m_admin, withUser(1, [](UserRecord& u) { u.active = false; }), nullptr, err);
         },
         EngineError::errAccessDenied,
         {},
         "cannot be deactivated"},
        {"move the Administrator out of group 1",
         [&](IServerEngine& en, DBERROR& err) {
             // Called by vera, who is an administrator, so the refusal is about the account that
             // is changed and not about the caller.
             return en.UpdateUser(m_vera, withUser(1, [](UserRecord& u) { u.groupId = 2; }), nullptr, err);
         },
         EngineError::errAccessDenied,
         {},
         "administrators' group"},
        {"give the Administrator a write right",
         [&](IServerEngine& en, DBERROR& err) {
             // In the rights, 0x111 are the read bits and 0x222 the write bits. The Administrator
             // has none of the write bits at this point, so 0x200 adds one and the call is
             // refused.
             return en.UpdateUser(m_admin, withUser(1, [](UserRecord& u) { u.rights |= 0x200; }), nullptr, err);
         },
         EngineError::errAccessDenied,
         {},
         "write rights"},
        {"rename the Administrator and change its read rights",
         [&](IServerEngine& en, DBERROR& err) {
             return en.UpdateUser(m_admin,
                                  withUser(1,
                                           [](UserRecord& u) {
                                               u.fullName = "The Administrator";
                                               // Adds read bits alone, which is allowed. Starting
                                               // from 0 this gives 0x111, the value the check after
                                               // the loop expects together with the new full name.
                                               u.rights |= 0x111;
                                           }),
                                  nullptr, err);
         },
         0,
         {},
         ""},
        {"delete the Administrator",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteUser(m_vera, 1, err); },
         EngineError::errCantDeleteUser,
         {},
         "the Administrator cannot be deleted"},
        {"an administrator deletes the own account",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteUser(m_vera, m_veraId, err); },
         EngineError::errCantDeleteUser,
         {},
         "logged in with"},

        // Group 1 stays, active and with its write rights; its name may change.
        {"delete group 1",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteGroup(m_admin, 1, err); },
         EngineError::errCantDeleteGroup,
         {},
         "cannot be deleted"},
        {"deactivate group 1",
         [&](IServerEngine& en, DBERROR& err) {
             GroupRecord group = Group(1);
             group.active = false;
             return en.UpdateGroup(m_admin, group, err);
         },
         EngineError::errAccessDenied,
         {},
         "cannot be deactivated"},
        {"change group 1's write rights",
         [&](IServerEngine& en, DBERROR& err) {
             GroupRecord group = Group(1);
             // XOR flips the bit whichever way it stood, so the record is sure to differ from the
             // stored one in a write right.
             group.rights ^= 0x020;
             return en.UpdateGroup(m_admin, group, err);
         },
         EngineError::errAccessDenied,
         {},
         "write rights"},
        {"rename group 1",
         [&](IServerEngine& en, DBERROR& err) {
             GroupRecord group = Group(1);
             // The new name also shows in the records of the group's members: the check after the
             // loop expects "Admins" as the Administrator's group name.
             group.name = "Admins";
             return en.UpdateGroup(m_admin, group, err);
         },
         0,
         {},
         ""},

        // A user who owns objects is not deleted: they would be left to nobody.
        {"delete a user who owns an object",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteUser(m_admin, m_olgaId, err); },
         EngineError::errCantDeleteUser, EngineError::UserOwnsObjects(), "'olga' owns 1 object"},
        {"delete a user who owns nothing",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteUser(m_admin, m_ivanId, err); },
         0,
         {},
         ""},

        // Names go through the name rules.
        {"rename a user with a control character",
         [&](IServerEngine& en, DBERROR& err) {
             // A hex escape takes in as many hex digits as follow it. It ends here because 'u' is
             // none; with a letter from a to f in its place the string would hold another
             // character.
             return en.UpdateUser(m_admin, withUser(m_paulId, [](UserRecord& u) { u.name = "pa\x1bul"; }), nullptr,
                                  err);
         },
         EngineError::errCantSetUserNickName,
         {},
         ""},
        {"a full name too long",
         [&](IServerEngine& en, DBERROR& err) {
             return en.UpdateUser(
                 m_admin, withUser(m_paulId, [](UserRecord& u) { u.fullName = std::string(256, 'p'); }), nullptr, err);
         },
         EngineError::errCantSetUserFullName,
         {},
         ""},
        {"a keyword with a right-to-left override",
         [&](IServerEngine& en, DBERROR& err) {
             std::int16_t id = 0;
             // The three bytes are U+202E in UTF-8, which makes the text after it display from
             // right to left. paul may add keywords, so it is the name that is refused here.
             return en.AddKeyword(m_paul, "gpj\xE2\x80\xAE.exe", id, err);
         },
         EngineError::errCantAddKeyword,
         {},
         ""},

        // An administrator sets another user's password without knowing it; the own password
        // needs the current one, an administrator's too.
        {"an administrator sets another user's password",
         [&](IServerEngine& en, DBERROR& err) { return en.SetUserPassword(m_vera, m_paulId, "reset", "", err); },
         0,
         {},
         ""},
        {"the user logs in with it",
         [&](IServerEngine& en, DBERROR& err) {
             // Logs in on a new session and leaves m_paul logged in for the rows below. Over these
             // rows paul's password goes from kPassword to "reset" and then to "mine", which is
             // why kPassword counts as a wrong current password in the next row.
             SessionId session = 0;
             UserRecord user;
             // Login runs only if the session opened, so err holds the error of the first call
             // that failed.
             return en.OpenSession({}, session, err) && en.Login(session, "paul", "reset", user, err);
         },
         0,
         {},
         ""},
        {"a user sets the own password with a wrong current one",
         [&](IServerEngine& en, DBERROR& err) { return en.SetUserPassword(m_paul, m_paulId, "mine", kPassword, err); },
         EngineError::errCantSetUserPassWord, EngineError::PasswordChangeWrongCurrent(), "current password"},
        {"a user sets the own password with the current one",
         [&](IServerEngine& en, DBERROR& err) { return en.SetUserPassword(m_paul, m_paulId, "mine", "reset", err); },
         0,
         {},
         ""},
        {"a user sets another user's password",
         [&](IServerEngine& en, DBERROR& err) { return en.SetUserPassword(m_paul, m_olgaId, "x", kPassword, err); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"an administrator sets the own password without the current one",
         [&](IServerEngine& en, DBERROR& err) { return en.SetUserPassword(m_vera, m_veraId, "x", "", err); },
         EngineError::errCantSetUserPassWord, EngineError::PasswordChangeWrongCurrent(), "current password"},
        {"an administrator sets a missing user's password",
         [&](IServerEngine& en, DBERROR& err) { return en.SetUserPassword(m_vera, 999, "x", "", err); },
         EngineError::errCantSetUserPassWord,
         {},
         "there is no user 999"},

        // A user deactivated while logged in, or whose group was, loses the session's rights.
        {"a deactivated user writes a keyword",
         [&](IServerEngine& en, DBERROR& err) {
             std::int16_t id = 0;
             // m_olga was logged in while olga was still active. The refusal shows that the active
             // flag is looked at when the call is made, not just at login.
             return en.AddKeyword(m_olga, "Glass", id, err);
         },
         EngineError::errAccessDenied,
         {},
         "not active",
         [&] {
             DBERROR err;
             EXPECT_TRUE(
                 e.UpdateUser(m_admin, withUser(m_olgaId, [](UserRecord& u) { u.active = false; }), nullptr, err))
                 << Describe(err);
         }},
        {"a user of a deactivated group writes a keyword",
         [&](IServerEngine& en, DBERROR& err) {
             std::int16_t id = 0;
             return en.AddKeyword(m_paul, "Glass", id, err);
         },
         EngineError::errAccessDenied,
         {},
         "not active",
         [&] {
             DBERROR err;
             // The record replaces the group's, so name and rights are repeated as SetUp made them
             // and just the active flag differs.
             EXPECT_TRUE(e.UpdateGroup(m_admin, {m_artists, "Artists", 0x11, false}, err)) << Describe(err);
         }},
        {"once the group is active again",
         [&](IServerEngine& en, DBERROR& err) {
             std::int16_t id = 0;
             return en.AddKeyword(m_paul, "Glass", id, err);
         },
         0,
         {},
         "",
         [&] {
             DBERROR err;
             // Gives paul's session its rights back without a new login, which the call of this
             // row shows.
             EXPECT_TRUE(e.UpdateGroup(m_admin, {m_artists, "Artists", 0x11, true}, err)) << Describe(err);
         }},

        // The last active administrator stays one. Only a server whose Administrator was made
        // inactive outside the engine gets there: vera is then the last one.
        {"the last active administrator deactivates herself",
         [&](IServerEngine& en, DBERROR& err) {
             // The same kind of change worked for olga, who is no administrator. With the
             // Administrator inactive, nobody active would be left in group 1.
             return en.UpdateUser(m_vera, withUser(m_veraId, [](UserRecord& u) { u.active = false; }), nullptr, err);
         },
         EngineError::errAccessDenied,
         {},
         "last active administrator",
         [this] { DeactivateAdministratorInTheDatabase(); }},
        {"the inactive Administrator's session has lost its rights",
         [&](IServerEngine& en, DBERROR& err) {
             // The session is still logged in and can still read the user, but its user is
             // inactive, so the write is refused. The before step of the previous row is still in
             // effect.
             return en.UpdateUser(m_admin, withUser(m_veraId, [](UserRecord& u) { u.fullName = "V."; }), nullptr, err);
         },
         EngineError::errAccessDenied,
         {},
         "not active"},
        {"move the last active administrator out of group 1",
         [&](IServerEngine& en, DBERROR& err) {
             // The next row has vera delete her own account. Earlier in the table the same call
             // was refused because she is logged in with it; now the text names the last active
             // administrator, so that rule is tested first.
             return en.UpdateUser(m_vera, withUser(m_veraId, [&](UserRecord& u) { u.groupId = 2; }), nullptr, err);
         },
         EngineError::errAccessDenied,
         {},
         "last active administrator"},
        {"delete the last active administrator",
         [&](IServerEngine& en, DBERROR& err) { return en.DeleteUser(m_vera, m_veraId, err); },
         EngineError::errCantDeleteUser,
         {},
         "last active administrator"},
        {"make another administrator",
         [&](IServerEngine& en, DBERROR& err) {
             // vera may do this because she is still an active administrator; all three attempts
             // to remove her were refused. From here on there are two.
             return en.UpdateUser(m_vera, withUser(m_paulId, [](UserRecord& u) { u.groupId = 1; }), nullptr, err);
         },
         0,
         {},
         ""},
        {"then the former last one may leave group 1",
         [&](IServerEngine& en, DBERROR& err) {
             // paul's session dates from before his move to group 1, yet it now has an
             // administrator's rights. vera may go because paul remains.
             return en.UpdateUser(m_paul, withUser(m_veraId, [&](UserRecord& u) { u.groupId = 2; }), nullptr, err);
         },
         0,
         {},
         ""},
    };
    // Failures inside the loop are not fatal, so one broken row doesn't hide the others.
    // SCOPED_TRACE adds the row's name to each message.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before();
        DBERROR error;
        const bool done = c.call(e, error);
        EXPECT_EQ(done, c.code == 0) << Describe(error);
        if (c.code == 0)
            continue;
        EXPECT_EQ(error.GetCode(), c.code) << Describe(error);
        EXPECT_EQ(error.GetDetail(), c.detail) << Describe(error);
        // An empty text is found in any string, so rows with "" check no more than the code and
        // the detail.
        EXPECT_NE(error.GetText().find(c.text), std::string::npos) << Describe(error);
    }
    // The refusals changed nothing.
    EXPECT_EQ(User(1), (UserRecord{1, "Administrator", "The Administrator", 0x111, 1, "Admins", false}));
    EXPECT_EQ(User(m_olgaId).name, "olga");
    EXPECT_FALSE(User(m_olgaId).active);
    EXPECT_TRUE(Group(1).active);
}

// Deleting a keyword takes it off every file that carries it, so it needs the right to change
// each of them: the write bit of the caller's class, and no hold of another user.
TEST_F(DirectoryRulesTest, DeletingAKeywordNeedsTheRightToChangeItsCarriers)
{
    using EHold = IServerEngine::EHold;
    struct SCase
    {
        const char* what;
        bool administrator;   // vera calls, else paul
        int owner;            // of the carrying file; 0: the Administrator
        std::uint16_t rights; // of the carrying file
        bool heldByOlga;      // olga locks the file
        int code;             // 0: the keyword goes
        Detail detail = {};
    };
    // The last number is the id of the user who holds the lock. It is known only after SetUp, so
    // the detail is built here.
    const Detail lockedByOlga{1, 0, 0, static_cast<std::int16_t>(m_olgaId)};
    // The write bits are 0x002 for the owner, 0x020 for the owner's group and 0x200 for everyone.
    // With olga as owner, 0x002 shuts paul out, while 0x020 lets him in because both are in
    // Artists. An administrator needs no write bit, as 0x000 shows, but a lock held by another
    // user stops even an administrator.
    const std::vector<SCase> cases = {
        {"a user, a read-only file", false, 0, 0x111, false, EngineError::errAccessDenied, EngineError::NoWriteRight()},
        {"a user, a file only its owner may change", false, m_olgaId, 0x002, false, EngineError::errAccessDenied,
         EngineError::NoWriteRight()},
        {"a user, a file of his group's write bit", false, m_olgaId, 0x020, false, 0},
        {"a user, his own file", false, m_paulId, 0x002, false, 0},
        {"a user, a file everyone may change", false, 0, 0x200, false, 0},
        {"a user, a file another user locked", false, 0, 0x222, true, EngineError::errAccessDenied, lockedByOlga},
        {"an administrator, a file nobody may change", true, 0, 0x000, false, 0},
        {"an administrator, a file another user locked", true, 0, 0x222, true, EngineError::errAccessDenied,
         lockedByOlga},
    };
    // Gives each row its own names, K1 with carrier1.scn, K2 with carrier2.scn and so on. The
    // files and the refused keywords stay on the server, so fixed names would meet again.
    int made = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        DBERROR error;
        std::int16_t keyword = 0;
        ASSERT_TRUE(Engine().AddKeyword(m_admin, "K" + std::to_string(++made), keyword, error)) << Describe(error);
        NewFileRecord record;
        record.name = "carrier" + std::to_string(made) + ".scn";
        record.type = 49;
        record.checksum = CCRC64(1, 1);
        std::vector<CUUID> uuids;
        ASSERT_TRUE(Engine().AddFiles(m_admin, m_data, {record}, uuids, error)) << Describe(error);
        // Calling front() on an empty vector is undefined, so the count is checked first.
        ASSERT_EQ(uuids.size(), 1u);
        const CUUID file = uuids.front();
        // The file also gets m_wood, which no row deletes. Its keywords therefore go from two to
        // one when the call succeeds, which shows that just the deleted one was taken off.
        ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, file, {m_wood, keyword}, error)) << Describe(error);
        // Without this step the file stays with the Administrator, who added it.
        if (c.owner != 0) {
            ASSERT_TRUE(Engine().SetOwner(m_admin, file, c.owner, error)) << Describe(error);
        }
        ASSERT_TRUE(Engine().SetRights(m_admin, file, c.rights, error)) << Describe(error);
        if (c.heldByOlga) {
            // Taken once the file is fully set up. The rows that use it grant 0x222, so olga may
            // write to a file she does not own.
            ASSERT_TRUE(Engine().SetHold(m_olga, file, EHold::lock, true, error)) << Describe(error);
        }

        const bool done = Engine().DeleteKeyword(c.administrator ? m_vera : m_paul, keyword, error);
        EXPECT_EQ(done, c.code == 0) << Describe(error);
        // A second error object for the reads, so that error still holds the refusal when its code
        // and detail are checked below.
        DBERROR readError;
        std::vector<KeywordRecord> carried;
        ASSERT_TRUE(Engine().GetObjectKeywords(m_admin, file, carried, readError)) << Describe(readError);
        KeywordRecord found;
        // The return value is the answer wanted here: false means that the keyword is gone.
        const bool kept = Engine().GetKeyword(m_admin, keyword, found, readError);
        if (c.code == 0) {
            EXPECT_FALSE(kept);
            EXPECT_EQ(carried.size(), 1u);
            continue;
        }
        EXPECT_EQ(error.GetCode(), c.code) << Describe(error);
        EXPECT_EQ(error.GetDetail(), c.detail) << Describe(error);
        // A refusal changes nothing.
        EXPECT_TRUE(kept);
        // The one object is this row's file, so the refused call left the link between keyword and
        // file in place.
        EXPECT_EQ(found.objectCount, 1u);
        EXPECT_EQ(carried.size(), 2u);
    }
}
