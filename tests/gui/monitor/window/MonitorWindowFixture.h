/*
 * Opens a real servers frame for each test and swaps the overviews' source of server times for one
 * that follows the local clock. SetUp also fills three records; Open hands one of them to the
 * overviews host, and ViewOf and RectInHost ask the host what came of it. TearDown destroys the
 * window, puts the old source back and fails the test if an error report was recorded meanwhile.
 */
#pragma once

// A monitor servers window without servers, its overviews opened for records of the test's
// own; the restart case of the overviews reads fixed server times.

#include "MonitorRecords.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/monitor/window/MonitorOverviewFrame.h"
#include "gui/monitor/window/MonitorOverviewView.h"
#include "gui/monitor/window/MonitorOverviewsFrame.h"
#include "gui/monitor/window/MonitorServersFrame.h"
#include "gui/platform/ui/Resizable.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <memory>

namespace kez::monitor::test {

class MonitorWindowTest : public ::testing::Test
{
protected:
    // The server started 1,000 seconds ago by the local clock.
    static constexpr std::int64_t kUptime = 1000;

    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        // The source is static and outlives the fixture, so the replaced one is kept for TearDown.
        previousTimes =
            CMonitorOverviewView::SetServerTimesSource([](std::uint16_t, std::int64_t& start, std::int64_t& now) {
                now = std::time(nullptr);
                start = now - kUptime;
                return true;
            });
        frame = new CMonitorServersFrame;
        ASSERT_TRUE(frame->Create(CRect(0, 0, 400, 300), nullptr));
        frame->ShowWindow(SW_SHOW);
        host = frame->GetOverviews();
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return frame->GetWidget()->isVisible(); }));
        for (std::uint16_t id = 1; id <= 3; ++id) {
            // Ids start at 1 and indexes at 0: records[0] is server 1, "server1@render01".
            records.push_back(Disk(10000, 5000, 5000, 500, id, L"server" + std::to_wstring(id) + L"@render01"));
            records.back().nOverallState = 0;
        }
    }

    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow();
        CMonitorOverviewView::SetServerTimesSource(previousTimes);
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
            << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
    }

    CRect RectInHost(const CMonitorOverviewFrame& overview) const
    {
        return kez::ui::GetRectInAncestor(overview, *host);
    }

    // The host finds overviews by server id, so the ids in records must stay distinct. The index
    // must lie within records, 0 to 2 after SetUp.
    CMonitorOverviewFrame* Open(std::size_t index)
    {
        host->CreateOrActivateMonitorOverviewView(&records[index]);
        return host->FindOverview(records[index].nServerId);
    }

    CMonitorOverviewView* ViewOf(std::size_t index) const
    {
        CMonitorOverviewFrame* overview = host->FindOverview(records[index].nServerId);
        return overview ? overview->GetView() : nullptr;
    }

    CMonitorServersFrame* frame = nullptr;
    CMonitorOverviewsFrame* host = nullptr;
    // A deque leaves its elements in place on push_back, so an address that Open gave to the host
    // stays valid when a test appends records.
    std::deque<SServerMonitorData> records;
    CMonitorOverviewView::ServerTimes previousTimes;
};

} // namespace kez::monitor::test
