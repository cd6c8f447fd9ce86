/*
 * Exercises the calls that copy, relink and delete files on a live server, and checks each from
 * several sides: the result and last error, what the server then stores, and the numbered update
 * record that a second session hears. The fixture sets up that listening session and an engine
 * session, which prepares data and runs the integrity check. Some tests repeat the calls from a
 * peer process driven by text lines, to show that records cross processes and that a killed run
 * leaves consistent data. Deletions go through several entry points whose records differ, so the
 * record number expected depends on the call.
 */
#include "FilePoolFixture.h"
#include "UpdateListener.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "support/PeerProcess.h"
#include "support/ServerStoreAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace std::chrono_literals;
using kez::test::CUpdateListener;
using kez::test::FilePoolFixture;
using kez::test::kAdminPassword;
using kez::test::kPort;

class KezDbIBatchTest : public FilePoolFixture
{
protected:
    // The listener logs in before a test body runs, so that it is there to hear the changes the
    // test makes. The engine session is taken from m_db and acts with that login's rights.
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_listener.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(m_listener);
        ASSERT_TRUE(m_listener.Login("Administrator", kAdminPassword)) << Describe(m_listener);
        ASSERT_TRUE(m_db.GetEngineSession(m_engine, m_session));
        // The tree's files hold content of their sizes, so that the server checks sound.
        for (const auto& [file, size] : {std::pair{m_scene, 100u}, std::pair{m_image, 200u}})
            ASSERT_NO_FATAL_FAILURE(Write(file, std::string(size, 'k')));
    }

    // Feeds the content to the engine through a callback that hands out the next piece and returns
    // its length. For 100 bytes and a buffer of 64 it returns 64, then 36, then 0 for the end. The
    // ASSERT inside returns from Write only, which is why SetUp wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Write(const CUUID& file, const std::string& bytes)
    {
        std::size_t position = 0;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(m_engine->WriteContent(
            m_session, file,
            [&](void* buffer, std::size_t size) -> long {
                const std::size_t n = std::min(size, bytes.size() - position);
                std::memcpy(buffer, bytes.data() + position, n);
                position += n;
                return static_cast<long>(n);
            },
            error))
            << error.GetText();
    }

    // Creates empty image files in one batch and returns their identifiers. It uses EXPECT because
    // a fatal assertion cannot stand in a function that returns a value.
    std::vector<CUUID> AddFiles(const CUUID& folder, const std::vector<std::string>& names)
    {
        std::vector<kez::engine::NewFileRecord> records;
        for (const std::string& name : names) {
            kez::engine::NewFileRecord record;
            record.name = name;
            record.type = kTypeImage;
            record.checksum = CCRC64(1, 1); // empty
            records.push_back(record);
        }
        std::vector<CUUID> made;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_session, folder, records, made, error)) << error.GetText();
        return made;
    }

    // Collects the identifiers of the objects that a file refers to, as seen by the given session.
    // The order is whatever the enumeration gives, so callers expecting several sort both sides.
    std::vector<CUUID> References(CKezDbI& session, const CUUID& uuid)
    {
        std::vector<CUUID> found;
        CVDBFile(&session).EnumReferences(
            uuid,
            [&](const char*, const VDBFD* record, void*) {
                found.push_back(record->uuid);
                return true;
            },
            nullptr, CKezDbI::eRequestName);
        return found;
    }

    // Returns the change bits of the newest history entry, which is the last in the list. Open
    // answers 0 on success, unlike most calls here; a result of 0 from this method means that the
    // file could not be opened or has no history.
    std::uint32_t LastChange(const CUUID& uuid)
    {
        CVDBFile file(&m_db);
        std::vector<CVHistoryEntry> history;
        if (file.Open(uuid) != 0 || file.GetHistory(history) == 0 || history.empty())
            return 0;
        return history.back().GetChanges();
    }

    // An empty list means a sound server only if the check itself ran, hence the EXPECT on its
    // result.
    std::vector<std::string> Faults()
    {
        std::vector<std::string> faults;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(m_engine->CheckIntegrity(m_session, faults, error)) << error.GetText();
        return faults;
    }

    // Starts a second process on the same server root. It reads the administrator's password as
    // its first input line and answers "ready ..." once it takes commands, so no command may be
    // sent before that line has been read.
    void StartPeer(kez::test::PeerProcess& peer)
    {
        EXPECT_TRUE(peer.Start({KEZ_DB_PEER, "--root", m_root.Path().string(), "--server", kServer}));
        std::string line;
        EXPECT_TRUE(peer.WriteLine(kAdminPassword));
        EXPECT_TRUE(peer.ReadLine(line, 10s));
        EXPECT_EQ(line.rfind("ready ", 0), 0u) << line;
    }

    static std::string Ask(kez::test::PeerProcess& peer, const std::string& command) { return peer.Ask(command, 10s); }

    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    CUpdateListener m_listener;
};

TEST_F(KezDbIBatchTest, ADuplicateCopiesTheFileWithItsRelations)
{
    std::shared_ptr<kez::engine::IServerEngine> engine = m_engine;
    CVDBConstants::DBERROR error;
    // Gives the scene a relation before the copy is made; the image must then turn up among the
    // references of the copy.
    ASSERT_TRUE(engine->SetReferences(m_session, m_scene, {m_image}, error)) << error.GetText();
    ASSERT_TRUE(m_db.SetKeywords(m_scene, {m_keyword})) << Describe(m_db);

    const CUUID copy = m_db.Duplicate(m_show, m_scene, m_empty, "copy.scn");
    ASSERT_FALSE(copy.IsNull()) << Describe(m_db);
    EXPECT_NE(copy, m_scene);
    EXPECT_EQ(m_db.GetPathName(copy), "/Empty/copy.scn");
    EXPECT_EQ(m_db.GetTypeEx(copy), kTypeScene);
    EXPECT_EQ(m_db.GetFileSize(copy), 100u);
    EXPECT_EQ(References(m_db, copy), std::vector<CUUID>{m_image});
    // Both bits sit in one history entry: the copy is a created file and also a copied one.
    EXPECT_EQ(LastChange(copy),
              static_cast<std::uint32_t>(CVHistoryBaseTypes::eChangeCreated | CVHistoryBaseTypes::eChangeCopied));
    EXPECT_TRUE(m_listener.WaitFor(106, m_empty, copy, CUUID()));
    // The original is untouched; the short form copies into the same folder.
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Assets/Show/scene.scn");
    const CUUID second = m_db.Duplicate(m_show, m_scene, "scene (1).scn");
    EXPECT_EQ(m_db.GetPathName(second), "/Assets/Show/scene (1).scn") << Describe(m_db);

    struct SCase
    {
        const char* what;
        CUUID source, uuid, target;
        const char* name;
        int code;
    };
    // An identifier that belongs to no object on this server.
    const CUUID missing("0BADF00D-0000-4000-8000000000000001");
    // Two codes split the rows. -32703 answers an object or folder that is not found where the
    // call says it is, -32765 a name, source or target that cannot be used. "COPY.scn" collides
    // with the "copy.scn" made above, since names are compared without case.
    const std::vector<SCase> cases = {
        {"a name taken in the target (any case)", m_show, m_scene, m_empty, "COPY.scn", -32765},
        {"a folder", m_assets, m_show, m_empty, "Show2", -32765},
        {"a source folder that does not list it", m_empty, m_scene, m_empty, "x.scn", -32703},
        {"a missing file", m_show, missing, m_empty, "x.scn", -32703},
        {"a file as target", m_show, m_scene, m_image, "x.scn", -32703},
        {"the top level as target", m_show, m_scene, CUUID(), "x.scn", -32765},
        {"a name with a separator", m_show, m_scene, m_empty, "a/b", -32765},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(m_db.Duplicate(c.source, c.uuid, c.target, c.name).IsNull());
        EXPECT_EQ(m_db.GetLastError(), c.code) << Describe(m_db);
    }
    // Only the first copy is in the folder, so none of the refused calls left a file behind.
    EXPECT_EQ(m_db.GetFileCount(m_empty), 1);
}

TEST_F(KezDbIBatchTest, ReplaceReferenceAnswersItsCodes)
{
    CVDBConstants::DBERROR error;
    const CUUID other = AddFiles(m_empty, {"other.png"}).front();
    // The scene starts with {image, other}. The refused calls run first and must leave this pair
    // as it is for the successful replacement.
    ASSERT_TRUE(m_engine->SetReferences(m_session, m_scene, {m_image, other}, error)) << error.GetText();
    const CUUID third = AddFiles(m_empty, {"third.png"}).front();
    struct SCase
    {
        const char* what;
        CUUID replacement, original;
        int code;
        const char* text;
    };
    // The second row would leave the scene referring to the same object twice; the third names an
    // original that the scene does not refer to. Each has a code of its own.
    const std::vector<SCase> cases = {
        {"the same object", m_image, m_image, -32765, "Replacement is same as original!"},
        {"a reference already there", other, m_image, -32755, "ReplaceReference: the file already has"},
        {"an object not referenced", third, m_empty, -32754, "ReplaceReference: the file does not have"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(m_db.ReplaceReference(m_scene, c.replacement, c.original));
        EXPECT_EQ(m_db.GetLastError(), c.code) << Describe(m_db);
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the given text.
        EXPECT_EQ(m_db.GetLastErrorStr().rfind(c.text, 0), 0u) << m_db.GetLastErrorStr();
    }
    // Turns {image, other} into {other, third}. Both lists are sorted before the comparison
    // because the order of references is not what is tested.
    ASSERT_TRUE(m_db.ReplaceReference(m_scene, third, m_image)) << Describe(m_db);
    std::vector<CUUID> found = References(m_db, m_scene);
    std::sort(found.begin(), found.end());
    std::vector<CUUID> expected = {other, third};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(LastChange(m_scene), static_cast<std::uint32_t>(CVHistoryBaseTypes::eChangeReference));
    EXPECT_TRUE(m_listener.WaitFor(109, m_scene, CUUID(), CUUID()));
}

TEST_F(KezDbIBatchTest, TheDeleteModesRemoveWhatTheyName)
{
    // A file listed in Show, Empty and /data; each row starts from a fresh one.
    const CUUID data = m_db.GetUuidFolder("/data/");
    ASSERT_FALSE(data.IsNull());
    struct SRow
    {
        const char* what;
        std::function<bool(const CUUID& file)> remove;
        std::vector<CUUID> remaining; // the folders still listing the file
        std::uint32_t kind;           // the record heard
        bool gone;                    // its third identifier is the file
    };
    // Delete takes one folder link away and is heard as 107 with the folder and the file.
    // DeleteFileW and DeleteItems remove the file with its three links in one call and are heard
    // as 120 with the file alone.
    const std::vector<SRow> rows = {
        {"here: one link",
         [&](const CUUID& f) { return CVDBFile(&m_db).Delete(m_empty, f); },
         {m_show, data},
         107,
         false},
        {"everywhere else: the links outside the selected place",
         [&](const CUUID& f) { return CVDBFile(&m_db).Delete(m_empty, f) && CVDBFile(&m_db).Delete(data, f); },
         {m_show},
         107,
         false},
        {"physically, with all folder links",
         [&](const CUUID& f) { return m_db.DeleteFileW(f, nullptr) != 0; },
         {},
         120,
         false},
        {"with all references: each object for good",
         [&](const CUUID& f) {
             // One item is given and one is counted, although the file is listed in three folders.
             std::vector<CKezDbI::SDeleteFailure> failed;
             return m_db.DeleteItems({f}, failed, nullptr, nullptr) == 1 && failed.empty();
         },
         {},
         120,
         false},
    };
    int round = 0;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The first two rows leave their file listed in Show, so a repeated name would meet one
        // already taken; the counter gives f0.png, f1.png and so on.
        const std::string name = "f" + std::to_string(round++) + ".png";
        const CUUID file = AddFiles(m_show, {name}).front();
        ASSERT_TRUE(m_db.WriteFolderLinkEx(file, m_empty, name.c_str())) << Describe(m_db);
        ASSERT_TRUE(m_db.WriteFolderLinkEx(file, data, name.c_str())) << Describe(m_db);
        ASSERT_TRUE(row.remove(file)) << Describe(m_db);
        std::vector<CUUID> listing;
        CVDBFile(&m_db).EnumFolderLinks(
            file,
            [&](const char*, const VDBFD* record, void*) {
                listing.push_back(record->uuid);
                return true;
            },
            nullptr, CKezDbI::eRequestName);
        // The comparison is by position, so a row has to name its folders in the order of the
        // enumeration, Show before /data.
        EXPECT_EQ(listing, row.remaining);
        if (row.kind == 120)
            EXPECT_TRUE(m_listener.WaitFor(120, file, CUUID(), CUUID()));
        else
            EXPECT_TRUE(m_listener.WaitFor(107, m_empty, file, CUUID()));
    }
    // The last link deleted here deletes the file: 107 then names it.
    const CUUID last = AddFiles(m_empty, {"last.png"}).front();
    ASSERT_TRUE(CVDBFile(&m_db).Delete(m_empty, last)) << Describe(m_db);
    EXPECT_TRUE(m_listener.WaitFor(107, m_empty, last, last));
    // A type of 0 is the answer for an object that no longer exists.
    EXPECT_EQ(m_db.GetTypeEx(last), 0);
    EXPECT_TRUE(Faults().empty());
}

TEST_F(KezDbIBatchTest, DeleteItemsKeepsWhatItMayNotDeleteAndTheFoldersAboveIt)
{
    // jane's session is opened first and stays open while the administrator changes the rights, so
    // her deletion has to see the new ones.
    const std::unique_ptr<CKezDbI> jane = LoginUser("jane");
    ASSERT_TRUE(jane && jane->IsValid());
    // jane may write the folder and the scene, not the image.
    ASSERT_TRUE(m_db.SetAccessRights(m_assets, 0x333)) << Describe(m_db);
    ASSERT_TRUE(m_db.SetAccessRights(m_show, 0x333)) << Describe(m_db);
    ASSERT_TRUE(m_db.SetAccessRights(m_scene, 0x333)) << Describe(m_db);
    // Other exists only to be deletable: jane may write it, and its one entry can be unlinked, so
    // the folder ends up empty and goes too.
    const CUUID other = m_db.AddFolder(m_assets, "Other");
    ASSERT_TRUE(m_db.SetAccessRights(other, 0x333)) << Describe(m_db);
    // A file listed in the tree and outside it only loses its link inside.
    const CUUID shared = AddFiles(m_empty, {"shared.png"}).front();
    ASSERT_TRUE(m_db.SetAccessRights(shared, 0x333)) << Describe(m_db);
    ASSERT_TRUE(m_db.WriteFolderLinkEx(shared, other, "shared.png")) << Describe(m_db);

    std::vector<CKezDbI::SDeleteFailure> failed;
    // Clears what earlier calls may have left, so that the code read further down comes from
    // DeleteItems.
    jane->ClearLastError();
    const int deleted = jane->DeleteItems({m_assets}, failed, nullptr, nullptr);
    // Other and the scene go, the shared file loses one link; the image, Show and Assets stay.
    EXPECT_EQ(deleted, 3) << Describe(*jane);
    // Failures are listed from the inside out. The image is refused for lack of rights (-32752),
    // which keeps Show from being emptied (-32745), which in turn keeps Assets.
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[0].item, "/Assets/Show/wood.png");
    EXPECT_EQ(failed[0].error.GetCode(), -32752);
    EXPECT_EQ(failed[0].reason, failed[0].error.GetText());
    EXPECT_EQ(failed[1].item, "/Assets/Show");
    EXPECT_EQ(failed[1].error.GetCode(), -32745);
    EXPECT_EQ(failed[2].item, "/Assets");
    EXPECT_EQ(jane->GetLastError(), -32745) << "the last record's error";
    EXPECT_EQ(m_db.GetTypeEx(m_scene), 0);
    EXPECT_EQ(m_db.GetTypeEx(other), 0);
    EXPECT_EQ(m_db.GetPathName(shared), "/Empty/shared.png");
    EXPECT_EQ(m_db.GetPathName(m_image), "/Assets/Show/wood.png");
    // The three removals are heard in three ways: 120 for the deleted scene, 107 for the lost
    // link, with a null third identifier as the shared file lives on, and 101 for the folder with
    // its parent.
    EXPECT_TRUE(m_listener.WaitFor(120, m_scene, CUUID(), CUUID()));
    EXPECT_TRUE(m_listener.WaitFor(107, other, shared, CUUID()));
    EXPECT_TRUE(m_listener.WaitFor(101, m_assets, other, CUUID()));

    // A success leaves no last error behind, even after a failure.
    EXPECT_EQ(m_db.DeleteItems({m_assets}, failed, nullptr, nullptr), 3) << Describe(m_db);
    // The list still held jane's three failures when it was passed in, so the call must clear it.
    // The 3 counted are the image, Show and Assets.
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(m_db.GetLastError(), 0);
    EXPECT_TRUE(m_listener.WaitFor(101, CUUID(), m_assets, CUUID()));
    // -1 tells a refused call from a run that deleted nothing, which answers 0. A null identifier
    // is refused as a whole.
    EXPECT_EQ(m_db.DeleteItems({CUUID()}, failed, nullptr, nullptr), -1);
    EXPECT_EQ(m_db.GetLastError(), -32765);
    EXPECT_TRUE(Faults().empty());
}

TEST_F(KezDbIBatchTest, DeleteItemsStopsWhenAskedAndNeverTouchesAnotherUsersTree)
{
    AddFiles(m_empty, {"a.png", "b.png", "c.png", "d.png"});
    struct SStop
    {
        int asked = 0;
    } stop;
    std::vector<CKezDbI::SDeleteFailure> failed;
    // The callback is asked before each object and stops the run by returning false. It says yes
    // for asked = 1 and 2 and no at 3, so two of the four files go and the folder stays. Being
    // stopped is no failure: the list is empty and the last error 0.
    const int deleted = m_db.DeleteItems(
        {m_empty}, failed, [](void* context) { return ++static_cast<SStop*>(context)->asked <= 2; }, &stop);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(m_db.GetLastError(), 0);
    EXPECT_EQ(m_db.GetFileCount(m_empty), 2);

    // Everything is the Administrator's with the default rights: jane deletes nothing.
    const std::unique_ptr<CKezDbI> jane = LoginUser("jane");
    ASSERT_TRUE(jane && jane->IsValid());
    EXPECT_EQ(jane->DeleteItems({m_assets}, failed, nullptr, nullptr), 0);
    // The scene, the image, Show and Assets, each reported once. A folder may be refused for its
    // rights or because it is not empty, so the loop accepts either code.
    ASSERT_EQ(failed.size(), 4u);
    for (const auto& failure : failed)
        EXPECT_TRUE(failure.error.GetCode() == -32752 || failure.error.GetCode() == -32745) << failure.item;
    EXPECT_EQ(m_db.GetPathName(m_scene), "/Assets/Show/scene.scn");
    EXPECT_EQ(jane->DeleteFileW(m_scene, nullptr), 0);
    EXPECT_EQ(jane->GetLastError(), -32752);
}

TEST_F(KezDbIBatchTest, TheCallsOfAnotherProcessAreHeardHere)
{
    CVDBConstants::DBERROR error;
    // The peer later replaces the image by its copy in this scene, which works only if the image
    // is referenced.
    ASSERT_TRUE(m_engine->SetReferences(m_session, m_scene, {m_image}, error)) << error.GetText();
    kez::test::PeerProcess peer;
    StartPeer(peer);
    const std::string answer =
        Ask(peer, "duplicate " + m_show.ToString() + " " + m_image.ToString() + " " + m_empty.ToString() + " copy.png");
    ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
    // The answer is "ok " followed by the identifier; substr(3) drops the prefix.
    const CUUID copy(answer.substr(3));
    EXPECT_TRUE(m_listener.WaitFor(106, m_empty, copy, CUUID()));
    EXPECT_EQ(Ask(peer, "replace-reference " + m_scene.ToString() + " " + copy.ToString() + " " + m_image.ToString()),
              "ok");
    EXPECT_TRUE(m_listener.WaitFor(109, m_scene, CUUID(), CUUID()));
    EXPECT_EQ(Ask(peer, "delete " + m_empty.ToString() + " " + copy.ToString()), "ok");
    // The copy was listed in Empty alone, so deleting that link deletes the file and 107 names it
    // twice.
    EXPECT_TRUE(m_listener.WaitFor(107, m_empty, copy, copy));
    // The leading 0 lets the run go through without waiting at an object. Ask returns just the
    // first line, "at 1"; the lines for the second and third object are read one by one.
    EXPECT_EQ(Ask(peer, "delete-items 0 " + m_show.ToString()), "at 1");
    std::string line;
    for (int i = 2; i <= 3; ++i) {
        ASSERT_TRUE(peer.ReadLine(line, 10s));
        EXPECT_EQ(line, "at " + std::to_string(i));
    }
    ASSERT_TRUE(peer.ReadLine(line, 10s));
    // Three objects deleted, the scene, the image and Show, and none failed.
    EXPECT_EQ(line, "ok 3 0");
    EXPECT_TRUE(m_listener.WaitFor(120, m_scene, CUUID(), CUUID()));
    EXPECT_TRUE(m_listener.WaitFor(101, m_assets, m_show, CUUID()));
    EXPECT_EQ(Ask(peer, "quit"), "ok");
}

TEST_F(KezDbIBatchTest, ABatchKilledMidRunLeavesASoundServer)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("file" + std::to_string(i) + ".png");
    const std::vector<CUUID> files = AddFiles(m_empty, names);
    // The first file gets a second link outside the folder, so the run must take away only its
    // link in Empty.
    ASSERT_TRUE(m_db.WriteFolderLinkEx(files[0], m_show, "shared.png")) << Describe(m_db);
    kez::test::PeerProcess peer;
    StartPeer(peer);
    // The peer deletes four objects, reports that it is about to delete the fifth, and waits.
    EXPECT_EQ(Ask(peer, "delete-items 5 " + m_empty.ToString()), "at 1");
    std::string line;
    for (int i = 2; i <= 5; ++i) {
        ASSERT_TRUE(peer.ReadLine(line, 10s));
        EXPECT_EQ(line, "at " + std::to_string(i));
    }
    // The peer is killed while it waits before the fifth object. The status check shows that it
    // died by the signal and had not ended on its own.
    const int status = peer.Kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // 20 files less the 4 handled before the kill. The next check finds the first file under Show,
    // so its lost link is one of the four and the file itself survived.
    EXPECT_EQ(m_db.GetFileCount(m_empty), 16);
    EXPECT_EQ(m_db.GetPathName(files[0]), "/Assets/Show/shared.png");
    EXPECT_TRUE(Faults().empty());
}

TEST_F(KezDbIBatchTest, TheIntegrityCheckFindsBrokenRows)
{
    EXPECT_TRUE(Faults().empty());
    {
        // The rows are changed through a separate store handle. The block commits, drops the
        // transaction and closes the store in that order, so the integrity check afterwards reads
        // finished changes.
        std::string failure;
        const auto store = kez::test::OpenServerDatabase(m_root.ServerFolder(kServer), failure);
        ASSERT_TRUE(store) << failure;
        kez::engine::StoreError storeError;
        auto transaction = store->Begin(kez::engine::ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        // A file's links gone behind the engine's back, and a reference to nothing.
        const kez::engine::EngineSql sql(store->GetDialect());
        ASSERT_TRUE(sql.Run(*transaction, "DELETE FROM engine_links WHERE name = 'wood.png'", {}, storeError))
            << storeError.message;
        // The SELECT takes the scene's row key from its folder link, and ?1 is bound to an
        // identifier that no object has. The scene has one link, so one broken reference is added.
        ASSERT_TRUE(sql.Run(*transaction,
                            "INSERT INTO engine_references (object, referenced) SELECT object, ?1 FROM engine_links "
                            "WHERE name = 'scene.scn'",
                            {kez::engine::StoreValue::Uuid(CUUID("{00000000-0000-0000-0000-000000000001}"))},
                            storeError))
            << storeError.message;
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
        transaction.reset();
        store->Close();
    }
    // Two broken rows give four faults, since each also upsets a stored count: the image has lost
    // a link row and the scene has gained a reference row. The two count faults may come in either
    // order and are therefore compared as a set.
    const std::vector<std::string> faults = Faults();
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0], "object without a folder link: " + m_image.ToString());
    EXPECT_EQ(faults[1], "reference to a missing object: " + m_scene.ToString());
    // Neither change kept the counts of the object rows.
    EXPECT_EQ(std::set<std::string>(faults.begin() + 2, faults.end()),
              (std::set<std::string>{"link or reference counts that differ from the rows: " + m_image.ToString(),
                                     "link or reference counts that differ from the rows: " + m_scene.ToString()}));

    const std::unique_ptr<CKezDbI> jane = LoginUser("jane");
    ASSERT_TRUE(jane && jane->IsValid());
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(jane->GetEngineSession(engine, session));
    std::vector<std::string> ignored;
    CVDBConstants::DBERROR error;
    // The check is made with jane's own engine session, and a user without administrator rights is
    // refused with the same code as a deletion she has no rights for.
    EXPECT_FALSE(engine->CheckIntegrity(session, ignored, error));
    EXPECT_EQ(error.GetCode(), -32752);
}
