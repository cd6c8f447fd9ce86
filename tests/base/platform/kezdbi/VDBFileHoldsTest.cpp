/*
 * Drives locks and check-outs through three sessions, the Administrator's and those of two
 * ordinary users, and checks who may take a hold, who may release it and what a hold blocks. Apply
 * performs one hold operation through the chosen session, and Holders reads the result back from
 * the file's record, so the tests compare what a call answers with what the pool stores. A refusal
 * is judged by its last error: the code, sometimes the text, and numbered details, of which detail
 * 4 carries the holder's id. Two tests add a listening session, so that holds set in a peer
 * process or dropped with a deleted user are also seen as updates.
 */
#include "FilePoolFixture.h"
#include "UpdateListener.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kez::test::CUpdateListener;
using kez::test::FilePoolFixture;
using kez::test::kAdminPassword;
using kez::test::kPort;

namespace {

// kOk doubles as the sign of success: a row whose code equals it expects the call to return true,
// and any other code expects false.
constexpr int kOk = 0;
constexpr int kLockedByOther = 55;
constexpr int kCheckOutRefused = -32695;
constexpr int kAccessDenied = -32752;
constexpr int kInvalidArgument = -32765;
constexpr int kNoObject = -32703;

} // namespace

// The Administrator (1), and two users of group 2, jane and joe. The scene is writable by all,
// the image only by its owner, the Administrator.
class VDBFileHoldsTest : public FilePoolFixture
{
protected:
    enum EWho
    {
        admin,
        jane,
        joe
    };
    enum EOp
    {
        lock,
        unlock,
        checkOut,
        checkIn
    };

    // An ASSERT that fails in the base SetUp leaves only that function, so without the check after
    // it this one would go on to log in users on a fixture that is not ready.
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_jane = LoginUser("jane");
        m_joe = LoginUser("joe");
        // Session dereferences both pointers without a check, so a failed login has to stop the
        // test here.
        ASSERT_TRUE(m_jane && m_jane->IsValid() && m_joe && m_joe->IsValid());
        // Without these rights jane and joe would be refused for lack of the write right, and no
        // test could tell that from a refusal caused by a hold. The image keeps its own rights and
        // serves for the opposite case.
        ASSERT_TRUE(m_db.SetAccessRights(m_scene, 0x333)) << Describe(m_db);
    }

    // Whoever is neither admin nor jane is taken as joe. The result is a reference into the
    // fixture, so it must not be asked for jane once m_jane has been reset.
    CKezDbI& Session(EWho who) { return who == admin ? m_db : who == jane ? *m_jane : *m_joe; }
    int Id(EWho who) { return Session(who).GetUser().GetID(); }

    // The file object lives for one call and is never opened. A hold taken here is still in force
    // in the next call with a new object, so it belongs to the user and the stored file, not to
    // the CVDBFile.
    bool Apply(EWho who, EOp op, const CUUID& uuid)
    {
        CVDBFile file(&Session(who));
        switch (op) {
        case lock:
            return file.Lock(uuid);
        case unlock:
            return file.Unlock(uuid);
        case checkOut:
            return file.CheckOut(uuid);
        case checkIn:
            return file.CheckIn(uuid);
        }
        return false;
    }

    // The holders as the file's record carries them.
    void Holders(const CUUID& uuid, std::uint32_t& lockedBy, std::uint32_t& checkedOutBy)
    {
        // 99 is a mark for "not reported". If the callback never ran, a stale or zero value could
        // otherwise pass for a file nobody holds.
        lockedBy = checkedOutBy = 99;
        // The enumeration gets a list of one object, so exactly one record is expected. The mask
        // has to ask for both holder fields, since the callback reads both.
        const int n = m_db.EnumTree(
            std::vector<CUUID>{uuid},
            [&](const char*, const VDBFD* record, void*) {
                lockedBy = record->lockedBy;
                checkedOutBy = record->checkedOutBy;
                return true;
            },
            nullptr, CKezDbI::eRequestLockedBy | CKezDbI::eRequestCheckedOutBy);
        EXPECT_EQ(n, 1) << Describe(m_db);
    }

    std::unique_ptr<CKezDbI> m_jane;
    std::unique_ptr<CKezDbI> m_joe;
};

// Together the rows state the policy: a user may lock again what he holds, nobody takes over
// another's hold, not even the Administrator, but the Administrator may release it. Releasing a
// hold that does not exist is an invalid argument, not a success.
TEST_F(VDBFileHoldsTest, WhoMayTakeAndGiveBackLocksAndCheckOuts)
{
    const CUUID kMissing("0BADF00D-0000-4000-8000000000000001");
    struct SRow
    {
        const char* what;
        EWho holder; // who holds the file before, with hold; ignored without
        EOp hold;
        // Needed as a separate flag because EWho and EOp have no value for "none".
        bool held;
        EWho who;
        EOp op;
        int file; // 0 scene, 1 image, 2 the project, 3 a missing object
        int code;
        const char* text; // the start of the last error's text
    };
    const std::vector<SRow> rows = {
        {"lock a free file", admin, lock, false, jane, lock, 0, kOk, ""},
        {"lock again what one locked", jane, lock, true, jane, lock, 0, kOk, ""},
        {"lock what another locked", jane, lock, true, joe, lock, 0, kLockedByOther, "file is locked by another user"},
        {"administrator locks what another locked", jane, lock, true, admin, lock, 0, kLockedByOther,
         "file is locked by another user"},
        {"lock what another checked out", jane, checkOut, true, joe, lock, 0, kLockedByOther,
         "file is locked by another user"},
        {"check out what another locked", jane, lock, true, joe, checkOut, 0, kCheckOutRefused,
         "failed to check-out file"},
        {"check out what another checked out", jane, checkOut, true, admin, checkOut, 0, kCheckOutRefused,
         "failed to check-out file"},
        {"lock what one checked out", jane, checkOut, true, jane, lock, 0, kOk, ""},
        {"lock without the write right", admin, lock, false, jane, lock, 1, kAccessDenied, "no right"},
        {"check out without the write right", admin, lock, false, joe, checkOut, 1, kAccessDenied, "no right"},
        {"unlock one's own lock", jane, lock, true, jane, unlock, 0, kOk, ""},
        {"unlock another's lock", jane, lock, true, joe, unlock, 0, kAccessDenied, "access denied"},
        {"administrator unlocks another's lock", jane, lock, true, admin, unlock, 0, kOk, ""},
        {"unlock a file nobody locked", admin, lock, false, jane, unlock, 0, kInvalidArgument,
         "the file is not locked"},
        {"check in one's own check-out", jane, checkOut, true, jane, checkIn, 0, kOk, ""},
        {"check in another's check-out", jane, checkOut, true, joe, checkIn, 0, kAccessDenied, "access denied"},
        {"administrator checks in another's check-out", joe, checkOut, true, admin, checkIn, 0, kOk, ""},
        {"check in a lock", jane, lock, true, jane, checkIn, 0, kInvalidArgument, "the file is not checked out"},
        {"lock a project", admin, lock, false, admin, lock, 2, kInvalidArgument, "folders and projects"},
        {"check out a project", admin, lock, false, jane, checkOut, 2, kInvalidArgument, "folders and projects"},
        {"lock a missing object", admin, lock, false, jane, lock, 3, kNoObject, ""},
    };
    // The order must match the numbers used in SRow::file.
    const CUUID files[] = {m_scene, m_image, m_show, kMissing};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts from a file nobody holds.
        CVDBFile(&m_db).Unlock(m_scene);
        // Both results are ignored on purpose, because releasing a file that is not held fails.
        // The Administrator does it since he may release the holds of the other two, whichever row
        // left them.
        CVDBFile(&m_db).CheckIn(m_scene);
        if (row.held) {
            // The hold is placed on the scene whatever row.file says, which is why the rows for
            // the image, the project and the missing object have held set to false.
            ASSERT_TRUE(Apply(row.holder, row.hold, m_scene)) << Describe(Session(row.holder));
        }
        CKezDbI& session = Session(row.who);
        // In the Administrator's rows this is the session that just released the holds, and a
        // failed release leaves its error there. Without clearing, a successful row could still
        // show that old code.
        session.ClearLastError();
        const bool done = Apply(row.who, row.op, files[row.file]);
        EXPECT_EQ(done, row.code == kOk) << Describe(session);
        EXPECT_EQ(session.GetLastError(), row.code) << Describe(session);
        // rfind with position 0 can match only at the start, so this is a prefix test and the rest
        // of the message may vary.
        EXPECT_EQ(session.GetLastErrorStr().rfind(row.text, 0), 0u) << session.GetLastErrorStr();
        // kAccessDenied stands for two refusals, a missing right ("no right") and another's hold
        // ("access denied"), and only the second has a holder to name. When joe tries to lock what
        // jane locked, the call returns false, the code is 55 and detail 4 is jane's id.
        if (row.code == kLockedByOther || row.code == kCheckOutRefused || row.text == std::string("access denied")) {
            EXPECT_EQ(session.GetLastError(4), Id(row.holder)) << "the detail names the holder";
        }
    }
}

TEST_F(VDBFileHoldsTest, TheRecordsCarryTheHoldersAndTheHistoryTheChange)
{
    std::uint32_t lockedBy = 0;
    std::uint32_t checkedOutBy = 0;
    Holders(m_scene, lockedBy, checkedOutBy);
    EXPECT_EQ(lockedBy, 0u);
    EXPECT_EQ(checkedOutBy, 0u);
    ASSERT_TRUE(Apply(jane, lock, m_scene)) << Describe(*m_jane);
    // The image is writable by its owner alone, so joe is refused. The attempt must leave no
    // trace: the record read below names the Administrator as holder.
    ASSERT_TRUE(Apply(joe, checkOut, m_image) == false);
    ASSERT_TRUE(Apply(admin, checkOut, m_image)) << Describe(m_db);
    Holders(m_scene, lockedBy, checkedOutBy);
    // A lock and a check-out are kept in separate fields. The scene shows jane in lockedBy and 0
    // in checkedOutBy, the image the reverse with the Administrator's id 1.
    EXPECT_EQ(lockedBy, static_cast<std::uint32_t>(Id(jane)));
    EXPECT_EQ(checkedOutBy, 0u);
    Holders(m_image, lockedBy, checkedOutBy);
    EXPECT_EQ(lockedBy, 0u);
    EXPECT_EQ(checkedOutBy, 1u);

    ASSERT_TRUE(Apply(jane, unlock, m_scene)) << Describe(*m_jane);
    CVDBFile file(&m_db);
    ASSERT_EQ(file.Open(m_scene), 0) << Describe(m_db);
    std::vector<CVHistoryEntry> history;
    ASSERT_NE(file.GetHistory(history), 0);
    // Guards the loop below: the index is unsigned, and size() - 2 would wrap around for a shorter
    // history.
    ASSERT_GE(history.size(), 2u);
    // The last two entries are jane's lock and her unlock. With three entries the loop looks at 1
    // and 2 and leaves the older one alone.
    for (std::size_t i = history.size() - 2; i < history.size(); ++i) {
        EXPECT_EQ(history[i].GetChanges(), static_cast<std::uint32_t>(CVHistoryBaseTypes::eChangeState));
        EXPECT_EQ(history[i].GetUserId(), static_cast<std::uint32_t>(Id(jane)));
    }
}

TEST_F(VDBFileHoldsTest, AHeldFileRefusesEveryoneElsesWrites)
{
    const CUUID copyTarget = m_empty;
    // The target folder is opened to everyone so that a refused link or move cannot be blamed on
    // the rights of the target.
    ASSERT_TRUE(m_db.SetAccessRights(m_empty, 0x333)) << Describe(m_db);
    ASSERT_TRUE(Apply(jane, lock, m_scene)) << Describe(*m_jane);
    struct SCase
    {
        const char* what;
        // Answers true when the write went through. The calls report success differently, so each
        // lambda turns its own result into this one meaning: KillFile succeeds with 0, MoveFileW
        // and DeleteFileW with a value other than 0, and DeleteItems with 1 for the one object.
        std::function<bool(CKezDbI&)> write;
    };
    const std::vector<SCase> cases = {
        {"rename", [&](CKezDbI& s) { return s.SetName(m_scene, "other.scn"); }},
        {"rename the link", [&](CKezDbI& s) { return s.SetName(m_show, m_scene, "other.scn"); }},
        {"rights", [&](CKezDbI& s) { return s.SetAccessRights(m_scene, 0x133); }},
        {"keywords", [&](CKezDbI& s) { return s.SetKeywords(m_scene, {m_keyword}); }},
        {"expiration", [&](CKezDbI& s) { return s.SetDate(m_scene, 5000, CKezDbI::eFileDateExpiration); }},
        {"owner", [&](CKezDbI& s) { return CVDBFile(&s).SetOwner(1, m_scene); }},
        {"link", [&](CKezDbI& s) { return s.WriteFolderLinkEx(m_scene, copyTarget, "linked.scn"); }},
        {"move", [&](CKezDbI& s) { return s.MoveFileW(m_scene, m_show, copyTarget) != 0; }},
        {"delete the link", [&](CKezDbI& s) { return CVDBFile(&s).Delete(m_show, m_scene); }},
        {"delete", [&](CKezDbI& s) { return s.DeleteFileW(m_scene, nullptr) != 0; }},
        {"kill", [&](CKezDbI& s) { return s.KillFile(m_scene) == 0; }},
        {"replace a reference", [&](CKezDbI& s) { return s.ReplaceReference(m_scene, m_image, m_empty); }},
        {"delete items",
         [&](CKezDbI& s) {
             std::vector<CKezDbI::SDeleteFailure> failed;
             return s.DeleteItems({m_scene}, failed, nullptr, nullptr) == 1;
         }},
    };
    // The Administrator is included because his power to release a hold does not let him write
    // past it. The cases share one scene and depend on every write being refused: one that got
    // through would change the file for those after it.
    for (EWho who : {admin, joe}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (who == admin ? " by the Administrator" : " by joe"));
            CKezDbI& session = Session(who);
            session.ClearLastError();
            EXPECT_FALSE(c.write(session));
            EXPECT_EQ(session.GetLastError(), kAccessDenied) << Describe(session);
            // The code alone would also fit a missing right. Detail 1 being 1 and detail 4 being
            // jane's id show that her lock is the reason.
            EXPECT_EQ(session.GetLastError(1), 1) << "a lock";
            EXPECT_EQ(session.GetLastError(4), Id(jane));
        }
    }
    // Nor may the project that lists it go.
    EXPECT_EQ(m_db.DeleteFileW(m_show, nullptr), 0);
    EXPECT_EQ(m_db.GetLastError(), kAccessDenied) << Describe(m_db);
    EXPECT_EQ(m_db.GetLastError(4), Id(jane));
    // The unchanged path confirms that none of the refused renames, moves and deletions took
    // partial effect.
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Assets/Show/scene.scn");
    // Reads and copies stay open, and the holder writes as before.
    EXPECT_FALSE(m_db.Duplicate(m_show, m_scene, copyTarget, "copy.scn").IsNull()) << Describe(m_db);
    EXPECT_TRUE(m_jane->SetName(m_scene, "mine.scn")) << Describe(*m_jane);
}

TEST_F(VDBFileHoldsTest, HoldsInAnotherProcessAreHeardHere)
{
    // The listener must be logged in before the peer takes its first hold, or the update could
    // pass unheard.
    CUpdateListener listener;
    ASSERT_TRUE(listener.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(listener);
    ASSERT_TRUE(listener.Login("Administrator", kAdminPassword)) << Describe(listener);
    kez::test::PeerProcess peer;
    ASSERT_TRUE(peer.Start({KEZ_DB_PEER, "--root", m_root.Path().string(), "--server", kServer}));
    std::string line;
    // The peer reads the password as its first line and answers with a line starting with "ready
    // ". Commands may be sent only after that.
    ASSERT_TRUE(peer.WriteLine(kAdminPassword));
    ASSERT_TRUE(peer.ReadLine(line, 10s));
    ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
    // One line out, one line back. A peer that is gone or silent for ten seconds yields "no
    // answer", which fails the comparison with readable text instead of blocking the test.
    const auto ask = [&](const std::string& command) {
        std::string answer;
        return peer.WriteLine(command) && peer.ReadLine(answer, 10s) ? answer : std::string("no answer");
    };
    const struct
    {
        const char* command;
        std::uint32_t kind;
    } steps[] = {{"lock", 113}, {"unlock", 114}, {"check-out", 115}, {"check-in", 116}};
    // The order matters: each release follows the hold it ends, so the scene is free again when
    // the loop is done.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(ask(std::string("hold ") + step.command + " " + m_scene.ToString()), "ok");
        EXPECT_TRUE(listener.WaitFor(step.kind, m_scene, CUUID(), CUUID()));
    }
    // The other process's lock holds here too.
    EXPECT_EQ(ask("hold lock " + m_scene.ToString()), "ok");
    EXPECT_FALSE(m_jane->SetName(m_scene, "x.scn"));
    // m_show is a project, and projects cannot be checked out. The peer passes the code on as
    // text, here the same -32765 as kInvalidArgument.
    EXPECT_EQ(ask("hold check-out " + m_show.ToString()).rfind("error -32765", 0), 0u);
    EXPECT_EQ(ask("quit"), "ok");
}

TEST_F(VDBFileHoldsTest, AUserWhoIsDeletedHoldsNothing)
{
    CUpdateListener listener;
    ASSERT_TRUE(listener.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(listener);
    ASSERT_TRUE(listener.Login("Administrator", kAdminPassword)) << Describe(listener);
    // The same file gets both kinds of hold, so deleting the user has two to release.
    ASSERT_TRUE(Apply(jane, lock, m_scene)) << Describe(*m_jane);
    ASSERT_TRUE(Apply(jane, checkOut, m_scene)) << Describe(*m_jane);
    // Taken before the reset, since Id(jane) goes through m_jane.
    const int id = Id(jane);
    m_jane.reset();
    ASSERT_TRUE(CVDBUserTable(&m_db).Delete(id)) << Describe(m_db);
    // 114 and 116 are the kinds heard for an unlock and a check-in in the test above, so listeners
    // learn of these releases as if jane had made them herself.
    EXPECT_TRUE(listener.WaitFor(114, m_scene, CUUID(), CUUID()));
    EXPECT_TRUE(listener.WaitFor(116, m_scene, CUUID(), CUUID()));
    std::uint32_t lockedBy = 99;
    std::uint32_t checkedOutBy = 99;
    Holders(m_scene, lockedBy, checkedOutBy);
    EXPECT_EQ(lockedBy, 0u);
    EXPECT_EQ(checkedOutBy, 0u);
    EXPECT_TRUE(m_joe->SetName(m_scene, "free.scn")) << Describe(*m_joe);
}
