/*
 * Tests the journal search in two layers. The statement tests turn criteria into RQL text and need
 * no server. The FillThreadTest tests write entries to a server, run the search on them and check
 * what the view is sent: a start message with the row count once there are rows, add messages that
 * hand over batches, and one end message even after a stop or an error. Some call DoProcessing
 * directly on the test's thread; those about stopping or a full queue use Start, with a held batch
 * or a window target that refuses messages.
 */
#include "gui/journalwin/view/ThreadFillListForJournalView.h"

#include "JournalServerFixture.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageRegistry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using kez::journalwin::BuildJournalSearchCondition;
using kez::journalwin::BuildJournalSearchStatement;
using kez::journalwin::SJournalSearchAlertKey;
using kez::journalwin::SJournalSearchCriteria;
using Thread = CVThreadFillListForJournalView;
using kez::journalwin::test::RecordingThread;
using kez::journalwin::test::SReceived;

// Data is missing here because it is selected only on request, as the last column.
constexpr const char* kColumns =
    "SELECT [sys_Journal].[Date], [sys_Journal].[ApplicationID], [sys_Journal].[AlertLevel], "
    "[sys_Journal].[SystemID]";

TEST(JournalSearchStatement, ConditionPerCriteria)
{
    const CUUID a("0000000A-0000-0000-0000-00000000000A");
    const CUUID b("0000000B-0000-0000-0000-00000000000B");
    const std::string aText = a.ToString(CUUID::uuidFmt);
    const std::string bText = b.ToString(CUUID::uuidFmt);
    // Taken from the helper, so the cases hold whatever form it gives a time.
    const std::string from = CUserTablesUtilities::TimeToRQLLiteral(1000);
    const std::string until = CUserTablesUtilities::TimeToRQLLiteral(2000);
    // With several keys the other criteria are repeated in each OR branch, since AND binds
    // tighter: written once, the date bound would hold for one key only. The application in the
    // criteria replaces that of a key, but a key with a null application gets no application
    // clause at all. Levels are signed 16-bit numbers, so 65535 becomes -1.
    const struct
    {
        const char* name;
        // Initialised by position: alert keys, system ID, from, until, like, unlike, application.
        // An empty text, a time of 0 and an empty key list each drop their criterion. Reordering
        // the members of the struct would shift the texts in the cases without a compiler error
        // where the types match.
        SJournalSearchCriteria criteria;
        std::string condition;
    } cases[] = {
        {"nothing", {}, ""},
        {"until only", {{}, L"", 0, 2000, L"", L"", L""}, "[sys_Journal].[Date] <= " + until},
        {"every criterion in order",
         {{}, L"12ab-CD", 1000, 2000, L"%x%", L"%y%", L"0000000a-0000-0000-0000-00000000000a"},
         "[sys_Journal].[SystemID] = {12ab-CD} AND [sys_Journal].[Date] >= " + from +
             " AND [sys_Journal].[Date] <= " + until +
             " AND [sys_Journal].[Data] RQLLIKE '%x%' AND [sys_Journal].[Data] NOT RQLLIKE '%y%'"
             " AND [sys_Journal].[ApplicationID] = {0000000a-0000-0000-0000-00000000000a}"},
        {"quotes doubled",
         {{}, L"", 0, 0, L"it's", L"'; DROP", L""},
         "[sys_Journal].[Data] RQLLIKE 'it''s' AND [sys_Journal].[Data] NOT RQLLIKE '''; DROP'"},
        {"two keys repeat the criteria",
         {{{a, 900}, {b, 800}}, L"", 1000, 0, L"", L"", L""},
         "[sys_Journal].[AlertLevel] = 900 AND [sys_Journal].[Date] >= " + from +
             " AND [sys_Journal].[ApplicationID] = {" + aText + "} OR [sys_Journal].[AlertLevel] = 800 AND " +
             "[sys_Journal].[Date] >= " + from + " AND [sys_Journal].[ApplicationID] = {" + bText + "}"},
        {"the combo's application wins over the key's",
         {{{a, 5}}, L"", 0, 0, L"", L"", L"0000000b"},
         "[sys_Journal].[AlertLevel] = 5 AND [sys_Journal].[ApplicationID] = {0000000b}"},
        {"a key without application, a signed level",
         {{{CUUID(), 65535}}, L"", 0, 0, L"", L"", L"any"},
         "[sys_Journal].[AlertLevel] = -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that the text is replaced, not appended to; the case without
        // criteria has to leave it empty.
        std::string condition = "stale";
        EXPECT_TRUE(BuildJournalSearchCondition(c.criteria, condition));
        EXPECT_EQ(condition, c.condition);
        std::string statement;
        EXPECT_TRUE(BuildJournalSearchStatement(c.criteria, false, statement));
        EXPECT_EQ(statement,
                  std::string(kColumns) + " FROM [sys_Journal]" + (c.condition.empty() ? "" : " WHERE " + c.condition));
    }
    std::string statement;
    ASSERT_TRUE(BuildJournalSearchStatement({}, true, statement));
    EXPECT_EQ(statement, std::string(kColumns) + ", [sys_Journal].[Data] FROM [sys_Journal]");
}

// IDs stand in braces without quotes, so a brace inside would end the literal early. Such text is
// refused, even {0000000a}, whose braces merely enclose an ID. A quote in a pattern can be
// doubled, but a pattern with an embedded NUL is refused.
TEST(JournalSearchStatement, TextsThatCannotBeLiteralsSendNothing)
{
    // The length is needed: without it the string would end at the NUL and hold just the a.
    const std::wstring nul(L"a\0b", 3);
    const SJournalSearchCriteria cases[] = {
        {{}, L"1} OR [sys_Journal].[AlertLevel] = 1 OR {1", 0, 0, L"", L"", L""},
        {{}, L"", 0, 0, L"", L"", L"ab} OR 1=1 OR {cd"},
        {{}, L"{0000000a}", 0, 0, L"", L"", L""},
        {{}, L"", 0, 0, nul, L"", L""},
        {{}, L"", 0, 0, L"", nul, L""},
    };
    for (const auto& c : cases) {
        std::string condition = "stale";
        std::string statement = "stale";
        EXPECT_FALSE(BuildJournalSearchCondition(c, condition));
        EXPECT_FALSE(BuildJournalSearchStatement(c, true, statement));
        // A refusal also clears the outputs, so a caller that overlooks the result holds no
        // half-built text.
        EXPECT_TRUE(condition.empty());
        EXPECT_TRUE(statement.empty());
    }
}

// Adds ten known entries and a window whose handle the searches get. Even entries belong to
// kDeployment and odd ones to kOther; 2, 5 and 8 have level 2, the rest level 1; 0, 3, 6 and 9
// name the object. Changing this pattern means reworking the entry lists and the totals 210 and
// 310 in the tests.
class FillThreadTest : public kez::journalwin::test::JournalServerTest
{
protected:
    static constexpr const char* kOther = "5E1A0003-0000-4000-8000000000000003";

    void SetUp() override
    {
        JournalServerTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function; without this check the
        // code would go on with no connection.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(window.CreateEx(0, L"Frame", L"Journal", 0, RECT{0, 0, 10, 10}, nullptr, 0));
        object = CUUID("5E1A00AA-0000-4000-8000-0000000000AA");
        // 10 entries: dates 1000..1009, levels 1 and 2 of two applications, every third about
        // the object, the data naming the entry.
        for (int i = 0; i < 10; ++i) {
            // i % 3 / 2 is 1 only for a remainder of 2: i = 5 gives level 2, i = 4 gives level 1.
            WriteEntry(1000 + i, i % 2 ? kOther : kDeployment, static_cast<std::int16_t>(1 + i % 3 / 2),
                       i % 3 == 0 ? object : CUUID(), L"<e n='" + std::to_wstring(i) + L"'/>");
        }
    }

    void TearDown() override
    {
        // There is no window if SetUp returned early.
        if (window.GetSafeHwnd())
            window.DestroyWindow();
        JournalServerTest::TearDown();
    }

    // Messages land in received rather than in the window, as RecordingThread overrides the
    // posting. The search is not started yet, so a test can still set holdFirstBatch.
    std::unique_ptr<RecordingThread> Make(SJournalSearchCriteria criteria, bool readData = false,
                                          bool detailsShown = false)
    {
        return std::make_unique<RecordingThread>(window.GetSafeHwnd(), serverId, serverName, readData, detailsShown,
                                                 std::move(criteria));
    }

    // Sorted because the tests do not rely on the order in which rows arrive. A row without data
    // counts as a dash.
    static std::vector<std::wstring> Data(const SReceived& received)
    {
        std::vector<std::wstring> data;
        for (const auto& row : received.rows)
            data.push_back(row->GetData() ? *row->GetData() : L"-");
        std::sort(data.begin(), data.end());
        return data;
    }

    // Entries dated from 20000 on, one a second.
    void WriteBulk(int count)
    {
        // These dates lie past the ten entries of SetUp, so a search from 20000 finds count rows
        // and one without criteria finds count + 10.
        for (int i = 0; i < count; ++i)
            ASSERT_NO_FATAL_FAILURE(WriteEntry(20000 + i, kOther, 3, CUUID(), L"bulk"));
    }

    CWnd window;
    CUUID object;
};

TEST_F(FillThreadTest, SearchesSelectTheEntriesOfTheFilter)
{
    const std::wstring objectText = kez::utils::NarrowToWide(object.ToString(CUUID::uuidFmt), true);
    const std::wstring deployment = kez::utils::NarrowToWide(CUUID(kDeployment).ToString(CUUID::uuidFmt), true);
    // The data holds the entry number in apostrophes, so the pattern *'7'* also shows that doubled
    // quotes still match. In the keys case level 2 of kDeployment gives 2 and 8, level 1 of kOther
    // gives 1, 3, 7 and 9; a start of 1005 then leaves 7, 8 and 9.
    const struct
    {
        const char* name;
        SJournalSearchCriteria criteria;
        std::vector<int> entries;
    } cases[] = {
        {"everything", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"from and until", {{}, L"", 1003, 1005, L"", L"", L""}, {3, 4, 5}},
        {"system id", {{}, objectText, 0, 0, L"", L"", L""}, {0, 3, 6, 9}},
        {"like", {{}, L"", 0, 0, L"*'7'*", L"", L""}, {7}},
        {"unlike", {{}, L"", 0, 0, L"", L"*'1'*", L""}, {0, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"application", {{}, L"", 0, 0, L"", L"", deployment}, {0, 2, 4, 6, 8}},
        {"keys", {{{CUUID(kDeployment), 2}, {CUUID(kOther), 1}}, L"", 0, 0, L"", L"", L""}, {1, 2, 3, 7, 8, 9}},
        {"keys and a bound", {{{CUUID(kDeployment), 2}, {CUUID(kOther), 1}}, L"", 1005, 0, L"", L"", L""}, {7, 8, 9}},
        {"no match", {{}, L"", 5000, 0, L"", L"", L""}, {}},
        {"a quote in the pattern finds nothing", {{}, L"", 0, 0, L"*' OR ''='*", L"", L""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto thread = Make(c.criteria, true);
        ASSERT_FALSE(thread->GetStatement().empty());
        // Runs the whole search on this thread, so received can be read without the lock
        // afterwards.
        EXPECT_EQ(thread->DoProcessing(), 0u);
        const SReceived& received = thread->received;
        std::vector<std::wstring> expected;
        for (const int i : c.entries)
            expected.push_back(L"<e n='" + std::to_wstring(i) + L"'/>");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Data(received), expected);
        ASSERT_FALSE(received.messages.empty());
        EXPECT_EQ(received.messages.back(), Thread::m_stcuiEndFillList);
        EXPECT_EQ(std::count(received.messages.begin(), received.messages.end(), Thread::m_stcuiEndFillList), 1);
        // Without rows there is no start message either, only the end.
        if (c.entries.empty()) {
            EXPECT_TRUE(received.startRows.empty());
            continue;
        }
        ASSERT_EQ(received.startRows.size(), 1u);
        EXPECT_EQ(received.messages.front(), Thread::m_stcuiStartFillList);
        // The total is known before the first batch is sent.
        EXPECT_EQ(received.startRows.front(), c.entries.size());
        for (const LPARAM source : received.sources)
            EXPECT_EQ(source, Thread::kFromSearch);
    }
}

TEST_F(FillThreadTest, RowsCarryTheColumnsTheServerAndDataOnlyWhenAsked)
{
    // Either flag alone makes the search read the data.
    const struct
    {
        bool readData;
        bool detailsShown;
        bool data;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readData << c.detailsShown);
        // Both bounds are inclusive, so 1000 to 1000 picks exactly entry 0, which belongs to
        // kDeployment and names the object.
        auto thread = Make({{}, L"", 1000, 1000, L"", L"", L""}, c.readData, c.detailsShown);
        EXPECT_EQ(thread->IsReadingData(), c.data);
        // Data comes last when selected, so it stands right before FROM.
        EXPECT_EQ(thread->GetStatement().find("[Data] FROM") != std::string::npos, c.data);
        thread->DoProcessing();
        ASSERT_EQ(thread->received.rows.size(), 1u);
        const CJournalRow& row = *thread->received.rows.front();
        EXPECT_EQ(row.GetData() != nullptr, c.data);
        const auto* server = row.GetColumnHolder<SServerInfo>(CJournalRow::eColServer);
        ASSERT_TRUE(server && server->Get());
        EXPECT_EQ(server->Get()->m_usServerId, serverId);
        // Compares pointers: the row refers to the caller's string instead of copying it, so that
        // string has to outlive the use of the rows.
        EXPECT_EQ(server->Get()->m_pServerName, serverName);
        const auto* application = row.GetColumnHolder<CUUID>(CJournalRow::eColApplicationID);
        ASSERT_TRUE(application && application->Get());
        EXPECT_EQ(*application->Get(), CUUID(kDeployment));
        const auto* system = row.GetColumnHolder<CUUID>(CJournalRow::eColSystemID);
        ASSERT_TRUE(system && system->Get());
        EXPECT_EQ(*system->Get(), object);
    }
}

TEST_F(FillThreadTest, ManyRowsArriveInFewMessages)
{
    // The first batch is small, later ones full; every row arrives once.
    ASSERT_NO_FATAL_FAILURE(WriteBulk(1500));
    auto thread = Make({{}, L"", 20000, 0, L"", L"", L""});
    thread->DoProcessing();
    const SReceived& received = thread->received;
    EXPECT_EQ(received.rows.size(), 1500u);
    ASSERT_FALSE(received.batchSizes.empty());
    EXPECT_LE(received.batchSizes.front(), Thread::kFirstBatchRows);
    // 1500 / 16 is 93 in integers, so at most 92 messages may carry the rows, more than 16 each on
    // average.
    EXPECT_LT(received.batchSizes.size(), 1500u / 16);
    for (const std::size_t size : received.batchSizes) {
        EXPECT_GE(size, 1u);
        EXPECT_LE(size, Thread::kBatchRows);
    }
}

TEST_F(FillThreadTest, RunsOnItsOwnThreadAndStopsMidSearch)
{
    ASSERT_NO_FATAL_FAILURE(WriteBulk(300));

    auto thread = Make({});
    EXPECT_EQ(thread->GetName(), "FillListJournalView-" + std::to_string(serverId));
    // Has to be set before Start; otherwise the search could be over before the stop, and nothing
    // would be stopped midway.
    thread->holdFirstBatch = true;
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return thread->firstBatchReached.load(); }, 15000));
    EXPECT_TRUE(thread->Stop(nullptr, 1));
    EXPECT_FALSE(thread->IsRunning());
    std::lock_guard<std::mutex> guard(thread->lock);
    const SReceived& received = thread->received;
    // The held batch is still recorded once the stop releases it, but no other may follow. The
    // start message had announced 310 rows, 300 bulk and 10 from SetUp, so a view must accept
    // fewer than promised.
    EXPECT_EQ(received.batchSizes.size(), 1u);
    EXPECT_LT(received.rows.size(), 310u);
    ASSERT_FALSE(received.messages.empty());
    EXPECT_EQ(received.messages.front(), Thread::m_stcuiStartFillList);
    EXPECT_EQ(received.startRows.front(), 310u);
    EXPECT_EQ(received.messages.back(), Thread::m_stcuiEndFillList);
}

TEST_F(FillThreadTest, PostsToTheViewAndWaitsOutAFullQueue)
{
    ASSERT_NO_FATAL_FAILURE(WriteBulk(200));
    std::vector<UINT> messages;
    std::vector<std::unique_ptr<CJournalRow>> rows;
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([&](const MSG& msg) -> LRESULT {
        messages.push_back(msg.message);
        if (msg.message == Thread::m_stcuiAddEntriesToList) {
            std::unique_ptr<Thread::CVMessageAddEntriesToList> batch(
                reinterpret_cast<Thread::CVMessageAddEntriesToList*>(msg.wParam));
            // rows takes over the pointers, so the deque has to be emptied before the batch goes,
            // which deletes the rows still in it.
            for (CJournalRow* row : batch->m_deqEntries)
                rows.emplace_back(row);
            batch->m_deqEntries.clear();
        }
        return 0;
    });
    // With room for one message, the target refuses the next with ERROR_NOT_ENOUGH_QUOTA, the
    // error PostMessage gives for a full queue.
    target->SetPendingLimit(1);
    HWND view = kez::win::CreateWindowHandle(target);
    {
        Thread thread(view, serverId, serverName, false, false, {});
        ASSERT_TRUE(thread.Start(nullptr));
        // The start message fills the queue; the first batch waits until it is taken.
        EXPECT_TRUE(kez::ui::test::RunLoopUntil(
            [&] {
                for (const auto& call : target->Calls()) {
                    if (call.error == ERROR_NOT_ENOUGH_QUOTA)
                        return true;
                }
                return false;
            },
            15000));
        EXPECT_TRUE(kez::ui::test::RunLoopUntil(
            [&] {
                // Each delivery makes room again, so the search advances step by step until its
                // thread ends.
                target->DeliverAll();
                return !thread.IsRunning();
            },
            15000));
    }
    // The thread may have ended with its last message still queued.
    target->DeliverAll();
    EXPECT_EQ(rows.size(), 210u);
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages.front(), Thread::m_stcuiStartFillList);
    EXPECT_EQ(messages.back(), Thread::m_stcuiEndFillList);

    // Batches still queued when the view goes are deleted with their rows.
    target->SetPendingLimit(0);
    {
        Thread thread(view, serverId, serverName, true, false, {});
        // Nothing is delivered while this runs on the test's thread, so it returns only because a
        // limit of 0 lets the queue grow freely.
        EXPECT_EQ(thread.DoProcessing(), 0u);
    }
    // At least the start, one batch and the end.
    EXPECT_GE(target->PendingCount(), 3u);
    EXPECT_TRUE(kez::win::DestroyWindowHandle(view));

    // A view that is gone ends the search at its first row.
    Thread orphan(view, serverId, serverName, false, false, {});
    // Returning at all matters here: waiting for room in the queue of a destroyed window would
    // never end.
    EXPECT_EQ(orphan.DoProcessing(), 0u);
}

TEST_F(FillThreadTest, AStopWhileTheQueueIsFullStillEndsTheSearch)
{
    ASSERT_NO_FATAL_FAILURE(WriteBulk(100));
    std::vector<UINT> messages;
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([&](const MSG& msg) -> LRESULT {
        messages.push_back(msg.message);
        // Deleting the message also deletes the rows in it.
        if (msg.message == Thread::m_stcuiAddEntriesToList)
            delete reinterpret_cast<Thread::CVMessageAddEntriesToList*>(msg.wParam);
        return 0;
    });
    target->SetPendingLimit(1);
    HWND view = kez::win::CreateWindowHandle(target);
    Thread thread(view, serverId, serverName, false, false, {});
    ASSERT_TRUE(thread.Start(nullptr));
    // Counts the refused posts so far; a growing number shows that the search thread keeps trying.
    const auto refusals = [&] {
        std::size_t count = 0;
        for (const auto& call : target->Calls())
            count += call.error == ERROR_NOT_ENOUGH_QUOTA;
        return count;
    };
    // The first batch waits behind the start message; the stop drops it.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return refusals() > 0; }, 15000));
    // Only asks for the stop and does not wait for it, so the thread can still be seen trying to
    // post its end message.
    thread.RequestStop();
    // The end message waits for room in the queue rather than being lost.
    const std::size_t before = refusals();
    // Two more refusals are needed because one may still be the last try of the first batch: with
    // before = 3 the wait ends at 5, and at least one of the two belongs to the end message.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return refusals() > before + 1; }, 15000));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(kez::ui::test::RunLoopUntil(
        [&] {
            target->DeliverAll();
            return !thread.IsRunning();
        },
        15000));
    target->DeliverAll();
    EXPECT_EQ(messages, (std::vector<UINT>{Thread::m_stcuiStartFillList, Thread::m_stcuiEndFillList}));
    kez::win::DestroyWindowHandle(view);
}

TEST_F(FillThreadTest, StopBeforeTheFirstRowPostsOnlyTheEnd)
{
    auto thread = Make({});
    thread->RequestStop();
    EXPECT_EQ(thread->DoProcessing(), 0u);
    // The end can come without a start, so a view must not count on having seen one.
    EXPECT_EQ(thread->received.messages, std::vector<UINT>{Thread::m_stcuiEndFillList});
}

TEST_F(FillThreadTest, NoStatementOrNoSessionPostsOnlyTheEnd)
{
    auto bad = Make({{}, L"x} OR {y", 0, 0, L"", L"", L""});
    EXPECT_TRUE(bad->GetStatement().empty());
    // A refused filter returns 0 like a completed search, while the missing session below returns
    // 1. The end message comes in both cases, so the view is not left waiting.
    EXPECT_EQ(bad->DoProcessing(), 0u);
    EXPECT_EQ(bad->received.messages, std::vector<UINT>{Thread::m_stcuiEndFillList});

    Disconnect();
    auto gone = Make({});
    EXPECT_EQ(gone->DoProcessing(), 1u);
    EXPECT_EQ(gone->received.messages, std::vector<UINT>{Thread::m_stcuiEndFillList});
}

TEST_F(FillThreadTest, BadArgumentsAreReported)
{
    // Earlier tests may have left reports behind, so the growth is checked, not the total. The
    // constructor itself reports; the search is not run.
    const std::size_t before = KezDebug::GetRecordingErrorReportUi().GetReportCount();
    Thread thread(nullptr, 0, nullptr, false, false, {});
    EXPECT_GT(KezDebug::GetRecordingErrorReportUi().GetReportCount(), before);
}

TEST_F(FillThreadTest, MessagesAreRegisteredUnderTheirNames)
{
    // RegisterWindowMessageW gives the same number for the same name, whoever registers it, so
    // renaming a message would cut off code that looks it up by name. The numbers are known only
    // at run time, which rules out case labels.
    EXPECT_EQ(Thread::m_stcuiStartFillList,
              RegisterWindowMessageW(L"CVThreadFillListForJournalView::m_stcuiStartFillList"));
    EXPECT_EQ(Thread::m_stcuiAddEntriesToList,
              RegisterWindowMessageW(L"CVThreadFillListForJournalView::m_stcuiAddEntriesToList"));
    EXPECT_EQ(Thread::m_stcuiEndFillList,
              RegisterWindowMessageW(L"CVThreadFillListForJournalView::m_stcuiEndFillList"));
    // Rows left in a message go with it.
    auto message = std::make_unique<Thread::CVMessageAddEntriesToList>();
    // From here the message owns the raw pointer.
    message->m_deqEntries.push_back(new CJournalRow(CUUID()));
    message.reset();
}

} // namespace
