/*
 * Runs one table of calls on the user, group and keyword tables, made by an administrator, by the
 * plain user "paul" and on a session that was never opened. Each entry wraps its call so that it
 * yields true on success, and names the error code, detail and text expected on failure. One loop
 * runs the entries in order on shared sessions and a shared pool, clearing the session's last
 * error before each call. Changes that succeed therefore stay for later entries, and the end of
 * the test relies on this when it logs in with a password set on the way.
 */
#include "FilePoolFixture.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kez::engine::EngineError;
using kez::engine::NameRules;
using Detail = CVDBConstants::DBERROR::Detail;

namespace {

// The pool's server with "paul" (logged in) and "olga", who owns scene.scn, in group 2, the
// empty group "Empty" and the keyword "Wood" (from the pool).
class DirectoryTablesTest : public kez::test::FilePoolFixture
{
protected:
    void SetUp() override
    {
        // Leaves this SetUp as well when the base one fails, since a fatal failure there does not
        // end its caller by itself.
        ASSERT_NO_FATAL_FAILURE(FilePoolFixture::SetUp());
        m_paul = LoginUser("paul");
        m_olga = LoginUser("olga");
        CVDBUserTable users(&m_db);
        // The tables work with ids, so the names are resolved once here for use in the cases.
        m_paulId = users.GetUserID("paul");
        m_olgaId = users.GetUserID("olga");
        // Add returns the new group's id, or 0 on failure. The group has no members, so the
        // refusals it meets in the cases do not come from users in it.
        m_emptyGroup = CVDBGroupTable(&m_db).Add(0, "Empty", 0, true);
        ASSERT_NE(m_emptyGroup, 0u) << Describe(m_db);
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        // The owner is set on the engine with the session m_db already has. The case that deletes
        // olga expects the text to count exactly this one object.
        ASSERT_TRUE(m_db.GetEngineSession(engine, session));
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetOwner(session, m_scene, m_olgaId, error)) << error.GetText();
    }

    // Reads the user anew through the administrator's session at each call, so the result reflects
    // what earlier cases changed.
    CVDBUser User(int id) const { return CVDBUserTable(&m_db).Get(id); }

    std::unique_ptr<CKezDbI> m_paul;
    std::unique_ptr<CKezDbI> m_olga;
    int m_paulId = 0;
    int m_olgaId = 0;
    unsigned m_emptyGroup = 0;
};

} // namespace

// The engine's rules as the client library's tables meet them: what the engine refuses comes
// back as the session's last error, with the engine's code, detail and text.
TEST_F(DirectoryTablesTest, TablesReportTheEnginesRefusals)
{
    struct SCase
    {
        const char* what;
        CKezDbI* session;
        // The tables report success in different ways, which the lambda evens out: Add gives an id
        // that must not be 0, Update and Delete give a bool, and SetNewPassword gives 0 on
        // success.
        std::function<bool()> call; // true when the call succeeded
        int code;                   // 0: the call succeeds
        // Compared exactly, so a case with an empty detail also checks that the engine adds none.
        Detail detail;
        std::string text; // the whole text when it is a name's problem, else a part of it
    };
    CKezDbI* admin = &m_db;
    CKezDbI* paul = m_paul.get();
    // Takes the current record, changes one thing and returns the copy, so an Update with it
    // differs from the stored user in that field only. It runs inside the case's lambda, thus when
    // the case is called and not when the table is built.
    const auto changed = [this](int id, const std::function<void(CVDBUser&)>& change) {
        CVDBUser user = User(id);
        change(user);
        return user;
    };
    // A hex escape takes in every hex digit that follows it. It ends here because "u" is not one,
    // and likewise at "i" and "o" in the two names below; a changed letter such as "a" would
    // become part of the escape.
    const std::string badNick = "pa\x1bul";
    // Made of ordinary letters, so that its length of 256 is the only thing to refuse.
    const std::string badFullName(256, 'f');
    const std::string badGroup = "Art\xE2\x80\xAEists";
    const std::string badKeyword = "W\xC2\x9Bood";
    // Neither opened nor logged in. An error about the name, rather than about the connection,
    // shows that the name is checked first.
    CKezDbI unopened;
    // The lambdas capture by reference and run only in the loop below, so the locals above must
    // outlive the table. The expected name texts, in contrast, are computed now, by the same
    // NameRules the engine's text comes from.
    const std::vector<SCase> cases = {
        {"a user adds a user",
         paul,
         [&] { return CVDBUserTable(paul).Add("sneaky", "pw", 0, 1, "Sneaky", true, 0) != 0; },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user changes a user",
         paul,
         [&] { return CVDBUserTable(paul).Update(changed(m_paulId, [](CVDBUser& u) { u.SetGroup(1); }), nullptr); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user deletes a user",
         paul,
         [&] { return CVDBUserTable(paul).Delete(m_olgaId); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user adds a group",
         paul,
         [&] { return CVDBGroupTable(paul).Add(0, "Mine", 0, true) != 0; },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user changes a group",
         paul,
         [&] { return CVDBGroupTable(paul).Update(CVDBGroup("Empty", m_emptyGroup, 0x222, true)); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user deletes a group",
         paul,
         [&] { return CVDBGroupTable(paul).Delete(m_emptyGroup); },
         EngineError::errAccessDenied,
         {},
         "administrators only"},
        {"a user adds a keyword", paul, [&] { return CVDBKeywordTable(paul).Add("Stone") != 0; }, 0, {}, ""},
        {"a user renames a keyword", paul, [&] { return CVDBKeywordTable(paul).Set(m_keyword, "Oak"); }, 0, {}, ""},
        {"a user deletes a keyword no file carries",
         paul,
         [&] {
             // Adds its own keyword, so that surely no file carries it. If Add fails and gives 0,
             // Delete is not tried and the case fails.
             const auto pine = CVDBKeywordTable(paul).Add("Pine");
             return pine != 0 && CVDBKeywordTable(paul).Delete(pine);
         },
         0,
         {},
         ""},
        {"a user deletes a keyword carried by a file of another user", paul,
         [&] { return CVDBKeywordTable(paul).Delete(m_keyword); }, EngineError::errAccessDenied, Detail(7, 2, 1, 0),
         "may not change"},

        {"deactivate the Administrator",
         admin,
         [&] { return CVDBUserTable(admin).Update(changed(1, [](CVDBUser& u) { u.SetActive(false); }), nullptr); },
         EngineError::errAccessDenied,
         {},
         "cannot be deactivated"},
        {"move the Administrator out of group 1",
         admin,
         [&] { return CVDBUserTable(admin).Update(changed(1, [](CVDBUser& u) { u.SetGroup(2); }), nullptr); },
         EngineError::errAccessDenied,
         {},
         "administrators' group"},
        {"give the Administrator a write right",
         admin,
         [&] {
             // Adds the bit to the rights the Administrator has, so that the refusal can only be
             // about the added one.
             return CVDBUserTable(admin).Update(changed(1, [](CVDBUser& u) { u.SetRights(u.GetRights() | 0x20); }),
                                                nullptr);
         },
         EngineError::errAccessDenied,
         {},
         "write rights"},
        {"delete the Administrator",
         admin,
         [&] { return CVDBUserTable(admin).Delete(1); },
         EngineError::errCantDeleteUser,
         {},
         "the Administrator cannot be deleted"},
        {"delete group 1",
         admin,
         [&] { return CVDBGroupTable(admin).Delete(1); },
         EngineError::errCantDeleteGroup,
         {},
         "cannot be deleted"},
        {"deactivate group 1",
         admin,
         [&] { return CVDBGroupTable(admin).Update(CVDBGroup("Administrators", 1, 0, false)); },
         EngineError::errAccessDenied,
         {},
         "cannot be deactivated"},
        {"delete a user who owns an object", admin, [&] { return CVDBUserTable(admin).Delete(m_olgaId); },
         EngineError::errCantDeleteUser, EngineError::UserOwnsObjects(), "'olga' owns 1 object"},
        {"set another user's password without the current one",
         admin,
         [&] { return CVDBUserTable(admin).SetNewPassword(m_paulId, "reset", nullptr) == 0; },
         0,
         {},
         ""},
        {"a user sets another user's password",
         paul,
         [&] { return CVDBUserTable(paul).SetNewPassword(m_olgaId, "x", "olga secret") == 0; },
         EngineError::errAccessDenied,
         {},
         "administrators only"},

        // A refused name gives the engine's text, checked before anything is sent.
        {"add a user with a control character",
         admin,
         [&] { return CVDBUserTable(admin).Add(badNick.c_str(), "pw", 0, 2, "Paul", true, 0) != 0; },
         EngineError::errCantAddUser,
         {},
         NameRules::Problem(badNick, NameRules::EKind::user)},
        {"rename a user with a control character",
         admin,
         [&] {
             // Only the name changes, and the code expected is the one for the nickname; the full
             // name case below expects a different code from the same Update.
             return CVDBUserTable(admin).Update(changed(m_paulId, [&](CVDBUser& u) { u.SetName(badNick.c_str()); }),
                                                nullptr);
         },
         EngineError::errCantSetUserNickName,
         {},
         NameRules::Problem(badNick, NameRules::EKind::user)},
        {"a full name too long",
         admin,
         [&] {
             return CVDBUserTable(admin).Update(
                 changed(m_paulId, [&](CVDBUser& u) { u.SetFullName(badFullName.c_str()); }), nullptr);
         },
         EngineError::errCantSetUserFullName,
         {},
         NameRules::Problem(badFullName, NameRules::EKind::fullName)},
        {"a group name with a right-to-left override",
         admin,
         [&] { return CVDBGroupTable(admin).Add(0, badGroup.c_str(), 0, true) != 0; },
         EngineError::errCantAddGroup,
         {},
         NameRules::Problem(badGroup, NameRules::EKind::group)},
        {"rename a group to nothing",
         admin,
         [&] { return CVDBGroupTable(admin).Update(CVDBGroup("", m_emptyGroup, 0, true)); },
         EngineError::errCantSetGroupName,
         {},
         NameRules::Problem("", NameRules::EKind::group)},
        {"on a session that is not even open",
         &unopened,
         [&] { return CVDBUserTable(&unopened).Add(badNick.c_str(), "pw", 0, 2, "Paul", true, 0) != 0; },
         EngineError::errCantAddUser,
         {},
         NameRules::Problem(badNick, NameRules::EKind::user)},
        {"a keyword with a control character",
         paul,
         [&] { return CVDBKeywordTable(paul).Add(badKeyword.c_str()) != 0; },
         EngineError::errCantAddKeyword,
         {},
         NameRules::Problem(badKeyword, NameRules::EKind::keyword)},
    };
    // The order counts: the keyword renamed to "Oak" is later deleted by its id, which the rename
    // leaves as it was, and paul's password is reset before the final login.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share sessions, so an error left by an earlier case could otherwise pass for this
        // one's.
        c.session->ClearLastError();
        // Checks both directions: a call that should be refused but succeeds fails here, just as a
        // refused one that should succeed.
        EXPECT_EQ(c.call(), c.code == 0) << Describe(*c.session);
        if (c.code == 0)
            continue;
        // Code, detail and text are taken together in one object, so the three checks look at the
        // same error.
        const CVDBConstants::DBERROR error = c.session->GetLastErrorDetail();
        EXPECT_EQ(error.GetCode(), c.code) << Describe(*c.session);
        EXPECT_EQ(error.GetDetail(), c.detail) << Describe(*c.session);
        // A search for a part, so the engine may put more words around it.
        EXPECT_NE(error.GetText().find(c.text), std::string::npos) << Describe(*c.session);
    }
    // Olga's deletion was refused twice, to paul for lack of rights and to the administrator
    // because she owns an object. Her record must have outlived both.
    EXPECT_TRUE(User(m_olgaId).IsValid());
    EXPECT_TRUE(User(1).IsActive());
    // A new session must present the password, while paul's existing one is logged in already.
    // Success shows that the reset took effect and that the refused renames left the name "paul"
    // in place.
    CKezDbI again;
    ASSERT_TRUE(again.openServer(&m_db));
    EXPECT_TRUE(again.Login("paul", "reset")) << Describe(again);
}
