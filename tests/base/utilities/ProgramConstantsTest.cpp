/*
 * Checks constant ids and system names, and the handing over of log messages to a window. Names
 * are compared with what KezSingles returns for the same machine and user. In the distributor
 * tests a heap-allocated message travels as a pointer in wParam to the window's handler, which
 * deletes it; a shared counter of living messages shows whether each one was freed exactly once.
 */
#include "base/utilities/ProgramConstants.h"

#include "base/platform/singles/SystemNames.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/LogMessageBase.h"
#include "base/utilities/VMyLogMessageDistributor.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(ProgramConstantsTest, ApplicationIdsKeepTheirStoredTexts)
{
    struct Case
    {
        const CUUID& id;
        const char* text;
    };
    const Case cases[] = {
        {kez::utils::GetDeployTaskApplicationId(), "49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {kez::utils::GetTavikCleanupApplicationId(), "2E79C5CD-D4BE-47F9-B479E38C2C529587"},
        {kez::utils::GetShutdownTaskApplicationId(), "6B9908E9-BE7B-46C8-99ECC3A6748CB2D4"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.id.IsNull()) << c.text;
        EXPECT_EQ(c.id.ToString(), c.text);
    }
}

TEST(ProgramConstantsTest, NamesAreFilledOnceWithTheSystemsNames)
{
    std::vector<std::thread> readers;
    // The four threads may race for the first call that fills the name. They count mismatches
    // atomically, and the result is judged after all are joined.
    std::atomic<int> mismatches{0};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            if (GetLocalComputerName() != KezSingles::GetLocalComputerName())
                ++mismatches;
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Equal addresses show that one stored object is returned by reference, not a fresh copy.
    EXPECT_EQ(&GetLocalComputerName(), &GetLocalComputerName());
    EXPECT_EQ(GetLocalComputerNameStd(), KezSingles::GetLocalComputerName());
    EXPECT_EQ(GetLocalUserName(), KezSingles::GetLogonUserName());
    // 15 characters is the longest NetBIOS computer name.
    EXPECT_LE(GetLocalComputerName().size(), 15u);
}

// Raises the shared counter while it lives. Clones use the same counter, so it must outlive all of
// them.
class CountedMessage : public CVLogMessageBase
{
public:
    explicit CountedMessage(std::atomic<int>& alive) : m_alive(alive) { ++m_alive; }
    ~CountedMessage() override { --m_alive; }
    CVLogMessageBase* Clone() const override { return new CountedMessage(m_alive); }

private:
    std::atomic<int>& m_alive;
};

TEST(LogMessageDistributorTest, MessageNumberIsTheRegisteredOne)
{
    EXPECT_EQ(CVMyLogMessageDistributor::m_stcuiLogMessage,
              RegisterWindowMessageW(L"CVMyLogMessageDistributor::m_stcuiLogMessage"));
    // Registered window messages lie from 0xC000 to 0xFFFF; a failed registration would give 0.
    EXPECT_GE(CVMyLogMessageDistributor::m_stcuiLogMessage, 0xC000u);
}

TEST(LogMessageDistributorTest, DeliversTheObjectAsFirstParameter)
{
    std::atomic<int> alive{0};
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([](const MSG& msg) {
        // The receiver owns the message, so the handler has to delete it.
        delete reinterpret_cast<CVLogMessageBase*>(msg.wParam);
        return LRESULT{0};
    });
    HWND window = kez::win::CreateWindowHandle(target);
    CVMyLogMessageDistributor distributor(window);
    // Delivery goes through the clone, which must therefore post to the same window as the
    // distributor it came from.
    std::unique_ptr<CVLogMessageDistributor> clone(distributor.Clone());
    EXPECT_TRUE(clone->Distribute(new CountedMessage(alive)));
    target->DeliverAll();
    ASSERT_EQ(target->Delivered().size(), 1u);
    EXPECT_EQ(target->Delivered()[0].message, CVMyLogMessageDistributor::m_stcuiLogMessage);
    EXPECT_EQ(alive.load(), 0);
    kez::win::DestroyWindowHandle(window);
}

TEST(LogMessageDistributorTest, RetriesAFullQueueOfAnotherThreadThenDeletes)
{
    std::atomic<int> alive{0};
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([](const MSG& msg) {
        delete reinterpret_cast<CVLogMessageBase*>(msg.wParam);
        return LRESULT{0};
    });
    // The window belongs to a thread id other than the caller's, so posting to it counts as
    // crossing threads.
    HWND window = kez::win::CreateWindowHandle(target, GetCurrentThreadId() + 1000);
    CVMyLogMessageDistributor distributor(window);
    // Just the first post fails; Distribute has to try again and still return true.
    target->FailNextPosts(1);
    EXPECT_TRUE(distributor.Distribute(new CountedMessage(alive)));
    target->DeliverAll();
    EXPECT_EQ(alive.load(), 0);

    kez::win::DestroyWindowHandle(window);
    // With the window gone nobody can receive the message, so Distribute returns false and deletes
    // it itself. The caller must not free it in either case.
    EXPECT_FALSE(distributor.Distribute(new CountedMessage(alive)));
    EXPECT_EQ(alive.load(), 0);
}

} // namespace
