// The shutdown task's countdown and the server shutdown of the online sessions window.

#include "gui/sessions/OnlineUsersFixture.h"

#include "base/abstractdata/DBTask.h"
#include "base/platform/engineapi/NotificationSink.h"
#include "base/platform/win/Clock.h"
#include "base/utilities/RegistryUtility.h"
#include "gui/sessions/SessionsFrame.h"
#include "support/Wait.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>

namespace kez::sessions::test {
namespace {

// The main frame as the window asks it: answers as set and records the rest.
class FakeSessionsFrame : public ISessionsFrame
{
public:
    // Each question is recorded before it is answered, so a refused one is in the list too, for
    // example "Studio@LOCALHOST shutdown".
    bool CanLogOffOrShutdown(std::uint16_t, const std::wstring& name, bool shutdown, bool) override
    {
        asked.push_back(name + (shutdown ? L" shutdown" : L" logoff"));
        return allow;
    }
    bool LogOffServer(std::uint16_t) override { return false; }
    void DisconnectServer(CKezDbServer* server) override { disconnected.push_back(server); }
    bool LoginToServerFromData(const SPartnerLogin&) override { return false; }

    // Allows by default, so that only a test about refusal has to set it.
    bool allow = true;
    std::vector<std::wstring> asked;
    std::vector<CKezDbServer*> disconnected;
};

// What an engine session hears.
class RecordingSink : public kez::engine::INotificationSink
{
public:
    void OnChanged(std::int16_t, int, std::uint32_t) override {}
    void OnMessage(const std::string& text, const std::string& sender, bool fromServer) override
    {
        // The engine may call from another thread than the one that reads the messages.
        const std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(sender + ": " + text + (fromServer ? " (server)" : ""));
    }
    // The flag is atomic and so needs no lock, which lets a waiting loop poll it cheaply.
    void OnConnectionLost() override { lost = true; }

    // Returns a copy made under the lock, so the caller can search it while further messages
    // arrive.
    std::vector<std::string> Messages() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }

    mutable std::mutex mutex;
    std::vector<std::string> messages;
    std::atomic<bool> lost{false};
};

// Puts a fake main frame around any of the window fixtures, so that the same setup serves the
// administrator and the plain user.
template <typename Base> class WithFrame : public Base
{
protected:
    void SetUp() override
    {
        // The frame is registered before the base sets up and stays until the base has torn down,
        // so a window finds it for its whole life. The previous one must come back before this
        // fixture's member is destroyed.
        previous = SetSessionsFrame(&frame);
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        SetSessionsFrame(previous);
    }

    // Writes the shutdown task as the administrator's engine-side console would.
    void WriteTask(std::int64_t start, std::int64_t end, std::int32_t interval)
    {
        CDBTask task = CDlgOnlineUsers::MakeNewShutdownTask();
        // These settings only have to get through BuildShutdownTask. The end and the interval are
        // then overwritten with the exact values, which allows an end of 0 in a recurring task.
        const SShutdownTaskSettings settings{
            false, CDBTask::eTriggerModeRecurring, CDBTask::eIntervalUnitHours, 1, start, end, 3};
        ASSERT_TRUE(CDlgOnlineUsers::BuildShutdownTask(settings, task));
        task.EndDateTime = end;
        task.Interval = interval;
        // The fixed id under which the window and ReadTask look for the task.
        task.TaskID = CUUID(kTaskId);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(CDBTask::WriteTask(this->connection.get(), task, error)) << error.GetText();
    }

    FakeSessionsFrame frame;
    ISessionsFrame* previous = nullptr;
};

using ShutdownTest = WithFrame<OnlineUsersTest>;
using ShutdownAsPaulTest = WithFrame<OnlineUsersAsPaulTest>;

// Whole seconds since the epoch, taken from the clock of kez::win; the fraction is cut off.
std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(kez::win::CurrentClock().SystemNow().time_since_epoch())
        .count();
}

TEST_F(ShutdownTest, AScheduledTaskCountsDownAndAPastOneHasExpired)
{
    const std::int64_t now = Now();
    // An end of 0 means no end. The second task ran from two days ago until yesterday, so no
    // trigger is left for it.
    struct
    {
        const char* name;
        std::int64_t start, end;
        bool counting;
        COLORREF color;
    } const cases[] = {
        {"recurring forever from tomorrow", now + 86400, 0, true, CDlgOnlineUsers::kGreen},
        {"ended yesterday", now - 2 * 86400, now - 86400, false, CDlgOnlineUsers::kOrange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CDBTask old;
            old.TaskID = CUUID(kTaskId);
            CVDBRow row;
            CVDBConstants::DBERROR error;
            // The first pass finds no task and writes one. The second finds it under the same id
            // and changes only its times, using the row that ReadTask filled, so the interval
            // stays 3600.
            if (CDBTask::ReadTask(connection.get(), old, error, &row)) {
                old.StartDateTime = c.start;
                old.EndDateTime = c.end;
                ASSERT_TRUE(CDBTask::UpdateTask(connection.get(), old, &row, error)) << error.GetText();
            } else {
                WriteTask(c.start, c.end, 3600);
            }
        }
        CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
        ASSERT_NE(window, nullptr);
        const std::wstring text = window->GetControlText(CDlgOnlineUsers::IDC_ST_TASK_TEXT);
        EXPECT_EQ(window->IsCountdownRunning(), c.counting);
        EXPECT_EQ(window->GetTaskText().GetTextColor(), c.color);
        if (c.counting) {
            // rfind with position 0 can match only at the start, so this tests the beginning of
            // the text.
            EXPECT_EQ(text.rfind(L"Triggers in ", 0), 0u) << kez::utils::WideToUtf8(text);
            EXPECT_EQ(text.back(), L'.');
            EXPECT_NE(text.find(L" ("), std::wstring::npos);
            // Each tick writes the text again, a second further down.
            QTest::qWait(1100);
            // The tick is called directly, so the check does not hang on the timer's own timing.
            // The wait above is longer than a second, so the remaining time must differ.
            window->OnTimer(CDlgOnlineUsers::kCountdownTimer);
            EXPECT_NE(window->GetControlText(CDlgOnlineUsers::IDC_ST_TASK_TEXT), text);
        } else {
            EXPECT_EQ(text, L"Expired.");
        }
        window->DestroyWindow();
    }
}

TEST_F(ShutdownAsPaulTest, APlainUserIsRefusedBeforeAnythingIsAsked)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    // The handler is called directly, as the shutdown button would do it.
    window->OnOK();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"You cannot shutdown the server 'Studio@LOCALHOST',\nbecause you are not logged in "
                                 L"as an administrator.");
    EXPECT_EQ(boxes.Last().caption, L"Error");
    EXPECT_FALSE(window->GetOkButton().IsWindowEnabled());
    // The administrator check comes before the frame is asked; the refusal also disables the
    // button.
    EXPECT_TRUE(frame.asked.empty());
}

TEST_F(ShutdownTest, NoOrARefusingFrameLeaveTheServerRunning)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    window->RefreshList();
    // Remembered to show below that a canceled shutdown leaves the list filled.
    const std::size_t rows = window->GetList().GetRowCount();

    // A refusing frame ends the attempt without a word: it was asked once, and no box appeared.
    frame.allow = false;
    window->OnOK();
    EXPECT_EQ(frame.asked, (std::vector<std::wstring>{L"Studio@LOCALHOST shutdown"}));
    EXPECT_EQ(boxes.Count(), 0u);

    frame.allow = true;
    // The answer is queued first, because the box is answered while OnOK is still running.
    boxes.QueueAnswer(IDNO);
    window->OnOK();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Do you really want to shutdown the server 'Studio@LOCALHOST'?");
    // Both bits must be set, so that the second button, "No", is the default. Other bits of the
    // type are not checked.
    EXPECT_EQ(boxes.Last().type & (MB_YESNO | MB_DEFBUTTON2), static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(window->GetStatusBar()->GetText(1), L"Shutdown of server 'Studio@LOCALHOST' canceled.");
    EXPECT_TRUE(window->IsRefreshRunning());
    EXPECT_EQ(window->GetList().GetRowCount(), rows);
    EXPECT_TRUE(frame.disconnected.empty());
    CVDBConstants::DBERROR error;
    std::vector<kez::engine::SessionRecord> sessions;
    // The administrator's session still gets an answer, so the server is running.
    EXPECT_TRUE(engine->ListSessions(admin, sessions, error)) << error.GetText();
}

TEST_F(ShutdownTest, AShutdownTellsTheOtherSessionsWhichEndAndTheFrameDisconnects)
{
    kez::engine::SessionId other = 0;
    ASSERT_TRUE(Login("paul", kPaulPassword, other));
    RecordingSink sink;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetNotificationMask(other, 0x1u | 0x2u, error)) << error.GetText();
    // The mask and the sink must be in place before the shutdown starts, or its message would pass
    // unheard.
    engine->Subscribe(other, &sink);

    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    window->RefreshList();
    // Makes the empty list after the shutdown mean something.
    ASSERT_GT(window->GetList().GetRowCount(), 0u);
    boxes.QueueAnswer(IDYES);
    window->OnOK();

    EXPECT_EQ(window->GetStatusBar()->GetText(1), L"The server 'Studio@LOCALHOST' has been shutdown successfully.");
    EXPECT_EQ(window->GetList().GetRowCount(), 0u);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_RUNNING_SINCE), L"Running since: N/A");
    EXPECT_FALSE(window->IsRefreshRunning());
    // The frame is told once, with the very connection the window was opened on.
    EXPECT_EQ(frame.disconnected, (std::vector<CKezDbServer*>{connection.get()}));

    // The other session's end may be reported only after OnOK has returned, so the event loop runs
    // until the flag is set or the time is up.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return sink.lost.load(); }, 5000));
    const std::vector<std::string> heard = sink.Messages();
    // The text as OnMessage puts it together: the sender "Server", a colon, the message, and the
    // mark for a message from the server.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Server: Server shutdown in progress!!! (server)"), heard.end())
        << (heard.empty() ? std::string("nothing") : heard.front());
    // The sink is a local object, so the engine must let go of it before the test returns.
    engine->Unsubscribe(other);
}

TEST_F(ShutdownTest, AFailedShutdownRestoresNotificationsAndTheRefresh)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    // Taken before the attempt, to compare after the failure.
    const std::uint32_t mask = connection->GetReceiveNotification();
    // The console's session ends behind its back: the server refuses the call.
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(
        engine->DisconnectSession(admin, static_cast<kez::engine::SessionId>(connection->GetSessionID()), error))
        << error.GetText();
    boxes.QueueAnswer(IDYES);
    window->OnOK();

    const std::wstring failure = L"The server 'Studio@LOCALHOST' could NOT be shutdown.";
    EXPECT_EQ(window->GetStatusBar()->GetText(1), failure);
    // The question comes first, then the report of the failure.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, failure);
    EXPECT_EQ(boxes.Last().caption, L"Error");
    EXPECT_EQ(connection->GetReceiveNotification(), mask);
    EXPECT_TRUE(window->IsRefreshRunning());
    // The frame hears of a disconnection only after a shutdown that worked.
    EXPECT_TRUE(frame.disconnected.empty());
}

} // namespace
} // namespace kez::sessions::test
