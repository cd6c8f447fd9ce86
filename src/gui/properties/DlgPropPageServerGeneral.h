#pragma once

#include "base/monitor/MonitorServerCheckInfo.h"
#include "gui/controls/HistoryGraphCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ChartCtrl.h"
#include "gui/platform/ui/Led.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <cstdint>
#include <string>

class CKezDbServer;

// The first page of a server's sheet: its name, type and version, its content totals and
// running time, its deploy partner, its disk and memory with a pie and a history graph,
// and four lamps (health, disk, memory, cluster) with blinking warning texts. The data are
// fetched on the first activation and again on "Refresh"; the page does not poll.
class CDlgPropPageServerGeneral : public CDlgPropertyPageBase
{
public:
    enum : UINT
    {
        IDD = 535,
        IDC_ST_VERSION_LABEL = 2729,
        IDC_ED_VERSION = 2730,
        IDC_ST_NAME_LABEL = 2731,
        IDC_ST_NAME = 2732,
        IDC_ST_TYPE_LABEL = 2733,
        IDC_ST_TYPE = 2734,
        IDC_ST_PROJECTS_LABEL = 2737,
        IDC_ST_FOLDERS_LABEL = 2738,
        IDC_ST_FILES_LABEL = 2739,
        IDC_ST_DISK_TOTAL_LABEL = 2744,
        IDC_ST_DISK_USED_LABEL = 2745,
        IDC_ST_DISK_FREE_LABEL = 2746,
        IDC_ST_DISK_FREE_PERCENT_LABEL = 2747,
        IDC_ST_DISK_LIMIT_LABEL = 2748,
        IDC_ST_DISK_GROUP = 2749,
        IDC_ST_MEMORY_GROUP = 2750,
        IDC_ST_MEMORY_TOTAL_LABEL = 2751,
        IDC_ST_MEMORY_FREE_LABEL = 2752,
        IDC_ST_MEMORY_USED_LABEL = 2753,
        IDC_ST_MEMORY_USED_PERCENT_LABEL = 2754,
        IDC_ST_PARTNER_LABEL = 2755,
        IDC_ST_PARTNER = 2756,
        IDC_ST_PARTNER_TYPE_LABEL = 2757,
        IDC_ST_PARTNER_TYPE = 2758,
        IDC_ST_SIZE_LABEL = 2759,
        IDC_ST_CLUSTER_LINE = 2760,
        IDC_ST_CLUSTER_GROUP = 2761,
        IDC_ST_FILE_INFO_GROUP = 2762,
        IDC_ST_MEMORY_WARNING = 2763,
        IDC_ST_DISK_WARNING = 2764,
        IDC_ST_RUNNING = 2765,
        IDC_ST_STARTED = 2766,
        IDC_PB_MONITOR = 2804,
        IDC_PB_PARTNER_PROPERTIES = 2805,
        IDC_ST_CLUSTER_LED_LABEL = 3034,
        IDC_ST_MEMORY_LED_LABEL = 3032,
        IDC_ST_DISK_LED_LABEL = 3031,
        IDC_ST_HEALTH_LED_LABEL = 3033,
        IDC_LED_DISK = 3035,
        IDC_LED_MEMORY = 3036,
        IDC_LED_HEALTH = 3038,
        IDC_LED_CLUSTER = 3039,
        IDC_PB_DETAILS = 3040,
        IDC_ST_PROJECTS = 3095,
        IDC_ST_FOLDERS = 3096,
        IDC_ST_FILES = 3097,
        IDC_ST_DISK_TOTAL = 3098,
        IDC_ST_DISK_USED = 3099,
        IDC_ST_DISK_FREE = 3100,
        IDC_ST_DISK_FREE_PERCENT = 3101,
        IDC_ST_DISK_LIMIT = 3102,
        IDC_ST_SIZE = 3103,
        IDC_ST_MEMORY_TOTAL = 3107,
        IDC_ST_MEMORY_FREE = 3109,
        IDC_ST_MEMORY_USED = 3110,
        IDC_ST_MEMORY_USED_PERCENT = 3111,
        IDC_ST_DISK_PIE = 3113,
        IDC_ST_MEMORY_GRAPH = 3114,
        IDC_PB_REFRESH = 3390,
        IDC_DISK_PIE = 1,
        IDC_MEMORY_GRAPH = 2,
    };
    static constexpr UINT kTreeIcon = 668;
    static constexpr UINT_PTR kRunningTimer = 1;
    // The pie's points by index.
    static constexpr double kPieUsed = 1.0;
    static constexpr double kPieFree = 2.0;

    explicit CDlgPropPageServerGeneral(CDlgPropertySheet* pSheet);
    ~CDlgPropPageServerGeneral() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    // The role text of a cluster role code.
    static std::wstring RoleText(int code);

    // Kept public for the look of a test.
    CPropLabel m_stName;
    CPropLabel m_stType;
    CPropEdit m_edVersion;
    CPropLabel m_stProjects;
    CPropLabel m_stFolders;
    CPropLabel m_stFiles;
    CPropLabel m_stSize;
    CPropLabel m_stPartner;
    CPropLabel m_stPartnerType;
    CPropLabel m_stRunning;
    CPropLabel m_stStarted;
    CPropLabel m_stDiskTotal;
    CPropLabel m_stDiskUsed;
    CPropLabel m_stDiskFree;
    CPropLabel m_stDiskFreePercent;
    CPropLabel m_stDiskLimit;
    CPropLabel m_stDiskWarning;
    CPropLabel m_stMemoryTotal;
    CPropLabel m_stMemoryFree;
    CPropLabel m_stMemoryUsed;
    CPropLabel m_stMemoryUsedPercent;
    CPropLabel m_stMemoryWarning;
    CLed m_ledHealth;
    CLed m_ledDisk;
    CLed m_ledMemory;
    CLed m_ledCluster;
    CChartCtrl m_chartDisk;
    HistoryGraphCtrl::CHistoryGraphCtrl m_graphMemory;
    std::int64_t m_nRunningSeconds = 0;

protected:
    void OnDetails();
    void OnRefresh();
    void OnMonitor();
    void OnServerPartnerInfo();
    void OnTimer(UINT_PTR nIDEvent);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

public:
    // The steps of a refresh, reachable for a look at what a record shows.
    void InitDisplayOfMonitorData();
    void ShowDiskStatus(const SServerMonitorData& data);
    void ShowDiskGraphStatus(const SServerMonitorData& data);
    void ShowMemoryStatus(const SServerMonitorData& data);
    void ShowMemoryGraphStatus(const SServerMonitorData& data);
    void ShowClusterStatus(const SServerMonitorData& data);
    void ShowLEDStatus(const SServerMonitorData& data);
    LRESULT OnGetPopupTextForDiskUsageAs3DPie(WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void RefreshDisplayOfMonitorData();
    bool GetMonitorServerCheckInfo(SServerMonitorData& data);
    // The partner of the connected server, empty host when it has none.
    bool HasPartner(CKezDbServer* server) const;
    void ShowRunningTime();

    CPropLabel m_labels[26];
    CStatic m_stClusterLine;
    CStatic m_stPiePlace;
    CStatic m_stGraphPlace;
    CButton m_pbDetails;
    CButton m_pbPartner;
    CButton m_pbRefresh;
    CButton m_pbMonitor;
    bool m_bFirstActivation = true;
};
