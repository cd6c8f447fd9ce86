#pragma once

// "Agents::Deploy": the UDP ports and the time-out of the search for running deploy
// agents, the deploy agents configured by address (the sheet's rows, which the login
// profiles page shares) and the intervals of the running deploy tasks. Apply stores the
// working copy and has the running deploy tasks search for their agents again.

#include "base/options/OptionsAgentsDeploy.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <string>
#include <vector>

class CRowAgent;

class CPropPageOptionsAgentsDeploy : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 530,
        IDC_GB_SEARCH = 2627,
        IDC_ST_UDP_PORTS = 2724,
        IDC_LC_UDP_PORTS = 2628,
        IDC_PB_UDP_PORT_ADD = 2630,
        IDC_ED_UDP_PORT = 2637,
        IDC_PB_UDP_PORTS_REMOVE = 2631,
        IDC_PB_UDP_PORTS_UP = 2632,
        IDC_PB_UDP_PORTS_TOP = 2633,
        IDC_PB_UDP_PORTS_DOWN = 2634,
        IDC_PB_UDP_PORTS_BOTTOM = 2635,
        IDC_ST_UDP_RECEIVE_TIMEOUT = 2725,
        IDC_ED_UDP_RECEIVE_TIMEOUT = 2638,
        IDC_ST_MILLISECONDS = 2727,
        IDC_ST_AGENTS = 2729,
        IDC_LC_AGENTS = 2640,
        IDC_PB_AGENT_ADD = 2641,
        IDC_PB_AGENT_MODIFY = 2648,
        IDC_PB_AGENTS_REMOVE = 2643,
        IDC_PB_AGENTS_UP = 2644,
        IDC_PB_AGENTS_TOP = 2645,
        IDC_PB_AGENTS_DOWN = 2646,
        IDC_PB_AGENTS_BOTTOM = 2647,
        IDC_GB_INTERVALS = 2629,
        IDC_ST_INTERVAL_RUNNING_TASKS = 2728,
        IDC_ED_INTERVAL_RUNNING_TASKS = 2639,
        IDC_ST_INTERVAL_LOST_AGENTS = 2730,
        IDC_ED_INTERVAL_LOST_AGENTS = 2642,
        IDC_PB_SET_DEFAULTS = 2636,
    };
    static constexpr UINT kTreeIcon = 931;
    // The port list's column.
    static constexpr int kColUDPPort = 1;

    CPropPageOptionsAgentsDeploy();
    ~CPropPageOptionsAgentsDeploy() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;
    bool OnValidate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    const COptionsAgentsDeploy& GetWorkingOptions() const { return m_options; }
    CVListCtrl& GetUDPPortList() { return m_lcUDPPorts; }
    CVListCtrl& GetAgentList() { return m_lcAgents; }

    // Shows the working copy: the ports, the sheet's agent rows and the values.
    void DisplayOptions();
    // Removes the selected agents; an agent a login profile uses is asked about.
    void RemoveDeployAgents();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnEnChangeEdUDPPort();
    void OnBnClickedPbUDPPortAdd();
    void OnBnClickedPbUDPPortsRemove();
    void OnBnClickedPbUDPPortsMoveUp();
    void OnBnClickedPbUDPPortsMoveToTop();
    void OnBnClickedPbUDPPortsMoveDown();
    void OnBnClickedPbUDPPortsMoveToBottom();
    void OnClickLcUDPPorts(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcUDPPorts(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedPbDeployAgentAdd();
    void OnBnClickedPbDeployAgentModify();
    void OnBnClickedPbDeployAgentsRemove();
    void OnBnClickedPbDeployAgentsMoveUp();
    void OnBnClickedPbDeployAgentsMoveToTop();
    void OnBnClickedPbDeployAgentsMoveDown();
    void OnBnClickedPbDeployAgentsMoveToBottom();
    void OnClickLcDeployAgents(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcDeployAgents(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcDeployAgents(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEnChangeEdUDPReceiveTimeout();
    void OnEnChangeEdIntervalRunningTasks();
    void OnEnChangeEdIntervalLostAgents();
    void OnBnClickedPbSetDefaults();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineColumns();
    void UpdateSetDefaultsButton();
    void UpdateModifiedState();
    void ReactOnSelchangeLcUDPPorts();
    void ReactOnLcUDPPortsChange();
    void ReactOnSelchangeLcDeployAgents();
    void ReactOnLcDeployAgentsChange();
    void MoveUDPPorts(bool (CVListCtrl::*move)());
    void MoveDeployAgents(bool (CVListCtrl::*move)());
    // Another row than except has the address, compared without regard to case.
    bool IsAgentListed(const std::wstring& address, const CRowForVListCtrl* except) const;
    // The one selected agent row; null (reported) when it is no agent row.
    CRowAgent* GetSelectedAgentRow();
    void FocusControl(UINT id);

    COptionsAgentsDeploy m_options;
    bool m_bActivated = false;
    // The page fills its edits; their notifications change nothing then.
    bool m_bDisplaying = false;

    kez::preferences::CGroupBox m_gbSearch;
    CStatic m_stUDPPorts;
    CVListCtrl m_lcUDPPorts{true};
    CButton m_pbUDPPortAdd;
    CEdit m_edUDPPort;
    CButton m_pbUDPPortsRemove;
    CButton m_pbUDPPortsUp;
    CButton m_pbUDPPortsTop;
    CButton m_pbUDPPortsDown;
    CButton m_pbUDPPortsBottom;
    CStatic m_stUDPReceiveTimeout;
    CEdit m_edUDPReceiveTimeout;
    CStatic m_stMilliseconds;
    CStatic m_stAgents;
    CVListCtrl m_lcAgents{false};
    CButton m_pbAgentAdd;
    CButton m_pbAgentModify;
    CButton m_pbAgentsRemove;
    CButton m_pbAgentsUp;
    CButton m_pbAgentsTop;
    CButton m_pbAgentsDown;
    CButton m_pbAgentsBottom;
    kez::preferences::CGroupBox m_gbIntervals;
    CStatic m_stIntervalRunningTasks;
    CEdit m_edIntervalRunningTasks;
    CStatic m_stIntervalLostAgents;
    CEdit m_edIntervalLostAgents;
    CButton m_pbSetDefaults;
};
