/*
 * Exercises the distributor that carries server messages from the thread that adds them to the
 * receivers. AddNotification puts an item into the input queue, and a worker thread, started by
 * the first item, moves it to the output queue if there are active receivers.
 * ProcessOneNotificationOnIdle then delivers one item per call on the calling thread and returns
 * whether it should be called again. The tests wait for queue sizes or counters before looking at
 * results, because the worker runs at its own pace. Receivers are registered as plain pointers, so
 * tests remove them before they go out of scope, or destroy the distributor first.
 */
#include "base/platform/win/Messages.h"
#include "base/serverdata/Queue.h"
#include "base/serverdata/VQZServerMessageReceiverDistributor.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/ProcessUtilities.h"
#include "support/RecordingWindowTarget.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using SPara = CKezDbIMessageDistributor::SPara;
using kez::test::WaitUntil;

const DBVERSION kVersion{4, 2, 0, 0, false};

// Builds a message with fixed fields, so that a test can check that they arrive unchanged; only
// the text differs.
SPara Message(const std::wstring& text)
{
    SPara para;
    para.serverDisplayName = L"Studio@LOCALHOST";
    para.received = 1700000000;
    para.message = text;
    para.sender = L"Administrator";
    return para;
}

// Records the messages it gets, in a log shared with other receivers.
class CRecordingReceiver : public IVMessageReceiver
{
public:
    // The log is held by reference and must outlive the receiver. The last two arguments fix what
    // the receiver answers when asked whether it is visible and whether it wants an item.
    CRecordingReceiver(std::string name, std::vector<std::string>& log, bool visible = true, bool wants = true)
        : m_name(std::move(name)), m_log(log), m_visible(visible), m_wants(wants)
    {
    }

    // This answer decides during the idle pass whether OnMessageReceived is called for the item.
    bool OnNotification(const std::uint16_t&, const SPara&) override { return m_wants; }
    bool IsVisible() override { return m_visible; }
    void OnMessageReceived(const std::uint16_t& serverId, const SPara& item) override
    {
        // Writes name, server id and text, for example "a:7:hello". The text is narrowed character
        // by character, which suits the ASCII texts used here.
        m_log.push_back(m_name + ":" + std::to_string(serverId) + ":" +
                        std::string(item.message.begin(), item.message.end()));
        m_last = item;
    }

    SPara m_last;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_visible;
    bool m_wants;
};

// The message distributor, recording the worker's thread name.
class CTestDistributor : public CVQZServerMessageReceiverDistributor
{
public:
    explicit CTestDistributor(std::uint16_t serverId) : CVQZServerMessageReceiverDistributor(serverId, kVersion) {}

    // The worker calls this before it passes a batch on, which makes it the place to note the
    // worker's thread name and count the questions; the decision stays with the base class.
    bool HasActiveReceivers(const SPara& item) override
    {
        if (m_workerName.empty())
            m_workerName = kez::utils::GetThreadName(GetCurrentThreadId());
        // Counted after the name is stored: a test that has seen the count rise may read the name.
        ++m_asked;
        return CVQZServerMessageReceiverDistributor::HasActiveReceivers(item);
    }

    std::string m_workerName;
    std::atomic<int> m_asked{0};
};

// Waits until the worker has moved everything out of the input queue.
bool WaitForWorker(CTestDistributor& distributor, int asked)
{
    // An empty input queue alone is not enough, as it is also empty before the worker has judged
    // what it took. The count covers the distributor's whole life, so a later wait needs a higher
    // number.
    return WaitUntil([&] { return distributor.GetInputQueueSize() == 0 && distributor.m_asked >= asked; });
}

TEST(QueueTest, ReadingAnEmptyQueueThrows)
{
    KezUtilities::Queue<int> queue;
    EXPECT_THROW(queue.Front(), KezUtilities::Queue<int>::ReadEmptyQueue);
    EXPECT_THROW(queue.Pop(), KezUtilities::Queue<int>::ReadEmptyQueue);
    // Catching std::exception shows that the queue's own exception type derives from it and
    // carries a text.
    try {
        queue.Pop();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "read empty queue");
    }
    queue.Append(1);
    queue.Append(2);
    EXPECT_EQ(queue.Front(), 1);
    // Removes the 1, so the items leave in the order they were appended.
    queue.Pop();
    EXPECT_EQ(queue.Front(), 2);
    EXPECT_EQ(queue.Size(), 1u);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(DistributorFrameworkTest, TheWorkerStartsWithTheFirstNotificationUnderItsName)
{
    CTestDistributor distributor(7);
    // Constructing the distributor starts no thread.
    EXPECT_FALSE(distributor.HasWorkerThread());
    // The name ends in the server id and is known before the thread exists.
    EXPECT_EQ(distributor.GetThreadName(), "DispServerMssgRecvDist-7");
    std::vector<std::string> log;
    CRecordingReceiver receiver("a", log);
    ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, true));
    ASSERT_TRUE(distributor.AddNotification(Message(L"hello")));
    EXPECT_TRUE(distributor.HasWorkerThread());
    ASSERT_TRUE(WaitForWorker(distributor, 1));
    // The worker asks about receivers before it moves the item on.
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 1u; }));
    EXPECT_EQ(distributor.m_workerName, "DispServerMssgRecvDist-7");
    // The single item is delivered and nothing is left, so no further pass is asked for.
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(0));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(receiver.m_last.message, L"hello");
    EXPECT_EQ(receiver.m_last.received, 1700000000);
    EXPECT_EQ(receiver.m_last.serverDisplayName, L"Studio@LOCALHOST");
    // The receiver is destroyed before the distributor, as it was declared later, and must not
    // stay registered.
    distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
}

TEST(DistributorFrameworkTest, ABatchWithoutActiveReceiversNeverReachesTheOutputQueue)
{
    CTestDistributor distributor(7);
    std::vector<std::string> log;
    CRecordingReceiver receiver("a", log);
    // The third argument registers the receiver as inactive: it is in the set but does not make
    // the worker keep items.
    ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, false));
    ASSERT_TRUE(distributor.AddNotification(Message(L"one")));
    ASSERT_TRUE(WaitForWorker(distributor, 1));
    EXPECT_EQ(distributor.GetOutputQueueSize(), 0u);
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(0));
    EXPECT_TRUE(log.empty());
    distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
}

TEST(DistributorFrameworkTest, EachIdlePassDeliversOneItemInOrder)
{
    CTestDistributor distributor(7);
    std::vector<std::string> log;
    CRecordingReceiver receiver("a", log);
    ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, true));
    for (const wchar_t* text : {L"1", L"2", L"3"})
        ASSERT_TRUE(distributor.AddNotification(Message(text)));
    // The passes start only when all three items have arrived; otherwise their return values would
    // depend on the worker's speed.
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 3; }));

    // True means that items remain: after 1 and 2 there is more, after 3 there is not, and a pass
    // on an empty queue also gives false.
    EXPECT_TRUE(distributor.ProcessOneNotificationOnIdle(0));
    EXPECT_EQ(log, (std::vector<std::string>{"a:7:1"}));
    EXPECT_TRUE(distributor.ProcessOneNotificationOnIdle(1));
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(2));
    EXPECT_EQ(log, (std::vector<std::string>{"a:7:1", "a:7:2", "a:7:3"}));
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(3));
    distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
}

TEST(DistributorFrameworkTest, ABatchThatReachesTheOutputQueueWakesTheMainWindowOnce)
{
    // The idle pass that takes the items runs only after a message: without one an item that
    // arrives while the program waits for input would wait for the next key or mouse move.
    auto target = std::make_shared<kez::test::RecordingWindowTarget>();
    HWND main = kez::win::CreateWindowHandle(target);
    // The main window is shared by the whole program, so the previous one is kept and put back at
    // the end.
    const HWND previous = CKezDbServers::GetMainWindow();
    CKezDbServers::SetMainWindow(main);
    {
        // The inner block destroys the distributor, and with it the worker that posts to the
        // window, before the window goes away.
        CTestDistributor distributor(7);
        std::vector<std::string> log;
        CRecordingReceiver receiver("a", log);
        ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, false));
        ASSERT_TRUE(distributor.AddNotification(Message(L"unwanted")));
        ASSERT_TRUE(WaitForWorker(distributor, 1));
        // A batch dropped for want of active receivers must not wake the window.
        EXPECT_EQ(target->PendingCount(), 0u);

        // AddReceiver refuses a receiver that is already registered, so it is removed first and
        // added again as active.
        distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
        ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, true));
        ASSERT_TRUE(distributor.AddNotification(Message(L"wanted")));
        ASSERT_TRUE(WaitUntil([&] { return target->PendingCount() != 0; }));
        // The item must already be in the output queue when the message arrives, or the idle pass
        // it sets off would find nothing.
        ASSERT_EQ(distributor.GetOutputQueueSize(), 1u);
        const std::vector<MSG> pending = target->Pending();
        ASSERT_EQ(pending.size(), 1u);
        // WM_NULL asks for no action; it merely gets the message loop running.
        EXPECT_EQ(pending[0].message, static_cast<UINT>(WM_NULL));
        EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(0));
        EXPECT_EQ(log, (std::vector<std::string>{"a:7:wanted"}));
        distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
    }
    CKezDbServers::SetMainWindow(previous);
    kez::win::DestroyWindowHandle(main);
}

TEST(DistributorFrameworkTest, VisibleReceiversAreCalledBeforeHiddenOnes)
{
    CTestDistributor distributor(7);
    std::vector<std::string> log;
    // An array keeps the hidden receiver first in the set's address order.
    CRecordingReceiver receivers[2] = {{"hidden", log, false}, {"visible", log, true}};
    IVUpdateDistributor* set = distributor.GetReceiverSet();
    for (CRecordingReceiver& receiver : receivers)
        ASSERT_TRUE(distributor.AddReceiver(set, &receiver, true));
    ASSERT_TRUE(distributor.AddNotification(Message(L"m")));
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 1; }));
    distributor.ProcessOneNotificationOnIdle(0);
    // The visible receiver comes first although the set holds it second.
    EXPECT_EQ(log, (std::vector<std::string>{"visible:7:m", "hidden:7:m"}));
    for (CRecordingReceiver& receiver : receivers)
        distributor.RemoveReceiver(set, &receiver);
}

TEST(DistributorFrameworkTest, AnItemNobodyWantsIsDroppedAndOnlyWillingReceiversAreCalled)
{
    CTestDistributor distributor(7);
    std::vector<std::string> log;
    // Visible and registered as active, but it declines each item when asked.
    CRecordingReceiver unwilling("no", log, true, false);
    IVUpdateDistributor* set = distributor.GetReceiverSet();
    ASSERT_TRUE(distributor.AddReceiver(set, &unwilling, true));
    ASSERT_TRUE(distributor.AddNotification(Message(L"x")));
    // The worker looks only at whether a receiver is active, so the item still gets this far; the
    // receiver is asked in the idle pass.
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 1; }));
    // The pass takes the item out although nobody wants it, so it cannot block those behind it.
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(0));
    EXPECT_EQ(distributor.GetOutputQueueSize(), 0u);
    EXPECT_TRUE(log.empty());

    CRecordingReceiver willing("yes", log);
    ASSERT_TRUE(distributor.AddReceiver(set, &willing, true));
    ASSERT_TRUE(distributor.AddNotification(Message(L"y")));
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 1; }));
    distributor.ProcessOneNotificationOnIdle(0);
    // The unwilling receiver is still registered here, but gets no call.
    EXPECT_EQ(log, (std::vector<std::string>{"yes:7:y"}));
    distributor.RemoveReceiver(set, &unwilling);
    distributor.RemoveReceiver(set, &willing);
}

TEST(DistributorFrameworkTest, RemovingTheLastActiveReceiverEmptiesTheOutputQueue)
{
    CTestDistributor distributor(7);
    std::vector<std::string> log;
    CRecordingReceiver receiver("a", log);
    IVUpdateDistributor* set = distributor.GetReceiverSet();
    ASSERT_TRUE(distributor.AddReceiver(set, &receiver, true));
    ASSERT_TRUE(distributor.AddNotification(Message(L"1")));
    ASSERT_TRUE(distributor.AddNotification(Message(L"2")));
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 2; }));
    // A value that the call cannot give by chance, so that the 0 below is known to have been
    // written.
    std::size_t active = 99;
    // The two waiting items no longer have a receiver to go to and are thrown away with the
    // removal.
    ASSERT_TRUE(distributor.RemoveReceiver(set, &receiver, &active));
    EXPECT_EQ(active, 0u);
    EXPECT_EQ(distributor.GetOutputQueueSize(), 0u);
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(0));
    EXPECT_TRUE(log.empty());
}

TEST(DistributorFrameworkTest, RegistrationRules)
{
    std::vector<std::string> log;
    CRecordingReceiver receiver("a", log);
    {
        CTestDistributor distributor(7);
        IVUpdateDistributor* set = distributor.GetReceiverSet();
        std::size_t active = 0;
        EXPECT_TRUE(distributor.AddReceiver(set, &receiver, true, &active));
        EXPECT_EQ(active, 1u);
        // A second registration is refused, but the number of active receivers is still reported.
        EXPECT_FALSE(distributor.AddReceiver(set, &receiver, true, &active));
        EXPECT_EQ(active, 1u);
        EXPECT_EQ(set->GetNumberOfReceivers(), 1u);
        EXPECT_TRUE(distributor.RemoveReceiver(set, &receiver));
        // Removing a receiver that is not registered gives false and does no harm.
        EXPECT_FALSE(distributor.RemoveReceiver(set, &receiver));
        // Never started: nothing to stop.
        EXPECT_FALSE(distributor.HasWorkerThread());
    }
    // With server id 0 the distributor registers nobody.
    CTestDistributor none(0);
    std::size_t untouched = 42;
    EXPECT_FALSE(none.AddReceiver(none.GetReceiverSet(), &receiver, true, &untouched));
    // Unlike the refused duplicate above, this refusal leaves the count as it was.
    EXPECT_EQ(untouched, 42u);
    EXPECT_EQ(none.GetReceiverSet()->GetNumberOfReceivers(), 0u);
    EXPECT_FALSE(none.RemoveReceiver(none.GetReceiverSet(), &receiver));
}

TEST(DistributorFrameworkTest, AReceiverMayUnregisterItselfWhileItIsCalled)
{
    CTestDistributor distributor(7);
    IVUpdateDistributor* set = distributor.GetReceiverSet();
    struct CLeaving : public IVMessageReceiver
    {
        CTestDistributor* distributor = nullptr;
        int calls = 0;
        bool OnNotification(const std::uint16_t&, const SPara&) override { return true; }
        void OnMessageReceived(const std::uint16_t&, const SPara&) override
        {
            ++calls;
            // Runs inside the idle pass on the same thread, so the removal must work while that
            // pass is still under way. As this was the last active receiver, it also empties the
            // output queue.
            distributor->RemoveReceiver(distributor->GetReceiverSet(), this);
        }
    } leaving;
    leaving.distributor = &distributor;
    ASSERT_TRUE(distributor.AddReceiver(set, &leaving, true));
    ASSERT_TRUE(distributor.AddNotification(Message(L"1")));
    ASSERT_TRUE(distributor.AddNotification(Message(L"2")));
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 2; }));
    // The answer was noted before the handler emptied the queue.
    EXPECT_TRUE(distributor.ProcessOneNotificationOnIdle(0));
    // The second message was dropped with the removal and is never delivered.
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(distributor.GetOutputQueueSize(), 0u);
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(1));
}

TEST(DistributorFrameworkTest, DestroyingWhileNotificationsFlowStopsTheWorkerAndLosesNothingElse)
{
    // Repeated because the moment at which the worker is stopped differs from run to run.
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> log;
        // Created before the distributor and still registered when that is destroyed, so it has to
        // outlive it.
        CRecordingReceiver receiver("a", log);
        auto distributor = std::make_unique<CTestDistributor>(7);
        ASSERT_TRUE(distributor->AddReceiver(distributor->GetReceiverSet(), &receiver, true));
        std::atomic<bool> go{true};
        std::atomic<int> added{0};
        // Stands in for the server's callback thread, which adds items while this thread delivers
        // them.
        std::thread callback([&] {
            while (go.load()) {
                if (distributor->AddNotification(Message(L"flow")))
                    ++added;
            }
        });
        // Makes sure that the worker is busy before delivery starts.
        ASSERT_TRUE(WaitUntil([&] { return added.load() > 100; }));
        // The idle pass never waits: while the worker appends it is told to come back.
        ASSERT_TRUE(WaitUntil([&] {
            // The return value is not needed: a pass that could not get at the queue is simply
            // repeated. Receivers are called on this thread, so the log can be read here without a
            // lock.
            distributor->ProcessOneNotificationOnIdle(0);
            return log.size() >= 3;
        }));
        // The adding thread uses the distributor and must have ended before it is destroyed.
        go = false;
        callback.join();
        // Items may still be waiting in either queue; destruction has to stop the worker all the
        // same and return.
        distributor.reset();
    }
}

TEST(DistributorFrameworkTest, AnIdlePassNeverWaitsForTheOutputQueue)
{
    CTestDistributor distributor(7);
    IVUpdateDistributor* set = distributor.GetReceiverSet();
    // Holds the output queue from inside its handler until released.
    struct CHolding : public IVMessageReceiver
    {
        // One flag tells the test that the handler has been entered, the other lets the handler go
        // on.
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        int calls = 0;
        bool OnNotification(const std::uint16_t&, const SPara&) override { return true; }
        void OnMessageReceived(const std::uint16_t&, const SPara&) override
        {
            // Counted before the flag is set, so the test may read the count once it has seen the
            // flag.
            ++calls;
            inside = true;
            while (!release.load())
                std::this_thread::yield();
        }
    } holding;
    ASSERT_TRUE(distributor.AddReceiver(set, &holding, true));
    ASSERT_TRUE(distributor.AddNotification(Message(L"1")));
    ASSERT_TRUE(distributor.AddNotification(Message(L"2")));
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 2; }));
    // Runs on its own thread because the handler blocks this pass until it is released.
    std::thread first([&] { distributor.ProcessOneNotificationOnIdle(0); });
    ASSERT_TRUE(WaitUntil([&] { return holding.inside.load(); }));
    // Another pass while the queue is held: asked to come back, nothing delivered.
    EXPECT_TRUE(distributor.ProcessOneNotificationOnIdle(1));
    // Still only the call that is being held; the second item has not been touched.
    EXPECT_EQ(holding.calls, 1);
    holding.release = true;
    // The first pass must be over and the queue free again before the next one can deliver the
    // second item.
    first.join();
    EXPECT_FALSE(distributor.ProcessOneNotificationOnIdle(2));
    EXPECT_EQ(holding.calls, 2);
    distributor.RemoveReceiver(set, &holding);
}

} // namespace
