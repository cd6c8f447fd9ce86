// The Tavik differences worker: the action each start sets, what a run posts to its owner window
// (progress, a result, or one log line and one failure), cancelling, the destructor's wait, and
// who deletes the payloads of messages that are never delivered.

#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/QtWindowTarget.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/VTavikDiffThread.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"
#include "support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace KezQZTavikDiff;
using namespace kez::tavikdiff;

namespace {

// A point the worker stops at, inside its first progress post, until the test lets it go.
class CHold
{
public:
    // On the worker: marks the point reached and waits until released (at most the wait limit).
    void Reach()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Only the first call holds. m_reached never goes back to false, so later progress posts
        // pass straight through, and one CHold gives one stop.
        if (m_reached)
            return;
        m_reached = true;
        m_changed.notify_all();
        // The condition is polled: nothing tells when it turns.
        const auto end = std::chrono::steady_clock::now() + kez::test::kWaitLimit;
        // wait_for gives up the mutex for up to 1 ms a round, which is what lets WaitReached and
        // Release get in. m_until runs with the mutex held, so it must not call back into this
        // object. The end time keeps a worker from hanging for good when a test returns early
        // without releasing it.
        while (!m_released && !m_until() && std::chrono::steady_clock::now() < end)
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    bool WaitReached()
    {
        // The predicate is looked at before any waiting, so it does not matter whether the worker
        // got to its stop before or after this call. False means the limit passed without a
        // progress post.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kez::test::kWaitLimit, [this] { return m_reached; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Also ends the wait once this holds (polled while waiting).
    void ReleaseWhen(std::function<bool()> condition) { m_until = std::move(condition); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
    // Set without the mutex and read by the worker, so ReleaseWhen has to be called before the run
    // starts. The default never holds, which leaves Release and the time limit as the ways out.
    std::function<bool()> m_until = [] { return false; };
};

// The owner window: records posts, can hold the first progress post, and takes over the payloads
// of what it is given.
class CReceiver : public kez::test::RecordingWindowTarget
{
public:
    // One delivered Done. At most one of result and error is set; both stay null when the message
    // carries no payload, as for lock, deploy and unlock.
    struct SDone
    {
        WPARAM action = 0;
        std::unique_ptr<STavikDiffResult> result;
        std::unique_ptr<CExecuteException> error;
    };

    CReceiver()
    {
        // Runs when a message is delivered, not when it is posted. Each payload goes into a
        // unique_ptr before it is used, because from delivery on the receiver is the one who has
        // to delete it.
        SetHandler([this](const MSG& msg) -> LRESULT {
            order.push_back(msg.message);
            if (msg.message == GetTavikDiffMsgLog()) {
                std::unique_ptr<std::wstring> line(reinterpret_cast<std::wstring*>(msg.lParam));
                logs.push_back(*line);
            } else if (msg.message == GetTavikDiffMsgProgress()) {
                std::unique_ptr<CProgress> progressed(reinterpret_cast<CProgress*>(msg.lParam));
                progress.emplace_back(msg.wParam, *progressed);
            } else if (msg.message == GetTavikDiffMsgDone()) {
                SDone done{msg.wParam, nullptr, nullptr};
                // The lParam is a bare address, so the wParam alone tells the type behind it: -1
                // means an error, any other action a result. Reading it as the wrong type would
                // run the wrong destructor.
                if (msg.wParam == static_cast<WPARAM>(-1))
                    done.error.reset(reinterpret_cast<CExecuteException*>(msg.lParam));
                else
                    done.result.reset(reinterpret_cast<STavikDiffResult*>(msg.lParam));
                dones.push_back(std::move(done));
            }
            return 0;
        });
    }

    // Called on the posting thread, so waiting here stops the worker in the middle of its run. The
    // hold comes before the base class records the post, which means a held progress message is
    // not yet among Calls().
    DWORD Post(const MSG& msg) override
    {
        if (msg.message == GetTavikDiffMsgProgress() && hold != nullptr)
            hold->Reach();
        return RecordingWindowTarget::Post(msg);
    }

    // The accepted posts of one message, in order.
    std::vector<MSG> Accepted(UINT message) const
    {
        // Refused posts are recorded too, with their error, and are left out here. The copies keep
        // the lParam of the original, but after delivery that payload belongs to the handler or is
        // already deleted, so callers read only the message and the wParam.
        std::vector<MSG> accepted;
        for (const Call& call : Calls()) {
            if (call.kind == ECall::Post && call.error == ERROR_SUCCESS && call.msg.message == message)
                accepted.push_back(call.msg);
        }
        return accepted;
    }

    // Borrowed from the test body and read by the worker without a lock. Set it before a run
    // starts and change it only once the run has ended.
    CHold* hold = nullptr;
    // This list and the three below grow with each delivery and are not emptied between runs. A
    // test with several runs clears the ones it checks before the next run.
    std::vector<UINT> order;
    std::vector<std::wstring> logs;
    std::vector<std::pair<WPARAM, CProgress>> progress;
    std::vector<SDone> dones;
};

class TavikDiffThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The receiver tells messages apart by their registered ids, so they are registered before
        // there is a window that could get one.
        RegisterTavikDiffMessages();
        receiver = std::make_shared<CReceiver>();
        window = kez::win::CreateWindowHandle(receiver);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, as PayloadsNobodyReceivesAreDeleted does.
        if (IsWindow(window))
            kez::win::DestroyWindowHandle(window);
    }

    // Waits for the run to end and delivers what it posted; its exit code.
    DWORD Finish(CVTavikDiffThread& thread)
    {
        // The wait has to come first: GetExitCodeThread answers STILL_ACTIVE for a running thread,
        // and messages posted after DeliverAll would stay pending. EXPECT rather than ASSERT,
        // since an ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(kez::test::WaitUntil([&] { return !thread.IsRunning(); }));
        DWORD code = 0;
        GetExitCodeThread(thread.GetThreadHandle(), &code);
        receiver->DeliverAll();
        return code;
    }

    // The one failure a run reported: exactly one log line, then one Done(-1).
    const CExecuteException* ExpectOneFailure()
    {
        // Progress is left out because a run may post some before it fails. Delivered as Progress,
        // Progress, Log, Done, the list is cut to Log, Done and matches.
        const std::vector<UINT> expected{GetTavikDiffMsgLog(), GetTavikDiffMsgDone()};
        std::vector<UINT> order;
        for (UINT message : receiver->order) {
            if (message != GetTavikDiffMsgProgress())
                order.push_back(message);
        }
        EXPECT_EQ(order, expected);
        // Guards the indexes below; the mismatch itself has already been reported by the
        // comparison of the order.
        if (receiver->dones.size() != 1 || receiver->logs.size() != 1)
            return nullptr;
        EXPECT_EQ(receiver->dones[0].action, static_cast<WPARAM>(-1));
        // Still owned by receiver->dones, so the pointer handed back is valid only until that list
        // is cleared or changed.
        const CExecuteException* error = receiver->dones[0].error.get();
        if (error == nullptr) {
            ADD_FAILURE() << "the failure came without its error";
            return nullptr;
        }
        // The log line must be the prefix plus the text of the error that follows it, for instance
        // "Error: import failed: DB not properly initialized."
        EXPECT_EQ(receiver->logs[0], L"Error: import failed: " + error->m_message);
        return error;
    }

    // Shared with the window, so the recorded calls can still be read after the window has been
    // destroyed.
    std::shared_ptr<CReceiver> receiver;
    HWND window = nullptr;
};

TEST_F(TavikDiffThreadTest, RegistersItsMessagesWithTheirPayloadOwnership)
{
    using kez::win::EParamOwner;
    struct SCase
    {
        // A function rather than a value, because the ids exist only once the messages are
        // registered at run time.
        UINT (*getter)();
        const wchar_t* text;
        EParamOwner owner;
    };
    const SCase cases[] = {
        {&GetTavikDiffMsgCancel, L"CVTavikDiffThread::Cancel", EParamOwner::None},
        {&GetTavikDiffMsgDone, L"CVTavikDiffThread::Done", EParamOwner::LParam},
        {&GetTavikDiffMsgLog, L"CVTavikDiffThread::Log", EParamOwner::LParam},
        {&GetTavikDiffMsgProgress, L"CVTavikDiffThread::Progress", EParamOwner::LParam},
        {&GetTavikDiffMsgConnectionLost, L"TAVIK_DIFF::ConnectionLost", EParamOwner::None},
        {&GetTavikDiffMsgServerChanged, L"TAVIK_DIFF::ServerChanged", EParamOwner::None},
        {&GetTavikDiffMsgUpdateUI, L"TAVIK_DIFF::UpdateUI", EParamOwner::None},
    };
    std::vector<UINT> ids;
    for (const SCase& c : cases) {
        SCOPED_TRACE(kez::utils::WideToUtf8(c.text));
        const UINT id = c.getter();
        EXPECT_NE(id, 0u);
        // RegisterWindowMessageW gives the same id for the same text, so this ties each getter to
        // its exact string.
        EXPECT_EQ(id, RegisterWindowMessageW(c.text));
        // declared is checked apart from the owner: a message without a payload has owner None as
        // well, but it must have been declared so.
        const kez::win::MessageOwnership ownership = kez::win::GetMessageOwnership(id);
        EXPECT_TRUE(ownership.declared);
        EXPECT_EQ(ownership.owner, c.owner);
        // Comparing with the ids before it is enough to cover every pair by the end of the loop.
        for (UINT other : ids)
            EXPECT_NE(id, other);
        ids.push_back(id);
    }
    // Registering again keeps every id.
    RegisterTavikDiffMessages();
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(cases[i].getter(), ids[i]);
}

TEST_F(TavikDiffThreadTest, DeletesEitherDonePayloadThatIsNeverDelivered)
{
    // A result and an error differ in size: deleting either as the other is caught.
    auto result = std::make_unique<STavikDiffResult>();
    // The long strings and the map entry need heap memory of their own, which is freed only if the
    // destructor of the real type runs.
    result->tableName = L"a name long enough to live on the heap of the result";
    result->leftTables[CUUID(1)].name = "kinds";
    auto error = std::make_unique<CExecuteException>(-1, 0, L"an error long enough to live on the heap, too");
    // The address travels through an LPARAM and comes back by reinterpret_cast, which adjusts
    // nothing. The common base therefore has to start where the whole object starts, in both
    // types.
    const STavikDiffDonePayload* base = result.get();
    EXPECT_EQ(static_cast<const void*>(base), static_cast<const void*>(result.get()));
    base = error.get();
    EXPECT_EQ(static_cast<const void*>(base), static_cast<const void*>(error.get()));

    // release() hands the payload over, so DiscardMessage is now the one to delete it. The wParam
    // picks the type: 3 stands for a result, -1 for an error.
    EXPECT_TRUE(kez::win::DiscardMessage(GetTavikDiffMsgDone(), 3, reinterpret_cast<LPARAM>(result.release())));
    EXPECT_TRUE(kez::win::DiscardMessage(GetTavikDiffMsgDone(), static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(error.release())));
    // A deploy (6) ends without a payload: with a null lParam there is nothing to delete, and the
    // answer is false.
    EXPECT_FALSE(kez::win::DiscardMessage(GetTavikDiffMsgDone(), 6, 0));
}

// Without connections every run fails at once, which shows the action the start set.
TEST_F(TavikDiffThreadTest, StartsSetTheActionAndTheTable)
{
    const CUUID table(kez::tavik::ElementLink::kTableUuid);
    const std::wstring name = L"tvk_ElementLink";
    struct SCase
    {
        const char* label;
        std::function<bool(CVTavikDiffThread&)> start;
        std::int32_t action;
        bool withTable;
        bool withName;
    };
    // Without a table the action is 3, whatever the name and the flag say. With a table the flag
    // decides: false gives 4, true gives 5. A deploy is 6 without a table and 7 with one.
    const SCase cases[] = {
        {"compare", [&](CVTavikDiffThread& t) { return t.StartDifferences(nullptr, nullptr, false); }, 3, false, false},
        {"compare ignores the name", [&](CVTavikDiffThread& t) { return t.StartDifferences(nullptr, &name, true); }, 3,
         false, false},
        {"all entries", [&](CVTavikDiffThread& t) { return t.StartDifferences(&table, &name, false); }, 4, true, true},
        {"differences", [&](CVTavikDiffThread& t) { return t.StartDifferences(&table, &name, true); }, 5, true, true},
        {"differences without a name", [&](CVTavikDiffThread& t) { return t.StartDifferences(&table, nullptr, true); },
         5, true, false},
        {"deploy all", [&](CVTavikDiffThread& t) { return t.StartDeploy(nullptr); }, 6, false, false},
        {"deploy a table", [&](CVTavikDiffThread& t) { return t.StartDeploy(&table); }, 7, true, false},
    };
    // Clearing dones also deletes the error of the case before, and ExpectOneFailure needs lists
    // that hold one run only.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        receiver->order.clear();
        receiver->logs.clear();
        receiver->dones.clear();
        CVTavikDiffThread thread(window, L"", nullptr, nullptr);
        ASSERT_TRUE(c.start(thread));
        EXPECT_EQ(Finish(thread), static_cast<DWORD>(-1));
        EXPECT_EQ(thread.GetAction(), c.action);
        // What a start does not use must stay empty: "compare ignores the name" passes a name, yet
        // GetTableName() gives an empty string.
        EXPECT_EQ(thread.GetTableId(), c.withTable ? table : CUUID());
        EXPECT_EQ(thread.GetTableName(), c.withName ? name : std::wstring());
        const CExecuteException* error = ExpectOneFailure();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->m_action, c.action);
        // A missing connection has the code -9999 and the state 0, for every action alike, so
        // m_action is what tells the cases apart.
        EXPECT_EQ(error->m_code, -9999);
        EXPECT_EQ(error->m_state, 0);
        EXPECT_EQ(error->m_message, L"DB not properly initialized.");
    }
}

TEST_F(TavikDiffThreadTest, CancelWithoutARunIsNotAccepted)
{
    CVTavikDiffThread thread(window, L"", nullptr, nullptr);
    // There is no worker to stop, so the call must come back by itself, leave the accepted flag
    // unset and post nothing to the owner.
    thread.CancelExecution();
    EXPECT_FALSE(thread.IsCancelAccepted());
    EXPECT_TRUE(receiver->Calls().empty());
}

// The two servers of a comparison, both with the administrator logged in: the left one holds a
// kind and an element more, and one element otherwise.
class TavikDiffThreadServerTest : public TavikDiffThreadTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves only the function it stands in. Without the wrapper SetUp would
        // go on and open sessions after a failed step.
        ASSERT_NO_FATAL_FAILURE(TavikDiffThreadTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(Open("TavikLeft", left));
        ASSERT_NO_FATAL_FAILURE(Open("TavikRight", right));
    }

    static void Open(const char* name, CKezDbI& session)
    {
        std::string failure;
        // The server has to exist before the session can open it by name; the log-in comes last
        // because it needs the open session.
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        ASSERT_TRUE(session.OpenServerAny(name, "LOCALHOST", kez::test::kPort)) << session.GetLastErrorStr();
        ASSERT_TRUE(session.Login("Administrator", kez::test::kAdminPassword)) << session.GetLastErrorStr();
    }

    void WriteData()
    {
        using namespace kez::tavik;
        // Left gets the kinds 1, 2, 3 and the elements 10, 11, 12; right gets the kinds 1, 2 and
        // the elements 10, 11. Element 11 is "door" on the left and "gate" on the right, and the
        // sequence stands at 12 against 11. Of what is written here, the link table is the only
        // one with the same rows on both sides.
        for (CKezDbI* session : {&left, &right}) {
            CServerTables tables(*session);
            const bool isLeft = session == &left;
            ASSERT_TRUE(tables.Write(SElementKind{1, "Template", std::nullopt}));
            ASSERT_TRUE(tables.Write(SElementKind{2, "Concept", std::string("ideas")}));
            if (isLeft) {
                ASSERT_TRUE(tables.Write(SElementKind{3, "Variant", std::nullopt}));
            }
            ASSERT_TRUE(tables.Write(SDataElement{10, 1, "frame", false, 1000, 2000, std::nullopt}));
            ASSERT_TRUE(tables.Write(SDataElement{11, 2, isLeft ? "door" : "gate", true, 1000, 3000, "x"}));
            if (isLeft) {
                ASSERT_TRUE(tables.Write(SDataElement{12, 3, "wheel", false, 1000, 4000, std::nullopt}));
            }
            ASSERT_TRUE(tables.Write(SElementLink{10, 11, 1}));
            ASSERT_TRUE(tables.Write(SSequence{"ElementID", isLeft ? 12 : 11}));
        }
    }

    // Declared before the sessions: members are destroyed in reverse order, so both sessions go
    // before the server root does.
    kez::test::TestServerRoot root{"tavik-diff-thread"};
    CKezDbI left;
    CKezDbI right;
};

void ExpectSameTables(const TableMap& actual, const TableMap& expected)
{
    // With equal sizes, finding every expected id also proves that there is no extra one. An
    // ASSERT here ends only this helper; the calling test goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [id, table] : expected) {
        const auto found = actual.find(id);
        ASSERT_NE(found, actual.end()) << id.ToString();
        EXPECT_EQ(found->second.equal, table.equal) << table.name;
        EXPECT_EQ(found->second.name, table.name);
        EXPECT_EQ(found->second.entries, table.entries) << table.name;
        EXPECT_EQ(found->second.type, table.type) << table.name;
        EXPECT_TRUE(found->second.checksum == table.checksum) << table.name;
    }
}

void ExpectSameOverview(const OverviewMap& actual, const OverviewMap& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [element, overview] : expected) {
        const auto found = actual.find(element);
        ASSERT_NE(found, actual.end()) << element;
        EXPECT_EQ(found->second.differences, overview.differences) << element;
        EXPECT_EQ(found->second.count, overview.count) << element;
        EXPECT_EQ(found->second.time.GetTime(), overview.time.GetTime()) << element;
        EXPECT_TRUE(found->second.checksum == overview.checksum) << element;
    }
}

void ExpectSameDetails(const CDBTableDetails& actual, const CDBTableDetails& expected)
{
    // Columns are compared by number only. Rows are matched by id, with state and fields, so a row
    // in the wrong state is reported under its id.
    EXPECT_EQ(actual.columns.size(), expected.columns.size());
    ASSERT_EQ(actual.rows.size(), expected.rows.size());
    for (const auto& [id, row] : expected.rows) {
        const auto found = actual.rows.find(id);
        ASSERT_NE(found, actual.rows.end()) << id.ToString();
        EXPECT_EQ(found->second.state, row.state) << id.ToString();
        EXPECT_TRUE(found->second.fields == row.fields) << id.ToString();
    }
    EXPECT_EQ(actual.differingColumns, expected.differingColumns);
}

// Used to check that a comparison leaves the details of its result untouched.
bool IsEmpty(const CDBTableDetails& details)
{
    return details.columns.empty() && details.rows.empty() && details.differingColumns.empty();
}

TEST_F(TavikDiffThreadServerTest, ComparisonReportsBothServersTables)
{
    // The order matters: nothing removes the data again, so the round on empty tables has to come
    // first.
    for (const bool withData : {false, true}) {
        SCOPED_TRACE(withData ? "with data" : "without data");
        if (withData) {
            ASSERT_NO_FATAL_FAILURE(WriteData());
        }
        receiver->dones.clear();
        receiver->order.clear();
        DiffPair expectedLeft;
        DiffPair expectedRight;
        // The expected values come from the executor run directly on the same sessions. It is done
        // before the worker starts, so the two do not use a session at the same time.
        CTavikDiffExecutor executor(nullptr, "", nullptr);
        ASSERT_EQ(executor.PerformTavikDiff(&left, &right, expectedLeft, expectedRight), 0)
            << executor.GetLastError().first;

        CVTavikDiffThread thread(window, L"", &left, &right);
        ASSERT_TRUE(thread.StartDifferences(nullptr, nullptr, false));
        EXPECT_EQ(Finish(thread), 0u);
        EXPECT_TRUE(receiver->logs.empty());
        ASSERT_EQ(receiver->dones.size(), 1u);
        EXPECT_EQ(receiver->order.back(), GetTavikDiffMsgDone());
        EXPECT_EQ(receiver->dones[0].action, 3u);
        const STavikDiffResult* result = receiver->dones[0].result.get();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->action, 3);
        EXPECT_TRUE(result->tableId.IsNull());
        EXPECT_TRUE(result->tableName.empty());
        // Each compared table has its entry even when it holds no rows, so the number is the same
        // in both rounds.
        EXPECT_EQ(result->leftTables.size(), ComparedTables().size());
        ExpectSameTables(result->leftTables, expectedLeft.first);
        ExpectSameOverview(result->leftOverview, expectedLeft.second);
        ExpectSameTables(result->rightTables, expectedRight.first);
        ExpectSameOverview(result->rightOverview, expectedRight.second);
        EXPECT_TRUE(IsEmpty(result->leftDetails));
        EXPECT_TRUE(IsEmpty(result->rightDetails));
    }
}

TEST_F(TavikDiffThreadServerTest, DetailsReportTheTableAsGiven)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    const CUUID table(kez::tavik::DataElement::kTableUuid);
    // Characters outside ASCII, one of them outside Latin script, show that the name comes back
    // unchanged and is not narrowed on the way through the worker.
    const std::wstring name = L"Datenelemente \u00fc \u2013 \u6570";
    for (const bool differencesOnly : {false, true}) {
        SCOPED_TRACE(differencesOnly ? "differences only" : "all entries");
        receiver->dones.clear();
        CDBTableDetails expectedLeft;
        CDBTableDetails expectedRight;
        CTavikDiffExecutor executor(nullptr, "", nullptr);
        ASSERT_EQ(executor.GetTableDetails(table, differencesOnly, &left, &right, expectedLeft, expectedRight), 0)
            << executor.GetLastError().first;

        CVTavikDiffThread thread(window, L"", &left, &right);
        ASSERT_TRUE(thread.StartDifferences(&table, &name, differencesOnly));
        EXPECT_EQ(Finish(thread), 0u);
        EXPECT_TRUE(receiver->logs.empty());
        ASSERT_EQ(receiver->dones.size(), 1u);
        const std::int32_t action = differencesOnly ? 5 : 4;
        EXPECT_EQ(receiver->dones[0].action, static_cast<WPARAM>(action));
        const STavikDiffResult* result = receiver->dones[0].result.get();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->action, action);
        EXPECT_EQ(result->tableId, table);
        EXPECT_EQ(result->tableName, name);
        // A details run fills only the details; the members that belong to a comparison stay
        // empty.
        EXPECT_TRUE(result->leftTables.empty() && result->rightTables.empty());
        EXPECT_TRUE(result->leftOverview.empty() && result->rightOverview.empty());
        ExpectSameDetails(result->leftDetails, expectedLeft);
        ExpectSameDetails(result->rightDetails, expectedRight);
    }
}

TEST_F(TavikDiffThreadServerTest, FailureSendsOneLogLineThenTheError)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    // Must not be one of the compared tables. The block below makes sure of that, as it requires
    // the executor to refuse the id with eErrorArgument.
    const CUUID unknownTable("0F1E2D3C-4B5A-6978-8796A5B4C3D2E1F0");
    // What the executor says to a table it does not compare.
    std::wstring unknownTableText;
    {
        CDBTableDetails first;
        CDBTableDetails second;
        CTavikDiffExecutor executor(nullptr, "", nullptr);
        ASSERT_NE(executor.GetTableDetails(unknownTable, false, &left, &right, first, second), 0);
        ASSERT_EQ(executor.GetLastError().second, eErrorArgument);
        // The executor's text is narrow and the one in CExecuteException is wide, so it is
        // converted before the two are compared. Taking it from the executor keeps its wording out
        // of this test.
        unknownTableText = kez::utils::NarrowToWide(executor.GetLastError().first);
    }
    struct SCase
    {
        const char* label;
        CKezDbI* first;
        CKezDbI* second;
        // The actions 8 and 0 are set by none of the StartDifferences and StartDeploy calls, which
        // is why most cases go through SetAction.
        std::int32_t action;
        std::int32_t code;
        std::int32_t state;
        std::wstring message;
        // Posts the window refuses first, as with a full queue.
        std::size_t refusedPosts;
    };
    const SCase cases[] = {
        {"no first connection", nullptr, &right, 3, -9999, 0, L"DB not properly initialized.", 0},
        {"no second connection", &left, nullptr, 6, -9999, 0, L"DB not properly initialized.", 0},
        {"unknown action", &left, &right, 8, -1, 0, L"ERROR: unknown action 8", 0},
        {"no action", &left, &right, 0, -1, 0, L"ERROR: unknown action 0", 3},
        {"executor error", &left, &right, 4, eErrorArgument, eErrorArgument, unknownTableText, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        receiver->order.clear();
        receiver->logs.clear();
        receiver->dones.clear();
        // A refused post must be repeated by the worker, not dropped. With three refusals, a log
        // line and a Done posted just once each would both be lost, yet ExpectOneFailure still
        // wants exactly one of each.
        receiver->FailNextPosts(c.refusedPosts);
        CVTavikDiffThread thread(window, L"", c.first, c.second);
        // Action 4 needs a table id, which StartDifferences stores along with the action. The
        // other cases need only the action, and it has to be set before the worker starts.
        if (c.action == 4) {
            ASSERT_TRUE(thread.StartDifferences(&unknownTable, nullptr, false));
        } else {
            thread.SetAction(c.action);
            ASSERT_TRUE(thread.Start(nullptr));
        }
        EXPECT_EQ(Finish(thread), static_cast<DWORD>(-1));
        const CExecuteException* error = ExpectOneFailure();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->m_code, c.code);
        EXPECT_EQ(error->m_state, c.state);
        EXPECT_EQ(error->m_action, c.action);
        EXPECT_EQ(error->m_message, c.message);
    }
}

TEST_F(TavikDiffThreadServerTest, ProgressTellsWhetherTheRunCanBeCancelled)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    // What the executor reports of the same comparison.
    struct SRecorded
    {
        std::vector<CProgress> progress;
        std::vector<bool> cancelable;
        // The callback has to ask the executor, but the executor's constructor already wants the
        // address of this struct. The pointer is therefore filled in afterwards, before the first
        // run can call back.
        CTavikDiffExecutor* executor = nullptr;
    } recorded;
    CTavikDiffExecutor executor(
        [](const CProgress& progress, void* context) {
            auto* into = static_cast<SRecorded*>(context);
            into->progress.push_back(progress);
            // Asked inside the callback, since the answer belongs to the step being reported and
            // may be another one later in the run.
            into->cancelable.push_back(into->executor->IsCancelable());
        },
        "", &recorded);
    recorded.executor = &executor;
    DiffPair first;
    DiffPair second;
    ASSERT_EQ(executor.PerformTavikDiff(&left, &right, first, second), 0);
    ASSERT_FALSE(recorded.progress.empty());

    CVTavikDiffThread thread(window, L"", &left, &right);
    ASSERT_TRUE(thread.StartDifferences(nullptr, nullptr, false));
    EXPECT_EQ(Finish(thread), 0u);
    // ASSERT, because the loop indexes the receiver's list with positions of the recorded one.
    ASSERT_EQ(receiver->progress.size(), recorded.progress.size());
    for (std::size_t i = 0; i < recorded.progress.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [cancelable, progress] = receiver->progress[i];
        // The wParam of a progress message carries the flag: 1 if the run can be cancelled at that
        // step, 0 if not.
        EXPECT_EQ(cancelable, recorded.cancelable[i] ? 1u : 0u);
        EXPECT_EQ(progress.GetCurrentAction(), recorded.progress[i].GetCurrentAction());
        EXPECT_EQ(progress.GetCurrentStep(), recorded.progress[i].GetCurrentStep());
        EXPECT_EQ(progress.GetMaxSteps(), recorded.progress[i].GetMaxSteps());
        EXPECT_EQ(progress.GetCurrentValue(), recorded.progress[i].GetCurrentValue());
        EXPECT_EQ(progress.GetCurrentMaxValue(), recorded.progress[i].GetCurrentMaxValue());
    }
    // While comparing it can be cancelled.
    EXPECT_EQ(receiver->progress.front().first, 1u);
    EXPECT_EQ(receiver->order.back(), GetTavikDiffMsgDone());
}

std::size_t LockRows(CKezDbI& session)
{
    std::vector<kez::tavik::SLockRow> rows;
    kez::tavik::CServerTables tables(session);
    // If reading fails, the failure is reported here and the count of whatever was read is still
    // returned. Call this only while no worker is using the session.
    EXPECT_TRUE(tables.ReadLocks(rows)) << kez::utils::WideToUtf8(tables.Error());
    return rows.size();
}

// The runs without a result: lock, deploy all, deploy one table, unlock, one after the other on
// the same two servers, each with its log in a folder whose name is not ASCII.
TEST_F(TavikDiffThreadServerTest, LockDeployAndUnlockReportOnlyTheirAction)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    // UTF-8 in the file system, wide for the thread.
    const std::filesystem::path log =
        kez::test::TestEnvironment::MakeTempDir("tavik-diff-thread") / u8"Pr\u00fcfung \u6570" / "TavikDiff.log";
    const CUUID kinds(kez::tavik::ElementKind::kTableUuid);
    struct SStep
    {
        const char* label;
        std::function<bool(CVTavikDiffThread&)> start;
        std::int32_t action;
        // Lock rows on each server afterwards.
        std::size_t locks;
    };
    // The steps build on each other. The lock leaves one row on each server, both deploys must
    // keep it, and only the unlock brings the count back to 0. When the single table is deployed,
    // deploy all has already run.
    const SStep steps[] = {
        {"lock",
         [](CVTavikDiffThread& t) {
             // The action is stored in the thread object, where the run finds it, so it is set
             // before Start.
             t.SetAction(CVTavikDiffThread::eActionLock);
             return t.Start(nullptr);
         },
         1, 1},
        {"deploy all", [](CVTavikDiffThread& t) { return t.StartDeploy(nullptr); }, 6, 1},
        {"deploy a table", [&](CVTavikDiffThread& t) { return t.StartDeploy(&kinds); }, 7, 1},
        {"unlock",
         [](CVTavikDiffThread& t) {
             t.SetAction(CVTavikDiffThread::eActionUnlock);
             return t.Start(nullptr);
         },
         2, 0},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.label);
        // logs is not cleared: no step may write a line, so it has to stay empty over all four.
        receiver->order.clear();
        receiver->progress.clear();
        receiver->dones.clear();
        CVTavikDiffThread thread(window, kez::utils::Utf8ToWide(log.string()), &left, &right);
        ASSERT_TRUE(step.start(thread));
        EXPECT_EQ(Finish(thread), 0u);
        EXPECT_TRUE(receiver->logs.empty());
        ASSERT_EQ(receiver->dones.size(), 1u);
        EXPECT_EQ(receiver->dones[0].action, static_cast<WPARAM>(step.action));
        // These runs have nothing to hand over. Their Done has a null lParam, which the receiver
        // turns into an empty pointer.
        EXPECT_EQ(receiver->dones[0].result, nullptr);
        EXPECT_EQ(receiver->dones[0].error, nullptr);
        // A deploy cannot be cancelled.
        for (const auto& [cancelable, progress] : receiver->progress)
            EXPECT_EQ(cancelable, 0u) << progress.GetCurrentAction();
        // The loop above also passes when there was no progress at all. Deploy all must report
        // some, so that its flags have really been looked at.
        if (step.action == 6) {
            EXPECT_FALSE(receiver->progress.empty());
        }
        // Read only after Finish, when the worker no longer uses the sessions.
        EXPECT_EQ(LockRows(left), step.locks);
        EXPECT_EQ(LockRows(right), step.locks);
    }
    // The test creates only the temporary folder, not the one inside it, so the runs have to
    // create that one themselves. file_size throws if the log does not exist, which fails the test
    // as well.
    EXPECT_GT(std::filesystem::file_size(log), 0u);

    // The right server now holds what the left one does.
    DiffPair first;
    DiffPair second;
    CTavikDiffExecutor executor(nullptr, "", nullptr);
    ASSERT_EQ(executor.PerformTavikDiff(&left, &right, first, second), 0);
    for (const auto& [id, table] : first.first)
        EXPECT_TRUE(table.equal) << table.name;
}

// Lets the worker go on once the executor has been asked to cancel.
class CReleasingThread : public CVTavikDiffThread
{
public:
    CReleasingThread(HWND owner, CKezDbI* first, CKezDbI* second, CHold& hold)
        : CVTavikDiffThread(owner, L"", first, second), m_hold(hold)
    {
    }

protected:
    void OnStopRequested() override
    {
        // The base class comes first, as it passes the request on to the executor. Released before
        // that, the worker could finish the comparison without ever seeing the cancel.
        CVTavikDiffThread::OnStopRequested();
        m_hold.Release();
    }

private:
    CHold& m_hold;
};

TEST_F(TavikDiffThreadServerTest, CancelDuringAComparisonReachesTheExecutor)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    CHold hold;
    receiver->hold = &hold;
    // Declared after hold, so the thread is destroyed first: it keeps a reference to hold, and its
    // worker may still be using it.
    CReleasingThread thread(window, &left, &right, hold);
    ASSERT_TRUE(thread.StartDifferences(nullptr, nullptr, false));
    // From here on the worker stands inside its first progress post, so the cancel meets a run
    // that has begun and cannot have ended.
    ASSERT_TRUE(hold.WaitReached());
    thread.CancelExecution();
    EXPECT_TRUE(thread.IsCancelAccepted());
    EXPECT_EQ(Finish(thread), static_cast<DWORD>(-1));
    const CExecuteException* error = ExpectOneFailure();
    ASSERT_NE(error, nullptr);
    // A cancelled run ends like a failed one, with a log line and Done(-1); the state is what
    // tells them apart.
    EXPECT_EQ(error->m_state, eErrorCanceled);
    EXPECT_EQ(error->m_action, 3);

    // The next run starts with the flag clear.
    receiver->hold = nullptr;
    receiver->order.clear();
    receiver->logs.clear();
    receiver->dones.clear();
    // The same object is started again, so a cancel flag left over from the first run would show
    // here.
    ASSERT_TRUE(thread.StartDifferences(nullptr, nullptr, false));
    EXPECT_EQ(Finish(thread), 0u);
    EXPECT_FALSE(thread.IsCancelAccepted());
}

// A deploy cannot be cancelled: the refused cancel returns at once instead of waiting out the
// stop time-out, the run goes on and ends well, and the next stop waits as usual.
TEST_F(TavikDiffThreadServerTest, RefusedCancelLeavesTheRunGoing)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    CHold hold;
    receiver->hold = &hold;
    // The plain class is enough: a refused cancel must not let the worker go, so the test does
    // that itself further down.
    CVTavikDiffThread thread(window, L"", &left, &right);
    ASSERT_TRUE(thread.StartDeploy(nullptr));
    ASSERT_TRUE(hold.WaitReached());
    thread.CancelExecution();
    EXPECT_FALSE(thread.IsCancelAccepted());
    // The refused cancel leaves a time-out of 0, which is why it comes back while the worker is
    // still held. IsRunning must hold for the same reason.
    EXPECT_EQ(thread.GetStopTimeoutMs(), 0u);
    EXPECT_TRUE(thread.IsRunning());
    hold.Release();
    EXPECT_EQ(Finish(thread), 0u);
    const std::vector<MSG> dones = receiver->Accepted(GetTavikDiffMsgDone());
    ASSERT_EQ(dones.size(), 1u);
    // 6 and not -1: the deploy ended as if nobody had tried to cancel it.
    EXPECT_EQ(dones[0].wParam, 6u);
    receiver->DeliverAll();

    ASSERT_TRUE(thread.StartDifferences(nullptr, nullptr, false));
    // The new start has put the usual time-out back. With 0 left in place, a later stop would not
    // wait for the worker.
    EXPECT_EQ(thread.GetStopTimeoutMs(), CVTavikDiffThread::kStopTimeoutMs);
    EXPECT_EQ(Finish(thread), 0u);
}

TEST_F(TavikDiffThreadServerTest, DestructorWaitsForTheRun)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    CHold hold;
    receiver->hold = &hold;
    // On the heap, so that the destructor can be run at a chosen moment, while the worker is held.
    auto thread = std::make_unique<CVTavikDiffThread>(window, L"", &left, &right);
    // The worker cannot ask through the unique_ptr, which is already empty while reset() destroys
    // the object. The plain pointer stays usable that long because the destructor waits for the
    // worker before the object goes.
    CVThreadBase* running = thread.get();
    // The worker waits inside its first progress step until the destructor asks it to stop.
    hold.ReleaseWhen([running] { return running->IsStopRequested(nullptr); });
    ASSERT_TRUE(thread->StartDifferences(nullptr, nullptr, false));
    ASSERT_TRUE(hold.WaitReached());
    thread.reset();
    // The run ended before the object went: its Done came, and, not cancelled, with the result.
    const std::vector<MSG> dones = receiver->Accepted(GetTavikDiffMsgDone());
    ASSERT_EQ(dones.size(), 1u);
    EXPECT_EQ(dones[0].wParam, 3u);
    // The result is delivered after the thread object is gone, so it must not depend on anything
    // the thread owned.
    receiver->DeliverAll();
    ASSERT_EQ(receiver->dones.size(), 1u);
    EXPECT_NE(receiver->dones[0].result, nullptr);
}

TEST_F(TavikDiffThreadServerTest, PayloadsNobodyReceivesAreDeleted)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    // Posted and pending when the window goes.
    for (const bool fails : {false, true}) {
        // Without the second connection the run ends with an error, otherwise with a result, so a
        // payload of each type is pending afterwards.
        CVTavikDiffThread thread(window, L"", &left, fails ? nullptr : &right);
        ASSERT_TRUE(thread.StartDifferences(nullptr, nullptr, false));
        EXPECT_TRUE(kez::test::WaitUntil([&] { return !thread.IsRunning(); }));
    }
    EXPECT_EQ(receiver->Accepted(GetTavikDiffMsgDone()).size(), 2u);
    // Destroying the window must drop the pending messages and delete what they carry. The checks
    // see only that nothing is pending; a payload left behind shows up in a leak checker.
    EXPECT_TRUE(kez::win::DestroyWindowHandle(window));
    EXPECT_TRUE(receiver->IsDetached());
    EXPECT_EQ(receiver->PendingCount(), 0u);

    // No window at all, or one gone before the run: the run ends all the same.
    for (const HWND owner : {static_cast<HWND>(nullptr), window}) {
        // By now window is a handle to a destroyed window. Posts to either owner can never
        // succeed, so the worker has to give up on them, unlike the refusals of a live window,
        // which it gets over by posting again.
        for (const bool fails : {false, true}) {
            CVTavikDiffThread thread(owner, L"", &left, fails ? nullptr : &right);
            ASSERT_TRUE(thread.StartDifferences(nullptr, nullptr, false));
            EXPECT_TRUE(kez::test::WaitUntil([&] { return !thread.IsRunning(); }));
            DWORD code = 0;
            GetExitCodeThread(thread.GetThreadHandle(), &code);
            // Nobody hears the outcome, yet the exit code still tells it: 0 for the comparison, -1
            // for the missing connection.
            EXPECT_EQ(code, fails ? static_cast<DWORD>(-1) : 0u);
        }
    }
}

// The same runs received by a window of the window layer, through the Qt event loop.
TEST_F(TavikDiffThreadServerTest, RunsReachAQtWindow)
{
    ASSERT_NO_FATAL_FAILURE(WriteData());
    std::vector<MSG> delivered;
    const HWND qtWindow = kez::win::CreateWindowHandle(kez::ui::QtWindowTarget::Create([&](const MSG& msg) {
        delivered.push_back(msg);
        // Deletes the payload once the message has been noted. The copies in delivered keep the
        // old address in lParam, so only message and wParam may be read from them later.
        kez::win::DiscardMessage(msg.message, msg.wParam, msg.lParam);
        return LRESULT{0};
    }));
    ASSERT_NE(qtWindow, nullptr);
    // Picks out the Done messages only, as the number of progress messages between them is not
    // fixed. It serves both as the loop's condition and for the final check.
    const auto dones = [&] {
        std::vector<WPARAM> actions;
        for (const MSG& msg : delivered) {
            if (msg.message == GetTavikDiffMsgDone())
                actions.push_back(msg.wParam);
        }
        return actions;
    };
    {
        // The failing run comes first because it starts the list in a known way: its log line, its
        // Done, and then the first progress of the comparison.
        CVTavikDiffThread failing(qtWindow, L"", nullptr, &right);
        ASSERT_TRUE(failing.StartDifferences(nullptr, nullptr, false));
        // The messages arrive as events of this thread, so the loop has to run while waiting;
        // blocking would keep them queued.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return dones().size() == 1; }, 20000));
        CVTavikDiffThread comparing(qtWindow, L"", &left, &right);
        ASSERT_TRUE(comparing.StartDifferences(nullptr, nullptr, false));
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return dones().size() == 2; }, 20000));
    }
    EXPECT_EQ(dones(), (std::vector<WPARAM>{static_cast<WPARAM>(-1), 3}));
    // Guards the three indexes below.
    ASSERT_GE(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].message, GetTavikDiffMsgLog());
    EXPECT_EQ(delivered[1].message, GetTavikDiffMsgDone());
    EXPECT_EQ(delivered[2].message, GetTavikDiffMsgProgress());

    // Still queued when the window goes: the events take their payloads with them.
    delivered.clear();
    {
        CVTavikDiffThread comparing(qtWindow, L"", &left, &right);
        ASSERT_TRUE(comparing.StartDifferences(nullptr, nullptr, false));
        // Waits without running the Qt loop, so everything the run posted is still queued when the
        // window is destroyed.
        EXPECT_TRUE(kez::test::WaitUntil([&] { return !comparing.IsRunning(); }));
    }
    EXPECT_TRUE(kez::win::DestroyWindowHandle(qtWindow));
    // Gives any event left over its chance to arrive; the handler must not be called for a window
    // that is gone.
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());
}

} // namespace
