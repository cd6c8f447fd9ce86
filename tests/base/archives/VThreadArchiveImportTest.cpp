/*
 * Runs the archive import thread against a test server and checks what it restores, which messages
 * it posts and when it holds a worker session. The fixture builds a small tree on a source server,
 * exports it, and lets imports bring it through the session pool to a second server, which it
 * inspects over a connection of its own. TestWindow keeps the thread's posts until a test delivers
 * them, and TestImport pauses, stops or throws at a chosen notification. A test therefore has to
 * wait for the thread, then deliver, and only then compare message types, result and objects.
 */
#include "base/archives/VThreadArchiveImport.h"

#include "RegisteredServerFixture.h"

#include "base/abstractdata/RowFiles.h"
#include "base/archives/VThreadArchiveExport.h"
#include "base/platform/kezarchive/ArchiveFixture.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServersTestSupport.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kez::test::servers;
namespace engine = kez::engine;
using Import = CVThreadArchiveImport;

// What the window was told, in order.
struct SWindowReceived
{
    // Filled on delivery, not when the thread posts. Tests with several runs assign a fresh
    // SWindowReceived before each one, as the lists would otherwise go on growing.
    std::vector<std::uint32_t> types; // thread messages
    std::vector<std::wstring> texts;  // of the error messages
    // Stays 99 while no finished message was delivered, so a check of the result also fails when
    // that message is absent.
    std::uint32_t result = 99;        // of the finished message
    std::size_t updates = 0;          // update messages that reached a slot
};

// The import (or export) window's part: a handle whose posts the test delivers.
class TestWindow : public IVArchiveExportWindow
{
public:
    TestWindow()
        : m_target(std::make_shared<kez::test::RecordingWindowTarget>()), m_hwnd(kez::win::CreateWindowHandle(m_target))
    {
        m_target->SetHandler([this](const MSG& msg) -> LRESULT {
            // Update messages go through the distributor, which takes this window as the receiver.
            // What remains has to be a thread message of the import or the export.
            if (msg.message == IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate)
                return OnUpdateMessage(*this, msg.wParam, msg.lParam);
            EXPECT_TRUE(msg.message == Import::m_stcuiMessageThread ||
                        msg.message == CVThreadArchiveExport::m_stcuiMessageThread);
            EXPECT_EQ(msg.lParam, 0);
            // wParam carries a heap object that now belongs to the receiver. The unique_ptr frees
            // it on each way out, also when the cast below finds no message.
            std::unique_ptr<CDynamicCastEnabler> object(reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
            auto* base = dynamic_cast<Import::SMessageBase*>(object.get());
            EXPECT_NE(base, nullptr);
            if (base == nullptr)
                return 0;
            received.types.push_back(base->m_uiType);
            // Only error and finished messages carry something more to keep; the other kinds leave
            // just their number in types.
            if (auto* error = dynamic_cast<Import::SMessageError*>(base))
                received.texts.push_back(error->m_strText);
            if (auto* finished = dynamic_cast<Import::SMessageFinished*>(base))
                received.result = finished->m_uiResult;
            return 0;
        });
    }
    ~TestWindow() override { kez::win::DestroyWindowHandle(m_hwnd); }

    const HWND* GetWnd() override { return &m_hwnd; }
    void OnNotifyMessage(const SArchiveUpdateRecord&) override { ++received.updates; }
    void OnFileErrorMessage(const SArchiveUpdateRecord&) override { ++received.updates; }
    void OnRestoreMessage(const SArchiveUpdateRecord&) override { ++received.updates; }
    bool CanStopThread() override { return true; }
    void WaitForThreadEnd() override {}
    void RememberArchivePassword(const std::wstring&, const CVPWD&) override {}

    // Whether a thread message of the type waits to be delivered.
    bool IsPending(std::uint32_t type) const
    {
        // This only looks. The object stays with the queued message and is freed by the handler on
        // delivery, so it must not be wrapped in a unique_ptr here. Tests poll this to learn how
        // far the thread has come without changing what was received.
        for (const MSG& msg : m_target->Pending()) {
            if (msg.message != Import::m_stcuiMessageThread)
                continue;
            auto* base = dynamic_cast<Import::SMessageBase*>(reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
            if (base != nullptr && base->m_uiType == type)
                return true;
        }
        return false;
    }
    void Deliver() { m_target->DeliverAll(); }

    // Stays declared before m_hwnd, which the constructor makes from it.
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hwnd;
    SWindowReceived received;
};

// The import with a step of the test at the n-th notification of the library.
class TestImport : public Import
{
public:
    // What OnNotify does at the chosen notification. After Pause or Stop the same notification
    // still goes on to the base class; eThrow leaves before that.
    enum EAction
    {
        eNothing,
        ePause,
        eStop,
        eThrow,
    };
    using Import::Import;

    void OnNotify(CAFileNameBase* entry, std::uint32_t flags) override
    {
        // The exchange is reached only when a wanted flag is set, so it marks the first such
        // notification and later ones do not act again. With m_actOnFlags 0 the expression ends at
        // its first part.
        const bool flagged = m_actOnFlags != 0 && (flags & m_actOnFlags) != 0 && !m_flagSeen.exchange(true);
        // The count rises before it is compared, so m_actAt 1 is the first notification and 0
        // matches none. The count stands left of the || so that it also rises when flagged is
        // true.
        if (++m_notified == m_actAt || flagged) {
            if (m_action == ePause)
                Pause(nullptr, 1);
            else if (m_action == eStop)
                Stop(nullptr, 1);
            else if (m_action == eThrow)
                throw std::runtime_error("the library failed");
        }
        Import::OnNotify(entry, flags);
    }

    // The plain fields have to be set before Start, because the import reads them on its own
    // thread without a lock.
    EAction m_action = eNothing;
    int m_actAt = 0;
    // Nonzero: the action comes at the first notification with one of these flags instead.
    std::uint32_t m_actOnFlags = 0;
    std::atomic<int> m_notified{0};
    std::atomic<bool> m_flagSeen{false};
};

// Works with two servers: archives are made on kSource through m_source, and imports write to
// kServer through the pool. m_check is a separate login on kServer, so looking at the target takes
// no worker session from the pool.
class VThreadArchiveImportTest : public RegisteredServerFixture
{
protected:
    static constexpr const char* kSource = "ArchiveSource";

    void SetUp() override
    {
        // The order matters: both servers have to exist before Connect logs into them, and
        // BuildSourceAndExport needs m_source as well as m_dir.
        ServerFixture::SetUp();
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kSource, failure)) << failure;
        ASSERT_NO_FATAL_FAILURE(SetUpRegisteredServer(2, 2));
        ASSERT_NO_FATAL_FAILURE(Connect(m_source, kSource));
        ASSERT_NO_FATAL_FAILURE(Connect(m_check, kServer));
        m_dir = kez::test::TestEnvironment::MakeTempDir("archive-import");
        ASSERT_NO_FATAL_FAILURE(BuildSourceAndExport());
    }
    void TearDown() override
    {
        // Both direct connections are closed before the registered server is taken down.
        m_check.reset();
        m_source.reset();
        TearDownRegisteredServer();
    }
    static void Connect(std::unique_ptr<CVArchiveDB>& db, const char* server)
    {
        // The connection is an out parameter because the ASSERT macros need a function that
        // returns void. SetUp wraps the calls in ASSERT_NO_FATAL_FAILURE, so that it ends there
        // too.
        db = std::make_unique<CVArchiveDB>(CKezDbI());
        ASSERT_TRUE(db->OpenServerAny(server, "LOCALHOST", kPort)) << db->GetLastErrorStr();
        ASSERT_TRUE(db->Login("Administrator", kAdminPassword)) << db->GetLastErrorStr();
    }
    static engine::NewUnit RawUnit(std::vector<std::uint8_t> bytes)
    {
        engine::NewUnit unit;
        // The size has to be taken here, before the bytes are moved away below.
        unit.header.size = bytes.size();
        auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
        // Content and position are shared by all copies of the reader. The position is not set
        // back, so a unit can be read through once; after that the reader answers 0.
        auto offset = std::make_shared<std::size_t>(0);
        unit.reader = [data, offset](void* buffer, std::size_t size) -> long {
            const std::size_t n = std::min(size, data->size() - *offset);
            std::copy_n(data->data() + *offset, n, static_cast<std::uint8_t*>(buffer));
            *offset += n;
            return static_cast<long>(n);
        };
        return unit;
    }
    static CUUID AddFile(CVArchiveDB& db, const CUUID& folder, const std::string& name, std::vector<std::uint8_t> bytes)
    {
        // Goes through the engine session, which takes the file and its content in one call, and
        // answers the id the server gave. Tests find the file again by that id on the target.
        std::shared_ptr<engine::IServerEngine> server;
        engine::SessionId session = 0;
        EXPECT_TRUE(db.GetEngineSession(server, session));
        engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = 48;
        file.units.push_back(RawUnit(std::move(bytes)));
        engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(server->CreateFileWithContent(session, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // /data/src with a.txt and sub/c.bin on the source, exported whole from /data.
    void BuildSourceAndExport()
    {
        CVArchiveDB& db = *m_source;
        const CUUID data = db.GetUuidFast("/data", -1);
        const CUUID src = db.AddFolder(data, "src");
        ASSERT_FALSE(src.IsNull()) << db.GetLastErrorStr();
        const CUUID sub = db.AddFolder(src, "sub");
        ASSERT_FALSE(sub.IsNull()) << db.GetLastErrorStr();
        m_a = AddFile(db, src, "a.txt", {1, 2, 3});
        m_c = AddFile(db, sub, "c.bin", {4, 5});
        CVDBArchive archive(&db);
        // /data becomes the root that the archive records. Imports restore below the folder of
        // that path on the target, which is why a.txt is expected there as /data/src/a.txt.
        ASSERT_TRUE(db.SetRoot("/data"));
        archive.DB()->GetOriginalRoot() = data;
        ASSERT_TRUE(archive.Add(src, true)) << archive.GetLastErrorStr();
        ASSERT_TRUE(archive.Save(Full("studio.kza").c_str())) << archive.GetLastErrorStr();
    }

    std::string Full(const char* name) const { return (m_dir / name).string(); }
    SFilePathParts Path(const char* name) const
    {
        return SFilePathParts(m_dir.wstring(), std::filesystem::path(name).wstring(), true);
    }

    // Runs an import of the paths to its end; answers its exit code.
    DWORD Run(TestImport& import)
    {
        // The posts are delivered only after the thread has ended, so window.received is complete
        // when this returns. Tests that have to act during the run start the import themselves
        // instead.
        EXPECT_TRUE(import.Start(nullptr));
        WaitForSingleObject(import.GetThreadHandle(), INFINITE);
        DWORD code = 99;
        GetExitCodeThread(import.GetThreadHandle(), &code);
        window.Deliver();
        return code;
    }
    std::unique_ptr<TestImport> MakeImport(const std::vector<SFilePathParts>& paths, bool byName, bool overwrite)
    {
        // The import is given addresses, so the list is kept in the fixture, where it outlives the
        // caller's temporary. A further call replaces the list, so the earlier import should have
        // ended by then.
        m_paths = paths;
        return std::make_unique<TestImport>(window, &window, &m_id, &m_folder, &m_paths, byName, overwrite);
    }
    bool SessionInUse()
    {
        return m_pools->m_work.IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll);
    }
    std::uint64_t Checksum(const CUUID& uuid) const { return m_check->GetCheckSum(uuid).ToUInt64(); }
    void CheckOverwrite(bool byName);

    // What two servers are compared by, per object.
    struct SObject
    {
        std::uint16_t type = 0;
        std::uint64_t size = 0; // of a folder: the number of its children
        std::uint64_t checksum = 0;
        std::string owner;
        std::uint16_t rights = 0;
        // A set, so that the order in which a server lists the keywords makes no difference.
        std::set<std::string> keywords;
        bool operator==(const SObject&) const = default;
    };
    static SObject ObjectOf(const CKezDbI& db, const VDBFD& record)
    {
        // Owner and keywords are compared by name: the ids belong to the tables of one server, and
        // the same name may have another id on the other. An owner without a name counts as the
        // empty string.
        SObject object;
        object.type = record.type;
        object.size = record.size;
        object.checksum = record.checksum.ToUInt64();
        const CVDBUser owner = CVDBUserTable(&db).Get(static_cast<int>(record.owner));
        object.owner = owner.GetName() != nullptr ? owner.GetName() : "";
        object.rights = record.accessRights;
        for (const std::uint16_t id : record.GetKeywordIds())
            object.keywords.insert(CVDBKeywordTable(&db).Get(static_cast<std::int16_t>(id)).GetName());
        return object;
    }
    // Asks for the fields that ObjectOf reads and for the name from which Tree builds its paths. A
    // field added to SObject needs its flag here too, if the server has one for it.
    static constexpr std::uint32_t kCompared = eRequestName | eRequestType | eRequestSize | eRequestChecksum |
                                               eRequestOwner | eRequestAccessRights | eRequestKeywords;
    // Every object below the folder (and the folder itself, as ""), by its path below it.
    static std::map<std::string, SObject> Tree(const CKezDbI& db, const std::string& folder)
    {
        // For /data/src of the fixture this gives "", "/a.txt", "/sub" and "/sub/c.bin". A folder
        // that does not exist gives an empty map, while an empty folder gives one entry, so the
        // two can be told apart.
        std::map<std::string, SObject> objects;
        const CUUID top = db.GetUuidFast(folder.c_str(), -1);
        if (top.IsNull())
            return objects;
        // This overload, taking a list of ids, reports the folder itself; the one in the loop
        // below, taking a single id, reports what lies directly in a folder.
        db.EnumTree(
            std::vector<CUUID>{top},
            [&](const char*, const VDBFD* record, void*) {
                objects[""] = ObjectOf(db, *record);
                return true;
            },
            nullptr, kCompared);
        // Folders still to be opened, each with its path. The walk uses this list instead of
        // recursion, and the order of the visits does not matter because the result is a map.
        std::vector<std::pair<CUUID, std::string>> pending{{top, ""}};
        while (!pending.empty()) {
            // Copied, not bound by reference: the entry is removed at once, and the callback may
            // add new ones to the same vector.
            const auto [uuid, path] = pending.back();
            pending.pop_back();
            EXPECT_GE(db.EnumTree(
                          uuid,
                          [&](const char*, const VDBFD* record, void*) {
                              const std::string below = path + "/" + record->name;
                              objects[below] = ObjectOf(db, *record);
                              // Types 1 and 2 are folder and project, the two kinds that hold
                              // other objects and have to be opened as well.
                              if (record->type == 1 || record->type == 2)
                                  pending.emplace_back(record->uuid, below);
                              return true;
                          },
                          nullptr, kCompared),
                      0);
        }
        return objects;
    }

    // A folder below /data (atTop: directly below the server) of the source holding a.txt
    // (with a keyword and rights of its own) and sub/c.bin; answers the files.
    std::vector<CUUID> MakeSourceFolder(const std::string& name, std::uint16_t type = 1, bool atTop = false)
    {
        CVArchiveDB& db = *m_source;
        // With atTop the parent is the null id, which stands for the level directly below the
        // server.
        const CUUID data = atTop ? CUUID() : db.GetUuidFast("/data", -1);
        const CUUID folder = type == 2 ? db.AddProject(data, name.c_str()) : db.AddFolder(data, name.c_str());
        EXPECT_FALSE(folder.IsNull()) << db.GetLastErrorStr();
        const CUUID sub = db.AddFolder(folder, "sub");
        const CUUID a = AddFile(db, folder, "a.txt", {1, 2, 3, 4});
        const CUUID c = AddFile(db, sub, "c.bin", {5, 6});
        CVDBKeywordTable keywords(&db);
        // Id 0 means that the server does not know the keyword yet. It is added on the first call,
        // and later calls use the same one again.
        std::int16_t hero = keywords.Get("Hero").GetId();
        if (hero == 0)
            hero = keywords.Add("Hero");
        EXPECT_NE(hero, 0) << db.GetLastErrorStr();
        // Keyword and rights differ from those of c.bin, which gets neither here. A restore that
        // dropped them would make the comparison of the two trees fail.
        EXPECT_TRUE(db.SetKeywords(a, {hero})) << db.GetLastErrorStr();
        EXPECT_TRUE(db.SetKeywords(folder, {hero})) << db.GetLastErrorStr();
        EXPECT_TRUE(db.SetAccessRights(a, 0x331)) << db.GetLastErrorStr();
        // Callers rely on this order: index 0 is the folder, 1 sub, 2 a.txt and 3 c.bin.
        return {folder, sub, a, c};
    }
    // The source's folder at root (taken as the archive's root) exported whole into file.
    void ExportWithRoot(const std::string& root, const char* file, const char* password)
    {
        CVArchiveDB& db = *m_source;
        // The exported folder is itself the root, so its content is restored directly into the
        // folder of the same path on the target. For root /data/open, sub/c.bin goes to
        // /data/open/sub/c.bin.
        ASSERT_TRUE(db.SetRoot(root.c_str())) << db.GetLastErrorStr();
        {
            CVDBArchive archive(&db);
            const CUUID folder = db.GetUuidFast(root.c_str(), -1);
            archive.DB()->GetOriginalRoot() = folder;
            ASSERT_TRUE(archive.Add(folder, true)) << archive.GetLastErrorStr();
            // A null pointer leaves the archive unprotected. The password has to be set before
            // Save writes the file.
            if (password != nullptr) {
                ASSERT_TRUE(archive.SetCrypted(password)) << archive.GetLastErrorStr();
            }
            ASSERT_TRUE(archive.Save(Full(file).c_str())) << archive.GetLastErrorStr();
            EXPECT_EQ(archive.GetRoot(), root);
        }
        // Back to the top level, since m_source is used again for whole paths such as /data.
        ASSERT_TRUE(db.SetRoot(GUID{}));
    }
    // None of the objects is anywhere on the target.
    void ExpectNoneOnTarget(const std::vector<CUUID>& objects)
    {
        // Searches by id first, which finds an object wherever it was put, and then looks at the
        // top and in /data, where content would land if the root were ignored. With an empty list
        // only the four paths are checked.
        for (const CUUID& uuid : objects)
            EXPECT_EQ(m_check->GetTypeEx(uuid), 0) << "restored after all";
        for (const char* path : {"/a.txt", "/sub", "/data/a.txt", "/data/sub"})
            EXPECT_TRUE(m_check->GetUuidFast(path, -1).IsNull()) << path;
    }

    CUUID m_folder;
    // Imports are given the address of this list; see MakeImport.
    std::vector<SFilePathParts> m_paths;
    std::unique_ptr<CVArchiveDB> m_source;
    std::unique_ptr<CVArchiveDB> m_check;
    std::filesystem::path m_dir;
    CUUID m_a;
    CUUID m_c;
    TestWindow window;
};

TEST_F(VThreadArchiveImportTest, ImportsTheWholeArchiveAndGivesTheSessionBack)
{
    auto import = MakeImport({Path("studio.kza")}, false, false);
    EXPECT_EQ(Run(*import), Import::eExitWorkedThrough);
    EXPECT_EQ(window.received.types, (std::vector<std::uint32_t>{Import::eMsgStarted, Import::eMsgFinished}));
    EXPECT_EQ(window.received.result, Import::eResultDone);
    EXPECT_GT(window.received.updates, 0u);
    EXPECT_EQ(m_check->GetUuidFast("/data/src/a.txt", -1), m_a);
    EXPECT_EQ(m_check->GetUuidFast("/data/src/sub/c.bin", -1), m_c);
    EXPECT_EQ(Checksum(m_a), m_source->GetCheckSum(m_a).ToUInt64());
    EXPECT_FALSE(SessionInUse());
    // The pool opened one session for the import and kept it. It is idle now, not closed.
    EXPECT_EQ(m_pools->m_work.GetNumberOfSessions(m_id), 1u);
}

// The object an import meets (the archived one changed since, or by name a namesake of it in
// the folder the archive's root names) ends with the archive's content only when overwriting.
void VThreadArchiveImportTest::CheckOverwrite(bool byName)
{
    // The checksum of the archived content 1, 2, 3. The test compares against it and against the
    // content written before each run.
    const std::uint64_t archived = m_source->GetCheckSum(m_a).ToUInt64();
    CUUID met;
    if (byName) {
        // An object with the same path as the archived one but an id of its own. An import by id
        // would not take it for the same object.
        const CUUID src = m_check->AddFolder(m_check->GetUuidFast("/data", -1), "src");
        met = AddFile(*m_check, src, "a.txt", {9, 9});
    } else {
        // Looking up by id needs the object itself on the target, so a first import brings it
        // there with the id it has on the source.
        auto first = MakeImport({Path("studio.kza")}, false, false);
        ASSERT_EQ(Run(*first), Import::eExitWorkedThrough);
        met = m_a;
    }
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep");
        // Both runs start from content that differs from the archive. If the checksums were equal,
        // keeping and overwriting could not be told apart, hence the ASSERT_NE below.
        ASSERT_TRUE(m_check->WriteUnits(met, {RawUnit({7, 7, 7})}, std::nullopt, {})) << m_check->GetLastErrorStr();
        const std::uint64_t before = Checksum(met);
        ASSERT_NE(before, archived);
        window.received = SWindowReceived();
        auto import = MakeImport({Path("studio.kza")}, byName, overwrite);
        EXPECT_EQ(import->IsByName(), byName);
        EXPECT_EQ(import->IsOverwrite(), overwrite);
        EXPECT_EQ(Run(*import), Import::eExitWorkedThrough);
        EXPECT_EQ(window.received.result, Import::eResultDone);
        EXPECT_EQ(Checksum(met), overwrite ? archived : before);
        // Whichever way the object was found, it keeps its id and its place; overwriting changes
        // the content only.
        EXPECT_EQ(m_check->GetUuidFast("/data/src/a.txt", -1), met);
        if (byName) {
            EXPECT_EQ(m_check->GetTypeEx(m_a), 0) << "found by name, never made anew";
        }
    }
}

TEST_F(VThreadArchiveImportTest, AnObjectFoundByUuidIsOverwrittenOnlyWhenAsked)
{
    CheckOverwrite(false);
}

TEST_F(VThreadArchiveImportTest, AnObjectFoundByNameIsOverwrittenOnlyWhenAsked)
{
    CheckOverwrite(true);
}

TEST_F(VThreadArchiveImportTest, APausedImportHoldsNoSessionAndGoesOnWhenLetGo)
{
    auto import = MakeImport({Path("studio.kza")}, false, false);
    import->m_action = TestImport::ePause;
    import->m_actAt = 2;
    ASSERT_TRUE(import->Start(nullptr));
    // Waits for the post itself, so the session check below looks at the very moment at which a
    // window could first hear of the pause.
    ASSERT_TRUE(kez::test::WaitUntil([&] { return window.IsPending(Import::eMsgPaused); }));
    EXPECT_TRUE(import->IsStandingAtPausePoint());
    EXPECT_FALSE(SessionInUse()) << "given back before the window hears of the pause";
    EXPECT_TRUE(import->Continue(nullptr));
    WaitForSingleObject(import->GetThreadHandle(), INFINITE);
    window.Deliver();
    // The request comes from the second notification, after the start was posted, and so follows
    // eMsgStarted. In the next test the pause is asked for before Start, and the two messages
    // change places.
    EXPECT_EQ(window.received.types,
              (std::vector<std::uint32_t>{Import::eMsgStarted, Import::eMsgPauseRequested, Import::eMsgPaused,
                                          Import::eMsgContinued, Import::eMsgFinished}));
    EXPECT_EQ(window.received.result, Import::eResultDone);
    EXPECT_EQ(m_check->GetUuidFast("/data/src/sub/c.bin", -1), m_c);
    EXPECT_FALSE(SessionInUse());
}

TEST_F(VThreadArchiveImportTest, GoingOnWithoutASessionPausesAgain)
{
    auto import = MakeImport({Path("studio.kza")}, false, false);
    ASSERT_TRUE(import->Pause(nullptr, 1));
    ASSERT_TRUE(import->Start(nullptr));
    ASSERT_TRUE(kez::test::WaitUntil([&] { return window.IsPending(Import::eMsgPaused); }));
    window.Deliver();
    EXPECT_EQ(window.received.types,
              (std::vector<std::uint32_t>{Import::eMsgPauseRequested, Import::eMsgStarted, Import::eMsgPaused}));
    window.received = SWindowReceived();
    {
        // The two borrowed sessions use up the pool. This works only because the paused import
        // holds none; otherwise the second one could not be had.
        CVAcquireWorkerSession first(m_id, L"Other", nullptr);
        CVAcquireWorkerSession second(m_id, L"Other", nullptr);
        ASSERT_NE(second.GetSession(), nullptr);
        EXPECT_TRUE(import->Continue(nullptr));
        ASSERT_TRUE(kez::test::WaitUntil([&] { return import->IsStandingAtPausePoint(); }));
        window.Deliver();
        // Going on is announced first, then the attempt to borrow fails and the import pauses
        // itself again. It neither ends nor loses its place.
        EXPECT_EQ(window.received.types, (std::vector<std::uint32_t>{Import::eMsgContinued, Import::eMsgNoWorkerSession,
                                                                     Import::eMsgPauseRequested, Import::eMsgPaused}));
        ASSERT_EQ(window.received.texts.size(), 1u);
        // rfind with position 0 looks only at the start, so a result of 0 means that the text
        // begins with this. The reason after it is checked in other tests.
        EXPECT_EQ(window.received.texts[0].rfind(L"Sorry,\nthe import from archive cannot be continued!\n\n", 0), 0u);
    }
    window.received = SWindowReceived();
    // Both sessions went back at the end of the block above, so this time the import can borrow
    // one and finish.
    EXPECT_TRUE(import->Continue(nullptr));
    WaitForSingleObject(import->GetThreadHandle(), INFINITE);
    window.Deliver();
    EXPECT_EQ(window.received.types.back(), Import::eMsgFinished);
    EXPECT_EQ(window.received.result, Import::eResultDone);
    EXPECT_EQ(m_check->GetUuidFast("/data/src/a.txt", -1), m_a);
}

TEST_F(VThreadArchiveImportTest, AStopAtAnyTimeEndsTheRunWithoutAnErrorMessage)
{
    struct SCase
    {
        const char* name;
        TestImport::EAction action;
        int at;
        bool stopWhilePaused;
    };
    // The stop falls on different notifications, and in the last case it comes from the test's
    // thread while the import stands at its pause point.
    const SCase cases[] = {
        {"at the first notification", TestImport::eStop, 1, false},
        {"at the third", TestImport::eStop, 3, false},
        {"late", TestImport::eStop, 8, false},
        {"while paused", TestImport::ePause, 2, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.received = SWindowReceived();
        // The archive is listed twice, so a stop also has to keep the rest of the list from being
        // worked on. The cases share one target, where later ones may meet objects that earlier
        // ones restored; overwriting is on for all of them.
        auto import = MakeImport({Path("studio.kza"), Path("studio.kza")}, false, true);
        import->m_action = c.action;
        import->m_actAt = c.at;
        ASSERT_TRUE(import->Start(nullptr));
        if (c.stopWhilePaused) {
            ASSERT_TRUE(kez::test::WaitUntil([&] { return window.IsPending(Import::eMsgPaused); }));
            import->Stop(nullptr, 1);
        }
        WaitForSingleObject(import->GetThreadHandle(), INFINITE);
        DWORD code = 99;
        GetExitCodeThread(import->GetThreadHandle(), &code);
        window.Deliver();
        // A stopped run has the same exit code as a complete one. Only the result in the finished
        // message tells them apart.
        EXPECT_EQ(code, Import::eExitWorkedThrough);
        EXPECT_EQ(window.received.result, Import::eResultStopped);
        EXPECT_TRUE(window.received.texts.empty());
        EXPECT_EQ(window.received.types.back(), Import::eMsgFinished);
        EXPECT_FALSE(SessionInUse());
    }
}

TEST_F(VThreadArchiveImportTest, WithoutAWorkerSessionTheRunEndsAtOnce)
{
    struct SCase
    {
        const char* name;
        std::uint16_t server;
        bool poolTaken;
        const wchar_t* reason;
    };
    // Server 0 stands for the registered server m_id; any other value is used as it is.
    const SCase cases[] = {
        {"server not logged in", 77, false, L"You are not anymore logged into the Kez QZ Server."},
        {"every session taken", 0, true, L"There is no additional worker session available right now."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.received = SWindowReceived();
        // Taken in both cases, leaving one of the two sessions free. In the first case the run
        // therefore fails because of the server's id and not because the pool is used up; the
        // second case takes the other session too.
        CVAcquireWorkerSession first(m_id, L"Other", nullptr);
        std::unique_ptr<CVAcquireWorkerSession> second;
        if (c.poolTaken)
            second = std::make_unique<CVAcquireWorkerSession>(m_id, L"Other", nullptr);
        m_paths = {Path("studio.kza")};
        // Declared before the import that is given its address, so it is destroyed after it.
        std::uint16_t server = c.server != 0 ? c.server : m_id;
        TestImport other(window, &window, &server, &m_folder, &m_paths, false, false);
        EXPECT_EQ(Run(other), Import::eExitNoWorkerSession);
        // eMsgStarted is absent: a run without a session ends before it counts as started, yet
        // still sends the finished message.
        EXPECT_EQ(window.received.types,
                  (std::vector<std::uint32_t>{Import::eMsgNoWorkerSession, Import::eMsgFinished}));
        EXPECT_EQ(window.received.result, Import::eResultStopped);
        ASSERT_EQ(window.received.texts.size(), 1u);
        EXPECT_EQ(window.received.texts[0].rfind(L"Sorry,\nthe import from archive cannot be done!\n\nReason:\n", 0),
                  0u);
        EXPECT_NE(window.received.texts[0].find(c.reason), std::wstring::npos);
    }
    EXPECT_TRUE(m_check->GetUuidFast("/data/src", -1).IsNull());
}

TEST_F(VThreadArchiveImportTest, NoArchiveToImportBorrowsNothing)
{
    auto import = MakeImport({}, false, false);
    EXPECT_EQ(Run(*import), Import::eExitNoArchive);
    EXPECT_EQ(window.received.types, (std::vector<std::uint32_t>{Import::eMsgSevereError, Import::eMsgFinished}));
    EXPECT_EQ(window.received.result, Import::eResultStopped);
    ASSERT_EQ(window.received.texts.size(), 1u);
    EXPECT_EQ(window.received.texts[0], L"Sorry,\nthe import from archive cannot be done!\n\nReason:\nAn severe error "
                                        L"occurred. (No archive to import from available!)");
    // Zero, not one idle session: the list of archives is checked before anything is borrowed, so
    // the pool has not opened a session.
    EXPECT_EQ(m_pools->m_work.GetNumberOfSessions(m_id), 0u);
}

TEST_F(VThreadArchiveImportTest, LoadAndRestoreFailuresEndTheRunWithTheLibrarysText)
{
    {
        std::ofstream garbage(Full("garbage.kza"), std::ios::binary);
        garbage << "not an archive at all";
    }
    // An archive whose folder name would leave its target.
    kez::test::ArchiveFixture fixture;
    // Only the folder's name is changed. The file itself is well formed and loads, so the failure
    // has to come from the restore and not from the load.
    auto model = fixture.Model();
    model.paths[1].name = "..";
    CVDBArchive unsafe;
    ASSERT_TRUE(unsafe.LoadModel(model));
    ASSERT_TRUE(unsafe.Save(Full("unsafe.kza").c_str()));

    struct SCase
    {
        const char* name;
        const char* first;
        std::uint32_t type;
    };
    const SCase cases[] = {
        {"a missing file", "missing.kza", Import::eMsgLoadFailed},
        {"not an archive", "garbage.kza", Import::eMsgLoadFailed},
        {"a name that leaves the target", "unsafe.kza", Import::eMsgRestoreFailed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.received = SWindowReceived();
        // A good archive follows the bad one. The run has to end at the first failure, so
        // /data/src must not appear.
        auto import = MakeImport({Path(c.first), Path("studio.kza")}, false, false);
        EXPECT_EQ(Run(*import), Import::eExitWorkedThrough);
        ASSERT_GE(window.received.types.size(), 3u);
        EXPECT_EQ(window.received.types.front(), Import::eMsgStarted);
        // The failure is the last message but one, directly before the finished message. Further
        // messages may stand between start and failure, so the list is not compared as a whole.
        EXPECT_EQ(window.received.types[window.received.types.size() - 2], c.type);
        EXPECT_EQ(window.received.result, Import::eResultErrors);
        ASSERT_EQ(window.received.texts.size(), 1u);
        EXPECT_FALSE(window.received.texts[0].empty());
        EXPECT_TRUE(m_check->GetUuidFast("/data/src", -1).IsNull()) << "the second archive is not touched";
        EXPECT_TRUE(m_check->GetUuid(m_check->GetUuidFast("/data", -1), "Alpha", 3).IsNull());
        EXPECT_FALSE(SessionInUse());
    }
}

TEST_F(VThreadArchiveImportTest, AnExceptionInTheLibraryEndsTheRunWithItsText)
{
    struct SCase
    {
        const char* name;
        int at;
        std::uint32_t flags;
        std::uint32_t type;
    };
    // Loading is hit by count, at the first notification. Restoring is hit by flag, because the
    // number of notifications before it depends on the archive; at 0 keeps the count from
    // matching.
    const SCase cases[] = {
        {"while loading", 1, 0, Import::eMsgLoadFailed},
        {"while restoring", 0, CVDBArchive::eNotifyRestoring, Import::eMsgRestoreFailed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.received = SWindowReceived();
        auto import = MakeImport({Path("studio.kza"), Path("studio.kza")}, false, true);
        import->m_action = TestImport::eThrow;
        import->m_actAt = c.at;
        import->m_actOnFlags = c.flags;
        EXPECT_EQ(Run(*import), Import::eExitWorkedThrough);
        // There is one failure message although the archive is listed twice, so the second entry
        // is not tried after an exception.
        EXPECT_EQ(window.received.types,
                  (std::vector<std::uint32_t>{Import::eMsgStarted, c.type, Import::eMsgFinished}));
        EXPECT_EQ(window.received.result, Import::eResultErrors);
        EXPECT_EQ(window.received.texts, (std::vector<std::wstring>{L"the library failed"}));
        EXPECT_FALSE(SessionInUse());
    }
}

// A worker session goes back to the pool at the top level: whatever borrows it next never
// works below the root an earlier import set.
TEST_F(VThreadArchiveImportTest, APooledSessionComesBackWithoutTheRootOfAnImport)
{
    auto first = MakeImport({Path("studio.kza")}, false, false);
    ASSERT_EQ(Run(*first), Import::eExitWorkedThrough);
    ASSERT_EQ(window.received.result, Import::eResultDone);
    CVAcquireWorkerSession borrowed(m_id, L"Other", nullptr);
    ASSERT_NE(borrowed.GetSession(), nullptr);
    // One session in the pool means that the borrowed one is the session the import worked with,
    // not a newly opened one whose root would be null anyway.
    EXPECT_EQ(m_pools->m_work.GetNumberOfSessions(m_id), 1u) << "the session of the import";
    EXPECT_TRUE(borrowed.GetSession()->GetRoot().IsNull());
    EXPECT_TRUE(borrowed.GetSession()->GetOriginalRoot().IsNull());
}

// The archive restores below its root, on the chosen server; a server without that folder
// gets nothing (and the window the reason), never the objects somewhere else.
TEST_F(VThreadArchiveImportTest, TheArchiveRestoresIntoItsRootOrNowhere)
{
    struct SCase
    {
        const char* name;
        bool rootOnTarget;
        const char* archivePassword;
        const char* importPassword;
        std::uint32_t failure; // 0: restored
    };
    // The name serves as folder and as file name and differs in each case, so no case finds the
    // folder or the objects of another.
    const SCase cases[] = {
        {"open", true, nullptr, nullptr, 0},
        {"locked", true, "s3cret", "s3cret", 0},
        {"open-missing", false, nullptr, nullptr, Import::eMsgRestoreFailed},
        {"locked-missing", false, "s3cret", "s3cret", Import::eMsgRestoreFailed},
        {"locked-nopassword", true, "s3cret", nullptr, Import::eMsgLoadFailed},
        {"locked-wrong", true, "s3cret", "wrong", Import::eMsgLoadFailed},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = std::string("/data/") + c.name;
        const std::vector<CUUID> made = MakeSourceFolder(c.name);
        const std::string file = std::string(c.name) + ".kza";
        ASSERT_NO_FATAL_FAILURE(ExportWithRoot(root, file.c_str(), c.archivePassword));
        if (c.rootOnTarget) {
            // Made anew on the target, so it has another id than the source's folder. The import
            // has to find its root by path.
            ASSERT_FALSE(m_check->AddFolder(m_check->GetUuidFast("/data", -1), c.name).IsNull());
        }
        window.received = SWindowReceived();
        m_paths = {Path(file.c_str())};
        TestImport import(window, &window, &m_id, &m_folder, &m_paths, false, false, c.importPassword);
        EXPECT_EQ(Run(import), Import::eExitWorkedThrough);
        EXPECT_FALSE(SessionInUse());
        if (c.failure == 0) {
            EXPECT_EQ(window.received.types, (std::vector<std::uint32_t>{Import::eMsgStarted, Import::eMsgFinished}));
            EXPECT_EQ(window.received.result, Import::eResultDone);
            const auto restored = Tree(*m_check, root);
            const auto archived = Tree(*m_source, root);
            // The root itself, a.txt, sub and sub/c.bin; anything more would be an object the
            // archive does not hold.
            EXPECT_EQ(restored.size(), 4u);
            for (const auto& [path, object] : archived) {
                if (path.empty())
                    continue; // the root folder itself was the target's
                ASSERT_EQ(restored.count(path), 1u) << path;
                EXPECT_TRUE(restored.at(path) == object) << path;
            }
            EXPECT_EQ(restored.at("/a.txt").keywords, (std::set<std::string>{"Hero"}));
            EXPECT_EQ(restored.at("/a.txt").rights, 0x331);
            EXPECT_EQ(restored.at("/sub/c.bin").size, 2u);
            // The same id as on the source, so the file was restored as the same object and not as
            // a copy.
            EXPECT_EQ(m_check->GetUuidFast((root + "/sub/c.bin").c_str(), -1), made[3]);
            continue;
        }
        EXPECT_EQ(window.received.types,
                  (std::vector<std::uint32_t>{Import::eMsgStarted, c.failure, Import::eMsgFinished}));
        EXPECT_EQ(window.received.result, Import::eResultErrors);
        ASSERT_EQ(window.received.texts.size(), 1u);
        // Only a restore has a root to name. Wrong or absent passwords already end in the load,
        // where it is just checked that there is a text.
        if (c.failure == Import::eMsgRestoreFailed) {
            EXPECT_EQ(window.received.texts[0].rfind(
                          L"Nothing was restored: the archive restores into '" + kez::utils::FromUtf8(root) + L"'", 0),
                      0u)
                << kez::utils::ToUtf8(window.received.texts[0]);
        }
        // made[0] is left out: it is the source's root folder, not part of the content that must
        // not appear.
        ExpectNoneOnTarget({made[1], made[2], made[3]});
        if (c.rootOnTarget) {
            // The one entry is the folder itself, under the empty path.
            EXPECT_EQ(Tree(*m_check, root).size(), 1u) << "the target folder stays empty";
        }
    }
}

// A restore paused on its way goes on below the folder it began in, also when that folder
// was renamed meanwhile and the session borrowed anew.
TEST_F(VThreadArchiveImportTest, APausedRestoreGoesOnInTheFolderItBeganIn)
{
    // The pass with another session comes second, because by then the pool already holds the one
    // session that the first pass used.
    for (const bool otherSession : {false, true}) {
        SCOPED_TRACE(otherSession ? "another session" : "the same session");
        const std::string name = otherSession ? "moving2" : "moving1";
        const std::vector<CUUID> made = MakeSourceFolder(name);
        ASSERT_NO_FATAL_FAILURE(ExportWithRoot("/data/" + name, (name + ".kza").c_str(), nullptr));
        const CUUID data = m_check->GetUuidFast("/data", -1);
        CUUID target = m_check->AddFolder(data, name.c_str());
        ASSERT_FALSE(target.IsNull());
        window.received = SWindowReceived();
        auto import = MakeImport({Path((name + ".kza").c_str())}, false, false);
        import->m_action = TestImport::ePause;
        import->m_actOnFlags = CVDBArchive::eNotifyRestoring;
        ASSERT_TRUE(import->Start(nullptr));
        ASSERT_TRUE(kez::test::WaitUntil([&] { return window.IsPending(Import::eMsgPaused); }));
        // The path recorded in the archive no longer exists from here on. An import that looked up
        // its root by path again after the pause would not find it.
        ASSERT_TRUE(m_check->SetName(data, target, (name + "-moved").c_str())) << m_check->GetLastErrorStr();
        // While the pooled session is taken, going on borrows another one.
        std::unique_ptr<CVAcquireWorkerSession> taken;
        if (otherSession)
            taken = std::make_unique<CVAcquireWorkerSession>(m_id, L"Other", nullptr);
        // The import gave its session back for the pause and has to borrow again. It gets the same
        // one if that is free, or a new one while taken holds it; either way it needs the folder
        // it began in.
        EXPECT_TRUE(import->Continue(nullptr));
        WaitForSingleObject(import->GetThreadHandle(), INFINITE);
        window.Deliver();
        EXPECT_EQ(window.received.result, Import::eResultDone);
        EXPECT_TRUE(window.received.texts.empty());
        EXPECT_EQ(m_check->GetUuidFast(("/data/" + name + "-moved/sub/c.bin").c_str(), -1), made[3]);
        EXPECT_EQ(m_check->GetUuidFast(("/data/" + name + "-moved/a.txt").c_str(), -1), made[2]);
        // No ids are given, as the objects do belong on the target. Only the top and /data are
        // checked for content that went beside the renamed folder.
        ExpectNoneOnTarget({});
        // In the second pass one session was held by taken and the import opened another, which
        // makes two.
        EXPECT_EQ(m_pools->m_work.GetNumberOfSessions(m_id), otherSession ? 2u : 1u);
    }
}

// After an import into its root, the next import through the same pooled session whose root
// the server lacks restores nothing, neither there nor at the top.
TEST_F(VThreadArchiveImportTest, TwoImportsInARowShareNoRoot)
{
    auto first = MakeImport({Path("studio.kza")}, false, false);
    ASSERT_EQ(Run(*first), Import::eExitWorkedThrough);
    ASSERT_EQ(window.received.result, Import::eResultDone);
    const std::vector<CUUID> made = MakeSourceFolder("elsewhere");
    ASSERT_NO_FATAL_FAILURE(ExportWithRoot("/data/elsewhere", "elsewhere.kza", nullptr));
    window.received = SWindowReceived();
    auto second = MakeImport({Path("elsewhere.kza")}, false, false);
    EXPECT_EQ(Run(*second), Import::eExitWorkedThrough);
    EXPECT_EQ(window.received.result, Import::eResultErrors);
    EXPECT_EQ(m_pools->m_work.GetNumberOfSessions(m_id), 1u) << "the session of the first import";
    // The first import left /data as the last root used. Content restored below it would show up
    // as /data/a.txt or /data/sub, which are among the paths checked here.
    ExpectNoneOnTarget({made[1], made[2], made[3]});
    EXPECT_TRUE(m_check->GetUuidFast("/data/src/elsewhere", -1).IsNull());
    EXPECT_TRUE(m_check->GetUuidFast("/data/src/sub/a.txt", -1).IsNull());
}

// A project exported by the export thread, the top one ("/data", the export's root) as well as
// one inside it, comes back whole on another server through the import thread.
TEST_F(VThreadArchiveImportTest, AnExportedProjectComesBackWholeOnAnotherServer)
{
    // The export borrows its session from a registered server, so the source has to be registered
    // with a login of its own; m_source is not known to the pool.
    auto source = MakeLoginConnection();
    ASSERT_TRUE(source->OpenServerAny(kez::utils::FromUtf8(kSource), L"localhost", kPort)) << source->GetLastErrorStr();
    ASSERT_TRUE(source->DoLogin(L"Administrator", kAdminPasswordWide));
    std::uint16_t sourceId = CKezDbServers::GetInstance()->RegisterServer(source.get());
    ASSERT_NE(sourceId, 0);
    // Unregisters on each way out, also when an ASSERT leaves the test early. It is declared after
    // source and so runs before the connection is freed.
    struct SUnregister
    {
        CKezDbServer* server;
        ~SUnregister() { CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server)); }
    } unregister{source.get()};

    const std::vector<CUUID> project = MakeSourceFolder("proj", 2);
    ASSERT_FALSE(m_source->AddFolder(project[0], "empty").IsNull());
    const std::vector<CUUID> top = MakeSourceFolder("Top", 2, true);
    ASSERT_FALSE(m_source->AddFolder(top[0], "empty").IsNull());
    const std::vector<CUUID> other = MakeSourceFolder("Other", 2, true);
    const CUUID data = m_source->GetUuidFast("/data", -1);
    struct SCase
    {
        const char* name;
        CUUID uuid;
        CUUID folder;
        std::string compared;
        const char* password;
        // Five is the folder itself, a.txt, sub, sub/c.bin and the folder "empty". Other/sub holds
        // just itself and c.bin, hence 2. The minimum keeps two empty trees from passing as equal.
        std::size_t objects = 5; // at least, below compared
    };
    const SCase cases[] = {
        {"a project inside /data", project[0], data, "/data/proj", nullptr},
        {"the project /data, protected", data, CUUID(), "/data", "pw"},
        {"a project at the top", top[0], CUUID(), "/Top", nullptr},
        {"a folder inside a project at the top", other[1], other[0], "/Other/sub", nullptr, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row stands for a line selected in the file list: the object and the folder it is
        // shown in. The null id means that it lies at the top.
        auto row = std::make_unique<CRowFiles>(sourceId, c.uuid, L"row", 2, 0, false);
        row->AddFolderUUID(c.folder);
        const std::vector<const CRowFiles*> objects{row.get()};
        const bool allLinkNames = false;
        // Each case writes the same file, replacing the one before. The import ran to its end
        // within the case, so nothing reads the file any more.
        const SFilePathParts archive = Path("project.kza");
        window.received = SWindowReceived();
        CVThreadArchiveExport exporter(window, &sourceId, &objects, &allLinkNames, &archive, c.password);
        ASSERT_TRUE(exporter.Start(nullptr));
        WaitForSingleObject(exporter.GetThreadHandle(), INFINITE);
        window.Deliver();
        ASSERT_EQ(window.received.result, CVThreadArchiveExport::eResultWritten);

        window.received = SWindowReceived();
        m_paths = {archive};
        TestImport import(window, &window, &m_id, &m_folder, &m_paths, false, false, c.password);
        EXPECT_EQ(Run(import), Import::eExitWorkedThrough);
        EXPECT_EQ(window.received.result, Import::eResultDone);
        EXPECT_TRUE(window.received.texts.empty());
        const auto restored = Tree(*m_check, c.compared);
        const auto exported = Tree(*m_source, c.compared);
        EXPECT_GE(exported.size(), c.objects);
        for (const auto& [path, object] : exported) {
            ASSERT_EQ(restored.count(path), 1u) << path;
            EXPECT_TRUE(restored.at(path) == object) << path;
        }
        // Equal sizes together with the loop above mean that the target holds nothing beyond the
        // source. This relies on the test itself putting nothing else below these folders on the
        // target.
        EXPECT_EQ(restored.size(), exported.size());
    }
    EXPECT_EQ(m_check->GetTypeEx(m_check->GetUuidFast("/data/proj", -1)), 2) << "a project again";
    EXPECT_EQ(Tree(*m_check, "/data/proj").at("").keywords, (std::set<std::string>{"Hero"}));
    EXPECT_EQ(m_check->GetUuidFast("/data/src/sub/c.bin", -1), m_c);
    EXPECT_EQ(m_check->GetTypeEx(m_check->GetUuidFast("/Top", -1)), 2) << "a project at the top again";
    // Objects exported from the top have to return to the top; a root of /data would have placed
    // them here.
    for (const char* inside : {"/data/Top", "/data/Other"})
        EXPECT_TRUE(m_check->GetUuidFast(inside, -1).IsNull()) << inside << " came back inside /data";
    EXPECT_TRUE(m_check->GetUuidFast("/Other/a.txt", -1).IsNull()) << "only the folder was exported";
}

// Objects outside /data are recorded from the top; those below it, below "/data".
TEST_F(VThreadArchiveImportTest, TheExportRecordsTheTopForObjectsOutsideData)
{
    const std::vector<CUUID> top = MakeSourceFolder("Atop", 2, true);
    const std::vector<CUUID> inner = MakeSourceFolder("inner", 1);
    const CUUID data = m_source->GetUuidFast("/data", -1);
    // Builds a row from an object and the folder it is listed in. The cases below keep raw
    // pointers, so the rows are held in locals that outlive them.
    const auto rowOf = [](const CUUID& uuid, const CUUID& folder) {
        auto row = std::make_unique<CRowFiles>(1, uuid, L"row", 2, 0, false);
        row->AddFolderUUID(folder);
        return row;
    };
    const auto atTop = rowOf(top[0], CUUID());
    const auto inTop = rowOf(top[1], top[0]);
    const auto fileInTop = rowOf(top[2], top[0]);
    const auto theData = rowOf(data, CUUID());
    const auto below = rowOf(inner[0], data);
    const auto file = rowOf(inner[2], inner[0]);
    const auto unplaced = rowOf(inner[2], CUUID());
    // One object outside /data is enough for true, as the last case shows. The null folder alone
    // decides nothing: the top project, /data itself and the unplaced file all have it, and only
    // the first lies outside.
    const std::pair<std::vector<const CRowFiles*>, bool> cases[] = {
        {{atTop.get()}, true},  {{inTop.get()}, true}, {{fileInTop.get()}, true}, {{theData.get()}, false},
        {{below.get()}, false}, {{file.get()}, false}, {{unplaced.get()}, false}, {{below.get(), atTop.get()}, true},
    };
    int n = 0;
    for (const auto& [objects, expected] : cases) {
        SCOPED_TRACE(++n);
        EXPECT_EQ(CVThreadArchiveExport::LiesOutsideData(*m_source, objects), expected);
    }
}

TEST(VThreadArchiveImportModeTest, TheModeWordKeepsOnlyTheBitsOfAWholeImport)
{
    struct SCase
    {
        std::uint32_t before;
        bool byName;
        std::uint32_t after;
    };
    // From 0 the result is 0x520F0, by name 0x720F0. With all bits set before, 0x25F01 is cleared,
    // which leaves 0xFFFDA0FE. The last case shows both rules at once: 0x20000 from an earlier
    // import by name goes away, while the unrelated 0x8000 stays, giving 0x5A0F0.
    const SCase cases[] = {
        {0, false, 0x10 | 0x40000 | 0x20 | 0x40 | 0x80 | 0x10000 | 0x2000},
        {0, true, 0x10 | 0x40000 | 0x20 | 0x40 | 0x80 | 0x10000 | 0x2000 | 0x20000},
        {0xFFFFFFFF, false, 0xFFFFFFFF & ~(0x100u | 0x200u | 0x1u | 0x20000u | 0x400u | 0x800u | 0x1000u | 0x4000u)},
        {0x20000 | 0x8000, false, 0x8000 | 0x10 | 0x40000 | 0x20 | 0x40 | 0x80 | 0x10000 | 0x2000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(Import::ImportMode(c.before, c.byName), c.after);
    }
}

TEST(VThreadArchiveImportTextTest, EachAcquisitionStateHasItsReason)
{
    struct SCase
    {
        std::uint32_t state;
        const wchar_t* reason;
    };
    // 42 is none of the states listed and gets the general text for a severe error, the same as a
    // failed connect or login.
    const SCase cases[] = {
        {CVAcquireWorkerSession::eStateServerGone, L"You are not anymore logged into the Kez QZ Server."},
        {CVAcquireWorkerSession::eStateNoFreeSession,
         L"There is no additional worker session available right "
         L"now.\n\nPlease try again after some other actions have finished."},
        {CVAcquireWorkerSession::eStateOutOfMemory, L"There is no free memory available on the system anymore."},
        {CVAcquireWorkerSession::eStateConnectFailed,
         L"A severe error occurred while trying to acquire a worker session."},
        {CVAcquireWorkerSession::eStateLoginFailed,
         L"A severe error occurred while trying to acquire a worker session."},
        {CVAcquireWorkerSession::eStateUnknown, L"An unknown error occurred while trying to acquire a worker session."},
        {42, L"A severe error occurred while trying to acquire a worker session."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.state);
        for (const bool continued : {false, true}) {
            // Starts with old text, so the comparison also shows that the function replaces the
            // string and does not append to it.
            std::wstring text = L"old";
            EXPECT_TRUE(Import::GetAcquireWorkerSessionErrorString(c.state, 61, text, continued));
            EXPECT_EQ(text, std::wstring(L"Sorry,\nthe import from archive cannot be ") +
                                (continued ? L"continued" : L"done") + L"!\n\nReason:\n" + c.reason);
        }
    }
    // State 0 gives no message: the answer is false, and the text is emptied rather than left as
    // it was.
    std::wstring none = L"old";
    EXPECT_FALSE(Import::GetAcquireWorkerSessionErrorString(0, 61, none, false));
    EXPECT_TRUE(none.empty());
}

} // namespace
