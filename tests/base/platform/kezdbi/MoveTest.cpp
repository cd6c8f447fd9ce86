/*
 * Moves folders and files in a small tree and checks the resulting paths, the change records other
 * sessions hear, the refusals and the access rights. The tree starts with /Assets/Show, which
 * holds scene.scn and wood.png, and with /Empty beside /Assets. Moves are mostly made through the
 * fixture's m_db, while m_listener, a second session on the same server, waits for the record of
 * each kind of move: 102 for folders and 108 for files. One test lets another process make the
 * moves, and the last one checks the redirection query on a standard server.
 */
#include "FilePoolFixture.h"
#include "UpdateListener.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kez::test::FilePoolFixture;
using kez::test::kAdminPassword;
using kez::test::kPort;

namespace {

// Unlike a null id, which as a folder's target means the top level, this one must be refused with
// -32703, as source or as target.
const CUUID kMissing("0BADF00D-0000-4000-8000000000000001");

} // namespace

class MoveTest : public FilePoolFixture
{
protected:
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the listener would try to open a server that may not be there.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_listener.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(m_listener);
        ASSERT_TRUE(m_listener.Login("Administrator", kAdminPassword)) << Describe(m_listener);
    }

    // Opened before a test makes its first move, so the records it waits for cannot have gone by
    // unheard.
    kez::test::CUpdateListener m_listener;
};

// Moves Show below Empty, then to the top level, then Empty below Assets. Only the folder itself
// is named in each call; the scene's path follows, from /Assets/Show/scene.scn to
// /Empty/Show/scene.scn.
TEST_F(MoveTest, AFolderMovesWithEverythingBelowIt)
{
    ASSERT_TRUE(m_db.MoveFolder(m_show, m_empty)) << Describe(m_db);
    EXPECT_EQ(m_db.GetPathName(m_show), "/Empty/Show");
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Empty/Show/scene.scn");
    EXPECT_EQ(m_db.GetParentFolder(m_show), m_empty);
    // The old path must no longer resolve, which shows as a null id.
    EXPECT_EQ(m_db.GetUuidFast("/Assets/Show", 3), CUUID());
    EXPECT_FALSE(m_db.ExistSubFolderProject(m_assets));
    // Other sessions hear one record: old parent, new parent, the folder.
    EXPECT_TRUE(m_listener.WaitFor(102, m_assets, m_empty, m_show));

    // A folder may go to the top level, and back below another.
    ASSERT_TRUE(m_db.MoveFolder(m_show, CUUID())) << Describe(m_db);
    EXPECT_EQ(m_db.GetPathName(m_show), "/Show");
    EXPECT_TRUE(m_listener.WaitFor(102, m_empty, CUUID(), m_show));
    ASSERT_TRUE(m_db.MoveFolder(m_empty, m_assets)) << Describe(m_db);
    EXPECT_EQ(m_db.GetPathName(m_empty), "/Assets/Empty");
    // A folder move is announced as 102 alone, without records 100 or 101 beside it.
    EXPECT_EQ(m_listener.CountOf(101), 0u);
    EXPECT_EQ(m_listener.CountOf(100), 0u);
}

// A file can be listed in several folders, so the call names the folder it leaves as well as the
// target, and returns 1 when that listing moved.
TEST_F(MoveTest, AFileMovesOneOfItsListings)
{
    ASSERT_EQ(m_db.MoveFileW(m_scene, m_show, m_empty), 1) << Describe(m_db);
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Empty/scene.scn");
    // Show held two files, so wood.png is left there after the scene has gone.
    EXPECT_EQ(m_db.GetFileCount(m_show), 1);
    EXPECT_EQ(m_db.GetFileCount(m_empty), 1);
    EXPECT_TRUE(m_listener.WaitFor(108, m_show, m_empty, m_scene));

    // A file listed twice: only the listing named moves, under the name it had there.
    ASSERT_TRUE(m_db.WriteFolderLinkEx(m_image, m_assets, "linked.png")) << Describe(m_db);
    ASSERT_EQ(m_db.MoveFileW(m_image, m_assets, m_empty), 1) << Describe(m_db);
    // The image's path still comes from its listing in Show, which the move did not touch.
    EXPECT_EQ(m_db.GetPathName(m_image), "/Assets/Show/wood.png");
    EXPECT_EQ(m_db.GetName(m_empty, m_image), "linked.png");
    EXPECT_TRUE(m_db.GetName(m_assets, m_image).empty());
    EXPECT_TRUE(m_listener.WaitFor(108, m_assets, m_empty, m_image));
}

TEST_F(MoveTest, RefusedMovesChangeNothing)
{
    const CUUID inner = m_db.AddFolder(m_show, "Inner");
    ASSERT_FALSE(inner.IsNull()) << Describe(m_db);
    // Takes the name "Show" inside Empty, so that moving m_show there must fail.
    const CUUID other = m_db.AddFolder(m_empty, "Show");
    ASSERT_FALSE(other.IsNull()) << Describe(m_db);
    kez::engine::NewFileRecord clash;
    // Differs from scene.scn only in case, so the clash in Inner also shows that file names are
    // compared without regard to case.
    clash.name = "SCENE.scn";
    clash.type = kTypeScene;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_db.GetEngineSession(engine, session));
    std::vector<CUUID> made;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->AddFiles(session, inner, {clash}, made, error)) << error.GetText();

    struct SCase
    {
        const char* what;
        std::function<bool()> move;
        int code;
    };
    // The code depends on the side that is wrong. A target that is missing or is a file gives
    // -32703, but a source of the wrong kind gives -32765, as do a move into itself, a move to the
    // same place and a taken name. The lambdas run only in the loop below, after all the objects
    // exist.
    const std::vector<SCase> cases = {
        {"folder into itself", [&] { return m_db.MoveFolder(m_show, m_show); }, -32765},
        {"folder below itself", [&] { return m_db.MoveFolder(m_assets, inner); }, -32765},
        {"folder to a missing target", [&] { return m_db.MoveFolder(m_show, kMissing); }, -32703},
        {"folder into a file", [&] { return m_db.MoveFolder(m_show, m_scene); }, -32703},
        {"folder where its name is taken (any case)", [&] { return m_db.MoveFolder(m_show, m_empty); }, -32765},
        {"folder to where it is", [&] { return m_db.MoveFolder(m_show, m_assets); }, -32765},
        {"missing folder", [&] { return m_db.MoveFolder(kMissing, m_empty); }, -32703},
        {"file as a folder", [&] { return m_db.MoveFolder(m_scene, m_empty); }, -32765},
        {"the top level", [&] { return m_db.MoveFolder(CUUID(), m_empty); }, -32765},
        {"file to the top level", [&] { return m_db.MoveFileW(m_scene, m_show, CUUID()) != 0; }, -32765},
        {"file to a missing target", [&] { return m_db.MoveFileW(m_scene, m_show, kMissing) != 0; }, -32703},
        {"file into a file", [&] { return m_db.MoveFileW(m_scene, m_show, m_image) != 0; }, -32703},
        {"file from a folder not listing it", [&] { return m_db.MoveFileW(m_scene, m_empty, m_assets) != 0; }, -32703},
        {"file to where it is", [&] { return m_db.MoveFileW(m_scene, m_show, m_show) != 0; }, -32765},
        {"file where its name is taken", [&] { return m_db.MoveFileW(m_scene, m_show, inner) != 0; }, -32765},
        {"folder as a file", [&] { return m_db.MoveFileW(inner, m_show, m_empty) != 0; }, -32765},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same session, so an old error must not pass for the new one.
        m_db.ClearLastError();
        EXPECT_FALSE(c.move());
        EXPECT_EQ(m_db.GetLastError(), c.code) << Describe(m_db);
    }
    // After all sixteen refusals the paths are the original ones, and the listener must have heard
    // no move record.
    EXPECT_EQ(m_db.GetPathName(m_show), "/Assets/Show");
    EXPECT_EQ(m_db.GetPathName(inner), "/Assets/Show/Inner");
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Assets/Show/scene.scn");
    EXPECT_EQ(m_listener.CountOf(102), 0u);
    EXPECT_EQ(m_listener.CountOf(108), 0u);
}

// Opens the rights step by step, first on the objects and then on the target, and expects jane's
// moves to fail until both are writable.
TEST_F(MoveTest, MovesNeedTheWriteBitOnTheObjectAndTheTarget)
{
    const std::unique_ptr<CKezDbI> jane = LoginUser("jane");
    ASSERT_TRUE(jane && jane->IsValid());
    // Everything is the Administrator's, with the default rights: others read only.
    EXPECT_FALSE(jane->MoveFolder(m_show, m_empty));
    EXPECT_EQ(jane->GetLastError(), -32752);
    // A refused file move returns 0, the number of listings moved.
    EXPECT_EQ(jane->MoveFileW(m_scene, m_show, m_empty), 0);
    EXPECT_EQ(jane->GetLastError(), -32752);

    // Writable objects, a read-only target.
    ASSERT_TRUE(m_db.SetAccessRights(m_show, 0x333)) << Describe(m_db);
    ASSERT_TRUE(m_db.SetAccessRights(m_scene, 0x333)) << Describe(m_db);
    EXPECT_FALSE(jane->MoveFolder(m_show, m_empty));
    EXPECT_EQ(jane->GetLastError(), -32752);
    EXPECT_EQ(jane->MoveFileW(m_scene, m_show, m_empty), 0);
    EXPECT_EQ(jane->GetLastError(), -32752);
    // Only administrators put a folder at the top level.
    EXPECT_FALSE(jane->MoveFolder(m_show, CUUID()));
    EXPECT_EQ(jane->GetLastError(), -32752);

    // Assets, the folder that Show leaves, is never made writable for jane, so the folder move
    // below also shows that the old parent needs no write right.
    ASSERT_TRUE(m_db.SetAccessRights(m_empty, 0x333)) << Describe(m_db);
    // The file goes first and gets its own listing in Empty. It therefore ends as
    // /Empty/scene.scn, beside the folder and not below it.
    EXPECT_EQ(jane->MoveFileW(m_scene, m_show, m_empty), 1) << Describe(*jane);
    EXPECT_TRUE(jane->MoveFolder(m_show, m_empty)) << Describe(*jane);
    EXPECT_EQ(m_db.GetPathName(m_show), "/Empty/Show");
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Empty/scene.scn");
}

TEST_F(MoveTest, AMoveInAnotherProcessIsHeardHere)
{
    kez::test::PeerProcess peer;
    ASSERT_TRUE(peer.Start({KEZ_DB_PEER, "--root", m_root.Path().string(), "--server", kServer}));
    std::string line;
    // The peer takes the password as its first input line and answers "ready" before it accepts
    // commands.
    ASSERT_TRUE(peer.WriteLine(kAdminPassword));
    ASSERT_TRUE(peer.ReadLine(line, 10s));
    ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;

    // Sends one command and reads one line. When either step fails it returns "no answer", so the
    // comparison fails with a readable text.
    const auto ask = [&](const std::string& command) {
        std::string answer;
        return peer.WriteLine(command) && peer.ReadLine(answer, 10s) ? answer : std::string("no answer");
    };
    EXPECT_EQ(ask("move-file " + m_image.ToString() + " " + m_show.ToString() + " " + m_empty.ToString()), "ok");
    EXPECT_TRUE(m_listener.WaitFor(108, m_show, m_empty, m_image));
    // The "-" names the top level, which the listener hears as a null new parent.
    EXPECT_EQ(ask("move-folder " + m_show.ToString() + " -"), "ok");
    EXPECT_TRUE(m_listener.WaitFor(102, m_assets, CUUID(), m_show));
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Show/scene.scn");
    // Finding the prefix at position 0 means the answer starts with it; the text after the code is
    // left open.
    EXPECT_EQ(ask("move-folder " + m_show.ToString() + " " + m_show.ToString()).rfind("error -32765", 0), 0u);
    EXPECT_EQ(ask("quit"), "ok");
}

TEST_F(MoveTest, AStandardServerIsNeverRedirected)
{
    CVDBConstants::CLUSTER_STATE state{};
    // As a 16-bit signed value 0xFFFF is -1, so a call that filled the state with zeros or roles
    // would show in the checks below.
    state.firstRole = static_cast<std::int16_t>(0xFFFF);
    state.secondRole = static_cast<std::int16_t>(0xFFFF);
    state.linkState = static_cast<std::int16_t>(0xFFFF);
    EXPECT_FALSE(m_db.IsRedirected(&state));
    EXPECT_EQ(state.firstRole, -1);
    EXPECT_EQ(state.secondRole, -1);
    EXPECT_EQ(state.linkState, -1);
    // The state is optional: a null pointer, or a session that was never opened, must also give a
    // plain false.
    EXPECT_FALSE(m_db.IsRedirected(nullptr));
    EXPECT_FALSE(CKezDbI().IsRedirected());
}
