// The overview view's operations over the two servers of the window's fixture: locking against
// another client, the view's own connections, comparing, deploying, cancelling, progress,
// errors and closing.

#include "TavikDiffFixture.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsLogging.h"
#include "base/platform/tavik/TavikDiffExecutor.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessions.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/VTavikDiffThread.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QWidget>

#include <chrono>
#include <map>
#include <set>
#include <vector>

namespace kez::tavikdiff::test {

namespace {

using KezQZTavikDiff::CProgress;
using KezQZTavikDiff::CTavikDiffExecutor;

// The view with the server answers the engine cannot give (a replication server, a session
// priority) and connections that can be made to fail.
class COperationsOverview : public CVTavikDiffOverviewView
{
public:
    // Ids of the servers to pass off as replication servers; a test fills it through OwnView's
    // prepare step or later.
    std::set<std::uint16_t> replication;
    // A server id missing here gets the base class's real priority.
    std::map<std::uint16_t, std::uint32_t> priorities;
    // Server id to the status its new connection fails with.
    std::map<std::uint16_t, std::uint32_t> failures;
    // Connections handed on to the base class. A failure injected through the map above returns
    // before the count, so it adds nothing.
    int connectionsCreated = 0;

protected:
    // The overridden hooks receive servers through the interface, while the maps above are keyed
    // by server id, so each hook converts here first. The cast is on a pointer: a session that is
    // no CKezDbServer gives null instead of an exception.
    static std::uint16_t IdOf(CKezDbI& server)
    {
        return CKezDbServerList::FindServerId(dynamic_cast<CKezDbServer*>(&server));
    }
    bool IsDeployReplicationServerOf(CKezDbI& server) override { return replication.count(IdOf(server)) != 0; }
    std::uint32_t GetSessionPriorityOf(CKezDbI& server) override
    {
        const auto found = priorities.find(IdOf(server));
        return found == priorities.end() ? CVTavikDiffOverviewView::GetSessionPriorityOf(server) : found->second;
    }
    CKezDbServerBase* CreateDedicatedConnection(CKezDbServer& server, std::uint32_t& result) override
    {
        // An injected failure never reaches the server: the status goes out through result and the
        // null return tells the view that no connection was made.
        if (const auto found = failures.find(IdOf(server)); found != failures.end()) {
            result = found->second;
            return nullptr;
        }
        ++connectionsCreated;
        return CVTavikDiffOverviewView::CreateDedicatedConnection(server, result);
    }
};

// Compares the stored content of one table on two servers, row by row under its key. A table that
// can't be read counts as different.
template <class Row> bool SameTable(CKezDbI& a, CKezDbI& b)
{
    kez::tavik::STableContent<Row> first;
    kez::tavik::STableContent<Row> second;
    if (!kez::tavik::CServerTables(a).Read(first) || !kez::tavik::CServerTables(b).Read(second))
        return false;
    // The loop below looks just from the first table into the second. With equal row counts,
    // finding every key of the first proves that the key sets match; without this check, extra
    // rows on the second server would go unnoticed.
    if (first.rows.size() != second.rows.size())
        return false;
    for (const auto& [key, stored] : first.rows) {
        const auto found = second.rows.find(key);
        if (found == second.rows.end() || !kez::tavik::SameRow(stored.row, found->second.row))
            return false;
    }
    return true;
}

} // namespace

// Each case starts with the window open, Left and Right selected and view pointing at the window's
// overview. The own view, its host frame and the third server come into being only when a case
// asks for them, and TearDown copes with their absence.
class TavikDiffOperationsTest : public TavikDiffTest
{
protected:
    void SetUp() override
    {
        TavikDiffTest::SetUp();
        // The window must be open before servers can be selected in it or its overview fetched.
        // The ASSERT variants stop here, so no case runs with a null view.
        ASSERT_NE(Open(), nullptr);
        ASSERT_NO_FATAL_FAILURE(SelectServers());
        view = Overview();
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        // Windows go first, child before parent, then the third session, and last the base fixture
        // with the servers' sessions. A view being destroyed may still have locks to release,
        // which needs servers that are there.
        if (own && own->GetSafeHwnd())
            own->DestroyWindow();
        // Dropped at once, so that nothing reaches the view through this pointer after its window
        // is gone.
        own = nullptr;
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        if (third)
            third->Logout();
        TavikDiffTest::TearDown();
    }

    // A view of the test's own beside the window's, on Left and Right.
    COperationsOverview& OwnView(const std::function<void(COperationsOverview&)>& prepare = {})
    {
        // Meant for one call per test: a second one would create the host frame again and
        // overwrite own.
        EXPECT_TRUE(host.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 900, 400}, nullptr, 0));
        own = new COperationsOverview;
        // Runs before Create, so replies set up here already apply to whatever the view asks while
        // it is created, initialised and given its servers.
        if (prepare)
            prepare(*own);
        EXPECT_TRUE(own->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 900, 400}, &host, 1));
        own->SendInitialUpdate();
        own->SelectLeftServer(left.id);
        own->SelectRightServer(right.id);
        Pump();
        return *own;
    }

    // A session of a third server, so that another client can lock one of the two alone.
    CKezDbI& Third()
    {
        // Created on first use and kept for the rest of the test, so repeated calls return the
        // same session. Failures are reported with EXPECT, as a function returning a reference
        // can't use ASSERT.
        if (!third) {
            std::string failure;
            EXPECT_TRUE(kez::test::TestServerRoot::CreateServer("Third", failure)) << failure;
            third = std::make_unique<CKezDbI>();
            EXPECT_TRUE(third->OpenServerAny("Third", "LOCALHOST", kez::test::kPort)) << third->GetLastErrorStr();
            EXPECT_TRUE(third->Login("Administrator", kez::test::kAdminPassword)) << third->GetLastErrorStr();
        }
        return *third;
    }

    // Counts the lock rows on the session's server, whoever holds them. Together with
    // LockedForOthers this tells "locked" from "locked by someone else".
    static std::size_t LockRows(CKezDbI& session)
    {
        std::vector<kez::tavik::SLockRow> rows;
        EXPECT_TRUE(kez::tavik::CServerTables(session).ReadLocks(rows));
        return rows.size();
    }

    // Whether a client other than the session holds its server's lock.
    static bool LockedForOthers(CKezDbI& session)
    {
        // The answer depends on the session passed in, not just on the server. When the view holds
        // the lock, the writer session sees a foreign lock; the view's own dedicated connection is
        // used below to ask the opposite question.
        CTavikDiffExecutor executor(nullptr, "", nullptr);
        bool locked = false;
        EXPECT_EQ(executor.IsLocked(&session, locked), 0);
        return locked;
    }

    std::wstring Name(SServer& server) { return CKezDbServerBase::GetDisplayName(server.connection.get()); }

    bool Idle(CVTavikDiffOverviewView& overview, int timeoutMs = 30000)
    {
        // The end of a run is handled on this thread, so the running flag falls only while
        // messages are processed; a plain sleep would not do.
        return Until([&] { return !overview.IsOperationRunning(); }, timeoutMs);
    }

    // Compares on the window's view and waits for the results.
    void Compare()
    {
        // Both conditions are needed, since a failed comparison also ends the operation but leaves
        // no known differences. The ASSERT leaves just this function, which is why callers wrap it
        // in ASSERT_NO_FATAL_FAILURE.
        view->OnCheckDifferences();
        ASSERT_TRUE(Until([&] { return !view->IsOperationRunning() && view->AreDifferencesKnown(); }, 30000));
    }

    std::vector<std::wstring> BoxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    static std::wstring TextOf(CWnd& window)
    {
        std::wstring text;
        window.GetWindowText(text);
        return text;
    }

    // Belongs to the fixture's window; it must not be used once the frame is destroyed.
    CVTavikDiffOverviewView* view = nullptr;
    CWnd host;
    COperationsOverview* own = nullptr;
    std::unique_ptr<CKezDbI> third;
};

// ---- Lock ----

TEST_F(TavikDiffOperationsTest, LockAgainstAnotherClientAsksToForceIt)
{
    struct SCase
    {
        const char* name;
        bool bothLocked;
        int answer;
    };
    // With Right locked as well the message names both servers, otherwise just the locked one. Yes
    // comes second, so the lock it takes over must be fully released before the third case starts.
    const SCase cases[] = {
        {"left alone, No", false, IDNO},
        {"left alone, Yes", false, IDYES},
        {"both, No", true, IDNO},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTavikDiffExecutor other(nullptr, "", nullptr);
        // A lock call takes a pair of servers. Pairing Left with the third server leaves Right
        // free, which gives the "left alone" cases.
        ASSERT_EQ(c.bothLocked ? other.LockDatabase(&left.writer, &right.writer)
                               : other.LockDatabase(&left.writer, &Third()),
                  0);
        boxes.Clear();
        // Queued before the call, because LockDatabase shows its question and needs the reply
        // before it returns.
        boxes.QueueAnswer(c.answer);
        const bool locked = view->LockDatabase(true);
        Pump();

        const std::wstring ending = L"locked by another client.\nDo you want to force lock it and continue anyway?";
        const std::wstring expected = c.bothLocked
                                          ? L"Both '" + Name(left) + L"' and '" + Name(right) + L"' are " + ending
                                          : L"Server '" + Name(left) + L"' is " + ending;
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, expected);
        EXPECT_EQ(boxes.Last().type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(locked, c.answer == IDYES);
        EXPECT_EQ(view->IsDatabaseLocked(), c.answer == IDYES);
        EXPECT_FALSE(view->IsOperationRunning());
        if (c.answer == IDYES) {
            // This view holds both now; the other client holds nothing.
            EXPECT_TRUE(LockedForOthers(left.writer));
            // Right was never locked by the other client, so this shows that forcing Left goes on
            // to lock Right too.
            EXPECT_TRUE(LockedForOthers(right.writer));
            EXPECT_TRUE(view->LockDatabase(false));
            EXPECT_EQ(LockRows(left.writer), 0u);
            EXPECT_EQ(LockRows(right.writer), 0u);
            // Releases the row on the third server. The result is not checked here, as the lock on
            // Left was taken over and already removed by the view.
            other.UnlockDatabase(&left.writer, &Third(), false);
        } else {
            // The other client's lock stays; this view took none.
            EXPECT_EQ(LockRows(left.writer), 1u);
            // In the "left alone" case a refusal must leave Right without a lock row: the view may
            // not keep half of a pair.
            EXPECT_EQ(LockRows(right.writer), c.bothLocked ? 1u : 0u);
            // The refused attempt still made the view's connection. Asking through it shows that
            // the remaining lock is foreign to the view itself, not merely to the writer session.
            ASSERT_NE(view->GetDedicatedConnection(left.id), nullptr);
            EXPECT_TRUE(LockedForOthers(*view->GetDedicatedConnection(left.id)));
            EXPECT_EQ(other.UnlockDatabase(&left.writer, c.bothLocked ? &right.writer : &Third(), false), 0);
        }
    }
}

TEST_F(TavikDiffOperationsTest, LockCommandComparesUnlessTheDifferencesAreCurrent)
{
    struct SCase
    {
        const char* name;
        bool comparedBefore;
    };
    // The uncompared case has to come first: both share one view, and a finished comparison leaves
    // its differences known.
    for (const SCase& c : {SCase{"nothing compared", false}, SCase{"current differences", true}}) {
        SCOPED_TRACE(c.name);
        if (c.comparedBefore) {
            ASSERT_NO_FATAL_FAILURE(Compare());
        }
        view->OnLockDatabase();
        EXPECT_TRUE(view->IsDatabaseLocked());
        // Locking starts a comparison by itself when none is current, so right after the command
        // the view is busy in the first case and idle in the second.
        EXPECT_EQ(view->IsOperationRunning(), !c.comparedBefore);
        ASSERT_TRUE(Idle(*view));
        EXPECT_TRUE(view->AreDifferencesKnown());
        // The command unlocks again, without comparing.
        view->OnLockDatabase();
        EXPECT_FALSE(view->IsDatabaseLocked());
        EXPECT_FALSE(view->IsOperationRunning());
        EXPECT_EQ(LockRows(left.writer), 0u);
        EXPECT_EQ(LockRows(right.writer), 0u);
    }
    EXPECT_EQ(boxes.Count(), 0u) << Narrow(boxes.Last().text);
}

TEST_F(TavikDiffOperationsTest, ClosingWhileLockedUnlocksBothServers)
{
    ASSERT_TRUE(view->LockDatabase(true));
    EXPECT_EQ(LockRows(left.writer), 1u);
    EXPECT_EQ(LockRows(right.writer), 1u);
    // The view goes with the frame and is not touched again. The rows are then counted through the
    // writer sessions, which don't depend on the window.
    Frame()->DestroyWindow();
    Pump();
    EXPECT_EQ(LockRows(left.writer), 0u);
    EXPECT_EQ(LockRows(right.writer), 0u);
    // Closing must release the locks without asking anything.
    EXPECT_EQ(boxes.Count(), 0u) << Narrow(boxes.Last().text);
}

// ---- Connections ----

TEST_F(TavikDiffOperationsTest, ConnectionFailureNamesTheSideAndTheCause)
{
    struct SCase
    {
        std::uint32_t status;
        bool leftFails;
        const wchar_t* text;
    };
    // The order matters: the first three cases fail on the left, so no left connection exists yet,
    // and the last two need one to get as far as the right server. Both 77 and
    // eResultNoFreeSession have no wording of their own and end up as "Unknown error".
    const SCase cases[] = {
        {CVExecuteSessions::eResultOutOfMemory, true,
         L"Out of memory: Connection to left server could not be established!"},
        {CVExecuteSessions::eResultOpenFailed, true, L"Failed to connect to left server!"},
        {77, true, L"Unknown error: Connection to left server could not be established!"},
        // The left connection is made from here on and then kept.
        {CVExecuteSessions::eResultLoginFailed, false, L"Failed to login to right server!"},
        {CVExecuteSessions::eResultNoFreeSession, false,
         L"Unknown error: Connection to right server could not be established!"},
    };
    // One view serves all cases, so a left connection made in the fourth is still there in the
    // fifth.
    COperationsOverview& overview = OwnView();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.status);
        // Assigning replaces the whole map. From the fourth case on, the left server's failure is
        // gone and only the right one fails.
        overview.failures = {{c.leftFails ? left.id : right.id, c.status}};
        boxes.Clear();
        overview.OnCheckDifferences();
        Pump();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
        EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_OK));
        // A failed connection must stop the command before a thread starts, and leave nothing
        // stored for the failing side that a later attempt could take for a connection.
        EXPECT_EQ(overview.GetDiffThread(), nullptr);
        EXPECT_FALSE(overview.IsOperationRunning());
        EXPECT_EQ(overview.GetDedicatedConnection(c.leftFails ? left.id : right.id), nullptr);
    }
}

TEST_F(TavikDiffOperationsTest, ReplicationServerNeedsTheAdministratorPriority)
{
    COperationsOverview& overview = OwnView([&](COperationsOverview& v) { v.replication = {right.id}; });
    struct SCase
    {
        std::uint32_t priority;
        bool compared;
    };
    // The refused priority runs first, on the same view, so the second run also shows that a
    // refusal doesn't block a later comparison.
    for (const SCase& c : {SCase{1024, false}, SCase{2048, true}}) {
        SCOPED_TRACE(c.priority);
        // Changed between runs without a new view, which works because the priority is asked for
        // again by each comparison.
        overview.priorities = {{right.id, c.priority}};
        boxes.Clear();
        overview.OnCheckDifferences();
        if (!c.compared) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, L"Please log in as system administrator on the replication server '" +
                                             Name(right) + L"'\nto be able to find the differences!");
            EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_OK));
            EXPECT_EQ(overview.GetDiffThread(), nullptr);
            EXPECT_FALSE(overview.IsOperationRunning());
            // The refusal leaves no dedicated connection to the replication server behind; the
            // accepted run below has one.
            EXPECT_EQ(overview.GetDedicatedConnection(right.id), nullptr);
        } else {
            EXPECT_TRUE(overview.IsOperationRunning());
            ASSERT_TRUE(Until([&] { return !overview.IsOperationRunning() && overview.AreDifferencesKnown(); }, 30000));
            EXPECT_EQ(boxes.Count(), 0u) << Narrow(boxes.Last().text);
            EXPECT_NE(overview.GetDedicatedConnection(right.id), nullptr);
        }
    }
}

TEST_F(TavikDiffOperationsTest, SecondComparisonReusesTheConnections)
{
    COperationsOverview& overview = OwnView();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        overview.OnCheckDifferences();
        ASSERT_TRUE(Until([&] { return !overview.IsOperationRunning() && overview.AreDifferencesKnown(); }, 30000));
        // Two after both runs: the first makes one connection per server, the second makes none.
        // The view's own count on the next line must agree, so nothing is stored twice.
        EXPECT_EQ(overview.connectionsCreated, 2);
        EXPECT_EQ(overview.GetDedicatedConnectionCount(), 2u);
    }
    EXPECT_TRUE(overview.DoDifferencesExist());
    EXPECT_EQ(boxes.Count(), 0u) << Narrow(boxes.Last().text);
}

// ---- Deploy ----

TEST_F(TavikDiffOperationsTest, DeployWhileUnlockedLocksDeploysUnlocksAndComparesAgain)
{
    struct SCase
    {
        const char* name;
        // The differences are current before the deploy (no comparison runs first).
        bool comparedBefore;
    };
    // Both cases end with equal servers, so the loop closes by writing Right's own sequence value
    // back. Without that the second comparison would find no differences and there would be
    // nothing to deploy.
    for (const SCase& c : {SCase{"no comparison yet", false}, SCase{"current differences", true}}) {
        SCOPED_TRACE(c.name);
        if (c.comparedBefore) {
            ASSERT_NO_FATAL_FAILURE(Compare());
            ASSERT_TRUE(view->DoDifferencesExist());
        }
        boxes.Clear();
        // One answer, for the deploy question. Locking must not ask anything here, since no other
        // client holds a lock.
        boxes.QueueAnswer(IDYES);
        view->DeployAllDifferences(true);
        // It locked before it started.
        EXPECT_TRUE(view->IsDatabaseLocked());
        EXPECT_TRUE(view->IsOperationRunning());
        // The deploy passes through several stages, and single conditions can already hold between
        // them: the view may be idle before the comparison that follows. Only all of them together
        // mark the end, with the lock released and the new comparison showing no differences.
        ASSERT_TRUE(Until(
            [&] {
                return !view->IsOperationRunning() && view->GetResultState() == CVTavikDiffOverviewView::eResultDiff &&
                       !view->IsDatabaseLocked() && view->AreDifferencesKnown() && !view->DoDifferencesExist();
            },
            60000));
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text,
                  L"Deploy all tables \nfrom server '" + Name(left) + L"'\nto server '" + Name(right) + L"'?");
        // The confirmation is the sole box of the whole run; an error or a lock question would
        // raise the count.
        EXPECT_EQ(boxes.Count(), 1u) << Narrow(boxes.Last().text);
        // Read straight from both servers through the writers, so the check doesn't lean on what
        // the view reports about itself.
        EXPECT_TRUE(SameTable<kez::tavik::SElementKind>(left.writer, right.writer));
        EXPECT_TRUE(SameTable<kez::tavik::SDataElement>(left.writer, right.writer));
        EXPECT_TRUE(SameTable<kez::tavik::SElementLink>(left.writer, right.writer));
        EXPECT_TRUE(SameTable<kez::tavik::SSequence>(left.writer, right.writer));
        EXPECT_EQ(LockRows(left.writer), 0u);
        EXPECT_EQ(LockRows(right.writer), 0u);
        // Differing again for the next case.
        ASSERT_NO_FATAL_FAILURE(Write(right, kez::tavik::SSequence{kSequenceName, kSequenceRight}));
    }
}

TEST_F(TavikDiffOperationsTest, DeployStopsWhenTheLockIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    CTavikDiffExecutor other(nullptr, "", nullptr);
    ASSERT_EQ(other.LockDatabase(&left.writer, &Third()), 0);
    boxes.Clear();
    // Yes confirms the deploy, No then refuses to force the lock on Left. The order of the answers
    // follows the order of the questions.
    boxes.QueueAnswers({IDYES, IDNO});
    view->DeployAllDifferences(true);
    Pump();
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_FALSE(view->IsOperationRunning());
    EXPECT_FALSE(view->IsDatabaseLocked());
    EXPECT_EQ(view->GetResultState(), CVTavikDiffOverviewView::eResultDiff);
    // The data still differs, so the deploy stopped before writing these rows. The results of the
    // earlier comparison stay on display.
    EXPECT_FALSE(SameTable<kez::tavik::SDataElement>(left.writer, right.writer));
    EXPECT_EQ(other.UnlockDatabase(&left.writer, &Third(), false), 0);
}

// ---- Cancel ----

TEST_F(TavikDiffOperationsTest, RefusedCancelSaysSoAndDisablesTheButton)
{
    view->OnCheckDifferences();
    ASSERT_TRUE(view->IsOperationRunning());
    // The run has ended, its end not yet handled: the executor has nothing to cancel.
    ASSERT_TRUE(view->WaitForDiffThread(0));
    boxes.Clear();
    // Sent, not posted: on the same thread the handler runs inside this call and so overtakes the
    // end of the run, which still waits to be handled.
    view->SendMessage(GetTavikDiffMsgCancel(), 0, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"This operation can not be aborted!");
    EXPECT_FALSE(view->IsCancellable());
    EXPECT_TRUE(view->IsOperationRunning());
    // The refusal changes just the flag; the button follows when the command state is updated, so
    // both checks on it need this call first.
    view->UpdateCommandState();
    EXPECT_FALSE(view->GetPbCompare().IsWindowEnabled());
    // Handling the end of the run makes the view cancellable again, ready for the next operation.
    ASSERT_TRUE(Idle(*view));
    EXPECT_TRUE(view->IsCancellable());
    view->UpdateCommandState();
    EXPECT_TRUE(view->GetPbCompare().IsWindowEnabled());
}

TEST_F(TavikDiffOperationsTest, CancelQuestionNamesTheOperation)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    struct SCase
    {
        bool details;
        const wchar_t* question;
    };
    for (const SCase& c : {SCase{false, L"Cancel current operation?"},
                           SCase{true, L"Cancel getting differences of table tvk_DataElement?"}}) {
        SCOPED_TRACE(Narrow(c.question));
        if (c.details)
            ASSERT_TRUE(view->StartTableDetails(ElementsTableId(), L"tvk_DataElement", true));
        else
            ASSERT_TRUE(view->StartDifferences());
        // Holds back the handling of the end, so the view still counts as running when the command
        // below comes, however fast the run was.
        ASSERT_TRUE(view->WaitForDiffThread(0));
        boxes.Clear();
        // No leaves the run alone, so it can finish normally before the next case starts another.
        boxes.QueueAnswer(IDNO);
        // The same command that starts a comparison asks about cancelling while an operation runs.
        view->OnCheckDifferences();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.question);
        ASSERT_TRUE(Idle(*view));
    }
}

// ---- Progress ----

// The status line shows its text whole, or elided on one line with the whole text as its tip.
TEST_F(TavikDiffOperationsTest, TheStatusLineShowsItsTextWholeOrAsItsTip)
{
    kez::test::FakeClock clock;
    CStatic& status = view->GetStStatus();
    const struct
    {
        const char* name;
        std::string action;
    } cases[] = {
        {"short", "Reading"},
        {"longer than the line", std::string(40, 'x') + " " + std::string(200, 'W')},
        {"short again", "Writing"},
    };
    // The short text after the long one checks that a tip left over from the elided text is
    // cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CProgress progress(c.action.c_str(), 3, 100);
        progress.SetStep(1);
        progress.SetValue(5);
        view->UpdateProgress(progress);
        std::wstring text;
        status.GetWindowText(text);
        ASSERT_FALSE(text.empty());
        QWidget* widget = status.GetWidget();
        ASSERT_NE(widget, nullptr);
        const QFontMetrics metrics(widget->font());
        const QString whole = QString::fromStdWString(text);
        const QString shown = status.DisplayedText();
        // Whatever is shown must fit the label's inner width, measured in the widget's own font.
        EXPECT_LE(metrics.horizontalAdvance(shown), widget->contentsRect().width());
        // Whether a text fits depends on font and window width, so the test accepts either outcome
        // and checks that the tip matches it: none for a whole text, the full text for an elided
        // one.
        if (shown == whole) {
            EXPECT_TRUE(widget->toolTip().isEmpty());
        } else {
            EXPECT_EQ(widget->toolTip(), whole);
            // The ellipsis may be the single character or three dots, so both endings are
            // accepted.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QStringLiteral("...")));
        }
        // Puts the next update into a new second, as updates within one second are not shown in
        // full.
        clock.Advance(std::chrono::seconds(1));
    }
}

TEST_F(TavikDiffOperationsTest, ProgressShowsStepEstimateAndPercentage)
{
    kez::test::FakeClock clock;
    CStatic& status = view->GetStStatus();
    CXPStyleTextProgressCtrl& bar = view->GetProgress();
    // The constructor takes the number of steps and the maximum; the current step and value are
    // set afterwards.
    const auto progress = [](std::uint32_t step, std::uint32_t steps, std::uint64_t value, std::uint64_t maximum) {
        CProgress p("Reading", steps, maximum);
        p.SetStep(step);
        p.SetValue(value);
        return p;
    };
    // A done progress while the line is hidden changes nothing.
    status.ShowWindow(SW_HIDE);
    view->UpdateProgress(CProgress("Done", 0, 0));
    // The line stays hidden, so a late "Done" can't bring back the status of an operation that is
    // already over.
    EXPECT_EQ(status.GetStyle() & WS_VISIBLE, 0u);

    struct SCase
    {
        const char* name;
        std::chrono::seconds advance;
        CProgress progress;
        std::wstring statusStart;
        const wchar_t* statusContains;
        int barPosition;
        const wchar_t* barText;
    };
    // The cases build on each other. The bar counts in values, not percent: 2 of 40 puts it at 2
    // with the text 5%. In the second case no time has passed, so 8 of 100 leaves the bar at 5.
    // After ten seconds 50 of 100 is enough for an estimate, marked by "~". At step 3 of 3 the
    // line says "Finished at" without a step number, and the low value brings back
    // "calculating...".
    const SCase cases[] = {
        {"below 10: no estimate", std::chrono::seconds(0), progress(1, 3, 5, 100),
         L"Reading step 1 of 3      Step 1 finished at: calculating...", L"calculating...", 5, L"5%  (5/100)"},
        {"same second: the line only", std::chrono::seconds(0), progress(1, 3, 8, 100),
         L"Reading step 1 of 3      Step 1 finished at: calculating...", L"calculating...", 5, L"5%  (5/100)"},
        {"estimate after 10 s", std::chrono::seconds(10), progress(1, 3, 50, 100),
         L"Reading step 1 of 3      Step 1 finished at: ~", L" (in ", 50, L"50%  (50/100)"},
        {"last step", std::chrono::seconds(1), progress(3, 3, 2, 40), L"Reading step 3 of 3      Finished at: ",
         L"calculating...", 2, L"5%  (2/40)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake clock moves nowhere else in the loop, so the time between two updates is
        // exactly the case's advance.
        clock.Advance(c.advance);
        view->UpdateProgress(c.progress);
        // The first update also has to show the line again, which was hidden above.
        EXPECT_NE(status.GetStyle() & WS_VISIBLE, 0u);
        const std::wstring text = TextOf(status);
        // Searching backwards from position 0 matches only at the start, so this is a prefix
        // check; the clock time after it varies and is left out.
        EXPECT_EQ(text.rfind(c.statusStart, 0), 0u) << Narrow(text);
        EXPECT_NE(text.find(c.statusContains), std::wstring::npos) << Narrow(text);
        EXPECT_EQ(bar.GetPos(), c.barPosition);
        EXPECT_EQ(TextOf(bar), c.barText);
    }

    // The end fills the bar and drops the step and the time.
    view->UpdateProgress(CProgress("Done", 0, 0));
    EXPECT_EQ(TextOf(status), L"Done");
    int lower = 0;
    int upper = 0;
    bar.GetRange(lower, upper);
    // "Done" arrives with a maximum of 0, so the bar keeps the range of the last case and fills
    // it: 40 of 40.
    EXPECT_EQ(bar.GetPos(), upper);
    EXPECT_EQ(TextOf(bar), L"100%  (40/40)");
}

TEST_F(TavikDiffOperationsTest, NotCancellableProgressClearsCancellable)
{
    struct SCase
    {
        WPARAM cancellable;
        bool expected;
    };
    for (const SCase& c : {SCase{1, true}, SCase{0, false}}) {
        SCOPED_TRACE(c.cancellable);
        view->OnCheckDifferences();
        // With the thread finished and no messages processed until Idle, nothing from the run
        // itself can come between the message sent below and the check.
        ASSERT_TRUE(view->WaitForDiffThread(0));
        // Allocated because the message hands it over to the view; the test must not delete it or
        // use it after sending.
        auto* progress = new CProgress("Reading", 4, 10);
        view->SendMessage(GetTavikDiffMsgProgress(), c.cancellable, reinterpret_cast<LPARAM>(progress));
        EXPECT_EQ(view->IsCancellable(), c.expected);
        ASSERT_TRUE(Idle(*view));
        // A run that could not be cancelled must not leave the flag cleared for the next one.
        EXPECT_TRUE(view->IsCancellable());
    }
}

// ---- Errors ----

TEST_F(TavikDiffOperationsTest, ThreadErrorIsShownWithItsTextOrAnUnknownOne)
{
    struct SCase
    {
        const char* name;
        bool withObject;
        std::int32_t state;
        const wchar_t* text;
        bool importRunning;
    };
    // The import case comes last, since the flag it raises is expected to be false in the cases
    // before it.
    const SCase cases[] = {
        {"no error object", false, 0, L"execution failed with unknown error.", false},
        {"server error", true, KezQZTavikDiff::eErrorServer, L"table not readable", false},
        {"import running", true, KezQZTavikDiff::eErrorImportRunning, L"an import runs", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        // Handed over with the message like a progress object. A null pointer is valid input and
        // gives the general text of the first case.
        auto* error = c.withObject ? new CExecuteException(c.state, c.state, c.text) : nullptr;
        // Sent without any operation started, so the handler is also exercised with no thread to
        // clean up.
        view->SendMessage(GetTavikDiffMsgDone(), static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(error));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
        EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(view->IsImportRunning(), c.importRunning);
        EXPECT_FALSE(view->IsOperationRunning());
    }
}

TEST_F(TavikDiffOperationsTest, LogTextsAreTakenAndNotShown)
{
    // The string passes to the view with the message, so the test keeps no pointer to it. The
    // second message carries none, which the handler has to accept as well.
    view->SendMessage(GetTavikDiffMsgLog(), 0, reinterpret_cast<LPARAM>(new std::wstring(L"Error: x")));
    view->SendMessage(GetTavikDiffMsgLog(), 0, 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// ---- Log file ----

TEST_F(TavikDiffOperationsTest, LogFileIsInTheLoggingFolder)
{
    struct SCase
    {
        const wchar_t* folder;
        const wchar_t* path;
    };
    // An empty folder means the current directory. A separator is added only where the folder
    // doesn't end in one, and a trailing backslash counts: "logs\\" gets no slash behind it.
    const SCase cases[] = {
        {L"", L"./TavikDiff.log"},
        {L"/var/tmp/logs", L"/var/tmp/logs/TavikDiff.log"},
        {L"/var/tmp/logs/", L"/var/tmp/logs/TavikDiff.log"},
        {L"logs\\", L"logs\\TavikDiff.log"},
    };
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    ASSERT_NE(options, nullptr);
    // The options outlive the case: later runs must not write into these folders.
    COptionsLogging original(*options->GetOptionsLogging());
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.folder));
        // Works on a copy that is then set as a whole, so the other logging options keep their
        // values.
        COptionsLogging edited(*options->GetOptionsLogging());
        edited.SetOptionValue<std::wstring>(COptionsLogging::idLogDir, c.folder);
        options->SetOptionsLogging(edited);
        // The view stores the path, so a changed folder shows up only after this call.
        view->InitLogFilePath();
        EXPECT_EQ(view->GetLogFilePath(), c.path);
    }
    // The loop checks with EXPECT only, so this is reached even when a case fails. The path is
    // then worked out again, or the view would keep the last test folder until it closes.
    options->SetOptionsLogging(original);
    view->InitLogFilePath();
}

} // namespace kez::tavikdiff::test
