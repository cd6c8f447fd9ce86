/*
 * Checks cloning, message posting and the finished message of a job built on CVJobArchiveClonable,
 * with a minimal job type and a message type that keeps count of its live instances. The fixture
 * gives each test its own window handle over a recording target, where posted messages stay
 * pending and can be looked at. Ownership shows in the shared counter, which SetUp sets to zero
 * and which has to be zero again once TearDown has destroyed the window.
 */
#include "base/abstractdata/VJobArchiveClonable.h"

#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the messages alive, so a leak or a double delete shows.
int g_alive = 0;

class CCountedMessage : public CVJobMessage
{
public:
    CCountedMessage() : CVJobMessage(7, 1, nullptr) { ++g_alive; }
    ~CCountedMessage() override { --g_alive; }
};

class CTestJob : public CVJobArchiveClonable<CTestJob>
{
public:
    using CVJobArchiveClonable<CTestJob>::CVJobArchiveClonable;
    void Run() override { ++m_runs; }
    int m_runs = 0;
};

UINT JobMessageId()
{
    // A static local registers the message once, at the first call. Naming wParam as the owner is
    // what has an undelivered message deleted with its window.
    static const UINT id = kez::win::RegisterWindowMessageOwned<CVJobMessage>(
        L"CVJobArchiveClonableTest::m_stcuiMessage", kez::win::EParamOwner::WParam);
    return id;
}

class VJobArchiveClonableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_alive = 0;
        m_target = std::make_shared<kez::test::RecordingWindowTarget>();
        m_hwnd = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_hwnd, nullptr);
    }
    void TearDown() override
    {
        // Has to come before the count is checked, since messages still pending are deleted only
        // here.
        kez::win::DestroyWindowHandle(m_hwnd);
        EXPECT_EQ(g_alive, 0);
    }

    SFilePathParts m_archive;
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hwnd = nullptr;
};

TEST_F(VJobArchiveClonableTest, CloneKeepsTheKindAndTheSharedUserData)
{
    CTestJob job(m_archive, 42, m_hwnd);
    std::unique_ptr<CVJob> copy(job.Clone());
    // The cast gives null if Clone() made some other job type than the derived one.
    auto* typed = dynamic_cast<CTestJob*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_uiJobType, 42u);
    EXPECT_EQ(typed->m_hWndReceiver, m_hwnd);
    EXPECT_EQ(typed->m_pUserData, job.m_pUserData);
}

TEST_F(VJobArchiveClonableTest, PostedMessageBelongsToTheWindow)
{
    CTestJob job(m_archive, 42, m_hwnd);
    auto* message = new CCountedMessage;
    EXPECT_TRUE(job.PostMessage(JobMessageId(), message));
    ASSERT_EQ(m_target->PendingCount(), 1u);
    EXPECT_EQ(reinterpret_cast<CVJobMessage*>(m_target->Pending()[0].wParam), message);
    // Never delivered: the window's destruction deletes the owned message (TearDown checks).
}

TEST_F(VJobArchiveClonableTest, UndeliverableMessagesAreDeletedHere)
{
    struct SCase
    {
        const char* name;
        bool noReceiver;
        bool refuse;
        bool expected;
    };
    const SCase cases[] = {
        {"no receiver window", true, false, true},
        {"post refused", false, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestJob job(m_archive, 1, c.noReceiver ? nullptr : m_hwnd);
        if (c.refuse)
            m_target->FailNextPosts(1);
        // Without a receiver the call reports true although nothing is pending afterwards; a
        // refused post reports false. Either way the message is gone on return, not only at
        // TearDown.
        EXPECT_EQ(job.PostMessage(JobMessageId(), new CCountedMessage), c.expected);
        EXPECT_EQ(g_alive, 0);
        EXPECT_EQ(m_target->PendingCount(), 0u);
    }
}

TEST_F(VJobArchiveClonableTest, FinishedMessageCarriesTheJobType)
{
    CTestJob job(m_archive, 9, m_hwnd);
    std::unique_ptr<CVJobMessageFinished> finished(job.CreateFinishedMessage());
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->m_uiJobType, 9u);
    EXPECT_EQ(finished->m_uiMessageType, 0u);
}

} // namespace
