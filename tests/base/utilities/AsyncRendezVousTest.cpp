#include "base/utilities/AsyncRendezVous.h"

#include "ProbeThread.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using kez::test::RecordingWindowTarget;
using kez::test::WaitUntil;
using RendezVous::CAsyncRendezVous;
using RendezVous::CBaseThread;

constexpr UINT kDone = WM_APP + 7;
constexpr LPARAM kParam = 0x1234;

unsigned WaitForStop(void* record)
{
    WaitForSingleObject(static_cast<CBaseThread*>(record)->GetStopEvent(), INFINITE);
    return 0;
}

unsigned EndAtOnce(void*)
{
    return 0;
}

class AsyncRendezVousTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_target = std::make_shared<RecordingWindowTarget>();
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override { kez::win::DestroyWindowHandle(m_window); }

    bool Posted() const
    {
        return WaitUntil([&] { return m_target->PendingCount() == 1; });
    }

    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
};

TEST_F(AsyncRendezVousTest, PostsOneWhenAllEnded)
{
    CAsyncRendezVous rendezVous(kDone, m_window, kParam);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(rendezVous.AddThread(&EndAtOnce, true, 0, "Worker"));
    EXPECT_TRUE(rendezVous.WaitForAllThreads(INFINITE));
    ASSERT_TRUE(Posted());
    const MSG msg = m_target->Pending().front();
    EXPECT_EQ(msg.hwnd, m_window);
    EXPECT_EQ(msg.message, kDone);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, kParam);
    ASSERT_NE(rendezVous.GetHelper(), nullptr);
    EXPECT_EQ(rendezVous.GetHelper()->GetName(), "CAsyncRendezVousHelperThread");
}

TEST_F(AsyncRendezVousTest, AnExpiredTimeOutPostsZeroAndTheWorkersKeepRunning)
{
    CAsyncRendezVous rendezVous(kDone, nullptr, kParam);
    rendezVous.SetWindow(m_window);
    ASSERT_TRUE(rendezVous.AddThread(&WaitForStop, false, 0, "Waiter"));
    EXPECT_TRUE(rendezVous.WaitForAllThreads(20));
    ASSERT_TRUE(Posted());
    EXPECT_EQ(m_target->Pending().front().wParam, 0u);
    EXPECT_TRUE(rendezVous.IsThreadRunning(0));
}

TEST_F(AsyncRendezVousTest, AVanishedWindowGetsNothingAndDestructionWaitsForTheHelper)
{
    auto rendezVous = std::make_unique<CAsyncRendezVous>(kDone, m_window, kParam);
    ASSERT_TRUE(rendezVous->AddThread(&WaitForStop, true, 0, "Waiter"));
    EXPECT_TRUE(rendezVous->WaitForAllThreads(INFINITE));
    kez::win::DestroyWindowHandle(m_window);
    HANDLE helper = kez::win::DuplicateObjectHandle(rendezVous->GetHelper()->GetThreadHandle());
    rendezVous.reset();
    EXPECT_EQ(WaitForSingleObject(helper, 0), WAIT_OBJECT_0) << "the helper ended before the rendezvous went";
    EXPECT_EQ(m_target->Calls().size(), 0u);
    CloseHandle(helper);
}

TEST_F(AsyncRendezVousTest, AMessageSetBetweenRunsIsTheOnePosted)
{
    CAsyncRendezVous rendezVous(kDone, m_window, kParam);
    ASSERT_TRUE(rendezVous.AddThread(&EndAtOnce, true, 0, "Worker"));
    EXPECT_TRUE(rendezVous.WaitForAllThreads(INFINITE));
    rendezVous.WaitForHelper();
    EXPECT_EQ(rendezVous.GetHelper(), nullptr);
    rendezVous.RemoveAllThreads();
    rendezVous.SetMessage(kDone + 1);
    EXPECT_EQ(rendezVous.GetMessage(), kDone + 1);
    ASSERT_TRUE(rendezVous.AddThread(&EndAtOnce, true, 0, "Worker"));
    EXPECT_TRUE(rendezVous.WaitForAllThreads(INFINITE));
    ASSERT_TRUE(WaitUntil([&] { return m_target->PendingCount() == 2; }));
    EXPECT_EQ(m_target->Pending().front().message, kDone);
    EXPECT_EQ(m_target->Pending().back().message, kDone + 1);
}

} // namespace
