#pragma once

// The overview of one monitored server: lamps for disk, memory, health and cluster, the disk
// sizes with a pie, the memory sizes with a history graph, the health counters with restart
// and cluster messages, and the function calls with a history graph of calls per second.
// The overview frame copies each new record of the server in and calls Refresh.

#include "base/monitor/MonitorServerCheckInfo.h"
#include "gui/controls/HistoryGraphCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ChartCtrl.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/GroupBox.h"
#include "gui/platform/ui/Led.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMonitorOverviewView : public CResizableFormView
{
    DECLARE_DYNCREATE(CMonitorOverviewView)

public:
    enum : UINT
    {
        IDD = 383,
        IDC_CHART_DISK = 1,
        IDC_GRAPH_MEMORY = 2,
        IDC_GRAPH_ACTIVITY = 3,
        IDC_PB_DETAILS = 1041,
        IDC_ST_LIMIT_LABEL = 1555,
        IDC_ST_USED_PERCENT_LABEL = 1557,
        IDC_ST_FREE_PERCENT_LABEL = 1558,
        IDC_ST_DISK_TOTAL = 1570,
        IDC_ST_DISK_FREE = 1571,
        IDC_ST_DISK_LIMIT = 1572,
        IDC_ST_DISK_USED = 1573,
        IDC_ST_MEMORY_TOTAL = 1574,
        IDC_ST_MEMORY_FREE = 1575,
        IDC_ST_MEMORY_USED_PERCENT = 1576,
        IDC_ST_DEADLOCKS = 1577,
        IDC_ST_ACTIVE_SESSIONS = 1578,
        IDC_ST_FILE_OPENS = 1579,
        IDC_ST_FILES = 1580,
        IDC_ST_CALLS = 1581,
        IDC_ST_FILES_IN_MEMORY = 1582,
        IDC_ST_DISK_FREE_PERCENT = 1583,
        IDC_ST_CALLS_PER_SECOND = 1584,
        IDC_ST_AVERAGE_CALLS = 1585,
        IDC_ST_MEMORY_USED = 1586,
        IDC_ST_HIGHEST_CALLS = 1587,
        IDC_ST_HIGHEST_AVERAGE = 1588,
        IDC_ST_OPEN_TRANSACTIONS = 1589,
        IDC_LED_DISK = 1595,
        IDC_LED_MEMORY = 1596,
        IDC_ST_PIE_PLACE = 1597,
        IDC_LED_ACTIVITY = 1598,
        IDC_LED_HEALTH = 1599,
        IDC_LED_CLUSTER = 1601,
        IDC_ST_DISK_LED_LABEL = 1603,
        IDC_ST_MEMORY_LED_LABEL = 1604,
        IDC_ST_HEALTH_LED_LABEL = 1605,
        IDC_LED_DISK_GROUP = 1607,
        IDC_LED_HEALTH_GROUP = 1608,
        IDC_LED_MEMORY_GROUP = 1610,
        IDC_ST_CLUSTER_LED_LABEL = 1611,
        IDC_GB_OVERVIEW = 1615,
        IDC_GB_DISK = 1616,
        IDC_GB_MEMORY = 1617,
        IDC_GB_HEALTH = 1618,
        IDC_GB_ACTIVITY = 1620,
        IDC_ST_DEADLOCKS_LABEL = 1639,
        IDC_ST_MEMORY_GRAPH_PLACE = 1644,
        IDC_ST_ACTIVITY_GRAPH_PLACE = 1645,
        IDC_ST_HEALTH_WARNING = 1646,
        IDC_ST_DISK_WARNING = 1647,
        IDC_ST_MEMORY_WARNING = 1648,
        IDC_ST_OPEN_TRANSACTIONS_LABEL = 1650,
    };
    // The template's size in dialog units.
    static constexpr int kTemplateWidth = 491;
    static constexpr int kTemplateHeight = 146;
    static constexpr UINT_PTR kHeartbeatTimer = 1;
    static constexpr UINT kHeartbeatMs = 500;
    // The chart asks for a slice's pop-up text: wParam the slice, lParam the text to fill.
    static constexpr UINT kMsgGetPopupText = WM_USER + 1010;
    // Registered "KezDbManagerCMonitorDialogDetailsClose": the server's details go.
    static const UINT m_msgDetailsClose;

    // The server's start time and current time; false when they cannot be read.
    using ServerTimes = std::function<bool(std::uint16_t serverId, std::int64_t& start, std::int64_t& now)>;

    CMonitorOverviewView();
    ~CMonitorOverviewView() override;

    void OnInitialUpdate() override;

    // A copy of the record replaces the view's; Refresh follows once the view is initialised.
    void SetRecord(const SServerMonitorData& record);
    const SServerMonitorData& GetRecord() const { return m_record; }
    bool IsInitialised() const { return m_bInitialised; }
    // Shows the record; a record without data leaves every control as it is.
    void Refresh();

    // Where the restart case of views made afterwards reads the server's times; empty
    // restores the default, which borrows an execute session and asks the server.
    static ServerTimes SetServerTimesSource(ServerTimes times);
    static bool ReadServerTimes(std::uint16_t serverId, std::int64_t& start, std::int64_t& now);

    // The parts, public for a look at what a record shows.
    using CColorStatic = CColorCtrl<CStatic>;
    CLed m_ledDisk;
    CLed m_ledMemory;
    CLed m_ledHealth;
    CLed m_ledCluster;
    CLed m_ledDiskGroup;
    CLed m_ledMemoryGroup;
    CLed m_ledHealthGroup;
    CLed m_ledActivity;
    CChartCtrl m_chartDisk;
    HistoryGraphCtrl::CHistoryGraphCtrl m_graphMemory;
    HistoryGraphCtrl::CHistoryGraphCtrl m_graphActivity;
    CStatic m_stDiskTotal;
    CStatic m_stDiskUsed;
    CStatic m_stDiskFree;
    CColorStatic m_stDiskFreePercentLabel;
    CColorStatic m_stDiskFreePercent;
    CColorStatic m_stDiskLimitLabel;
    CColorStatic m_stDiskLimit;
    CColorStatic m_stDiskWarning;
    CStatic m_stMemoryTotal;
    CStatic m_stMemoryFree;
    CStatic m_stMemoryUsed;
    CColorStatic m_stMemoryUsedPercentLabel;
    CColorStatic m_stMemoryUsedPercent;
    CColorStatic m_stMemoryWarning;
    CColorStatic m_stDeadlocksLabel;
    CColorStatic m_stDeadlocks;
    CStatic m_stActiveSessions;
    CStatic m_stFileOpens;
    CStatic m_stFiles;
    CStatic m_stFilesInMemory;
    CColorStatic m_stOpenTransactionsLabel;
    CColorStatic m_stOpenTransactions;
    CColorStatic m_stHealthWarning;
    CStatic m_stCalls;
    CStatic m_stCallsPerSecond;
    CStatic m_stHighestCalls;
    CStatic m_stAverageCalls;
    CStatic m_stHighestAverage;
    CButton m_pbDetails;

    double GetHighestRate() const { return m_dHighestRate; }
    double GetHighestAverage() const { return m_dHighestAverage; }
    std::int64_t GetClockOffset() const { return m_tClockOffset; }
    const std::wstring& GetTitle() const { return m_strTitle; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    void OnPbDetails();
    LRESULT OnMonitorDetailsDialogClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetPopupTextForDiskUsageAs3DPie(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    void AddAnchors();
    void SetUpGraphs();
    void RefreshDisk();
    void RefreshMemory();
    void RefreshActivity();
    void RefreshWarnings();
    void SetCaption(const std::wstring& caption);

    SServerMonitorData m_record;
    // The last record that carried an answer of the server.
    SServerMonitorData m_lastAnswer;
    bool m_bInitialised = false;
    std::int64_t m_tServerStart = 0;
    std::int64_t m_tClockOffset = 0;
    std::uint64_t m_ullPreviousCalls = 0;
    std::uint32_t m_uPreviousOpenTransactions = 0;
    double m_dHighestRate = 0.0;
    double m_dHighestAverage = 0.0;
    std::wstring m_strTitle;
    ServerTimes m_serverTimes;

    CGroupBox m_gbOverview;
    CGroupBox m_gbDisk;
    CGroupBox m_gbMemory;
    CGroupBox m_gbHealth;
    CGroupBox m_gbActivity;
    CStatic m_stPiePlace;
    CStatic m_stMemoryGraphPlace;
    CStatic m_stActivityGraphPlace;
    CStatic m_stClusterLedLabel;
    // The plain labels, made at start and never changed.
    std::vector<std::unique_ptr<CStatic>> m_labels;
};
