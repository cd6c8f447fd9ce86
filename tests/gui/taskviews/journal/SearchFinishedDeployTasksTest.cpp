// The search of finished deploy tasks: the statement of the filter's criteria, and the search
// thread against an embedded server's journal with its messages.

#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"
#include "gui/taskviews/finished/ThreadSearchFinishedDeployTasks.h"

#include "base/abstractdata/SysJournalEntry.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/VExecuteSessions.h"

#include "base/serverdata/ServerDataTestSupport.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::taskviews::BuildSearchFinishedDeployTasksStatement;
using Criteria = kez::taskviews::SFinishedDeployTasksSearchCriteria;
using Thread = CVThreadSearchFinishedDeployTasks;

// The tests compare the whole statement as text, so the order of the columns and the spacing count
// here.
const std::string kSelect = "SELECT [sys_Journal].[Date], [sys_Journal].[ApplicationID], [sys_Journal].[AlertLevel], "
                            "[sys_Journal].[SystemID], [sys_Journal].[Data] FROM [sys_Journal] WHERE ";
// Begins with AND because it follows the conditions of one alert level. AND binds tighter than OR,
// so a search for both outcomes has to repeat it in each half; given once, it would restrict just
// one of them.
const std::string kApplication = " AND [sys_Journal].[ApplicationID] = {49DEE533-C6FB-4837-9841B0BF403E0C89}";

// Arguments left at their defaults add no clause to the statement, as the first two cases of the
// next test show.
Criteria Make(Criteria::EOutcome outcome, std::int64_t from = 0, std::int64_t to = 0, std::wstring like = L"",
              std::wstring unlike = L"")
{
    Criteria criteria;
    criteria.m_eOutcome = outcome;
    criteria.m_timeFrom = CTimeVQZA(from);
    criteria.m_timeTo = CTimeVQZA(to);
    criteria.m_strLike = std::move(like);
    criteria.m_strUnlike = std::move(unlike);
    return criteria;
}

TEST(SearchFinishedDeployTasksStatementTest, ClausesPerAlertLevel)
{
    // Within one alert level the clauses come in a fixed order: level, from, to, like, unlike,
    // application. Dates are padded to ten digits, so 42 becomes #0000000042#, and a quote inside
    // a pattern is doubled, so it's becomes it''s.
    const struct
    {
        const char* name;
        Criteria criteria;
        std::string condition;
    } cases[] = {
        {"both, nothing else", Make(Criteria::eOutcomeBoth),
         "[sys_Journal].[AlertLevel] = 10" + kApplication + " OR [sys_Journal].[AlertLevel] = 20" + kApplication},
        {"only successful", Make(Criteria::eOutcomeOnlySuccessful), "[sys_Journal].[AlertLevel] = 10" + kApplication},
        {"only unsuccessful with dates", Make(Criteria::eOutcomeOnlyUnsuccessful, 1'767'225'600, 42),
         "[sys_Journal].[AlertLevel] = 20 AND [sys_Journal].[Date] >= #1767225600# AND [sys_Journal].[Date] <= "
         "#0000000042#" +
             kApplication},
        {"patterns with quotes doubled", Make(Criteria::eOutcomeOnlySuccessful, 0, 0, L"*it's*", L"*'*"),
         "[sys_Journal].[AlertLevel] = 10 AND [sys_Journal].[Data] RQLLIKE '*it''s*' AND [sys_Journal].[Data] NOT "
         "RQLLIKE '*''*'" +
             kApplication},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildSearchFinishedDeployTasksStatement(c.criteria), kSelect + c.condition);
    }
}

// What the view receives from one search.
struct SReceived
{
    // Codes and servers grow by one with each message, in order of arrival. Totals and batches
    // grow with messages of their own kind, and the task names with each row.
    std::vector<LPARAM> codes;
    std::vector<std::uint32_t> totals;
    std::vector<std::size_t> batches;
    std::vector<std::wstring> taskNames;
    std::vector<std::uint16_t> servers;

    // The codes with each run of row batches as one.
    std::vector<LPARAM> Phases() const
    {
        // How many batches a search sends depends on timing, so tests compare this shortened list.
        // Started, total, rows, rows, finished becomes four codes. The predicate holds for two row
        // codes only, so any other code that came twice would still show.
        std::vector<LPARAM> phases = codes;
        phases.erase(std::unique(phases.begin(), phases.end(),
                                 [](LPARAM a, LPARAM b) { return a == Thread::eCodeRows && b == Thread::eCodeRows; }),
                     phases.end());
        return phases;
    }
};

// Runs the search thread against the embedded server with a recording target in the place of the
// view. What the thread posts waits in the target until the test delivers it; Handle() then does
// the view's part by taking over the message and its rows and telling the manager when a search is
// over.
class SearchFinishedDeployTasksTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerCachesFixture::SetUp());
        m_target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) { return Handle(msg); });
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        // The manager goes before the window that its threads post to.
        m_manager.reset();
        kez::win::DestroyWindowHandle(m_window);
        m_target.reset();
        m_rows.clear();
        ServerCachesFixture::TearDown();
    }

    LRESULT Handle(const MSG& msg)
    {
        EXPECT_EQ(msg.message, Thread::m_stcuiMessage);
        // The message arrives as a raw pointer in wParam and belongs to the receiver from here on,
        // so it is freed when Handle() returns.
        std::unique_ptr<Thread::SMessageSimple> message(reinterpret_cast<Thread::SMessageSimple*>(msg.wParam));
        m_received.codes.push_back(msg.lParam);
        m_received.servers.push_back(message->m_usServerId);
        // The kind is found from the object and not from the code in lParam. The start and finish
        // messages match neither cast and leave just their code and server.
        if (const auto* total = dynamic_cast<const Thread::SMessageTotalNumberOfRows*>(message.get()))
            m_received.totals.push_back(total->m_ulTotal);
        if (auto* batch = dynamic_cast<Thread::SMessageRows*>(message.get())) {
            m_received.batches.push_back(batch->m_vecRows.size());
            for (Thread::SFoundRow& found : batch->m_vecRows) {
                // The row was built by the search thread without the pools. Adding the texts here
                // means that m_strings is touched just by the thread that delivers. The name is
                // read before the move below, which empties m_pRow.
                found.m_pRow->AddPooledColumns(m_strings, found.m_Texts);
                m_received.taskNames.push_back(found.m_pRow->GetTaskName());
                m_rows.push_back(std::move(found.m_pRow));
            }
        }
        // OnSearchFinished() answers false for a server without a search, so IsSearching() is
        // asked first. It matters for a thread that was started directly and not through
        // StartSearch().
        if (msg.lParam == Thread::eCodeSearchFinished && m_manager->IsSearching(message->m_usServerId)) {
            EXPECT_TRUE(m_manager->OnSearchFinished(message->m_usServerId));
        }
        return 0;
    }

    // Application, level, date and name are what the filters look at. The host is the same in all
    // entries, so the tests can expect a single pooled string.
    void Write(const CUUID& application, std::int16_t level, std::int64_t date, const std::wstring& name)
    {
        SDeployTaskFinishedData summary;
        summary.taskName = name;
        summary.host = L"agent-1";
        SSysJournalEntry entry;
        entry.date = date;
        entry.applicationId = application;
        entry.alertLevel = level;
        entry.data = WriteDeployTaskFinishedDataToXml(summary);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(WriteSysJournalEntry(m_server.get(), entry, error)) << error.GetText();
    }

    // Takes a session from the pool that the tests later check for leftovers. It goes back through
    // the manager's OnSearchFinished(), or by Release() in the test that gives it to no manager.
    CKezDbServerBase* Borrow()
    {
        std::uint32_t result = 0;
        CVDBConstants::DBERROR error;
        CKezDbServerBase* session = m_pools->m_execute.Acquire(L"finished tasks", m_id, false, m_server.get(), nullptr,
                                                               &result, &error, true, CVExecuteSessions::kNoTryLimit);
        // An ASSERT cannot be used in a function that returns a value, so a failed borrow is
        // recorded here and null is returned.
        EXPECT_NE(session, nullptr) << result;
        return session;
    }

    bool SessionInUse()
    {
        return m_pools->m_execute.IsAnySessionInUse(m_id, nullptr, true, CVExecuteSessions::eInUseAll);
    }

    // Runs one search to its end, delivering as the view's queue would.
    SReceived Search(const Criteria& criteria)
    {
        // The record and the manager are new for each search, while m_strings and m_rows keep
        // growing through all searches of a test.
        m_received = SReceived();
        m_manager = std::make_unique<CVThreadManagerSearchFinishedDeployTasks>(&m_pools->m_execute);
        EXPECT_TRUE(m_manager->StartSearch(m_id, Borrow(), m_window, BuildSearchFinishedDeployTasksStatement(criteria),
                                           &m_serverName));
        Drain();
        return m_received;
    }

    void Drain()
    {
        // Messages have to be delivered while the thread runs, since it may be waiting for room in
        // the queue, and the last ones can still be pending after it has ended. The threads are
        // asked about first: once none runs, the count can no longer grow.
        while (m_manager->AreThreadsRunning() || m_target->PendingCount() != 0) {
            m_target->DeliverAll();
            Sleep(5);
        }
    }

    std::wstring m_serverName{L"Studio"};
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    std::unique_ptr<CVThreadManagerSearchFinishedDeployTasks> m_manager;
    // Declared before m_rows, whose rows refer to these texts, so that it is destroyed after them.
    SFinishedTaskStringPools m_strings;
    std::vector<std::unique_ptr<CRowJournalDeployTaskFinished>> m_rows;
    SReceived m_received;
};

TEST_F(SearchFinishedDeployTasksTest, FiltersSelectTheEntries)
{
    const CUUID& deploy = kez::taskviews::GetDeployAgentsApplicationId();
    const CUUID other("0B0D1C43-9A7E-4C1A-8E6B5A2F3C4D5E6F");
    ASSERT_NO_FATAL_FAILURE(Write(deploy, 10, 1000, L"Alpha"));
    ASSERT_NO_FATAL_FAILURE(Write(deploy, 20, 2000, L"Beta it's"));
    ASSERT_NO_FATAL_FAILURE(Write(deploy, 30, 1500, L"Other level"));
    ASSERT_NO_FATAL_FAILURE(Write(other, 10, 1500, L"Other application"));

    // Alpha has the date 1000 and Beta 2000, so a bound of 1500 separates them. The entries with
    // level 30 and with the other application carry exactly 1500 and satisfy either bound, yet
    // they may not turn up in any case.
    const struct
    {
        const char* name;
        Criteria criteria;
        std::vector<std::wstring> names;
    } cases[] = {
        {"both", Make(Criteria::eOutcomeBoth), {L"Alpha", L"Beta it's"}},
        {"only successful", Make(Criteria::eOutcomeOnlySuccessful), {L"Alpha"}},
        {"only unsuccessful", Make(Criteria::eOutcomeOnlyUnsuccessful), {L"Beta it's"}},
        {"from", Make(Criteria::eOutcomeBoth, 1500), {L"Beta it's"}},
        {"to", Make(Criteria::eOutcomeBoth, 0, 1500), {L"Alpha"}},
        {"like", Make(Criteria::eOutcomeBoth, 0, 0, L"*Alpha*"), {L"Alpha"}},
        {"like with a quote", Make(Criteria::eOutcomeBoth, 0, 0, L"*it's*"), {L"Beta it's"}},
        {"unlike", Make(Criteria::eOutcomeBoth, 0, 0, L"", L"*Alpha*"), {L"Beta it's"}},
        {"nothing", Make(Criteria::eOutcomeBoth, 3000), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SReceived received = Search(c.criteria);
        std::vector<std::wstring> names = received.taskNames;
        // The statement sets no order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);

        // A search without a hit sends neither a total nor rows: the finish follows directly on
        // the start.
        std::vector<LPARAM> expected{Thread::eCodeSearchStarted};
        if (!c.names.empty()) {
            expected.push_back(Thread::eCodeTotalNumberOfRows);
            expected.push_back(Thread::eCodeRows);
        }
        expected.push_back(Thread::eCodeSearchFinished);
        EXPECT_EQ(received.Phases(), expected);
        if (!c.names.empty()) {
            EXPECT_EQ(received.totals, std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.names.size())});
        }
        EXPECT_TRUE(std::all_of(received.servers.begin(), received.servers.end(),
                                [this](std::uint16_t id) { return id == m_id; }));
        EXPECT_TRUE(m_manager->IsEmpty());
        EXPECT_FALSE(SessionInUse()) << "the session went back to the pool";
    }
    // These rows come from all the searches above. They still share one host string, because the
    // pools were kept from one search to the next.
    ASSERT_FALSE(m_rows.empty());
    EXPECT_EQ(m_rows.front()->GetServerId(), m_id);
    EXPECT_EQ(m_strings.m_setHosts.size(), 1u) << "every row's host in one pooled string";
    EXPECT_EQ(m_rows.front()->GetHost(), L"agent-1");
}

TEST_F(SearchFinishedDeployTasksTest, RowsComeInBatchesTheFirstOneSmall)
{
    const CUUID& deploy = kez::taskviews::GetDeployAgentsApplicationId();
    // Three times the limit of the first batch, so the rows cannot fit into one message and at
    // least two batches have to come.
    const std::size_t entries = Thread::kFirstBatchRows * 3;
    for (std::size_t i = 0; i < entries; ++i)
        ASSERT_NO_FATAL_FAILURE(Write(deploy, 10, 1000 + static_cast<std::int64_t>(i), L"Task " + std::to_wstring(i)));
    const SReceived received = Search(Make(Criteria::eOutcomeOnlySuccessful));
    EXPECT_EQ(received.Phases(), (std::vector<LPARAM>{Thread::eCodeSearchStarted, Thread::eCodeTotalNumberOfRows,
                                                      Thread::eCodeRows, Thread::eCodeSearchFinished}));
    EXPECT_EQ(received.totals, std::vector<std::uint32_t>{static_cast<std::uint32_t>(entries)});
    ASSERT_GE(received.batches.size(), 2u);
    EXPECT_LE(received.batches.front(), Thread::kFirstBatchRows) << "the first rows go out early";
    for (const std::size_t size : received.batches) {
        EXPECT_GT(size, 0u);
        EXPECT_LE(size, Thread::kBatchRows);
    }
    EXPECT_EQ(received.taskNames.size(), entries) << "no row lost or repeated between batches";
    // The number of names alone would miss a lost row that is made up for by a repeated one. The
    // names are all different, so the set has to have the full size as well.
    const std::set<std::wstring> names(received.taskNames.begin(), received.taskNames.end());
    EXPECT_EQ(names.size(), entries);
    EXPECT_EQ(m_strings.m_setHosts.size(), 1u);
}

TEST_F(SearchFinishedDeployTasksTest, AFullQueueLosesNoRow)
{
    const CUUID& deploy = kez::taskviews::GetDeployAgentsApplicationId();
    for (int i = 0; i < 6; ++i)
        ASSERT_NO_FATAL_FAILURE(Write(deploy, 10, 1000 + i, L"Task " + std::to_wstring(i)));
    // The start and the total fill the queue: the rows wait until it has room.
    m_target->SetPendingLimit(2);
    // Drain() delivers while the thread is still running, which makes the room that the waiting
    // rows need. The finish has to be the last code even so.
    const SReceived received = Search(Make(Criteria::eOutcomeOnlySuccessful));
    EXPECT_EQ(received.taskNames.size(), 6u);
    EXPECT_EQ(received.codes.back(), Thread::eCodeSearchFinished);
}

TEST_F(SearchFinishedDeployTasksTest, AReceiverThatIsGoneEndsTheSearch)
{
    const CUUID& deploy = kez::taskviews::GetDeployAgentsApplicationId();
    ASSERT_NO_FATAL_FAILURE(Write(deploy, 10, 1000, L"Alpha"));
    ASSERT_NO_FATAL_FAILURE(Write(deploy, 10, 1001, L"Beta"));
    // Gone before the search starts, so already the first message finds no receiver.
    kez::win::DestroyWindowHandle(m_window);
    m_manager = std::make_unique<CVThreadManagerSearchFinishedDeployTasks>(); // the application's pool
    ASSERT_TRUE(m_manager->StartSearch(m_id, Borrow(), m_window,
                                       BuildSearchFinishedDeployTasksStatement(Make(Criteria::eOutcomeOnlySuccessful)),
                                       &m_serverName));
    // Nothing can be delivered here, so waiting for the threads is enough and Drain() is not
    // needed.
    m_manager->WaitForAllThreads();
    EXPECT_FALSE(m_manager->AreThreadsRunning());
    EXPECT_TRUE(m_received.codes.empty());
    // The finish message never reached Handle(), so the manager still holds the search and its
    // session. Calling this by hand gives the session back; the second call finds no search for
    // the server and answers false.
    EXPECT_TRUE(m_manager->OnSearchFinished(m_id)) << "the view's clean-up still releases the session";
    EXPECT_FALSE(SessionInUse());
    EXPECT_FALSE(m_manager->OnSearchFinished(m_id)) << "an unknown server";
}

TEST_F(SearchFinishedDeployTasksTest, ThreadsWithoutASessionOnlyFinish)
{
    m_manager = std::make_unique<CVThreadManagerSearchFinishedDeployTasks>(&m_pools->m_execute);
    // The null session leaves the thread nothing to run its statement on, so the finish is the one
    // message expected below, without even a start.
    auto* thread = new Thread(m_manager.get(), m_window, nullptr, m_id, "SELECT", &m_serverName);
    EXPECT_EQ(thread->GetName(), "SearchFinishedDeployTasks-" + std::to_string(m_id));
    EXPECT_EQ(thread->GetPriority(), CVThreadBase::MapPriorityLevel(3));
    EXPECT_NE(m_manager->StartThread(thread, true), 0u);
    Drain();
    EXPECT_EQ(m_received.codes, std::vector<LPARAM>{Thread::eCodeSearchFinished});
}

TEST_F(SearchFinishedDeployTasksTest, RowsAreSkippedWhenNotValidAndTheEnumerationEndsOnAStop)
{
    CKezDbServerBase* session = Borrow();
    ASSERT_NE(session, nullptr);
    {
        // This thread is never started: OnRow() and PostRows() are called directly, so the test
        // decides when rows come and when they are posted.
        Thread thread(nullptr, m_window, session, m_id, "SELECT", &m_serverName);
        CVDBRow invalid;
        // A row whose state is not the default one is passed over, but OnRow() still answers true,
        // so the enumeration goes on with the next row.
        invalid.SetEState(1);
        const CVDBRow valid;
        EXPECT_TRUE(Thread::OnRow(&invalid, &thread));
        EXPECT_EQ(m_target->PendingCount(), 0u) << "a row in another state is not posted";
        EXPECT_TRUE(Thread::OnRow(&valid, &thread));
        EXPECT_TRUE(Thread::OnRow(&valid, &thread));
        // The rows wait for their batch to fill or its time to pass; the end posts the rest.
        EXPECT_TRUE(thread.PostRows());
        // The exact count depends on whether a batch's time ran out in between, so it is compared
        // just with itself after a second, empty PostRows().
        const std::size_t pending = m_target->PendingCount();
        EXPECT_TRUE(thread.PostRows());
        EXPECT_EQ(m_target->PendingCount(), pending) << "nothing more to post";
        thread.RequestStop();
        EXPECT_FALSE(Thread::OnRow(&valid, &thread)) << "a stop ends the enumeration";
        // Without a thread there is nothing to collect rows for, and the enumeration ends as it
        // does on a stop.
        EXPECT_FALSE(Thread::OnRow(&valid, nullptr));
    }
    m_manager = std::make_unique<CVThreadManagerSearchFinishedDeployTasks>(&m_pools->m_execute);
    // The thread object is destroyed by now, so the posted messages and their rows have to manage
    // without it.
    m_target->DeliverAll();
    EXPECT_EQ(m_received.Phases(), (std::vector<LPARAM>{Thread::eCodeTotalNumberOfRows, Thread::eCodeRows}))
        << "the total once, with the first valid row";
    EXPECT_EQ(m_received.taskNames.size(), 2u);
    // No manager was told of this session, so nothing else gives it back to the pool.
    m_pools->m_execute.Release(&session);
}

} // namespace
