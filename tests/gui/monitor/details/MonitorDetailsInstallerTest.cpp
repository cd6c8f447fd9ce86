/*
 * Checks that installing the monitor details connects two global seams, one for sessions and one
 * for server pages, to the same dialog, and that removing it brings the earlier page windows back.
 * A stub plays those earlier windows, so that its comparisons can be seen passing through the
 * newly installed object. The stub has to be registered before the install and unregistered before
 * it goes out of scope.
 */
#include "gui/monitor/details/MonitorDetailsInstaller.h"

#include "MonitorDetailsFixture.h"

namespace kez::monitor::test {
namespace {

// Server page windows installed before the details dialog: only its comparisons are asked.
class CEarlierPageWindows : public kez::properties::IServerPageWindows
{
public:
    bool IsMonitorDetailsAvailable() override { return false; }
    bool ShowMonitorDetails(std::uint16_t) override { return false; }
    kez::properties::IServerComparison* GetServerComparison() override { return comparison; }
    kez::properties::ITavikComparison* GetTavikComparison() override { return tavik; }

    // Made-up non-null addresses, which the test only compares and never dereferences.
    kez::properties::IServerComparison* comparison = reinterpret_cast<kez::properties::IServerComparison*>(0x10);
    kez::properties::ITavikComparison* tavik = reinterpret_cast<kez::properties::ITavikComparison*>(0x20);
};

TEST_F(MonitorDetailsTest, InstalledSeamsOpenAndCloseTheDialogAndKeepTheEarlierComparisons)
{
    CEarlierPageWindows earlier;
    kez::properties::IServerPageWindows* before = kez::properties::SetServerPageWindows(&earlier);
    InstallMonitorDetails();

    kez::sessions::IMonitorDetailsWindows& sessions = kez::sessions::GetMonitorDetailsWindows();
    kez::properties::IServerPageWindows& page = kez::properties::GetServerPageWindows();
    EXPECT_TRUE(sessions.IsAvailable());
    EXPECT_TRUE(page.IsMonitorDetailsAvailable());
    EXPECT_EQ(page.GetServerComparison(), earlier.comparison);
    EXPECT_EQ(page.GetTavikComparison(), earlier.tavik);

    std::wstring notice = L"old";
    // No dialog is open for the server yet, so the call returns false. The notice starts as "old"
    // to prove that the call empties it.
    EXPECT_FALSE(sessions.Display(serverId, false, 0, &notice));
    EXPECT_EQ(notice, L"");
    EXPECT_TRUE(page.ShowMonitorDetails(serverId));
    CMonitorDetailsDialog* dialog = CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(serverId);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(sessions.Display(serverId, false, 0, &notice));
    EXPECT_EQ(CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(serverId), dialog);
    EXPECT_FALSE(page.ShowMonitorDetails(0));
    sessions.Close(serverId);
    EXPECT_EQ(CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(serverId), nullptr);

    RemoveMonitorDetails();
    EXPECT_FALSE(kez::sessions::GetMonitorDetailsWindows().IsAvailable());
    EXPECT_EQ(&kez::properties::GetServerPageWindows(), &earlier);
    // The stub is a local of this test, so the pointer saved at the start goes back before the
    // stub dies.
    kez::properties::SetServerPageWindows(before);
}

} // namespace
} // namespace kez::monitor::test
