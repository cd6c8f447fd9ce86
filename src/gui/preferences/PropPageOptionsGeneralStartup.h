#pragma once

#include "base/options/OptionsGeneralStartup.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

// "General::Startup": which of the monitor, active sessions and terminals windows the main
// frame opens by itself at the next start. Applying changes nothing at once.
class CPropPageOptionsGeneralStartup : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 447,
        IDC_GB_AUTO_OPEN = 1761,
        IDC_CB_ALL_LAST_OPENED = 1762,
        IDC_ST_NOTE = 1763,
        IDC_CB_MONITOR_SERVERS = 1764,
        IDC_CB_MONITOR_SERVERS_LAST = 1765,
        IDC_CB_ACTIVE_SESSIONS = 1766,
        IDC_CB_ACTIVE_SESSIONS_LAST = 1767,
        IDC_CB_TERMINALS = 1768,
        IDC_CB_TERMINALS_LAST = 1769,
        IDC_PB_SET_DEFAULTS = 1770,
    };
    static constexpr UINT kTreeIcon = 454;

    CPropPageOptionsGeneralStartup();
    ~CPropPageOptionsGeneralStartup() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    const COptionsGeneralStartup& GetWorkingOptions() const { return m_options; }
    // Every box from the working copy, enabled as the first box decides: a window's box
    // only while the windows of the last exit are not simply reopened, its "only if" box
    // only while the window's box is checked too.
    void UpdateControls();

protected:
    void OnBnClickedAllLastOpened();
    void OnBnClickedMonitorServers();
    void OnBnClickedMonitorServersLast();
    void OnBnClickedActiveSessions();
    void OnBnClickedActiveSessionsLast();
    void OnBnClickedTerminals();
    void OnBnClickedTerminalsLast();
    void OnBnClickedSetDefaults();

    DECLARE_MESSAGE_MAP()

private:
    // One window's pair of boxes.
    struct SWindowBoxes
    {
        CCheckButton* open;
        unsigned int openOption;
        CCheckButton* onlyIfLastOpened;
        unsigned int onlyIfLastOpenedOption;
    };

    void CreateControls();
    bool StoreCheck(const CCheckButton& check, unsigned int optionId);
    // A window's box was clicked: its "only if" box follows it.
    void WindowBoxClicked(const SWindowBoxes& window);
    // "Set defaults" and the modified state after a change of the working copy.
    void UpdateState();
    SWindowBoxes WindowBoxes(int index);

    COptionsGeneralStartup m_options;
    kez::preferences::CGroupBox m_gbAutoOpen;
    CCheckButton m_cbAllLastOpened;
    CStatic m_stNote;
    CCheckButton m_cbMonitorServers;
    CCheckButton m_cbMonitorServersLast;
    CCheckButton m_cbActiveSessions;
    CCheckButton m_cbActiveSessionsLast;
    CCheckButton m_cbTerminals;
    CCheckButton m_cbTerminalsLast;
    CButton m_pbSetDefaults;
    // The controls exist and the working copy is shown.
    bool m_bShown = false;
};
