#include "base/abstractdata/VJobArchiveGetIcon.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveFinished.h"
#include "base/abstractdata/VJobUserData.h"
#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CCountedUserData : public CVJobUserData
{
public:
    explicit CCountedUserData(int& alive) : CVJobUserData(true), m_alive(alive) { ++m_alive; }
    ~CCountedUserData() override { --m_alive; }

private:
    int& m_alive;
};

const std::vector<SRequestedIcon>& Requests()
{
    static const std::vector<SRequestedIcon> s_requests = {
        {CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89"), 7, false},
        {CUUID("59DEE533-C6FB-4837-9841B0BF403E0C89"), 0xFFFF, true},
        {CUUID("69DEE533-C6FB-4837-9841B0BF403E0C89"), 1, true},
    };
    return s_requests;
}

TEST(VJobArchiveGetIcon, OneUuidAndTypeWordPerRequestInOrder)
{
    const SFilePathParts archive(L"/data", L"pack.kza", true);
    CVJobArchiveGetIcon job(Requests(), archive, nullptr, nullptr);
    EXPECT_EQ(job.m_uiJobType, 19u);
    EXPECT_EQ(job.m_Archive.GetFullPath(), L"/data/pack.kza");
    ASSERT_EQ(job.m_vecUuids.size(), 3u);
    const std::vector<std::uint32_t> words = {7u, 0x1FFFFu, 0x10001u};
    EXPECT_EQ(job.m_vecTypeWords, words);
    for (std::size_t i = 0; i < Requests().size(); ++i)
        EXPECT_EQ(job.m_vecUuids[i], Requests()[i].uuid);

    std::unique_ptr<CVJob> clone(job.Clone());
    auto* copy = dynamic_cast<CVJobArchiveGetIcon*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_vecUuids, job.m_vecUuids);
    EXPECT_EQ(copy->m_vecTypeWords, job.m_vecTypeWords);
    EXPECT_EQ(copy->m_Archive.GetFullPath(), job.m_Archive.GetFullPath());
}

TEST(VJobArchiveGetIcon, RunAloneReportsFinishedToTheReceiver)
{
    auto target = std::make_shared<kez::test::RecordingWindowTarget>();
    HWND hwnd = kez::win::CreateWindowHandle(target);
    ASSERT_NE(hwnd, nullptr);
    int alive = 0;
    auto* userData = new CCountedUserData(alive);
    CVJobArchiveGetIcon job(Requests(), SFilePathParts(L"/data", L"pack.kza", true), hwnd, userData);
    job.Run();
    ASSERT_EQ(target->PendingCount(), 1u);
    const MSG msg = target->Pending()[0];
    EXPECT_EQ(msg.message, KezAD::GetArchiveJobMessage());
    auto* message = reinterpret_cast<CVJobMessage*>(msg.wParam);
    EXPECT_EQ(message->m_uiJobType, 19u);
    EXPECT_EQ(message->m_uiMessageType, 0u);
    EXPECT_NE(dynamic_cast<CVJobMessageArchiveFinished*>(message), nullptr);
    // Never delivered: destroying the window deletes the message and the user data with it.
    kez::win::DestroyWindowHandle(hwnd);
    EXPECT_EQ(alive, 0);
}

} // namespace
