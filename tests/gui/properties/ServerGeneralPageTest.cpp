/*
 * Opens the general property page of a server and checks what its controls show. Tests begin with
 * OpenPage, which builds a row for the server, opens a sheet on it and hands back the page. They
 * then read what the page loaded by itself, or drive it with made-up monitor samples and window
 * messages. Samples are written as raw bytes into the monitoring data, so their offsets must agree
 * with what the page reads.
 */
#include "gui/properties/DlgPropPageServerGeneral.h"

#include "PropertiesFixture.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/frame/PropertiesDispatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kez::properties::test {
namespace {

using ServerGeneralPage = CDlgPropPageServerGeneral;

// Shown by the page, whether or not the sheet is on the screen.
bool IsShown(const CWnd& control)
{
    // IsWindowVisible would also ask the parent windows and say no while the sheet is hidden, so
    // the control's own style bit is read.
    return (control.GetStyle() & WS_VISIBLE) != 0;
}

// The shift runs in 64 bits: 10000 MiB are 10,485,760,000 bytes, more than 32 bits can hold.
std::wstring MiB(std::int64_t mib)
{
    return KezUtilities::FormatByteSize(mib << 20);
}

// The type of the argument decides how many bytes are written, hence the explicit std::int32_t
// around literals. Offset plus size must stay within monitoringData.
template <class T> void Put(SServerMonitorData& data, std::size_t offset, T value)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&data.monitoringData) + offset, &value, sizeof value);
}

// A sample with the disk and memory figures in MiB.
SServerMonitorData Sample(std::int32_t diskTotal, std::int32_t diskFree, std::int32_t diskLimit,
                          std::int32_t memoryUsedPercent, std::int32_t quotedFree = -1)
{
    SServerMonitorData data(1, L"Studio@LOCALHOST", 1, L"localhost", true);
    // A negative quotedFree makes both free figures equal. Where they differ, the warning takes
    // its share from one and its amount from the other: 2400 quoted of 10000 gives 24.0%, 1400
    // free gives the MiB figure.
    Put(data, 28, quotedFree < 0 ? diskFree : quotedFree);
    Put(data, 32, diskTotal);
    Put(data, 36, diskFree);
    Put(data, 40, diskLimit);
    Put(data, 44, memoryUsedPercent);
    Put(data, 48, std::int32_t{1000});
    // With a total of 1000 one percent is 10, so 95% used leaves 50 free.
    Put(data, 52, std::int32_t{1000 - memoryUsedPercent * 10});
    return data;
}

class ServerGeneralPageTest : public PropertiesFixture
{
protected:
    // Returns null if the sheet did not open or its first page is of another type, so callers must
    // stop on null. The sheet gets a plain pointer to the row, which is why the fixture holds it.
    ServerGeneralPage* OpenPage()
    {
        serverRow = std::make_unique<CRowFiles>(serverId, kez::shell::ServerObjectUUID(), L"Studio", 0, 0, false);
        CDlgPropertySheet* sheet = OpenSheet({serverRow.get()}, {EPropertyPage::eServerGeneral});
        return sheet ? dynamic_cast<ServerGeneralPage*>(sheet->GetPage(0)) : nullptr;
    }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }

    std::unique_ptr<CRowFiles> serverRow;
};

TEST_F(ServerGeneralPageTest, LoadsTheServerAtItsFirstActivation)
{
    AddContainer(CUUID(), "show", 2);
    AddContainer(folder, "shots", 1);
    AddFile("a.scene", kTypeScene, 2048);
    AddFile("b.scene", kTypeScene, 1024);
    AddFile("c.scene", kTypeScene, 1024);
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);

    // The expected counts are asked from the server after the page has opened. Nothing is added in
    // between, so both must match; the lower bounds keep two zeros from passing.
    CVDBAdmin admin(connection.get());
    const int projects = admin.GetTotalFiles(2);
    const int folders = admin.GetTotalFiles(1);
    ASSERT_GE(projects, 1);
    ASSERT_GE(folders, 2);
    struct Field
    {
        const char* what;
        const CWnd& control;
        std::wstring shown;
    };
    // The size figure is multiplied by 1024 to get bytes, widened first so that a large total does
    // not overflow: 4 becomes 4096.
    const std::vector<Field> fields = {
        {"name", page->m_stName, CKezDbServerBase::GetDisplayName(connection.get())},
        {"type", page->m_stType, L"Localhost"},
        {"version", page->m_edVersion, kez::utils::Utf8ToWide(connection->GetServerVersion(false).ToString(true))},
        {"projects", page->m_stProjects, KezUtilities::FormatNumber(projects)},
        {"folders", page->m_stFolders, KezUtilities::FormatNumber(folders)},
        {"files", page->m_stFiles, KezUtilities::FormatNumber(3)},
        {"size", page->m_stSize, KezUtilities::FormatByteSize(std::int64_t{admin.GetTotalFileSize(0)} * 1024)},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(WindowText(f.control), f.shown);
    }
    // The times differ from run to run, so only the prefix is compared; rfind from position 0
    // matches nowhere else. N/A would follow the right prefix too and needs its own check.
    EXPECT_EQ(WindowText(page->m_stRunning).rfind(L"Running since: ", 0), 0u);
    EXPECT_EQ(WindowText(page->m_stStarted).rfind(L"Started at: ", 0), 0u);
    EXPECT_NE(WindowText(page->m_stStarted), L"Started at: N/A");
    EXPECT_GE(page->m_nRunningSeconds, 0);

    // The machine's disk and memory were read: every figure is shown.
    for (const CWnd* figure : {&page->m_stDiskTotal, &page->m_stDiskFree, &page->m_stDiskLimit, &page->m_stMemoryTotal,
                               &page->m_stMemoryFree})
        EXPECT_NE(WindowText(*figure), L"N/A");
    EXPECT_EQ(page->m_chartDisk.GetPointCount(), 2u);
    const auto* series = page->m_graphMemory.m_wndGraph.FindSeries(0);
    ASSERT_NE(series, nullptr);
    EXPECT_GT(series->GetNumberOfValues(), 0u);

    // A standalone server: no cluster group, no cluster lamp.
    for (UINT id : {ServerGeneralPage::IDC_ST_CLUSTER_GROUP, ServerGeneralPage::IDC_ST_PARTNER,
                    ServerGeneralPage::IDC_PB_PARTNER_PROPERTIES, ServerGeneralPage::IDC_ST_CLUSTER_LED_LABEL})
        EXPECT_FALSE(IsShown(*page->GetDlgItem(static_cast<int>(id)))) << id;
    EXPECT_FALSE(IsShown(page->m_ledCluster));
    EXPECT_EQ(page->m_ledHealth.GetColor(), static_cast<UINT>(CLed::eGreen));
}

// GetWindowRect gives screen coordinates for page and control alike, so the edges compare
// directly. Touching an edge is allowed.
TEST_F(ServerGeneralPageTest, ControlsOnTheRightStayInsideThePage)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CRect pageRect;
    page->GetWindowRect(&pageRect);
    for (UINT id :
         {ServerGeneralPage::IDC_LED_HEALTH, ServerGeneralPage::IDC_LED_DISK, ServerGeneralPage::IDC_LED_MEMORY,
          ServerGeneralPage::IDC_ST_HEALTH_LED_LABEL, ServerGeneralPage::IDC_PB_REFRESH,
          ServerGeneralPage::IDC_PB_MONITOR, ServerGeneralPage::IDC_ST_RUNNING, ServerGeneralPage::IDC_ED_VERSION,
          ServerGeneralPage::IDC_MEMORY_GRAPH}) {
        SCOPED_TRACE(id);
        CRect rect;
        page->GetDlgItem(static_cast<int>(id))->GetWindowRect(&rect);
        EXPECT_LE(rect.right, pageRect.right);
        EXPECT_GE(rect.left, pageRect.left);
    }
}

TEST_F(ServerGeneralPageTest, DiskAndMemoryLevelsColourLampsAndTexts)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // An empty text means that the warning must be hidden. Its blinking is then not compared, so
    // blinkMs is just 0 there.
    struct Case
    {
        const char* what;
        SServerMonitorData data;
        UINT diskColor, diskMode;
        std::wstring diskText;
        UINT blinkMs;
        COLORREF freePercentColor;
        COLORREF limitColor;
        UINT memoryColor;
        std::wstring memoryText;
    };
    const COLORREF def = CLR_DEFAULT;
    // Without a limit the free share decides and the percentage is coloured: 400 of 10000 is 4%,
    // 800 is 8%. With a limit the limit text is coloured instead, and the warning quotes the
    // share, such as 2000 of 10000 as 20.0%. A total of 0 must give 0.0% and no amount, not a
    // division by zero. The memory levels include their bounds: exactly 90 already reads as more
    // than 90%.
    const std::vector<Case> cases = {
        {"plenty", Sample(10000, 5000, 0, 50), 16, 1, L"", 0, def, def, 16, L""},
        {"4% free", Sample(10000, 400, 0, 50), 0, 0, L"Less than 5% free! (Only " + MiB(400) + L" available!)", 500,
         RGB(255, 0, 0), def, 16, L""},
        {"8% free", Sample(10000, 800, 0, 50), 32, 0, L"Less than 10% free! (Only " + MiB(800) + L" available!)", 1000,
         RGB(233, 131, 0), def, 16, L""},
        {"near the limit", Sample(10000, 1400, 1000, 50, 2400), 32, 0,
         L"Less than 24.0% free! (Only " + MiB(1400) + L" available!)", 1000, def, RGB(233, 131, 0), 16, L""},
        {"limit reached", Sample(10000, 1000, 1000, 50, 2000), 0, 0,
         L"Less than 20.0% free! (Only " + MiB(1000) + L" available!) Server limit reached!", 500, def, RGB(255, 0, 0),
         16, L""},
        {"total 0 under a limit", Sample(0, 10, 100, 50), 0, 0, L"Less than 0.0% free! Server limit reached!", 500, def,
         RGB(255, 0, 0), 16, L""},
        {"memory 95%", Sample(10000, 5000, 0, 95), 16, 1, L"", 0, def, def, 0, L"More than 95% used!"},
        {"memory 90%", Sample(10000, 5000, 0, 90), 16, 1, L"", 0, def, def, 32, L"More than 90% used!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one page. Without this reset a warning or colour from the row before
        // could pass for this row's result.
        page->InitDisplayOfMonitorData();
        page->ShowDiskStatus(c.data);
        page->ShowLEDStatus(c.data);
        EXPECT_EQ(page->m_ledDisk.GetColor(), c.diskColor);
        EXPECT_EQ(page->m_ledDisk.GetMode(), c.diskMode);
        EXPECT_EQ(IsShown(page->m_stDiskWarning), !c.diskText.empty());
        if (!c.diskText.empty()) {
            EXPECT_EQ(WindowText(page->m_stDiskWarning), c.diskText);
            EXPECT_TRUE(page->m_stDiskWarning.IsTextBlinking());
            EXPECT_EQ(page->m_stDiskWarning.GetBlinkPeriod(), c.blinkMs);
        }
        EXPECT_EQ(page->m_stDiskFreePercent.GetTextColor(), c.freePercentColor);
        EXPECT_EQ(page->m_stDiskLimit.GetTextColor(), c.limitColor);
        EXPECT_EQ(page->m_ledMemory.GetColor(), c.memoryColor);
        EXPECT_EQ(IsShown(page->m_stMemoryWarning), !c.memoryText.empty());
        if (!c.memoryText.empty()) {
            EXPECT_EQ(WindowText(page->m_stMemoryWarning), c.memoryText);
        }
    }
}

// The order of the two points depends on the free share: at 500 of 1000 the used part comes first,
// at 50 of 1000 the free part does. A disk of size 0 counts as 0% free, which also puts free
// first.
TEST_F(ServerGeneralPageTest, PieDrawsFreeFirstWhenLittleIsFree)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    struct Case
    {
        std::int32_t total, free;
        double firstIndex;
        double freePercent;
    };
    const std::vector<Case> cases = {{1000, 500, ServerGeneralPage::kPieUsed, 50.0},
                                     {1000, 50, ServerGeneralPage::kPieFree, 5.0},
                                     {0, 0, ServerGeneralPage::kPieFree, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        page->ShowDiskGraphStatus(Sample(c.total, c.free, 0, 10));
        ASSERT_EQ(page->m_chartDisk.GetPointCount(), 2u);
        EXPECT_EQ(page->m_chartDisk.GetPoint(0)->dIndex, c.firstIndex);
        const auto* free = page->m_chartDisk.GetPoint(c.firstIndex == ServerGeneralPage::kPieFree ? 0 : 1);
        EXPECT_DOUBLE_EQ(free->dValue, c.freePercent);
    }
}

// The chart point goes in through WPARAM and the answer comes back in the string behind LPARAM.
// SendMessage returns only after the page has handled the message, so both can be locals.
TEST_F(ServerGeneralPageTest, PopupTextsOfThePiePoints)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    struct Case
    {
        double index, value;
        std::wstring text;
        std::size_t reports;
    };
    // Index 3.0 is neither used nor free: it still yields the bare percentage, but one report is
    // expected.
    const std::vector<Case> cases = {{ServerGeneralPage::kPieUsed, 62.5, L"62.50 % used", 0},
                                     {ServerGeneralPage::kPieFree, 37.5, L"37.50 % free", 0},
                                     {3.0, 1.0, L"1.00 %", 1}};
    for (const Case& c : cases) {
        Reports().Reset();
        const CChartCtrl::SChartPoint point{c.index, c.value, 0, L""};
        std::wstring text;
        page->SendMessage(CChartCtrl::kMsgGetPopupText, reinterpret_cast<WPARAM>(&point),
                          reinterpret_cast<LPARAM>(&text));
        EXPECT_EQ(text, c.text);
        ASSERT_EQ(Reports().GetReportCount(), c.reports);
        if (c.reports) {
            EXPECT_EQ(Reports().GetLastReport().report.kind, KezDebug::eInvalidCaseValue);
        }
    }
}

TEST_F(ServerGeneralPageTest, RefreshKeepsTheRunningTimeAndCountsAgain)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // One day, one hour, one minute and one second, so that no part of the duration is zero.
    page->m_nRunningSeconds = 90061;
    // Added after the page has loaded, so a count of 1 shows that the refresh asked again.
    AddFile("late.scene");
    // A zero high word in WPARAM is BN_CLICKED, so the bare id acts as a click.
    page->SendMessage(WM_COMMAND, ServerGeneralPage::IDC_PB_REFRESH, 0);
    EXPECT_EQ(page->m_nRunningSeconds, 90061);
    EXPECT_EQ(WindowText(page->m_stFiles), KezUtilities::FormatNumber(1));
    EXPECT_TRUE(page->GetDlgItem(ServerGeneralPage::IDC_PB_REFRESH)->IsWindowEnabled());
    // Sending the timer message by hand gives one tick without waiting for a second to pass.
    page->SendMessage(WM_TIMER, ServerGeneralPage::kRunningTimer, 0);
    EXPECT_EQ(page->m_nRunningSeconds, 90062);
    EXPECT_EQ(WindowText(page->m_stRunning), L"Running since: " + KezUtilities::FormatDuration(90062, false, true));
}

TEST_F(ServerGeneralPageTest, ServerGoneOnRefreshSaysSoAndLeavesNA)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // The page stays open while its server leaves the list, so only the refresh can notice.
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get())));
    const std::size_t before = boxes.Count();
    page->SendMessage(WM_COMMAND, ServerGeneralPage::IDC_PB_REFRESH, 0);
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
    EXPECT_EQ(WindowText(page->m_stProjects), L"N/A");
    EXPECT_EQ(WindowText(page->m_stDiskTotal), L"N/A");

    // The buttons ask for a log-in.
    page->SendMessage(WM_COMMAND, ServerGeneralPage::IDC_PB_MONITOR, 0);
    EXPECT_EQ(boxes.Last().text,
              L"Please log-in into \"" + WindowText(page->m_stName) + L"\" to see monitor information!");
    page->SendMessage(WM_COMMAND, ServerGeneralPage::IDC_PB_DETAILS, 0);
    EXPECT_EQ(boxes.Last().text, L"Please log-in into \"" + WindowText(page->m_stName) + L"\" to see monitor details!");
}

// The server is still registered here, so the request is refused for the lack of monitor windows
// and not with the log-in message.
TEST_F(ServerGeneralPageTest, DetailsWithoutTheMonitorWindowsAreRefused)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    const std::size_t before = boxes.Count();
    page->SendMessage(WM_COMMAND, ServerGeneralPage::IDC_PB_DETAILS, 0);
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().text, L"Sorry, the monitor details are not available.");
}

class ServerGeneralPagePlainUserTest : public ServerGeneralPageTest
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which would otherwise run with the fixture's usual
        // console user.
        consoleUser = "paul";
        ServerGeneralPageTest::SetUp();
    }
};

TEST_F(ServerGeneralPagePlainUserTest, APlainUserSeesTheServerToo)
{
    ServerGeneralPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(WindowText(page->m_stName), CKezDbServerBase::GetDisplayName(connection.get()));
    EXPECT_EQ(WindowText(page->m_stType), L"Localhost");
    EXPECT_NE(WindowText(page->m_stDiskTotal), L"N/A");
}

} // namespace
} // namespace kez::properties::test
