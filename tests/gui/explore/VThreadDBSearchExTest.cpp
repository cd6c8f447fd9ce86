/*
 * Runs search threads against a live test server and checks what they post to a window: batches of
 * found rows, a hit count and a closing code. The fixture logs in twice, once as the application
 * and once straight into the engine, to build the folders to be searched. A test typically runs a
 * thread to its end, or halts it at a pause point, and then decodes the recorded queue. Rows
 * belong to the queued messages, so they are read before the queue is cleared. Some tests run both
 * embedded and over loopback; others cover missing features, failures, stops and managed threads.
 */
#include "gui/explore/search/VThreadDBSearchEx.h"
#include "ExploreTestIds.h"
#include "base/servers/VExecuteSessions.h"
#include "gui/explore/tree/ObjectTypeImages.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/NetworkNamingServices.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::test::RecordingWindowTarget;
using kez::test::WaitUntil;

using kez::test::explore::kLoginMask;
using kez::test::explore::kTypeImage;
using kez::test::explore::kTypeScene;
// The type is part of the default request too; tests that check the type of a row rely on it.
constexpr std::uint32_t kNameAndSize = eRequestName | eRequestType | eRequestSize;

// Answers false for the listed features and asks the session for the others.
class CFeaturesWithout : public kez::search::ISearchServerFeatures
{
public:
    // Installs itself globally and remembers what was there before, so nested instances must end
    // in reverse order. It has to exist before the search thread is made, because the thread
    // settles its type exclusion while it is constructed.
    explicit CFeaturesWithout(std::set<int> missing)
        : m_missing(std::move(missing)), m_previous(kez::search::SetSearchServerFeatures(this))
    {
    }
    ~CFeaturesWithout() override { kez::search::SetSearchServerFeatures(m_previous); }
    bool Supports(const CKezDbI& session, CVDBConstants::EFeature feature) override
    {
        // A feature that is not listed is still put to the real session, so a case removes exactly
        // the features it names and nothing else changes.
        return m_missing.count(feature) == 0 && session.Supports(feature);
    }

private:
    std::set<int> m_missing;
    kez::search::ISearchServerFeatures* m_previous;
};

// What one search thread posted, in order.
struct SPosted
{
    // Holds every message kind in queue order, including kinds that have no decoded list below,
    // such as progress. This is what lets a test check which message came last.
    std::vector<UINT> kinds;
    std::vector<std::size_t> batches;
    // Borrowed pointers into the queued messages. They dangle once the queue is cleared or the
    // window destroyed, so copy what is needed before that.
    std::vector<CRowFilesForVListCtrlIIS*> rows;
    std::vector<std::int32_t> done;
    std::vector<std::uint32_t> finished;
    std::set<WPARAM> serverIds;
};

// A logged-in server "Search" with a folder of its own for each case, over the embedded engine
// or through the engine service on loopback.
class SearchThreadFixture : public kez::test::ShellAppTest
{
protected:
    // Asked during SetUp, so a derived fixture must be able to answer before any test body runs.
    virtual bool Remote() const { return false; }

    void SetUp() override
    {
        // The server has to be created before the application starts and connects to it. What
        // follows builds two independent logins: the application's connection, which gets the
        // server attached under an id, and a direct engine session used to prepare data and
        // rights.
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Search", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        // Only the remote variant serves the host on the loopback network; without it the
        // connection below opens the embedded engine under the same names.
        if (Remote()) {
            ASSERT_NO_FATAL_FAILURE(network.Serve("LOCALHOST"));
        }
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Search", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        // Widens the password byte by byte, which is right for ASCII characters only; anything
        // else would need a real conversion.
        const std::string password = kez::test::kAdminPassword;
        ASSERT_TRUE(connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        // Making the server available is what attaches it to the frame, and the id it got there is
        // the one that threads and messages carry. The list is checked first because front() on an
        // empty vector is undefined.
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
        // A pointer, not a copy: the threads are handed this same pointer, so the server must stay
        // registered while they run.
        displayName = CKezDbServers::Instance()->GetServerName(serverId);

        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Search", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "search thread test";
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        // The call's success and the found flag are separate answers, so both are checked before
        // data is used as the parent of the test folders.
        bool found = false;
        ASSERT_TRUE(engine->ResolvePath(session, "/data", 3, data, found, error));
        ASSERT_TRUE(found);

        target = std::make_shared<RecordingWindowTarget>();
        window = kez::win::CreateWindowHandle(target);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        // Whatever is still queued is discarded with its rows.
        if (window)
            kez::win::DestroyWindowHandle(window);
        // TearDown also runs when SetUp stopped at a failed assertion, so each part is undone only
        // if it was reached.
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        if (engine && session)
            engine->CloseSession(session, true);
        engine.reset();
        ShellAppTest::TearDown();
        // Released after the base teardown because the application was handed the raw pointer and
        // may refer to it until it has shut down.
        connection.reset();
    }

    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type = CRowFiles::kTypeFolder)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        // A fatal assertion cannot be used in a function that returns a value. On failure the test
        // is marked as failed and goes on with a default id.
        EXPECT_TRUE(engine->AddContainer(session, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }

    // count files "f000", "f001", ... of the type in the folder.
    void AddFiles(const CUUID& folder, int count, std::uint16_t type = kTypeScene, const std::string& prefix = "f")
    {
        std::vector<kez::engine::NewFileRecord> files;
        // Three digits are a minimum, so numbers from 1000 on simply get longer: 7 gives "f007"
        // and 2999 gives "f2999". The names stay distinct, and the 16-byte buffer has room for any
        // int.
        for (int i = 0; i < count; ++i) {
            kez::engine::NewFileRecord file;
            char name[16];
            std::snprintf(name, sizeof name, "%03d", i);
            file.name = prefix + name;
            file.type = type;
            file.size = 10 + i;
            file.checksum = CCRC64(0x1234, 0x5678);
            files.push_back(file);
        }
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        ASSERT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
    }

    static CVDBSearchEx::FILTER Pattern(const std::string& text)
    {
        CVDBSearchEx::FILTER filter;
        filter.searchText = text;
        return filter;
    }

    // A server of 0 means the fixture's own server, so a test can pass another id to reach one
    // without a session. The keywords flag fills two constructor arguments at once. No manager is
    // given, so the caller owns the thread through the returned pointer.
    std::unique_ptr<CVThreadDBSearchEx> MakeThread(const CVDBSearchEx::FILTER& filter, const CUUID& folder,
                                                   std::uint32_t request = kNameAndSize, bool keywords = false,
                                                   bool parent = false, std::uint16_t server = 0,
                                                   bool reportProgress = true)
    {
        return std::make_unique<CVThreadDBSearchEx>(nullptr, window, server ? server : serverId, displayName, -1,
                                                    request, keywords, keywords, parent, filter, folder, true, nullptr,
                                                    nullptr, reportProgress);
    }

    // Starts the thread and waits for its end; its exit code.
    static DWORD RunToEnd(CVThreadDBSearchEx& thread)
    {
        // The exit code is read only after the thread has ended; for a running thread the system
        // would report STILL_ACTIVE instead. A wait that fails is recorded, but the code is
        // fetched all the same.
        int result = 0;
        EXPECT_TRUE(thread.Start(&result)) << result;
        EXPECT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
        DWORD code = 0;
        GetExitCodeThread(thread.GetThreadHandle(), &code);
        return code;
    }

    // What is queued for the window; the rows stay with the queue.
    SPosted Posted() const
    {
        // The message kind decides how lParam is read: for rows and the hit count it points to an
        // object, while for the closing message it is the code itself. Casting before testing the
        // kind would read a number as an address.
        SPosted posted;
        for (const MSG& msg : target->Pending()) {
            posted.kinds.push_back(msg.message);
            posted.serverIds.insert(msg.wParam);
            if (msg.message == SDBSearchExMessages::m_stcuiAddRowFiles) {
                auto* rows = reinterpret_cast<CVMessageDBSearchExRowFiles*>(msg.lParam);
                posted.batches.push_back(rows->m_vecRows.size());
                posted.rows.insert(posted.rows.end(), rows->m_vecRows.begin(), rows->m_vecRows.end());
            } else if (msg.message == SDBSearchExMessages::m_stcuiDone) {
                posted.done.push_back(reinterpret_cast<CVMessageDBSearchExProgressInfo*>(msg.lParam)->m_iValue);
            } else if (msg.message == SDBSearchExMessages::m_stcuiFinished) {
                posted.finished.push_back(static_cast<std::uint32_t>(msg.lParam));
            }
        }
        return posted;
    }

    static CRowFilesForVListCtrlIIS* RowNamed(const SPosted& posted, const std::wstring& name)
    {
        // Returns the first match, or null when no row has the name, so callers assert on the
        // result before using it. The row still belongs to the queue.
        for (CRowFilesForVListCtrlIIS* row : posted.rows)
            if (row->GetName().GetText() == name)
                return row;
        return nullptr;
    }

    kez::test::TestServerRoot root{"naming"};
    kez::test::NetworkNamingServices network;
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    const std::wstring* displayName = nullptr;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    CUUID data;
    std::shared_ptr<RecordingWindowTarget> target;
    HWND window = nullptr;
};

// The flag chooses the transport: false runs a test on the embedded engine, true through the
// service on loopback. The expectations are the same for both.
class SearchThreadBothEnginesTest : public SearchThreadFixture, public ::testing::WithParamInterface<bool>
{
protected:
    bool Remote() const override { return GetParam(); }
};

TEST_P(SearchThreadBothEnginesTest, HitsArriveInBatchesOfAHundredThenDoneAndFinished)
{
    struct SCase
    {
        int files;
        const char* pattern;
        std::vector<std::size_t> batches;
    };
    // A batch is posted when it reaches a hundred rows and the rest follows at the end. So 101
    // hits give 100 and 1, exactly 100 hits give no empty batch after it, and a search without
    // hits posts no batch at all.
    const SCase cases[] = {
        {5, "none*", {}},
        {100, "f*", {100}},
        {101, "f*", {100, 1}},
        // One name in ten of 200 ends in 0.
        {200, "f*0", {20}},
    };
    // The number gives each case a folder of its own, so the files of an earlier case cannot add
    // to the hits of a later one.
    int index = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.files));
        const CUUID folder = AddContainer(data, "case" + std::to_string(index++));
        ASSERT_NO_FATAL_FAILURE(AddFiles(folder, c.files));
        auto thread = MakeThread(Pattern(c.pattern), folder);
        EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNormal);

        const SPosted posted = Posted();
        EXPECT_EQ(posted.batches, c.batches);
        std::size_t hits = 0;
        for (std::size_t batch : c.batches)
            hits += batch;
        EXPECT_EQ(posted.rows.size(), hits);
        // The braces build a vector with one element, so this demands exactly one count message
        // whose value is the total number of hits. The next check does the same for a single
        // closing code of 0.
        EXPECT_EQ(posted.done, std::vector<std::int32_t>{static_cast<std::int32_t>(hits)});
        EXPECT_EQ(posted.finished, std::vector<std::uint32_t>{0u});
        ASSERT_FALSE(posted.kinds.empty());
        EXPECT_EQ(posted.kinds.back(), SDBSearchExMessages::m_stcuiFinished);
        EXPECT_EQ(posted.serverIds, std::set<WPARAM>{serverId});
        for (CRowFilesForVListCtrlIIS* row : posted.rows) {
            EXPECT_EQ(row->GetServerIndex(), serverId);
            EXPECT_EQ(row->GetType(), kTypeScene);
            EXPECT_EQ(row->GetName().GetText().front(), L'f');
        }
        // Empties the queue so that the next case starts from nothing. The rows in posted are gone
        // after this and must not be touched.
        kez::win::RemovePostedMessages(window, 0);
    }
}

// A thread that reports no progress hands the rows over while the server searches: the window
// takes the same messages, batches and rows in the same order as from one that reports it,
// less the progress.
TEST_P(SearchThreadBothEnginesTest, WithoutProgressTheSameRowsArriveInTheSameOrder)
{
    struct SCase
    {
        int files;
        const char* pattern;
    };
    // The larger folders give enough hits for order to matter: "f*" on 3000 files fills thirty
    // batches of a hundred, and "f*7" finds 300, one name in ten.
    const SCase cases[] = {
        {5, "none*"}, {100, "f*"}, {101, "f*"}, {3000, "f*"}, {3000, "f*7"},
    };
    int index = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.files));
        const CUUID folder = AddContainer(data, "quiet" + std::to_string(index++));
        ASSERT_NO_FATAL_FAILURE(AddFiles(folder, c.files));
        // Holds names instead of row pointers, because both runs share one window and the queue is
        // emptied between them, before the results are compared.
        struct SRun
        {
            std::vector<UINT> kinds;
            std::vector<std::size_t> batches;
            std::vector<std::wstring> names;
            std::vector<std::int32_t> done;
            std::vector<std::uint32_t> finished;
        };
        const auto run = [&](bool reportProgress) {
            auto thread = MakeThread(Pattern(c.pattern), folder, kNameAndSize, false, false, 0, reportProgress);
            EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNormal);
            const SPosted posted = Posted();
            SRun result;
            // Progress messages are the one permitted difference between the two runs, so they are
            // left out before the order of the remaining kinds is compared.
            for (UINT kind : posted.kinds)
                if (kind != SDBSearchExMessages::m_stcuiProgress)
                    result.kinds.push_back(kind);
            result.batches = posted.batches;
            for (CRowFilesForVListCtrlIIS* row : posted.rows)
                result.names.push_back(row->GetName().GetText());
            result.done = posted.done;
            result.finished = posted.finished;
            kez::win::RemovePostedMessages(window, 0);
            return result;
        };
        // Both runs search the same folder with the same pattern, so any difference comes from the
        // progress flag alone.
        const SRun reported = run(true);
        const SRun quiet = run(false);
        EXPECT_EQ(quiet.kinds, reported.kinds);
        EXPECT_EQ(quiet.batches, reported.batches);
        EXPECT_EQ(quiet.names, reported.names);
        EXPECT_EQ(quiet.done, reported.done);
        EXPECT_EQ(quiet.finished, std::vector<std::uint32_t>{0u});
        // Guards the front() below, which is undefined on an empty vector.
        ASSERT_FALSE(quiet.done.empty());
        EXPECT_EQ(quiet.names.size(), static_cast<std::size_t>(quiet.done.front()));
    }
}

// Each criterion of the filter against a small folder, with the names it finds.
TEST_P(SearchThreadBothEnginesTest, EachCriterionFindsItsObjects)
{
    CVDBConstants::DBERROR error;
    const CUUID folder = AddContainer(data, "criteria");
    std::vector<kez::engine::NewFileRecord> files(3);
    const std::pair<const char*, std::uint16_t> names[] = {
        {"a.png", kTypeImage}, {"b.max", kTypeScene}, {"c.png", kTypeImage}};
    // Chosen so that each size limit separates them: at least 4096 leaves only 10240, at most 1024
    // leaves only 100, and between the two limits lies only 2048.
    const std::uint64_t sizes[] = {2048, 10240, 100};
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].name = names[i].first;
        files[i].type = names[i].second;
        files[i].size = sizes[i];
        files[i].checksum = CCRC64(0x1234, 0x5678);
    }
    std::vector<CUUID> uuids;
    ASSERT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
    // The ids are used by position from here on, so there must be one for each file, in the order
    // of the records: 0 is a.png, 1 is b.max, 2 is c.png.
    ASSERT_EQ(uuids.size(), 3u);
    // User and group write everywhere; world write on c.png only.
    for (std::size_t i = 0; i < uuids.size(); ++i)
        ASSERT_TRUE(engine->SetRights(session, uuids[i], i == 2 ? 0x0333 : 0x0033, error)) << error.GetText();
    std::int16_t hero = 0;
    ASSERT_TRUE(engine->AddKeyword(session, "HERO", hero, error)) << error.GetText();
    ASSERT_TRUE(engine->SetObjectKeywords(session, uuids[1], {hero}, error)) << error.GetText();
    // a.png uses b.max.
    ASSERT_TRUE(engine->SetReferences(session, uuids[0], {uuids[1]}, error)) << error.GetText();

    struct SCase
    {
        const char* name;
        // Changes an otherwise default filter, so a case shows the effect of its own criterion and
        // not of leftovers from the case before.
        std::function<void(CVDBSearchEx::FILTER&)> set;
        std::vector<std::wstring> found;
    };
    // The access masks are matched against the rights set above: 0x0333 contains 0x200 but 0x0033
    // does not, so world write finds c.png alone, while 0x022 is contained in both and finds all
    // three. Criteria set together narrow the result, as the last case shows.
    const SCase cases[] = {
        {"name pattern", [](auto& f) { f.searchText = "*.png"; }, {L"a.png", L"c.png"}},
        {"included type", [](auto& f) { f.includedTypes = {kTypeImage}; }, {L"a.png", L"c.png"}},
        {"excluded type", [](auto& f) { f.excludedTypes = {kTypeImage}; }, {L"b.max"}},
        {"size at least", [](auto& f) { f.sizeAtLeast = 4096; }, {L"b.max"}},
        {"size at most", [](auto& f) { f.sizeAtMost = 1024; }, {L"c.png"}},
        {"size between", [](auto& f) { f.sizeAtLeast = 1024, f.sizeAtMost = 4096; }, {L"a.png"}},
        {"world write", [](auto& f) { f.accessMask = 0x200; }, {L"c.png"}},
        {"user and group write", [](auto& f) { f.accessMask = 0x022; }, {L"a.png", L"b.max", L"c.png"}},
        {"keyword",
         [&](auto& f) {
             f.keywords = {{1, hero}};
         },
         {L"b.max"}},
        {"uses",
         [&](auto& f) {
             // With direction 1 the search returns the objects that refer to the given one, here
             // a.png, which uses b.max.
             f.references = {{1, uuids[1]}}, f.referenceDirection = 1;
         },
         {L"a.png"}},
        {"used by",
         [&](auto& f) {
             // Direction 2 turns the question round: given a.png, it returns what that file refers
             // to.
             f.references = {{1, uuids[0]}}, f.referenceDirection = 2;
         },
         {L"b.max"}},
        {"free text in keyword names", [](auto& f) { f.searchText = "$freetext$hero"; }, {L"b.max"}},
        {"created before 1970", [](auto& f) { f.createdUntil = 1; }, {}},
        {"several at once", [](auto& f) { f.searchText = "*.png", f.accessMask = 0x200; }, {L"c.png"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVDBSearchEx::FILTER filter;
        c.set(filter);
        auto thread = MakeThread(filter, folder);
        EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNormal);
        const SPosted posted = Posted();
        std::vector<std::wstring> found;
        for (CRowFilesForVListCtrlIIS* row : posted.rows)
            found.push_back(row->GetName().GetText());
        // The criteria are about which objects are found, not their order, so the names are sorted
        // and the expected lists are written in sorted order.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(posted.finished, std::vector<std::uint32_t>{0u});
        kez::win::RemovePostedMessages(window, 0);
    }
}

// Adds a readable suffix to the test names, so that a failure shows at once which transport it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, SearchThreadBothEnginesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Remote" : "Embedded"; });

using SearchThreadTest = SearchThreadFixture;

TEST_F(SearchThreadTest, ContainersGetNullColumnsAndStateImages)
{
    // The search starts in this folder but does not return it: the three rows are its two
    // containers and the file one level further down.
    const CUUID folder = AddContainer(data, "rows");
    const CUUID empty = AddContainer(folder, "empty");
    const CUUID project = AddContainer(folder, "project", CRowFiles::kTypeProject);
    ASSERT_NO_FATAL_FAILURE(AddFiles(project, 1, kTypeImage, "file"));
    // Columns are filled on request, so everything examined below has to be asked for; keywords
    // and parent data come through the flags of MakeThread instead.
    const std::uint32_t request = kNameAndSize | eRequestDateModified | eRequestModifiedBy | eRequestDateCreated |
                                  eRequestDateExpiration | eRequestOwner | eRequestCheckedOutBy | eRequestLockedBy |
                                  eRequestAccessRights | eRequestFileLinks | eRequestReferences | eRequestChecksum |
                                  eRequestOriginalChecksum;
    auto thread = MakeThread(Pattern("*"), folder, request, true, true);
    EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNormal);
    const SPosted posted = Posted();
    ASSERT_EQ(posted.rows.size(), 3u);

    // False can mean a value or a column that is absent altogether. The loops below therefore also
    // check that GetValue returns something, or a missing column would pass as not null.
    const auto isNull = [](const CRowFiles& row, unsigned int column) {
        bool null = false;
        return row.GetValue(column, &null) != nullptr && null;
    };
    const unsigned int nullForContainers[] = {
        CRowFiles::eColDateModified,         CRowFiles::eColModifiedBy,
        CRowFiles::eColCheckedOutBy,         CRowFiles::eColLockedBy,
        CRowFiles::eColKeywordCount,         CRowFiles::eColKeywords,
        CRowFiles::eColFolderLinks,          CRowFiles::eColFileLinks,
        CRowFiles::eColReferences,           CRowFiles::eColChecksum,
        CRowFiles::eColOriginalFileChecksum,
    };
    // Both containers and files have a real value in these columns, in contrast to the list above,
    // which is null for containers only.
    const unsigned int valueForAll[] = {CRowFiles::eColDateCreated, CRowFiles::eColExpirationDate, CRowFiles::eColOwner,
                                        CRowFiles::eColAccessRights};

    struct SCase
    {
        const wchar_t* name;
        bool container;
        int image;
        int small;
        CUUID parent;
    };
    // The large image is compared for containers only, so the -1 of the file is just a filler. Its
    // small image follows from its type, and its parent is the project rather than the folder that
    // was searched.
    const SCase cases[] = {
        {L"empty", true, 1, 6, folder},
        // A project holding a file counts as not empty.
        {L"project", true, 4, 20, folder},
        {L"file000", false, -1, kez::explore::GetImageIndexForObjectType(kTypeImage), project},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.name));
        CRowFilesForVListCtrlIIS* row = RowNamed(posted, c.name);
        ASSERT_NE(row, nullptr);
        for (unsigned int column : nullForContainers) {
            EXPECT_NE(row->GetValue(column), nullptr) << column;
            EXPECT_EQ(isNull(*row, column), c.container) << column;
        }
        for (unsigned int column : valueForAll) {
            EXPECT_NE(row->GetValue(column), nullptr) << column;
            EXPECT_FALSE(isNull(*row, column)) << column;
        }
        if (c.container) {
            EXPECT_EQ(row->GetImage(), c.image);
        }
        EXPECT_EQ(row->GetImageSmall(), c.small);
        EXPECT_EQ(row->GetFolderUUID(), c.parent);
        EXPECT_TRUE(row->HasColumn(CRowFiles::eColPath));
    }
    EXPECT_EQ(RowNamed(posted, L"file000")->GetFolderLinkCount(), 1u);
    (void)empty;
}

TEST_F(SearchThreadTest, ExcludedTypesAreDroppedHereOnlyWhenTheServerCannot)
{
    // Either way two images must come back. The case only decides who drops the scenes: the server
    // when it has the feature, otherwise the thread, which then keeps the type in its own set.
    struct SCase
    {
        std::set<int> missing;
        std::set<std::uint16_t> excludedHere;
    };
    const SCase cases[] = {
        {{}, {}},
        {{CVDBConstants::eFeatureServerTypeExclusion}, {kTypeScene}},
    };
    const CUUID folder = AddContainer(data, "types");
    ASSERT_NO_FATAL_FAILURE(AddFiles(folder, 3, kTypeScene, "scene"));
    ASSERT_NO_FATAL_FAILURE(AddFiles(folder, 2, kTypeImage, "image"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.missing.size());
        CFeaturesWithout features(c.missing);
        CVDBSearchEx::FILTER filter = Pattern("*");
        // The 0 does not turn up in the thread's own set in either case, so it has no effect as an
        // excluded type here.
        filter.excludedTypes = {0, kTypeScene};
        auto thread = MakeThread(filter, folder);
        // Read before the start, so the choice between server and thread has already been made in
        // the constructor, from the features seen at that time.
        EXPECT_EQ(thread->GetExcludedTypes(), c.excludedHere);
        EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNormal);
        const SPosted posted = Posted();
        ASSERT_EQ(posted.rows.size(), 2u);
        for (CRowFilesForVListCtrlIIS* row : posted.rows)
            EXPECT_EQ(row->GetType(), kTypeImage);
        kez::win::RemovePostedMessages(window, 0);
    }
}

TEST_F(SearchThreadTest, WithoutMultiTypeSearchEachTypeIsSearchedOnItsOwn)
{
    struct SCase
    {
        std::set<int> missing;
        // Type 5 stands for any type: alone it finds all five files.
        std::int32_t done;
    };
    // With the feature, one search covers both types and finds the five files once. Without it,
    // type 5 finds five and the image type finds its two again, giving seven: hits of separate
    // searches are added up and duplicates are kept.
    const SCase cases[] = {
        {{}, 5},
        {{CVDBConstants::eFeatureMultiTypeSearch}, 5 + 2},
    };
    const CUUID folder = AddContainer(data, "split");
    ASSERT_NO_FATAL_FAILURE(AddFiles(folder, 3, kTypeScene, "scene"));
    ASSERT_NO_FATAL_FAILURE(AddFiles(folder, 2, kTypeImage, "image"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.done);
        CFeaturesWithout features(c.missing);
        CVDBSearchEx::FILTER filter = Pattern("*");
        filter.includedTypes = {5, kTypeImage};
        auto thread = MakeThread(filter, folder);
        EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNormal);
        const SPosted posted = Posted();
        EXPECT_EQ(posted.done, std::vector<std::int32_t>{c.done});
        EXPECT_EQ(posted.rows.size(), static_cast<std::size_t>(c.done));
        // However many searches were run, the thread closes with a single code of 0.
        EXPECT_EQ(posted.finished, std::vector<std::uint32_t>{0u});
        kez::win::RemovePostedMessages(window, 0);
    }
}

TEST_F(SearchThreadTest, AFailedStartReportsTheLibraryErrorThenEndsNormally)
{
    const CUUID folder = AddContainer(data, "bad");
    // Starts the same faulty pattern, an unclosed bracket, directly to learn which error the
    // library gives. The test can then expect that value from the thread without a fixed number of
    // its own.
    CVDBSearchEx direct(*connection);
    direct.SetFilter(Pattern("[a"));
    ASSERT_FALSE(direct.Start(folder, true));
    const std::uint32_t error = static_cast<std::uint32_t>(direct.GetLastError());
    ASSERT_NE(error, 0u);
    EXPECT_NE(direct.ErrorToString().find("invalid argument"), std::string::npos) << direct.ErrorToString();

    auto thread = MakeThread(Pattern("[a"), folder);
    EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNormal);
    const SPosted posted = Posted();
    // Two closing messages are expected: the first packs the reason and the library error into one
    // code, from which SearchFinishedError gets the error back. The second is the 0 of a normal
    // end, which is why the exit code is normal too.
    const std::vector<std::uint32_t> finished = {MakeSearchFinishedCode(eSearchFinishedStartFailed, error), 0u};
    EXPECT_EQ(posted.finished, finished);
    EXPECT_EQ(SearchFinishedError(posted.finished.front()), direct.GetLastError());
    EXPECT_EQ(posted.done, std::vector<std::int32_t>{0});
    EXPECT_TRUE(posted.rows.empty());
}

TEST_F(SearchThreadTest, AServerWithoutSessionGetsOnlyTheNoSessionCode)
{
    // The id 200 has no session in this fixture. The thread gives up before searching, so not even
    // a hit count of 0 is posted, in contrast to a search whose start fails.
    auto thread = MakeThread(Pattern("*"), data, kNameAndSize, false, false, 200);
    EXPECT_EQ(RunToEnd(*thread), CVThreadDBSearchEx::kExitNoSession);
    const SPosted posted = Posted();
    EXPECT_EQ(posted.kinds, std::vector<UINT>{SDBSearchExMessages::m_stcuiFinished});
    EXPECT_EQ(posted.finished, std::vector<std::uint32_t>{0x20000000u});
}

TEST_F(SearchThreadTest, AStopWhileSearchingEndsWithoutDoneAndDropsTheRows)
{
    const CUUID folder = AddContainer(data, "stop");
    ASSERT_NO_FATAL_FAILURE(AddFiles(folder, 150));
    auto thread = MakeThread(Pattern("f*"), folder);
    // The thread halts at its first pause point: a poll or a row, before it posts anything.
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    int result = 0;
    ASSERT_TRUE(thread->Start(&result)) << result;
    ASSERT_TRUE(WaitUntil([&] { return thread->IsStandingAtPausePoint(); }));
    EXPECT_TRUE(Posted().kinds.empty());

    DWORD exitCode = 0;
    // Stopping also has to release the thread from its pause. The exit code differs from that of a
    // normal end, and the closing code tells the window as well; no hit count is sent, since the
    // search was not completed.
    EXPECT_TRUE(thread->Stop(&exitCode, 1));
    EXPECT_EQ(exitCode, CVThreadDBSearchEx::kExitStopped);
    const SPosted posted = Posted();
    EXPECT_TRUE(posted.done.empty());
    EXPECT_TRUE(posted.rows.empty());
    EXPECT_EQ(posted.finished, std::vector<std::uint32_t>{0x10000000u});
}

TEST_F(SearchThreadTest, DetachedThreadsOfTheManagerPostNothing)
{
    const CUUID folder = AddContainer(data, "detach");
    ASSERT_NO_FATAL_FAILURE(AddFiles(folder, 150));
    CVThreadManagerServerSearches manager;
    // The constructor enters the thread in the manager, which the count below confirms, and the
    // manager sees to its deletion. The test therefore does not delete it and must not use the
    // pointer once the thread may have ended.
    auto* thread =
        new CVThreadDBSearchIntegratedSearch(&manager, window, serverId, displayName, -1, kNameAndSize, false, false,
                                             false, Pattern("f*"), folder, true, nullptr, nullptr, true);
    EXPECT_EQ(manager.GetThreadCount(), 1u);
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    ASSERT_TRUE(manager.StartAllThreads(false));
    ASSERT_TRUE(WaitUntil([&] { return thread->IsStandingAtPausePoint(); }));
    // The id is an optional output: callers that only want to know whether a search is running on
    // the server pass null.
    DWORD threadId = 0;
    EXPECT_TRUE(manager.GetThreadIdForServer(serverId, &threadId));
    EXPECT_EQ(threadId, thread->GetThreadIdValue());
    EXPECT_FALSE(manager.GetThreadIdForServer(static_cast<std::uint16_t>(serverId + 1), nullptr));
    // A handle of its own, because the thread object and its handle may be gone as soon as the
    // thread ends, while the test still has to wait for that end.
    HANDLE handle = kez::win::DuplicateObjectHandle(thread->GetThreadHandle());
    ASSERT_NE(handle, nullptr);

    manager.DetachWindowAndStopAll();
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    CloseHandle(handle);
    // Looks at the attempted calls rather than the queue, so a post that was tried and refused
    // would be noticed too. Even the closing code for a stop is held back after the window is
    // detached.
    EXPECT_TRUE(target->Calls().empty());
    EXPECT_FALSE(manager.GetThreadIdForServer(serverId, nullptr));
    // Succeeds although nothing is running on the server any more. Removal of the thread from the
    // manager may lag behind its end, hence the polling below.
    EXPECT_TRUE(manager.StopSearchOnServer(serverId, true));
    EXPECT_TRUE(WaitUntil([&] { return manager.GetThreadCount() == 0; }));
}

TEST_F(SearchThreadTest, NamesAndStopTimeOutsOfTheThreadClasses)
{
    const CVDBSearchEx::FILTER filter;
    // Neither thread is started, so null windows and names are enough; the values checked here are
    // settled by construction alone.
    CVThreadDBSearchEx plain(nullptr, nullptr, 12, nullptr, -1, 0, false, false, false, filter, CUUID(), true, nullptr,
                             nullptr, false);
    CVThreadManagerServerSearches manager;
    auto* integrated = new CVThreadDBSearchIntegratedSearch(&manager, nullptr, 3, nullptr, -1, 0, false, false, false,
                                                            filter, CUUID(), true, nullptr, nullptr, false);
    EXPECT_EQ(plain.GetName(), "DBSearchEx-12");
    EXPECT_EQ(integrated->GetName(), "DBSearchEx-3");
    // The managed thread is given far less time to stop, 100 ms against 3000, so code that relies
    // on the longer wait must not assume it for both classes.
    EXPECT_EQ(plain.GetStopTimeoutMs(), 3000u);
    EXPECT_EQ(integrated->GetStopTimeoutMs(), 100u);
    EXPECT_TRUE(integrated->CanStopThread());
    EXPECT_EQ(plain.GetPriority(), CVThreadBase::MapPriorityLevel(3));
}

} // namespace

// A logout asks the session pool to stop the holders of the server's sessions. The borrower of
// a managed search is the manager's holder of the server, which is still there when the pool
// calls it after the thread ended and was deleted.
TEST_F(SearchThreadTest, TheSessionPoolStopsAManagedSearchThroughTheManagersHolder)
{
    const CUUID folder = AddContainer(data, "logout");
    ASSERT_NO_FATAL_FAILURE(AddFiles(folder, 150));
    CVThreadManagerServerSearches manager;
    auto* thread =
        new CVThreadDBSearchIntegratedSearch(&manager, window, serverId, displayName, -1, kNameAndSize, false, false,
                                             false, Pattern("f*"), folder, true, nullptr, nullptr, true);
    // Halting the thread at a pause point keeps its session borrowed, so the pool is certain to
    // find a holder to stop.
    ASSERT_TRUE(thread->Pause(nullptr, 1));
    ASSERT_TRUE(manager.StartAllThreads(false));
    ASSERT_TRUE(WaitUntil([&] { return thread->IsStandingAtPausePoint(); }));
    EXPECT_TRUE(app->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseStoppable));

    app->StopSessionHolders(serverId);
    // Needs no polling: the pool's call returns only after the search has ended and given back its
    // session. Only the deletion of the thread object may come later, so the thread count is
    // polled.
    EXPECT_FALSE(manager.GetThreadIdForServer(serverId, nullptr));
    EXPECT_FALSE(app->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseAll));
    EXPECT_TRUE(WaitUntil([&] { return manager.GetThreadCount() == 0; }));
    // The thread is gone; the holder the pool knew still answers.
    IVExecuteSessionThread* holder = manager.GetSessionHolder(serverId);
    // Both calls are made with no search left. They must return without touching the deleted
    // thread, which they can because the holder belongs to the manager and not to the thread.
    holder->DoStopThread();
    holder->WaitForThreadEnd();
    const SPosted posted = Posted();
    ASSERT_FALSE(posted.finished.empty());
    // The window was not detached this time, so the stop is reported with the same code as a
    // direct Stop on the thread.
    EXPECT_EQ(posted.finished.back(), 0x10000000u);
}
