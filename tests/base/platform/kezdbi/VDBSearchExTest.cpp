/*
 * Runs searches over the fixture's pool and checks what they find, how results are handed over and
 * how they end. A search works in its own thread: a caller sets criteria, calls Start, polls
 * IsDone and Status, and takes the hits with EnumResult, even before the search is over. Each hit
 * is handed out once. The order and cancel tests fill a folder with 20000 objects, so that there
 * is time to act while a search is still running.
 */
#include "base/platform/kezdbi/VDBSearchEx.h"

#include "FilePoolFixture.h"
#include "base/platform/engineapi/EngineError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

using kez::engine::EngineError;

namespace {

using namespace std::chrono_literals;

// Holds copies of path and record, so hits can be compared after the callback has returned.
struct SFound
{
    std::string path;
    VDBFD record;
};

// userData must point to a vector of SFound, and path must not be null, as it becomes a string.
bool CollectSearchHit(const char* path, const VDBFD* record, void* userData)
{
    static_cast<std::vector<SFound>*>(userData)->push_back({path, *record});
    return true;
}

// A set drops order and duplicates, so tests that care about either look at the vector instead.
std::set<std::string> NamesOf(const std::vector<SFound>& found)
{
    std::set<std::string> names;
    for (const SFound& f : found)
        names.insert(f.record.name);
    return names;
}

class VDBSearchExTest : public kez::test::FilePoolFixture
{
protected:
    // Polls as the search threads do; the sum of the Status answers is the number found. The
    // bound is generous: a search of many thousand objects takes tens of seconds under the
    // sanitizers on a busy machine.
    static int WaitDone(CVDBSearchEx& search)
    {
        int total = 0;
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        // At the deadline the loop just ends. The check after it then reports a search that is
        // still running, instead of letting the test hang.
        while (!search.IsDone() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            int progress = 0;
            // Status gives the hits since the last call, not the total, so the answers have to be
            // added up. A negative answer means that the search has failed, and further polling is
            // pointless.
            const int added = search.Status(&progress);
            if (added < 0)
                return added;
            total += added;
        }
        EXPECT_TRUE(search.IsDone());
        int progress = 0;
        // Hits may arrive between the last poll and the end, so one more call is needed after
        // IsDone. If the polls gave 0 and 1 and this one gives 1, the result is 2. The progress of
        // a finished search is -1.
        const int added = search.Status(&progress);
        EXPECT_EQ(progress, -1);
        return added < 0 ? added : total + added;
    }

    static std::vector<SFound> EnumAll(CVDBSearchEx& search, std::uint32_t request)
    {
        std::vector<SFound> found;
        // Stops at the first call that hands out nothing. A running search can have nothing ready
        // for a moment, so the list is complete only after WaitDone.
        while (search.EnumResult(CollectSearchHit, &found, request) > 0) {
        }
        return found;
    }

    std::set<std::string> Run(CVDBSearchEx& search)
    {
        EXPECT_TRUE(search.Start()) << search.ErrorToString();
        EXPECT_GE(WaitDone(search), 0) << search.ErrorToString();
        return NamesOf(EnumAll(search, CKezDbI::eRequestName));
    }

    // A folder "Bulk" of count images "item0", "item1", ..., each of its number as its size.
    CUUID AddBulkFolder(int count)
    {
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        EXPECT_TRUE(m_db.GetEngineSession(engine, session));
        const CUUID bulk = m_db.AddFolder(CUUID(), "Bulk");
        std::vector<kez::engine::NewFileRecord> files(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            files[i].name = "item" + std::to_string(i);
            files[i].type = kTypeImage;
            // The different sizes give each object a second mark beside its name, which the
            // comparison of order uses.
            files[i].size = static_cast<std::uint64_t>(i);
        }
        std::vector<CUUID> uuids;
        CVDBConstants::DBERROR error;
        // The two EXPECTs do not stop the function, so a missing engine is checked for here before
        // it is used. Callers look at HasFailure before they go on.
        EXPECT_TRUE(engine && engine->AddFiles(session, bulk, files, uuids, error)) << error.GetText();
        return bulk;
    }
};

TEST_F(VDBSearchExTest, FindsByNameAndDeliversRequestedFields)
{
    CVDBSearchEx search(m_db);
    // The file is called wood.png, so a hit shows that the pattern ignores case.
    search.SetName("*.PNG");
    ASSERT_TRUE(search.Start()) << search.ErrorToString();
    EXPECT_EQ(WaitDone(search), 1);
    EXPECT_TRUE(search.IsResultAvailable());

    std::vector<SFound> found;
    const std::uint32_t request = CKezDbI::eRequestName | CKezDbI::eRequestSize | CKezDbI::eRequestKeywords;
    EXPECT_EQ(search.EnumResult(CollectSearchHit, &found, request), 1);
    // The hit was handed out by the first call and does not come again, so found still has one
    // element.
    EXPECT_EQ(search.EnumResult(CollectSearchHit, &found, request), 0);
    EXPECT_FALSE(search.IsResultAvailable());
    ASSERT_EQ(found.size(), 1u);
    const VDBFD& record = found[0].record;
    EXPECT_EQ(found[0].path, "/Assets/Show");
    EXPECT_EQ(record.uuid, m_image);
    EXPECT_EQ(record.name, "wood.png");
    EXPECT_EQ(record.size, 200u);
    // The present bits follow the request, and the uuid comes without being asked for. Fields
    // outside the request must be marked absent, so that a reader does not take their values for
    // real ones.
    EXPECT_TRUE(record.Has(VDBFD::ePresentName | VDBFD::ePresentSize | VDBFD::ePresentKeywords | VDBFD::ePresentUuid));
    EXPECT_FALSE(record.Has(VDBFD::ePresentOwner));
    EXPECT_FALSE(record.Has(VDBFD::ePresentDateCreated));
    EXPECT_EQ(record.GetKeywordIds(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(m_keyword)});
    EXPECT_EQ(search.GetLastError(), 0);
}

TEST_F(VDBSearchExTest, CriteriaAndScopes)
{
    struct SCase
    {
        const char* what;
        // Sets the criteria before the search starts, while start chooses the scope.
        std::function<void(CVDBSearchEx&)> set;
        std::function<bool(CVDBSearchEx&)> start;
        std::set<std::string> expected;
    };
    const auto whole = [](CVDBSearchEx& s) { return s.Start(); };
    const std::vector<SCase> cases = {
        {"type", [](CVDBSearchEx& s) { s.SetType(kTypeScene); }, whole, {"scene.scn"}},
        {"free text in a keyword name", [](CVDBSearchEx& s) { s.SetName("$freetext$WOOD"); }, whole, {"wood.png"}},
        {"free text in objects",
         [](CVDBSearchEx& s) { s.SetName("$freetext$TreeViewOnly$*"); },
         whole,
         {"Assets", "Show", "Empty", "data", "scene.scn", "wood.png"}},
        {"two types",
         [](CVDBSearchEx& s) {
             CVDBSearchEx::FILTER filter;
             filter.includedTypes = {kTypeScene, kTypeImage};
             s.SetFilter(filter);
         },
         whole,
         {"scene.scn", "wood.png"}},
        {"excluded type",
         [](CVDBSearchEx& s) {
             CVDBSearchEx::FILTER filter;
             // Of the six objects listed above, leaving out the types 1, 2 and image leaves the
             // scene alone.
             filter.excludedTypes = {1, 2, kTypeImage};
             s.SetFilter(filter);
         },
         whole,
         {"scene.scn"}},
        {"keyword",
         [&](CVDBSearchEx& s) {
             CVDBSearchEx::FILTER filter;
             filter.keywords = {{1, m_keyword}};
             s.SetFilter(filter);
         },
         whole,
         {"wood.png"}},
        {"direct children", [](CVDBSearchEx&) {}, [&](CVDBSearchEx& s) { return s.Start(m_assets, false); }, {"Show"}},
        {"below a folder",
         [](CVDBSearchEx&) {},
         [&](CVDBSearchEx& s) { return s.Start(m_assets, true); },
         {"Show", "scene.scn", "wood.png"}},
        {"an empty folder", [](CVDBSearchEx&) {}, [&](CVDBSearchEx& s) { return s.Start(m_empty, true); }, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for every case, so no filter carries over to the next one.
        CVDBSearchEx search(&m_db);
        c.set(search);
        ASSERT_TRUE(c.start(search)) << search.ErrorToString();
        // Has to come before EnumAll, which would take a pause in a running search for its end.
        EXPECT_GE(WaitDone(search), 0) << search.ErrorToString();
        EXPECT_EQ(NamesOf(EnumAll(search, CKezDbI::eRequestName)), c.expected);
    }
    EXPECT_TRUE(m_db.Supports(CKezDbI::eFeatureMultiTypeSearch));
    EXPECT_TRUE(m_db.Supports(CKezDbI::eFeatureServerTypeExclusion));
}

// How the user deletion finds whether a user owns objects: free text of the nickname, asking
// for the owner field.
TEST_F(VDBSearchExTest, FreeTextOfANicknameFindsTheObjectsThatUserOwns)
{
    const std::unique_ptr<CKezDbI> olga = LoginUser("olga");
    const int olgaId = CVDBUserTable(&m_db).GetUserID("olga");
    // 0 means that the nickname is unknown. Going on with it would make the owner written below
    // meaningless.
    ASSERT_NE(olgaId, 0);
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_db.GetEngineSession(engine, session));
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetOwner(session, m_scene, olgaId, error)) << error.GetText();

    CVDBSearchEx search(&m_db);
    // The nickname is olga, so this also shows that free text ignores case. The scene has no such
    // text in its name and is found through its owner.
    search.SetName("$freetext$OLGA");
    ASSERT_TRUE(search.Start()) << search.ErrorToString();
    EXPECT_GE(WaitDone(search), 0) << search.ErrorToString();
    const std::vector<SFound> found = EnumAll(search, CKezDbI::eRequestName | CKezDbI::eRequestOwner);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record.name, "scene.scn");
    EXPECT_EQ(found[0].record.owner, static_cast<std::uint32_t>(olgaId));
}

TEST_F(VDBSearchExTest, FilterCallsBuildTheFilter)
{
    CVDBSearchEx search(m_db);
    search.AddUUID(m_scene);
    search.AddUUID(0, m_image);
    // A null uuid is ignored, so three calls leave two references. The call without a connector
    // counts as connector 0.
    search.AddUUID(0, CUUID());
    CVDBSearchEx::FILTER filter = search.GetFilter();
    ASSERT_EQ(filter.references.size(), 2u);
    EXPECT_EQ(filter.references[0], (CVDBSearchEx::FILTER::SReference{0, m_scene}));
    EXPECT_EQ(filter.references[1], (CVDBSearchEx::FILTER::SReference{0, m_image}));
    search.AddUUID(1, m_show);
    filter = search.GetFilter();
    ASSERT_EQ(filter.references.size(), 3u);
    // Adding with connector 1 also changes the entry before it: m_image was added with 0 and now
    // has 1, like the new m_show.
    EXPECT_EQ(filter.references[1].connector, 1u);
    EXPECT_EQ(filter.references[2].connector, 1u);

    search.SetType(4);
    // The filter does not take over the 4 as given: the list holds the single type 0. SetType(0),
    // on the other hand, empties the list, which lifts the restriction by type.
    EXPECT_EQ(search.GetFilter().includedTypes, std::vector<std::uint16_t>{0});
    search.SetType(0);
    EXPECT_TRUE(search.GetFilter().includedTypes.empty());
    search.SetName("a*");
    EXPECT_EQ(search.GetFilter().searchText, "a*");
    search.ClearFilter();
    EXPECT_EQ(search.GetFilter(), CVDBSearchEx::FILTER());
}

TEST_F(VDBSearchExTest, ResultsComeInTurnsWhenTheCallbackStops)
{
    CVDBSearchEx search(m_db);
    ASSERT_TRUE(search.Start(m_show, false)) << search.ErrorToString();
    EXPECT_EQ(WaitDone(search), 2);
    std::vector<std::string> names;
    // Answering false ends the call after this object, which still counts as handed out. The two
    // hits therefore come in two calls of one each, and the third call finds nothing.
    const auto one = [&](const char*, const VDBFD* record, void*) {
        names.push_back(record->name);
        return false;
    };
    EXPECT_EQ(search.EnumResult(one, nullptr, CKezDbI::eRequestName), 1);
    EXPECT_EQ(search.EnumResult(one, nullptr, CKezDbI::eRequestName), 1);
    EXPECT_EQ(search.EnumResult(one, nullptr, CKezDbI::eRequestName), 0);
    // Compared as sets because this test does not fix the order of the two.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"scene.scn", "wood.png"}));
    // A null callback is an error, -1, and not an empty result.
    EXPECT_EQ(search.EnumResult(CVDBSearchEx::EnumResultCallback(nullptr), nullptr, 0), -1);
}

// Taken while the search runs, in turns of every size (the callback stops after a few each
// time), every object comes once, in the order a search taken after its end gives.
TEST_F(VDBSearchExTest, ResultsTakenWhileTheSearchRunsComeOnceInOrder)
{
    // Large enough for the first hits to be taken while the search is still reading the rest.
    constexpr int kCount = 20000;
    const CUUID bulk = AddBulkFolder(kCount);
    ASSERT_FALSE(HasFailure());
    const std::uint32_t request = CKezDbI::eRequestName | CKezDbI::eRequestSize;

    CVDBSearchEx after(m_db);
    ASSERT_TRUE(after.Start(bulk, false)) << after.ErrorToString();
    ASSERT_EQ(WaitDone(after), kCount);
    // Taken after the end of its search, this list is the reference for order and content in the
    // cases below.
    const std::vector<SFound> whole = EnumAll(after, request);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(kCount));

    struct SCase
    {
        const char* name;
        // Objects the callback takes in one call before it answers false; 0 takes all.
        std::size_t turn;
    };
    const SCase cases[] = {{"all at once", 0}, {"in turns of 997", 997}, {"in turns of 4999", 4999}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVDBSearchEx search(m_db);
        ASSERT_TRUE(search.Start(bulk, false)) << search.ErrorToString();
        std::vector<SFound> found;
        std::size_t taken = 0;
        const auto take = [&](const char* path, const VDBFD* record, void*) {
            found.push_back({path, *record});
            // The test for 0 comes first and keeps the remainder from dividing by zero. With 997
            // the callback says true 996 times and false on the 997th. The count runs on from one
            // call to the next, so a call that ran out of hits does not start a new turn.
            return c.turn == 0 || ++taken % c.turn != 0;
        };
        bool whileRunning = false;
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        for (;;) {
            // Read before EnumResult on purpose. Asked afterwards, the search could add its last
            // hits and finish between an empty call and the question, and the loop would leave
            // without them.
            const bool done = search.IsDone();
            const int handed = search.EnumResult(take, nullptr, request);
            ASSERT_GE(handed, 0);
            if (handed > 0 && !search.IsDone())
                whileRunning = true;
            if (done && handed == 0)
                break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        }
        // Reading every object takes far longer than the first turn.
        EXPECT_TRUE(whileRunning);
        ASSERT_EQ(found.size(), whole.size());
        // The ASSERTs stop at the first difference. One lost object would otherwise report every
        // position after it.
        for (std::size_t i = 0; i < found.size(); ++i) {
            ASSERT_EQ(found[i].record.name, whole[i].record.name) << i;
            ASSERT_EQ(found[i].record.size, whole[i].record.size) << i;
            ASSERT_EQ(found[i].record.uuid, whole[i].record.uuid) << i;
            ASSERT_EQ(found[i].path, whole[i].path) << i;
        }
    }
}

TEST_F(VDBSearchExTest, FailuresAreReported)
{
    {
        CVDBSearchEx search(m_db);
        // An open bracket and a backslash with nothing after it are malformed patterns. Start
        // refuses them itself, without a search being run.
        for (const char* pattern : {"[abc", "abc\\"}) {
            SCOPED_TRACE(pattern);
            search.SetName(pattern);
            EXPECT_FALSE(search.Start());
            EXPECT_EQ(search.GetLastError(), EngineError::errInvalidArgument);
            EXPECT_FALSE(search.ErrorToString().empty());
            EXPECT_EQ(search.Status(nullptr), -1);
            // A search that never started is not done either, so a caller who ignores the result
            // of Start and waits for IsDone alone would wait forever.
            EXPECT_FALSE(search.IsDone());
        }
    }
    {
        // Checked on the server: the start succeeds, the search fails.
        CVDBSearchEx search(m_db);
        // The scene is not a folder, so nothing can be searched below it. The failure comes
        // through Status, and the error is left in both the search and its session.
        ASSERT_TRUE(search.Start(m_scene, true));
        EXPECT_LT(WaitDone(search), 0);
        EXPECT_EQ(search.GetLastError(), EngineError::errCantOpenRead);
        EXPECT_EQ(m_db.GetLastError(), EngineError::errCantOpenRead);
        EXPECT_FALSE(search.IsResultAvailable());
    }
    {
        CKezDbI closed;
        CVDBSearchEx search(closed);
        EXPECT_FALSE(search.Start());
        EXPECT_EQ(search.GetLastError(), EngineError::errSessionNotActive);
        // The cast gives the null the type of a session pointer. With no session to ask, the
        // search must keep the error itself.
        CVDBSearchEx none(static_cast<const CKezDbI*>(nullptr));
        EXPECT_FALSE(none.Start());
        EXPECT_NE(none.GetLastError(), 0);
    }
}

TEST_F(VDBSearchExTest, CancelEndsALongSearch)
{
    constexpr int kCount = 20000;
    const CUUID bulk = AddBulkFolder(kCount);
    ASSERT_FALSE(HasFailure());

    CVDBSearchEx search(m_db);
    search.SetName("item*");
    ASSERT_TRUE(search.Start(bulk, false));
    EXPECT_TRUE(search.Cancel());
    // Done right after Cancel, without polling, so Cancel does not return before the search has
    // ended.
    EXPECT_TRUE(search.IsDone());
    int progress = 0;
    // Cancelling is not a failure: Status gives no negative answer, and the progress is -1 as for
    // a search that ran to its end.
    EXPECT_GE(search.Status(&progress), 0);
    EXPECT_EQ(progress, -1);
    // Takes what the cancelled search had found. That may be nothing, so only an upper bound is
    // checked.
    const auto cut = EnumAll(search, CKezDbI::eRequestName);
    // Reading every object takes far longer than the start and the cancel together.
    EXPECT_LT(cut.size(), static_cast<std::size_t>(kCount));

    // The same object searches again, to the end.
    ASSERT_TRUE(search.Start(bulk, false)) << search.ErrorToString();
    // The count is exact, so nothing of the cancelled run is added to the new one. The name filter
    // is still set, and every object in the folder matches it.
    EXPECT_EQ(WaitDone(search), kCount);
    EXPECT_EQ(EnumAll(search, CKezDbI::eRequestName).size(), static_cast<std::size_t>(kCount));

    // A running search may be destroyed: its thread is stopped and joined first.
    auto running = std::make_unique<CVDBSearchEx>(m_db);
    ASSERT_TRUE(running->Start());
    // An object runs one search at a time. The second Start is refused while the first goes on,
    // which relies on the 20000 objects keeping it busy.
    EXPECT_FALSE(running->Start());
    EXPECT_EQ(running->GetLastError(), EngineError::errInvalidArgument);
    running.reset();
}

} // namespace
