/*
 * Edits a working copy of the startup options through one overriding box and three pairs of boxes,
 * a window's own box and its "only if" box. WindowBoxes ties a pair to its option ids, and both
 * the display code and the click handlers use it. A click goes through StoreCheck into m_options,
 * then the dependent boxes are enabled or greyed, and UpdateState compares the copy with the
 * defaults and the stored set. Applying replaces the stored set with the copy.
 */
#include "gui/preferences/PropPageOptionsGeneralStartup.h"

#include "base/options/KezDbManagerOptions.h"
#include "gui/platform/ui/Dialog.h"

namespace {

using kez::preferences::CreatePageControl;
using Startup = COptionsGeneralStartup;

// Read from the manager at each use, so the page does not compare with a set that an apply has
// since replaced.
COptionsGeneralStartup& CurrentStartup()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsGeneralStartup();
}

// Selectors for WindowBoxes, neither control ids nor stored values. A further window needs a case
// of its own there and a place in the loop of UpdateControls.
constexpr int kMonitorServers = 0;
constexpr int kActiveSessions = 1;
constexpr int kTerminals = 2;

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsGeneralStartup, CPropPageOptionsBase)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_CB_ALL_LAST_OPENED,
           &CPropPageOptionsGeneralStartup::OnBnClickedAllLastOpened)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_CB_MONITOR_SERVERS,
           &CPropPageOptionsGeneralStartup::OnBnClickedMonitorServers)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_CB_MONITOR_SERVERS_LAST,
           &CPropPageOptionsGeneralStartup::OnBnClickedMonitorServersLast)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_CB_ACTIVE_SESSIONS,
           &CPropPageOptionsGeneralStartup::OnBnClickedActiveSessions)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_CB_ACTIVE_SESSIONS_LAST,
           &CPropPageOptionsGeneralStartup::OnBnClickedActiveSessionsLast)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_CB_TERMINALS, &CPropPageOptionsGeneralStartup::OnBnClickedTerminals)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_CB_TERMINALS_LAST,
           &CPropPageOptionsGeneralStartup::OnBnClickedTerminalsLast)
ON_COMMAND(CPropPageOptionsGeneralStartup::IDC_PB_SET_DEFAULTS, &CPropPageOptionsGeneralStartup::OnBnClickedSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsGeneralStartup::CPropPageOptionsGeneralStartup()
    : CPropPageOptionsBase(IDD, L"General::Startup", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 150);
}

CPropPageOptionsGeneralStartup::~CPropPageOptionsGeneralStartup() = default;

// The pointers refer to members of this page, so a result must not outlive it. An index other than
// the first two gives the terminals' pair, so the pointers are not null for any index.
CPropPageOptionsGeneralStartup::SWindowBoxes CPropPageOptionsGeneralStartup::WindowBoxes(int index)
{
    switch (index) {
    case kMonitorServers:
        return {&m_cbMonitorServers, Startup::idDoAutoOpenMonitorServers, &m_cbMonitorServersLast,
                Startup::idDoAutoOpenMonitorServersOnlyIfLastOpened};
    case kActiveSessions:
        return {&m_cbActiveSessions, Startup::idDoAutoOpenActiveSessions, &m_cbActiveSessionsLast,
                Startup::idDoAutoOpenActiveSessionsOnlyIfLastOpened};
    default:
        return {&m_cbTerminals, Startup::idDoAutoOpenTerminals, &m_cbTerminalsLast,
                Startup::idDoAutoOpenTerminalsOnlyIfLastOpened};
    }
}

void CPropPageOptionsGeneralStartup::CreateControls()
{
    constexpr DWORD kCheck = WS_TABSTOP;
    // The three "only if" boxes share this text. They start at 26 units instead of 14, which shows
    // that they depend on the box above.
    const wchar_t* const onlyIfLast = L"But only, if it was open the last time";
    CreatePageControl(m_gbAutoOpen, *this, L"Button", L"Automatically open windows", 0, IDC_GB_AUTO_OPEN, 7, 7, 286,
                      116);
    CreatePageControl(m_cbAllLastOpened, *this, L"Button", L"Automatically open windows that were visible on last exit",
                      kCheck, IDC_CB_ALL_LAST_OPENED, 14, 20, 272, 10);
    CreatePageControl(m_stNote, *this, L"Static", L"Note: This affects only the windows mentioned below.", SS_LEFT,
                      IDC_ST_NOTE, 26, 32, 260, 8);
    CreatePageControl(m_cbMonitorServers, *this, L"Button", L"Automatically open 'Monitor servers'", kCheck,
                      IDC_CB_MONITOR_SERVERS, 14, 46, 200, 10);
    CreatePageControl(m_cbMonitorServersLast, *this, L"Button", onlyIfLast, kCheck, IDC_CB_MONITOR_SERVERS_LAST, 26, 58,
                      188, 10);
    CreatePageControl(m_cbActiveSessions, *this, L"Button", L"Automatically open 'Active sessions'", kCheck,
                      IDC_CB_ACTIVE_SESSIONS, 14, 72, 200, 10);
    CreatePageControl(m_cbActiveSessionsLast, *this, L"Button", onlyIfLast, kCheck, IDC_CB_ACTIVE_SESSIONS_LAST, 26, 84,
                      188, 10);
    CreatePageControl(m_cbTerminals, *this, L"Button", L"Automatically open 'Terminals'", kCheck, IDC_CB_TERMINALS, 14,
                      98, 200, 10);
    CreatePageControl(m_cbTerminalsLast, *this, L"Button", onlyIfLast, kCheck, IDC_CB_TERMINALS_LAST, 26, 110, 188, 10);
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", WS_TABSTOP, IDC_PB_SET_DEFAULTS, 236, 129, 57,
                      14);
}

BOOL CPropPageOptionsGeneralStartup::OnInitDialog()
{
    // The controls are made in code, so they must exist before the steps below anchor and fill
    // them.
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();

    AddAnchor(IDC_GB_AUTO_OPEN, TOP_LEFT, TOP_RIGHT);
    // Relies on the ids being consecutive, 1762 to 1769, and takes in the note, 1763. The group
    // box and "Set defaults" lie just outside the range because they are anchored differently. An
    // id added in between is anchored here as well and needs a control.
    for (UINT id = IDC_CB_ALL_LAST_OPENED; id <= IDC_CB_TERMINALS_LAST; ++id)
        AddAnchor(id, TOP_LEFT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);

    m_options = CurrentStartup();
    m_pbSetDefaults.EnableWindow(m_options != Startup(HKEY_CURRENT_USER) ? TRUE : FALSE);
    UpdateControls();
    // From here on StoreCheck accepts clicks; until then it leaves the working copy alone.
    m_bShown = true;
    return TRUE;
}

void CPropPageOptionsGeneralStartup::UpdateControls()
{
    const bool allLastOpened = m_options.GetValue<bool>(Startup::idDoAutoOpenAllLastOpenedWindows);
    m_cbAllLastOpened.SetCheck(allLastOpened ? BST_CHECKED : BST_UNCHECKED);
    // Stays enabled in both states, as it is the way back to the separate boxes.
    m_cbAllLastOpened.EnableWindow(TRUE);
    for (int index : {kMonitorServers, kActiveSessions, kTerminals}) {
        const SWindowBoxes window = WindowBoxes(index);
        const bool open = m_options.GetValue<bool>(window.openOption);
        window.open->SetCheck(open ? BST_CHECKED : BST_UNCHECKED);
        // Greying leaves the check and the option as they are, so clearing the first box brings
        // the earlier choices back.
        window.open->EnableWindow(allLastOpened ? FALSE : TRUE);
        window.onlyIfLastOpened->SetCheck(m_options.GetValue<bool>(window.onlyIfLastOpenedOption) ? BST_CHECKED
                                                                                                  : BST_UNCHECKED);
        // With the first box clear and "Terminals" checked, its "only if" box can be used.
        // Checking the first box or clearing "Terminals" greys it, whatever its own check is.
        window.onlyIfLastOpened->EnableWindow(!allLastOpened && open ? TRUE : FALSE);
    }
}

// Called after each change of the copy. The stored set may itself differ from the defaults, so the
// button and the modified state need separate comparisons.
void CPropPageOptionsGeneralStartup::UpdateState()
{
    m_pbSetDefaults.EnableWindow(m_options != Startup(HKEY_CURRENT_USER) ? TRUE : FALSE);
    SetModified(m_options != CurrentStartup() ? TRUE : FALSE);
}

// The result tells the caller whether to go on: false means that the page is not shown yet,
// nothing was stored and the follow-up steps must be skipped.
bool CPropPageOptionsGeneralStartup::StoreCheck(const CCheckButton& check, unsigned int optionId)
{
    if (!m_bShown)
        return false;
    m_options.SetOptionValue<bool>(optionId, check.GetCheck() == BST_CHECKED);
    return true;
}

void CPropPageOptionsGeneralStartup::WindowBoxClicked(const SWindowBoxes& window)
{
    if (!StoreCheck(*window.open, window.openOption))
        return;
    // The first box need not be looked at here: while it is checked, the window's box is greyed
    // and cannot be clicked. Clearing the window's box greys its partner but keeps the partner's
    // stored value.
    window.onlyIfLastOpened->EnableWindow(window.open->GetCheck() == BST_CHECKED ? TRUE : FALSE);
    UpdateState();
}

void CPropPageOptionsGeneralStartup::OnBnClickedAllLastOpened()
{
    if (!StoreCheck(m_cbAllLastOpened, Startup::idDoAutoOpenAllLastOpenedWindows))
        return;
    // This box decides whether the six boxes below are enabled, so the whole page is shown again
    // instead of one pair.
    UpdateControls();
    UpdateState();
}

void CPropPageOptionsGeneralStartup::OnBnClickedMonitorServers()
{
    WindowBoxClicked(WindowBoxes(kMonitorServers));
}

void CPropPageOptionsGeneralStartup::OnBnClickedActiveSessions()
{
    WindowBoxClicked(WindowBoxes(kActiveSessions));
}

void CPropPageOptionsGeneralStartup::OnBnClickedTerminals()
{
    WindowBoxClicked(WindowBoxes(kTerminals));
}

void CPropPageOptionsGeneralStartup::OnBnClickedMonitorServersLast()
{
    // No other box depends on an "only if" box, so storing it and updating the state is enough.
    // The same holds for the two handlers below.
    if (StoreCheck(m_cbMonitorServersLast, Startup::idDoAutoOpenMonitorServersOnlyIfLastOpened))
        UpdateState();
}

void CPropPageOptionsGeneralStartup::OnBnClickedActiveSessionsLast()
{
    if (StoreCheck(m_cbActiveSessionsLast, Startup::idDoAutoOpenActiveSessionsOnlyIfLastOpened))
        UpdateState();
}

void CPropPageOptionsGeneralStartup::OnBnClickedTerminalsLast()
{
    if (StoreCheck(m_cbTerminalsLast, Startup::idDoAutoOpenTerminalsOnlyIfLastOpened))
        UpdateState();
}

void CPropPageOptionsGeneralStartup::OnBnClickedSetDefaults()
{
    m_options = Startup(HKEY_CURRENT_USER);
    // Setting checks from code sends no click notifications, so the handlers do not run and the
    // state is updated explicitly afterwards.
    UpdateControls();
    UpdateState();
}

BOOL CPropPageOptionsGeneralStartup::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    // Nothing to store counts as success, and the stored set is not replaced by an equal one.
    if (m_options == CurrentStartup())
        return TRUE;
    CKezDbManagerOptions::Instance()->SetOptionsGeneralStartup(m_options);
    return TRUE;
}
