/*
 * Queues icon jobs for an archive and checks, on a recording window, which job messages arrive and
 * which are dropped when the frame ends. The window keeps its messages pending, so the tests can
 * look at them before anything handles them. The archives interface is one shared instance, which
 * is shut down after the tests run.
 */
#include "app/ArchiveIconJobs.h"
#include "app/ArchiveJobMessages.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobArchiveGetIcon.h"
#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/archives/VArchivesInterface.h"
#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ArchiveJobSeamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_target = std::make_shared<kez::test::RecordingWindowTarget>();
        m_hWnd = kez::win::CreateWindowHandle(m_target);
    }
    // The interface is shut down while the window its jobs report to still exists.
    void TearDown() override
    {
        CVArchivesInterface::GetInstance()->Shutdown();
        kez::win::DestroyWindowHandle(m_hWnd);
    }

    // Waits for a job message of type 0. Looking at the pending messages does not take them out,
    // so a later discard still finds them.
    bool FinishedPending() const
    {
        return kez::test::WaitUntil([this] {
            for (const MSG& msg : m_target->Pending())
                if (msg.message == KezAD::GetArchiveJobMessage() &&
                    reinterpret_cast<CVJobMessage*>(msg.wParam)->m_uiMessageType == 0)
                    return true;
            return false;
        });
    }

    SFilePathParts m_archive{L"/srv/archives", L"icons.kza", true};
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hWnd = nullptr;
};

TEST_F(ArchiveJobSeamsTest, IconJobsAreQueuedThroughTheDoor)
{
    CArchiveIconJobs jobs;
    // Without a window to report to, the job is refused and leaves no trace on the archive.
    EXPECT_FALSE(jobs.AddJob(CVJobArchiveGetIcon({}, m_archive, nullptr, nullptr)));
    EXPECT_FALSE(CVArchivesInterface::GetInstance()->IsArchiveInUse(m_archive));

    ASSERT_TRUE(jobs.AddJob(CVJobArchiveGetIcon({}, m_archive, m_hWnd, nullptr)));
    EXPECT_TRUE(CVArchivesInterface::GetInstance()->IsArchiveOfWindow(m_archive, m_hWnd));
    EXPECT_TRUE(FinishedPending());
}

TEST_F(ArchiveJobSeamsTest, TheFramesEndDropsWhatIsQueuedForTheDoorsWindows)
{
    CArchiveJobMessages messages;
    messages.DiscardPendingMessages(); // nothing known yet

    ASSERT_TRUE(CArchiveIconJobs().AddJob(CVJobArchiveGetIcon({}, m_archive, m_hWnd, nullptr)));
    ASSERT_TRUE(FinishedPending());
    // A message with content of its own, queued by hand; its pointer travels in the first
    // parameter, as with the messages of real jobs.
    auto* pContent = new CVJobMessageArchiveGotContent(8, m_archive, nullptr);
    ASSERT_TRUE(PostMessageW(m_hWnd, KezAD::GetArchiveJobMessage(), reinterpret_cast<WPARAM>(pContent), 0));
    // The neighbouring message number has to survive, which shows that the discard filters by
    // message and does not empty the whole queue.
    ASSERT_TRUE(PostMessageW(m_hWnd, KezAD::GetArchiveJobMessage() + 1, 0, 0));

    messages.DiscardPendingMessages();
    ASSERT_EQ(m_target->PendingCount(), 1u);
    EXPECT_EQ(m_target->Pending()[0].message, KezAD::GetArchiveJobMessage() + 1);
}

} // namespace
