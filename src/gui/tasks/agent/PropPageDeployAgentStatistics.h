#pragma once

// The "Statistics" page of the deploy-agent sheet: what the agent reported when the sheet was
// opened (start, uptime, tasks, files, memory, disk) and the servers it uses. The server list
// is the page's one edit: one logged-in server may be marked to be added and one listed server
// to be removed, either undone; the configuration page sends both when the sheet applies and
// confirms them here.

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/RowSpecialized.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <string>
#include <vector>

class CDataExchange;
class CPropSheetDeployAgent;

// A list row of one server entry; its columns refer to the entry's fields: 1 naming service,
// 2 server name, 3 TCP port (as 16 bits), 4 entry status. Keyed by 1, 2 and 3.
class CRowDeployAgentScheduleServerPrimaryKey : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColNamingService = 1,
        eColServerName = 2,
        eColTCPPort = 3,
        eColEntryStatus = 4,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColNamingService, eColServerName, eColTCPPort}) {}
    };
    static const CKey& GetKey();

    explicit CRowDeployAgentScheduleServerPrimaryKey(const SDeployAgentServer& server);
    CRowDeployAgentScheduleServerPrimaryKey(const CRowDeployAgentScheduleServerPrimaryKey& other);
    CRowDeployAgentScheduleServerPrimaryKey& operator=(const CRowDeployAgentScheduleServerPrimaryKey&) = delete;
    ~CRowDeployAgentScheduleServerPrimaryKey() override = default;
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    const SDeployAgentServer& GetServer() const { return m_server; }

private:
    void SetColumnsFromServer();

    SDeployAgentServer m_server;
    std::uint16_t m_usPort = 0;
};

// With the row's status, column 5: 0 in use, 1 to be added, 2 to be removed.
class CRowDeployAgentScheduleServer : public CRowDeployAgentScheduleServerPrimaryKey, public CColorable
{
public:
    enum EStatus : unsigned char
    {
        eStatusInUse = 0,
        eStatusToBeAdded = 1,
        eStatusToBeRemoved = 2,
    };
    static constexpr unsigned int eColStatus = 5;
    static constexpr unsigned long kToBeAddedColor = RGB(130, 190, 230);
    static constexpr unsigned long kToBeRemovedColor = RGB(255, 0, 0);

    CRowDeployAgentScheduleServer(const SDeployAgentServer& server, unsigned char status);
    // Columns, colours and status.
    CRowDeployAgentScheduleServer(const CRowDeployAgentScheduleServer& other);
    ~CRowDeployAgentScheduleServer() override;

    // A row of the empty entry, in use.
    CRow* CreateNew() const override;
    CRow* Clone() const override;
    KEZ_ROW_FORWARD_COLORABLE

    unsigned char GetStatus() const { return m_ucStatus; }
    // False when the status did not change; with colour, the row's background of the status.
    bool SetStatus(unsigned char status, bool applyColor);

private:
    unsigned char m_ucStatus = eStatusInUse;
};

// The status column's texts.
struct ADTexterDataScheduleServerStatus
{
    std::wstring& GetText(std::wstring& out, const unsigned char& status) const;
};

class CPropPageDeployAgentStatistics : public CVPropPageBaseSpecial<CPropSheetDeployAgent>
{
public:
    enum : UINT
    {
        IDD = 515,
        kIcon = 515,
        IDC_GB_GENERAL = 2245,
        IDC_ST_STARTED_AT = 2247,
        IDC_ST_RUNNING_SINCE = 2248,
        IDC_GB_TASKS = 2246,
        IDC_ST_TASKS = 2249,
        IDC_ST_SUCCEEDED = 2250,
        IDC_ST_FAILED = 2251,
        IDC_GB_MEMORY = 2252,
        IDC_ST_MEM_TOTAL = 2611,
        IDC_ST_MEM_FREE = 2612,
        IDC_ST_MEM_USED = 2613,
        IDC_ST_MEM_USED_PERCENT = 2614,
        IDC_ST_MEM_TOTAL_VALUE = 2615,
        IDC_ST_MEM_FREE_VALUE = 2616,
        IDC_ST_MEM_USED_VALUE = 2617,
        IDC_ST_MEM_USED_PERCENT_VALUE = 2618,
        IDC_GB_DISK = 2253,
        IDC_ST_DISK_TOTAL = 2619,
        IDC_ST_DISK_USED = 2620,
        IDC_ST_DISK_FREE = 2621,
        IDC_ST_DISK_FREE_PERCENT = 2622,
        IDC_ST_DISK_TOTAL_VALUE = 2623,
        IDC_ST_DISK_USED_VALUE = 2624,
        IDC_ST_DISK_FREE_VALUE = 2625,
        IDC_ST_DISK_FREE_PERCENT_VALUE = 2626,
        IDC_GB_SERVERS = 2242,
        IDC_LC_SCHEDULERS = 2244,
        IDC_PB_REMOVE = 3550,
        IDC_PB_ADD = 3551,
        ID_REMOVE_SELECTED = 33670,
        ID_ADD = 33671,
        kMenu = 807,
    };
    // The feature that adds and removes servers, and the version it needs.
    static constexpr std::uint32_t kFeatureScheduleServers = 10;

    explicit CPropPageDeployAgentStatistics(CPropSheetDeployAgent* pSheet);
    ~CPropPageDeployAgentStatistics() override;

    // Given by the sheet before the page is shown.
    void SetStatistics(const SDeployAgentStatistics& statistics) { m_statistics = statistics; }
    const SDeployAgentStatistics& GetStatistics() const { return m_statistics; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Nothing to apply: the configuration page sends the server changes.
    BOOL OnApply() override { return TRUE; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The pending changes, for the sheet and the configuration page.
    bool HasScheduleServerToAdd() const { return !(m_serverToAdd == EmptyServer()); }
    bool HasScheduleServerToRemove() const { return !(m_serverToRemove == EmptyServer()); }
    const SDeployAgentServer& GetScheduleServerToAdd() const { return m_serverToAdd; }
    const SDeployAgentServer& GetScheduleServerToRemove() const { return m_serverToRemove; }
    bool IsForcedRemove() const { return m_bForcedRemove; }
    void SetForcedRemove(bool forced) { m_bForcedRemove = forced; }
    // The agent accepted the addition or the removal.
    void OnScheduleServerAdded();
    void OnScheduleServerRemoved();

    void AddScheduleServer();
    void RemoveSelectedScheduleServer();
    void UndoSelectedScheduleServerChange();
    // Adds the entry as a server to add, as a choice in AddScheduleServer does once the
    // server is picked; false when it was not taken.
    bool AddChosenScheduleServer(const SDeployAgentServer& server);
    bool IsScheduleServerEditingBlocked();
    bool IsEditingBlocked() const { return m_bEditingBlocked; }

    CVListCtrl& GetServerList() { return m_lcSchedulers; }
    CButton& GetRemoveButton() { return m_pbRemove; }
    CButton& GetAddButton() { return m_pbAdd; }
    // The row's context-menu texts: the first item's and whether each item is grayed.
    struct SMenuState
    {
        std::wstring removeText;
        bool removeGrayed = true;
        bool addGrayed = true;
    };
    SMenuState GetMenuState() const;

    // ("", "", 0, 1).
    static const SDeployAgentServer& EmptyServer();
    // The entry as the list shows it: naming service upper-cased, status 1.
    static SDeployAgentServer NormalizedServer(const SDeployAgentServer& server);
    static std::wstring DisplayName(const SDeployAgentServer& server);

    // The texts of the page's fields from a statistics record and the console's time now.
    struct STexts
    {
        std::wstring startedAt, runningSince, tasks, succeeded, failed;
        std::wstring memTotal, memFree, memUsed, memUsedPercent;
        std::wstring diskTotal, diskUsed, diskFree, diskFreePercent;
    };
    static STexts MakeTexts(const SDeployAgentStatistics& statistics, std::int64_t now);
    static std::wstring RunningSinceText(std::int64_t uptime);
    // The percentage with two decimals and " %"; "N/A" for a total of 0.
    static std::wstring PercentText(double part, double total);

protected:
    void OnItemchangedLcSchedulers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKeyLcSchedulers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnContextMenu(CWnd* pWnd, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    CPropSheetDeployAgent& Sheet() const { return *GetTypedSheet(); }
    void CreateControls();
    void DefineColumns();
    // Editing not blocked, the agent's version known, the sheet able to switch to view mode
    // and editable.
    bool IsEditable() const;
    void UndoScheduleServerChange(CRowDeployAgentScheduleServer& row);
    // The one selected row, or null.
    CRowDeployAgentScheduleServer* SelectedRow(std::size_t* count = nullptr) const;
    CRowDeployAgentScheduleServer* FindRow(const SDeployAgentServer& server) const;
    void RedrawRow(const CRowDeployAgentScheduleServer& row);
    void DeleteRow(const CRowDeployAgentScheduleServer& row);
    void UpdateRemoveButton();
    void UpdateModifiedMark();

    SDeployAgentStatistics m_statistics;
    SDeployAgentServer m_serverToAdd = EmptyServer();
    SDeployAgentServer m_serverToRemove = EmptyServer();
    bool m_bForcedRemove = false;
    bool m_bEditingBlocked = false;

    kez::preferences::CGroupBox m_gbGeneral, m_gbTasks, m_gbMemory, m_gbDisk, m_gbServers;
    CStatic m_stStartedAt, m_stRunningSince, m_stTasks, m_stSucceeded, m_stFailed;
    CStatic m_stMemLabels[4], m_stMemValues[4], m_stDiskLabels[4], m_stDiskValues[4];
    CVListCtrl m_lcSchedulers;
    CButton m_pbRemove, m_pbAdd;
};
