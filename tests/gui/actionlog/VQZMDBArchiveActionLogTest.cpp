/*
 * Checks which archive notifications become lines of text, and where those lines go. A recording
 * subclass replaces the clock and both outputs, so the cases run without real time or a visible
 * progress window. Each case puts the archive into a reporting state, feeds it the same entry
 * through OnNotify or OnRestore, and compares the recorded lines, the return values and the
 * notification count.
 */
#include "gui/actionlog/VQZMDBArchiveActionLog.h"

#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"
#include "gui/controls/TestKezDbManagerApp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kez::actionlog::test {
namespace {

class TestEntry : public CAFileNameBase
{
public:
    int GetARObjectType() const noexcept override { return eFileName; }
    const std::string& Name() const noexcept override { return m_name; }
    CUUID GetUuid() const noexcept override { return CUUID(); }
    std::uint16_t GetType() const noexcept override { return 3; }
    CUUID GetFolder() const noexcept override { return CUUID(); }

private:
    // UTF-8 bytes for "Bild ä.png"; the expected lines hold the wide character, so the conversion
    // is checked along with the text.
    std::string m_name = "Bild \xC3\xA4.png";
};

// Keeps the lines instead of showing them, on a clock the case sets.
class CRecordingArchive : public CVQZMDBArchiveActionLog
{
public:
    using CVQZMDBArchiveActionLog::CVQZMDBArchiveActionLog;

    std::int64_t now = 1000;
    // The number tells the output: 1 for the progress window, 2 for the action-log entry.
    std::vector<std::pair<std::uint32_t, std::wstring>> lines;

protected:
    std::int64_t Now() const override { return now; }
    void ShowLineInProgressWindow(const std::wstring& line) override { lines.emplace_back(1, line); }
    void ShowLineInEntry(const std::wstring& line) override { lines.emplace_back(2, line); }
};

class ArchiveActionLogTest : public kez::test::AppFixture
{
protected:
    // Has to stay ahead of archive, which is built with its address and destroyed before it.
    CActionLogWorkerArchiveDeleteRowFiles owner{SFilePathParts(L"/srv", L"studio.kza", true)};
    CRecordingArchive archive{&owner};
    TestEntry entry;
};

TEST_F(ArchiveActionLogTest, EntriesGetEveryTenthLineAtMostOnceASecond)
{
    archive.StartReportingEntries();
    EXPECT_EQ(archive.GetReportState(), CVQZMDBArchiveActionLog::eReportEntries);
    // The number of the notification, the clock then, and whether its line shows.
    const struct
    {
        // Each multiple of ten up to 50 needs a step of its own, because the calls made in between
        // are not checked for lines.
        int number;
        std::int64_t now;
        bool shown;
    } steps[] = {
        {1, 1000, true},  {2, 1005, false},  {9, 1005, false}, {10, 1000, false}, {11, 1009, false},
        {20, 1001, true}, {30, 1001, false}, {40, 1002, true}, {41, 1009, false}, {50, 1009, true},
    };
    int number = 0;
    for (const auto& step : steps) {
        // Sends the notifications between two steps on the previous step's clock: before step 20
        // these are 12 to 19, at 1009.
        while (number < step.number - 1) {
            ++number;
            ASSERT_TRUE(archive.OnNotify(&entry, CVDBArchive::eNotifyWriting));
        }
        ++number;
        archive.now = step.now;
        // Drops whatever the calls in between recorded, so the size below speaks for this one
        // notification.
        archive.lines.clear();
        EXPECT_TRUE(archive.OnNotify(&entry, CVDBArchive::eNotifyWriting));
        EXPECT_EQ(archive.lines.size(), step.shown ? 1u : 0u) << step.number;
        if (!archive.lines.empty()) {
            EXPECT_EQ(archive.lines.front().first, 2u);
            EXPECT_EQ(archive.lines.front().second, L"Writing - Object: Bild \u00E4.png");
        }
    }
    EXPECT_EQ(archive.GetNotificationCount(), 50u);
}

TEST_F(ArchiveActionLogTest, RestoresCarryTheRestoringPhaseUnlessAnEarlierOneIsFlagged)
{
    const struct
    {
        std::uint32_t flags;
        std::wstring line;
    } cases[] = {
        {0, L"Restoring - Object: Bild \u00E4.png"},
        {CVDBArchive::eNotifySkip, L"Restoring - Object: Bild \u00E4.png"},
        {CVDBArchive::eNotifyRestored, L"Restoring - Object: Bild \u00E4.png"},
        {CVDBArchive::eNotifyLoading, L"Loading - Object: Bild \u00E4.png"},
        {CVDBArchive::eNotifyBuildTree, L"Building tree - Object: Bild \u00E4.png"},
    };
    for (const auto& c : cases) {
        // The clock stands at 1000 for all cases, so a second call in one phase would show no
        // line. Going to progress and back to entries starts a new phase, which makes each case's
        // call a first one again.
        archive.StartReportingProgress();
        archive.StartReportingEntries();
        archive.lines.clear();
        EXPECT_EQ(archive.OnRestore(&entry, c.flags), 0u) << c.flags;
        ASSERT_EQ(archive.lines.size(), 1u);
        EXPECT_EQ(archive.lines.front().second, c.line);
    }
    // A flag without a phase text leaves the part before the dash empty.
    EXPECT_EQ(CVQZMDBArchiveActionLog::MakeLine(CVDBArchive::eNotifyFileData, &entry), L" - Object: Bild \u00E4.png");
}

TEST_F(ArchiveActionLogTest, TheProgressWindowGetsTheFirstLineOfEachPhase)
{
    // Nothing is reported before a phase starts: the restore question is answered with 1.
    EXPECT_EQ(archive.GetReportState(), CVQZMDBArchiveActionLog::eReportNone);
    EXPECT_TRUE(archive.OnNotify(&entry, CVDBArchive::eNotifyLoading));
    EXPECT_EQ(archive.OnRestore(&entry, 0), 1u);
    // Notifications outside a phase are accepted but not counted, so they can't shift which one is
    // the first or tenth later.
    EXPECT_EQ(archive.GetNotificationCount(), 0u);
    EXPECT_TRUE(archive.lines.empty());

    // The second round shows that HideProgress cleared the count: its first notification gets a
    // line again.
    for (int phase = 0; phase < 2; ++phase) {
        archive.lines.clear();
        archive.ShowProgress(L"Loading archive 'studio.kza'...", L"Loading...");
        EXPECT_EQ(archive.GetReportState(), CVQZMDBArchiveActionLog::eReportProgressWindow);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(archive.OnNotify(&entry, CVDBArchive::eNotifyLoading));
        // Without a shown progress window the tenth is not due either.
        EXPECT_EQ(archive.lines,
                  (std::vector<std::pair<std::uint32_t, std::wstring>>{{1, L"Loading - Object: Bild \u00E4.png"}}));
        // During a phase the answer is 0, unlike the 1 above; the lines were compared before this
        // call, so it can't disturb them.
        EXPECT_EQ(archive.OnRestore(&entry, 0), 0u);
        archive.HideProgress();
        EXPECT_EQ(archive.GetReportState(), CVQZMDBArchiveActionLog::eReportNone);
        EXPECT_EQ(archive.GetNotificationCount(), 0u);
    }
    // Reporting can also be started and stopped directly, without the calls that show and hide the
    // window.
    archive.StartReportingProgress();
    archive.StopReporting();
    EXPECT_EQ(archive.GetReportState(), CVQZMDBArchiveActionLog::eReportNone);
}

} // namespace
} // namespace kez::actionlog::test
