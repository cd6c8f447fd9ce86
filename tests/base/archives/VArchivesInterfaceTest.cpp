#include "ArchiveJobTestSupport.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveFinished.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/archives/VArchivesInterface.h"
#include "base/platform/win/Messages.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::CArchiveMessageWindow;
using kez::test::CCountedUserData;
using kez::test::CRunLog;
using kez::test::CVJobArchiveHeld;
using kez::test::Released;
using kez::test::SJobControl;

// A row that counts the rows alive.
class CCountedRow : public CRowFiles
{
public:
    CCountedRow() : CRowFiles(0, SNoColumns{}) { ++s_alive; }
    ~CCountedRow() override { --s_alive; }
    CCountedRow(const CCountedRow&) = delete;
    CCountedRow& operator=(const CCountedRow&) = delete;
    static inline int s_alive = 0;
};

class VArchivesInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kez::test::WriteTestArchive(m_dir / "a.kza"));
        ASSERT_TRUE(kez::test::WriteTestArchive(m_dir / "b.kza"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(Door().Shutdown());
        EXPECT_EQ(CCountedUserData::s_alive, 0);
    }

    static CVArchivesInterface& Door() { return *CVArchivesInterface::GetInstance(); }

    SFilePathParts A() const { return kez::test::PartsOf(m_dir / "a.kza"); }
    SFilePathParts B() const { return kez::test::PartsOf(m_dir / "b.kza"); }

    CVJobArchiveHeld Job(const SFilePathParts& archive, HWND hWnd, std::shared_ptr<SJobControl> control = Released(),
                         CVJobUserData* pUserData = nullptr, bool abortable = false, int loadLevel = 0)
    {
        return CVJobArchiveHeld(archive, 1, hWnd, pUserData, abortable, "job", std::move(control), m_log, loadLevel);
    }

    // Waits until the window has count finished messages pending.
    static bool FinishedPending(CArchiveMessageWindow& window, std::size_t count)
    {
        return kez::test::WaitUntil([&] {
            std::size_t n = 0;
            for (const MSG& msg : window.Target().Pending())
                if (reinterpret_cast<CVJobMessage*>(msg.wParam)->m_uiMessageType == 0)
                    ++n;
            return n >= count;
        });
    }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("door");
    CArchiveMessageWindow m_first;
    CArchiveMessageWindow m_second;
    std::shared_ptr<CRunLog> m_log = std::make_shared<CRunLog>();
};

TEST_F(VArchivesInterfaceTest, PostsWithTheRegisteredArchiveMessage)
{
    EXPECT_NE(CVArchivesInterface::m_stcuiMessage, 0u);
    EXPECT_EQ(CVArchivesInterface::m_stcuiMessage, KezAD::GetArchiveJobMessage());
}

TEST_F(VArchivesInterfaceTest, AJobWithoutAReceiverIsRefusedAndRecordsNothing)
{
    EXPECT_FALSE(Door().AddJob(nullptr));
    auto* pUserData = new CCountedUserData;
    CVJobArchiveHeld job = Job(A(), nullptr, Released(), pUserData);
    EXPECT_FALSE(Door().AddJob(&job));
    EXPECT_FALSE(Door().IsArchiveInUse(A()));
    EXPECT_FALSE(Door().IsArchiveOfWindow(A(), nullptr));
    // Nothing took the user data; no manager was needed.
    EXPECT_EQ(CCountedUserData::s_alive, 1);
    delete pUserData;
    EXPECT_FALSE(Door().RemoveJobsOfWindow(A(), m_first.Handle()));
    EXPECT_TRUE(m_log->Names().empty());
}

TEST_F(VArchivesInterfaceTest, RecordsTheArchivesEachWindowAskedFor)
{
    CVJobArchiveHeld first = Job(A(), m_first.Handle());
    CVJobArchiveHeld second = Job(A(), m_second.Handle());
    CVJobArchiveHeld other = Job(B(), m_second.Handle());
    ASSERT_TRUE(Door().AddJob(&first));
    ASSERT_TRUE(Door().AddJob(&second));
    ASSERT_TRUE(Door().AddJob(&other));
    ASSERT_TRUE(FinishedPending(m_first, 1));
    ASSERT_TRUE(FinishedPending(m_second, 2));

    struct Case
    {
        SFilePathParts archive;
        HWND hWnd;
        bool recorded;
    };
    SFilePathParts upper = A();
    upper.m_Name = L"A";
    const Case cases[] = {
        {A(), m_first.Handle(), true},  {A(), m_second.Handle(), true},   {B(), m_second.Handle(), true},
        {B(), m_first.Handle(), false}, {upper, m_first.Handle(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Door().IsArchiveOfWindow(c.archive, c.hWnd), c.recorded);
    EXPECT_TRUE(Door().IsArchiveInUse(A()));
    EXPECT_FALSE(Door().IsArchiveInUse(upper));
    // Each window hears only of its own jobs.
    EXPECT_EQ(m_first.DeliveredTypes(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(m_second.DeliveredTypes(), (std::vector<std::uint32_t>{0, 0}));
}

TEST_F(VArchivesInterfaceTest, ForgettingAnArchiveWithdrawsEveryWindowsJobsAndClosesIt)
{
    auto running = std::make_shared<SJobControl>();
    CVJobArchiveHeld first = Job(A(), m_first.Handle(), running, new CCountedUserData, true, 2);
    // Held too: whether it is deleted unrun or starts once the first is withdrawn, it is
    // withdrawn in turn and never heard of.
    CVJobArchiveHeld queued = Job(A(), m_second.Handle(), std::make_shared<SJobControl>(), new CCountedUserData, true);
    ASSERT_TRUE(Door().AddJob(&first));
    ASSERT_TRUE(running->WaitStarted());
    ASSERT_TRUE(Door().AddJob(&queued));
    EXPECT_TRUE(Door().IsArchiveBusy(A()));

    EXPECT_TRUE(Door().ForgetArchive(A()));
    ASSERT_TRUE(running->WaitEnded());
    EXPECT_TRUE(running->bStopped);
    EXPECT_FALSE(Door().IsArchiveInUse(A()));
    EXPECT_FALSE(Door().IsArchiveOfWindow(A(), m_first.Handle()));
    EXPECT_FALSE(Door().IsArchiveBusy(A()));
    EXPECT_TRUE(kez::test::WaitUntil([] { return CCountedUserData::s_alive == 0; }));
    // Progress of the first job's load may have come; no job's end.
    for (CArchiveMessageWindow* pWindow : {&m_first, &m_second})
        for (const auto& r : pWindow->Deliver())
            EXPECT_NE(r.messageType, 0u);
    m_first.Forget();

    // Closed: the next job loads the archive again.
    auto next = Released();
    CVJobArchiveHeld again = Job(A(), m_first.Handle(), next, nullptr, false, 1);
    ASSERT_TRUE(Door().AddJob(&again));
    ASSERT_TRUE(FinishedPending(m_first, 1));
    EXPECT_EQ(next->iLevelBefore, 0);
}

TEST_F(VArchivesInterfaceTest, AnArchiveIsBusyOnlyWhileAWindowsJobRuns)
{
    EXPECT_FALSE(Door().IsArchiveBusy(A()));
    auto running = std::make_shared<SJobControl>();
    CVJobArchiveHeld job = Job(A(), m_first.Handle(), running);
    ASSERT_TRUE(Door().AddJob(&job));
    ASSERT_TRUE(running->WaitStarted());
    EXPECT_TRUE(Door().IsArchiveBusy(A()));
    EXPECT_FALSE(Door().IsArchiveBusy(B()));
    running->Release();
    ASSERT_TRUE(FinishedPending(m_first, 1));
    EXPECT_TRUE(kez::test::WaitUntil([this] { return !Door().IsArchiveBusy(A()); }));
}

TEST_F(VArchivesInterfaceTest, AfterShutdownTheNextJobStartsAFreshManager)
{
    auto running = std::make_shared<SJobControl>();
    CVJobArchiveHeld job = Job(A(), m_first.Handle(), running, new CCountedUserData, false, 2);
    ASSERT_TRUE(Door().AddJob(&job));
    ASSERT_TRUE(running->WaitStarted());
    EXPECT_EQ(running->iLevelAfter, 2);

    // The running job is stopped and waited for.
    EXPECT_TRUE(Door().Shutdown());
    EXPECT_TRUE(running->bStopped);
    ASSERT_TRUE(FinishedPending(m_first, 1));
    const auto received = m_first.Deliver();
    EXPECT_EQ(received.back().status, 2u);
    EXPECT_FALSE(Door().IsArchiveInUse(A()));
    EXPECT_FALSE(Door().RemoveJobsOfWindow(A(), m_first.Handle()));
    EXPECT_EQ(CCountedUserData::s_alive, 0);

    auto next = Released();
    CVJobArchiveHeld again = Job(A(), m_first.Handle(), next, nullptr, false, 2);
    ASSERT_TRUE(Door().AddJob(&again));
    ASSERT_TRUE(FinishedPending(m_first, 1));
    EXPECT_EQ(next->iLevelBefore, 0);
    EXPECT_TRUE(Door().IsArchiveOfWindow(A(), m_first.Handle()));
}

TEST_F(VArchivesInterfaceTest, DiscardingPendingMessagesDeletesThemWithTheirRows)
{
    const UINT id = CVArchivesInterface::m_stcuiMessage;
    auto* pContent = new CVJobMessageArchiveGotContent(8, A(), nullptr);
    pContent->m_vecRows = {new CCountedRow, new CCountedRow};
    auto* pFinished = new CVJobMessageArchiveFinished(8, A(), new CCountedUserData);
    ASSERT_TRUE(PostMessageW(m_first.Handle(), id, reinterpret_cast<WPARAM>(pContent), 0));
    ASSERT_TRUE(
        PostMessageW(m_first.Handle(), id, reinterpret_cast<WPARAM>(static_cast<CVJobMessageFinished*>(pFinished)), 0));
    ASSERT_TRUE(PostMessageW(m_first.Handle(), id + 1, 0, 0));
    auto* pOther = new CVJobMessageArchiveGotContent(8, A(), nullptr);
    pOther->m_vecRows = {new CCountedRow};
    ASSERT_TRUE(PostMessageW(m_second.Handle(), id, reinterpret_cast<WPARAM>(pOther), 0));
    EXPECT_EQ(CCountedRow::s_alive, 3);

    CVArchivesInterface::DiscardPendingMessages(m_first.Handle());
    EXPECT_EQ(CCountedRow::s_alive, 1);
    EXPECT_EQ(CCountedUserData::s_alive, 0);
    ASSERT_EQ(m_first.Target().PendingCount(), 1u);
    EXPECT_EQ(m_first.Target().Pending()[0].message, id + 1);
    EXPECT_EQ(m_second.Target().PendingCount(), 1u);
    CVArchivesInterface::DiscardPendingMessages(nullptr);

    // A window destroyed with a batch pending takes its rows along too.
    m_second.Destroy();
    EXPECT_EQ(CCountedRow::s_alive, 0);
}

} // namespace
