/*
 * Builds the alerts toolbar and keeps its application combo in step with the chosen server.
 * OnReset swaps the template's plain buttons for combos and text buttons, then attaches the known
 * servers to the server combo. On a server change OnAfterChangingServer queries that server for
 * applications with alerts, refills the application combo and has the frame start a new search. It
 * depends on the frame's active flag, which must be set beforehand.
 */
#include "gui/journalwin/alerts/AlertsToolBar.h"

#include "base/abstractdata/RowSysApplication.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/WindowsManager.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/journalwin/alerts/AlertsFrame.h"
#include "gui/journalwin/alerts/AlertsIds.h"
#include "gui/journalwin/alerts/AlertsRights.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <memory>

using namespace kez::alerts;

// MFC copies a toolbar button by creating an object from its runtime class and calling CopyFrom,
// so the button class needs this registration and a default constructor.
IMPLEMENT_SERIAL(CVToolBarComboBoxButtonApplication, "CVToolBarComboBoxButtonApplication", CFMFCToolBarComboBoxButton,
                 1)
IMPLEMENT_SERIAL(CVAlertsToolBar, "CVAlertsToolBar", CFMFCToolBarNonFloatable, 1)

namespace {

constexpr int kAlertsServerComboWidth = 274;

// Registers the button order under resource 620 at static initialisation. OnReset replaces these
// buttons by id, so an id dropped here leaves it nothing to replace.
const kez::ui::CToolBarTemplateRegistrar g_alertsToolBar(kez::alerts::kToolBarResource,
                                                         {{kez::alerts::kIdCbServer, 0, kIdCbApplication, 0,
                                                           kIdPbConfigure, 0, kIdPbImport, 0, kIdPbExport}});

// The toolbar keeps a copy of the button, so the local object may end with this function.
void ReplaceByTextButton(CMFCToolBar& toolBar, UINT id, const wchar_t* text)
{
    CMFCToolBarButton button(id, -1, text);
    button.m_bText = TRUE;
    button.m_bImage = FALSE;
    toolBar.ReplaceButton(id, button);
}

// The alerts window of the managed-window registry; reported and null when a link is missing.
CAlertsFrame* FindAlertsFrame()
{
    const unsigned id = IDW_MANAGED_ALERTS;
    HWND* handle = CVWindowsManager::GetWindowHandlePtr(&id);
    // FromHandlePermanent returns an existing object and makes no temporary wrapper, so the cast
    // below sees the real frame or null.
    CWnd* wnd = handle && *handle ? CWnd::FromHandlePermanent(*handle) : nullptr;
    auto* frame = dynamic_cast<CAlertsFrame*>(wnd);
    if (!frame)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    return frame;
}

} // namespace

// CVToolBarComboBoxButtonApplication

CVToolBarComboBoxButtonApplication::~CVToolBarComboBoxButtonApplication() = default;

// A positive result puts the first item behind the second, so a name compared with "any" goes
// after it. By text order alone "Accounts" would come before "any".
int CVToolBarComboBoxButtonApplication::Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2)
{
    if (lpszItem2 && std::wstring(lpszItem2) == kAny)
        return 1;
    return CFMFCToolBarComboBoxButton::Compare(lpszItem1, lpszItem2);
}

// The items' data are indexes into the store, so the store has to travel with them; a copy without
// it would find no application for its names.
void CVToolBarComboBoxButtonApplication::CopyFrom(const CMFCToolBarButton& src)
{
    CFMFCToolBarComboBoxButton::CopyFrom(src);
    if (const auto* other = dynamic_cast<const CVToolBarComboBoxButtonApplication*>(&src))
        m_applications = other->m_applications;
}

// Items and store are emptied together, since an entry left behind would index a missing or wrong
// UUID.
void CVToolBarComboBoxButtonApplication::ClearData()
{
    RemoveAllItems();
    m_applications.clear();
}

void CVToolBarComboBoxButtonApplication::ResetToAny()
{
    ClearData();
    // Data 0 is what GetApplication recognises as "no application".
    AddItem(kAny, 0);
}

// A name already present returns its existing index and stores nothing, so of two applications
// with the same name the first one's UUID counts.
INT_PTR CVToolBarComboBoxButtonApplication::AddApplication(const std::wstring& name, const CUUID& application)
{
    if (name.empty() || FindItem(name.c_str()) >= 0)
        return FindItem(name.c_str());
    m_applications.push_back(application);
    // The size after the push is the 1-based index: the first application gets data 1 and is read
    // back as m_applications[0]. If the insertion fails, the push is undone so that store and
    // items stay matched.
    const INT_PTR index = AddSortedItem(name.c_str(), static_cast<DWORD_PTR>(m_applications.size()));
    if (index < 0)
        m_applications.pop_back();
    return index;
}

// With the default -1 the item data of the selected entry is read, hence the test for a selection
// first. With three stored applications, data 3 gives element 2, while 0 or 4 gives none.
std::optional<CUUID> CVToolBarComboBoxButtonApplication::GetApplication(int index) const
{
    if (index < 0 && GetCurSel() < 0)
        return std::nullopt;
    if (index >= 0 && index >= GetCount())
        return std::nullopt;
    const DWORD_PTR data = GetItemData(index);
    if (data == 0 || data > m_applications.size())
        return std::nullopt;
    return m_applications[data - 1];
}

// CVAlertsToolBar

BEGIN_MESSAGE_MAP(CVAlertsToolBar, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVAlertsToolBar::OnMsgAttachServer)
END_MESSAGE_MAP()

CVAlertsToolBar::CVAlertsToolBar()
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/false,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false)
{
}

CVAlertsToolBar::~CVAlertsToolBar() = default;

// The join returns a row per alert, so an application with three alerts comes back three times;
// AddApplication drops the repeats.
const char* CVAlertsToolBar::ApplicationsStatement()
{
    return "SELECT [sys_Application].[ApplicationID], [sys_Application].[Name] FROM [sys_Alert], [sys_Application] "
           "WHERE [sys_Application].[ApplicationID] = [sys_Alert].[ApplicationID]";
}

void CVAlertsToolBar::OnReset()
{
    if (!GetSafeHwnd())
        return;
    ReplaceButton(kez::alerts::kIdCbServer,
                  CCbServerInToolBar(kez::alerts::kIdCbServer, -1, CBS_DROPDOWNLIST, kAlertsServerComboWidth));
    ReplaceButton(kIdCbApplication, CVToolBarComboBoxButtonApplication(kIdCbApplication, -1, CBS_DROPDOWNLIST));
    ReplaceByTextButton(*this, kIdPbConfigure, L"Configure...");
    ReplaceByTextButton(*this, kIdPbImport, L"Import...");
    ReplaceByTextButton(*this, kIdPbExport, L"Export...");
    // Looked up after the replacement, because the toolbar holds a copy of the button passed in.
    // It must precede AttachServers, which works on this combo.
    SetComboBox(GetServerCombo());
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
}

CCbServerInToolBar* CVAlertsToolBar::GetServerCombo() const
{
    return kez::explore::FindToolBarButton<CCbServerInToolBar>(this, kez::alerts::kIdCbServer);
}

CVToolBarComboBoxButtonApplication* CVAlertsToolBar::GetApplicationCombo() const
{
    return kez::explore::FindToolBarButton<CVToolBarComboBoxButtonApplication>(this, kIdCbApplication);
}

void CVAlertsToolBar::OnAfterChangingServer()
{
    CAlertsFrame* frame = FindAlertsFrame();
    // A hidden or closing window stops here, so it causes no query.
    if (!frame || !frame->IsActive())
        return;
    CCbServerInToolBar* servers = GetServerCombo();
    CVToolBarComboBoxButtonApplication* applications = GetApplicationCombo();
    if (!servers || !applications) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    const std::uint16_t serverId = GetCurrentServer();
    // With no server chosen the combo is left empty, without even "any", and no search starts.
    if (servers->GetCurSel() < 0 || serverId == 0) {
        applications->ClearData();
        return;
    }
    // Copied before ResetToAny removes the items, so the user's choice can be looked up again
    // after the refill.
    const std::wstring previous =
        applications->GetCurSel() >= 0 && applications->GetItem() ? applications->GetItem() : L"";
    applications->ResetToAny();
    CKezDbServer* server =
        serverId == CCbServerBase::kAllServers ? nullptr : CKezDbServers::Instance()->GetServer(serverId);
    // Without a server, or without the right to read its alerts, the combo offers just "any".
    if (server && MayReadAlerts(*server)) {
        CVDBResult result;
        CVDBResultInfo info;
        bool read = false;
        {
            // The inner block ends the session's scope before the rows are processed; result and
            // info are declared outside it because they are needed afterwards.
            CVAcquireExecuteSession acquire(
                serverId, L"CVAlertsToolBar::OnAfterChangingServer: CVDBEngine::ExecuteRQLStatementAndGetDBResult",
                nullptr);
            if (CKezDbServerBase* session = acquire.GetSession()) {
                CVDBEngine engine(session);
                read = engine.ExecuteRQLStatementAndGetDBResult(ApplicationsStatement(), result, 10, 30000) >= 0;
                info = engine.GetDBResultInfo();
            }
        }
        // Rows from a failed read are dropped, which leaves "any" as the single choice.
        if (!read)
            result.clear();
        for (const CVDBRow& row : result) {
            if (row.size() != 2)
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            if (row.GetEState() != 0)
                continue;
            const CRowSysApplication application(row, info, true);
            if (!application.GetName().empty())
                applications->AddApplication(application.GetName(), application.GetApplicationID());
        }
    }
    if (CComboBox* combo = applications->GetComboBox())
        combo->EnableWindow(TRUE);
    // An application also present on the new server stays selected; otherwise the choice falls
    // back to entry 0, "any".
    const int found = previous.empty() ? -1 : applications->FindItem(previous.c_str());
    if (found >= 0) {
        applications->SelectItem(found, TRUE);
    } else {
        applications->SelectItem(0, TRUE);
        if (const int index = CommandToIndex(kIdCbApplication); index >= 0)
            InvalidateButton(index);
        UpdateWindow();
    }
    // Runs even if the selected name is the same as before, because the list must now come from
    // the new server.
    frame->OnSelchangeCbApplication();
}

LRESULT CVAlertsToolBar::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    const auto serverId = static_cast<std::uint16_t>(wParam);
    // Values above 0xFFFF are refused because the cast would cut them: 0x10005 would attach server
    // 5. A result of 0 means attached, 1 refused or failed.
    if (serverId == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(serverId, lParam != 0) ? 0 : 1;
}

// Servers are detached before the base class handles the destruction, while the toolbar's combo
// still exists.
void CVAlertsToolBar::OnDestroy()
{
    DetachAllServers();
    CFMFCToolBarNonFloatable::OnDestroy();
}

// CVAlertsDockablePanesManagerToolBarAndStatusBar

CVAlertsDockablePanesManagerToolBarAndStatusBar::~CVAlertsDockablePanesManagerToolBarAndStatusBar() = default;

unsigned CVAlertsDockablePanesManagerToolBarAndStatusBar::GetToolBarId()
{
    return kez::alerts::kIdToolBar;
}

// Must equal the id under which g_alertsToolBar registered its buttons.
unsigned CVAlertsDockablePanesManagerToolBarAndStatusBar::GetToolBarResourceId()
{
    return kez::alerts::kToolBarResource;
}

unsigned CVAlertsDockablePanesManagerToolBarAndStatusBar::GetStatusBarId()
{
    return kez::alerts::kIdStatusBar;
}
