/*
 * Runs the alerts window as a single managed frame around a toolbar, a status bar and a list view.
 * Display creates it, OnCreate sets up the panes and the view, and OnMainFrameActivated later sets
 * m_bActive and starts the first fill. A server change then goes from the frame to the toolbar,
 * which reloads the applications and calls back into OnSelchangeCbApplication, where the view
 * searches. Commands come from toolbar buttons or from keys in PreTranslateMessage and end in the
 * view. OnClose clears m_bActive and cleans the view before the layout is saved and the window
 * destroyed.
 */
#include "gui/journalwin/alerts/AlertsFrame.h"

#include <QMainWindow>

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/journalwin/alerts/AlertsExchange.h"
#include "gui/journalwin/alerts/AlertsIds.h"
#include "gui/journalwin/alerts/AlertsRights.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/AdminFrameState.h"

using namespace kez::alerts;

namespace {

// Static storage, so the address that the constructor passes to IVWindowManaged stays valid for
// the whole run.
constexpr unsigned kWindowId = IDW_MANAGED_ALERTS;
constexpr DWORD kFrameStyle = 0x80CF0200;
constexpr WPARAM kVkF7 = 0x76;

// A pressed key has the high bit of its state set, which makes the value negative. A toggle bit
// alone gives 1, which is still >= 0 and does not count as pressed.
bool NoModifiers()
{
    return ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0 && ::GetKeyState(VK_SHIFT) >= 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CAlertsFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
ON_CONTROL(CBN_SELCHANGE, kez::alerts::kIdCbServer, &CAlertsFrame::OnSelchangeCbServer)
ON_CONTROL(CBN_SELCHANGE, kIdCbApplication, &CAlertsFrame::OnSelchangeCbApplication)
ON_COMMAND(kIdPbConfigure, &CAlertsFrame::OnClickedPbConfigure)
ON_COMMAND(kIdPbImport, &CAlertsFrame::OnClickedPbImport)
ON_COMMAND(kIdPbExport, &CAlertsFrame::OnClickedPbExport)
ON_UPDATE_COMMAND_UI(kez::alerts::kIdCbServer, &CAlertsFrame::OnUpdateCbServer)
ON_UPDATE_COMMAND_UI(kIdCbApplication, &CAlertsFrame::OnUpdateCbApplication)
ON_UPDATE_COMMAND_UI(kIdPbConfigure, &CAlertsFrame::OnUpdatePbConfigure)
ON_UPDATE_COMMAND_UI(kIdPbImport, &CAlertsFrame::OnUpdatePbImport)
ON_UPDATE_COMMAND_UI(kIdPbExport, &CAlertsFrame::OnUpdatePbExport)
END_MESSAGE_MAP()

CAlertsFrame::CAlertsFrame() : IVWindowManaged(&kWindowId, &m_hWnd) {}

CAlertsFrame::~CAlertsFrame() = default;

// Gives null as well when the registered window is of another class or has lost its handle, so a
// caller can use the window of a non-null result at once.
CAlertsFrame* CAlertsFrame::FindOpen()
{
    const unsigned id = kWindowId;
    auto* frame = dynamic_cast<CAlertsFrame*>(CVWindowsManager::GetManagedWnd(&id));
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

void CAlertsFrame::Display(CWnd* pParent)
{
    const unsigned id = kWindowId;
    // An open alerts window is brought forward instead, which keeps a single instance per window
    // id.
    if (CVWindowsManager::ActivateManagedWindow(&id))
        return;
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    if (!pParent)
        pParent = app->m_pMainWnd;
    auto* frame = new CAlertsFrame;
    const RECT rect = CVWindowsManager::GetDefaultFrameRect(pParent, kDefaultWidth, kDefaultHeight);
    if (!frame->Create(nullptr, L"Alerts", kFrameStyle, rect, pParent, nullptr, 0, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return;
    }
    CAlertsView* view = frame->GetViewTyped();
    // Restored before ShowWindow, so the window first appears with its saved layout. The view
    // pointer is captured by value and may be null, in which case the list keeps its defaults.
    kez::shell::RestoreAdminFrameState(*frame, kLayoutKey, rect, [view](const std::wstring& path) {
        if (view)
            view->LoadStateOfListControl(path);
    });
    frame->ShowWindow(SW_SHOW);
}

BOOL CAlertsFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Windows gives an owned window no taskbar button by default; this style forces one.
    cs.dwExStyle |= WS_EX_APPWINDOW;
    if (!CVFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    // Cleared after the base call because MFC's frame code adds the client edge there; clearing it
    // earlier would be undone.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

void CAlertsFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    lpMMI->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
}

int CAlertsFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A result of -1 makes the window creation fail, and Create in Display then returns false.
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    if (CFMFCStatusBar* status = GetAlertsStatusBar()) {
        // Id 0 gives a pane without an indicator string. Pane 0 stretches over the width the
        // others leave, pane 1 receives the warning id with width 0, and pane 2 is fixed at 140
        // pixels.
        static const UINT indicators[] = {0, 0, 0};
        if (status->SetIndicators(indicators, 3)) {
            status->SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, 0);
            status->SetPaneInfo(1, kIdStatusWarning, SBPS_NOBORDERS, 0);
            status->SetPaneInfo(2, 0, SBPS_NOBORDERS, kStatusPaneWidth2);
        }
    }
    if (CAlertsView* view = GetViewTyped()) {
        // The view is set up by hand here because no document template does it. SendMessage
        // returns after the handler has run, so the view is initialised before it becomes the
        // active one.
        view->SendMessage(WM_INITIALUPDATE);
        SetActiveView(view);
    }
    return 0;
}

// Serves both WM_CLOSE and the Escape key. m_bActive goes false before the cleaning and the
// destruction, so a late OnAfterChangingServer returns early instead of querying a server for a
// closing window. The last call destroys the frame, so nothing may touch its members afterwards.
void CAlertsFrame::OnClose()
{
    ShowWindow(SW_HIDE);
    m_bActive = false;
    CAlertsView* view = GetViewTyped();
    if (view)
        view->DoClean();
    kez::shell::SaveAdminFrameStateAndDestroy(*this, kLayoutKey, [view](const std::wstring& path) {
        if (view)
            view->SaveStateOfListControl(path);
    });
}

// Null when the panes manager is of another type or the bar has no window yet or no longer, so
// callers must test the result but need not test its handle.
CVAlertsToolBar* CAlertsFrame::GetAlertsToolBar() const
{
    auto* manager = dynamic_cast<CVAlertsDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CVAlertsToolBar* toolBar = manager ? manager->GetToolBar() : nullptr;
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

CFMFCStatusBar* CAlertsFrame::GetAlertsStatusBar() const
{
    auto* manager = dynamic_cast<CVAlertsDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CFMFCStatusBar* status = manager ? manager->GetStatusBar() : nullptr;
    return status && status->GetSafeHwnd() ? status : nullptr;
}

BOOL CAlertsFrame::PreTranslateMessage(MSG* pMsg)
{
    CAlertsView* view = GetViewTyped();
    if (pMsg && view && view->GetSafeHwnd()) {
        const auto key = static_cast<UINT>(pMsg->wParam);
        const CPoint menuPoint(kContextMenuOffset, kContextMenuOffset);
        // Windows reports F10 as a system key even without Alt, so this test cannot sit in the
        // WM_KEYDOWN branch below.
        if (pMsg->message == WM_SYSKEYDOWN && key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0) {
            view->DisplayContextMenu(menuPoint, false);
            return TRUE;
        }
        if (pMsg->message == WM_KEYDOWN) {
            if (key == VK_APPS && ::GetKeyState(VK_MENU) >= 0) {
                view->DisplayContextMenu(menuPoint, false);
                return TRUE;
            }
            // Combinations such as Ctrl+F4 or Shift+F6 fall through to the base class.
            if (NoModifiers()) {
                switch (key) {
                case VK_ESCAPE:
                    // Return at once: the frame is being destroyed, and the base call at the end
                    // would use it.
                    OnClose();
                    return TRUE;
                case VK_F4:
                    // The function keys enter the view through its context menu commands, not
                    // through the OnClicked handlers, so a change to one path does not reach the
                    // other.
                    view->OnContextMenuCommands(kIdCmdConfigure);
                    return TRUE;
                case VK_F6:
                    view->OnContextMenuCommands(kIdCmdImport);
                    return TRUE;
                case kVkF7:
                    view->OnContextMenuCommands(kIdCmdExport);
                    return TRUE;
                default:
                    break;
                }
            }
        }
    }
    return CVFrameWndEx::PreTranslateMessage(pMsg);
}

// The text after the tab names the shortcut and has to stay in step with the keys in
// PreTranslateMessage. FALSE means that this frame has no text for the button.
BOOL CAlertsFrame::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    switch (pButton->m_nID) {
    case kez::alerts::kIdCbServer:
        strTTText = L"Server";
        return TRUE;
    case kIdCbApplication:
        strTTText = L"Application";
        return TRUE;
    case kIdPbConfigure:
        strTTText = L"Configure one or more Alerts\tF4";
        return TRUE;
    case kIdPbImport:
        strTTText = GetAlertsExchange() ? L"Import Alerts from a file\tF6"
                                        : L"Import Alerts from a file (Sorry, not available in this version!)";
        return TRUE;
    case kIdPbExport:
        strTTText = GetAlertsExchange() ? L"Export selected Alerts to a file\tF7"
                                        : L"Export selected Alerts to a file (Sorry, not available in this version!)";
        return TRUE;
    default:
        return FALSE;
    }
}

// The attach is addressed to the toolbar's window, whose OnMsgAttachServer handles the message; a
// detach calls the toolbar directly. Both return false while there is no toolbar window or no
// server handle.
bool CAlertsFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* serverHandle, bool flag)
{
    CVAlertsToolBar* toolBar = GetAlertsToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return CKezDbServerList::PostMsgAttachServer(toolBar->GetSafeHwnd(), *serverHandle, flag);
}

bool CAlertsFrame::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    CVAlertsToolBar* toolBar = GetAlertsToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return toolBar->DetachServer(*serverHandle, flag);
}

// Acts on a change of visibility only: visible and already active, or hidden and already inactive,
// does nothing. If a bar or the view has no window yet, m_bActive stays false and the next call
// tries again.
void CAlertsFrame::OnMainFrameActivated()
{
    if (!GetSafeHwnd())
        return;
    CAlertsView* view = GetViewTyped();
    if (IsWindowVisible()) {
        if (!m_bActive && GetAlertsToolBar() && GetAlertsStatusBar() && view && view->GetSafeHwnd()) {
            // Set before the refresh, because OnAfterChangingServer returns without work while
            // IsActive is false, and the combo and list would stay empty.
            m_bActive = true;
            RefreshThroughCombo();
        }
    } else if (m_bActive) {
        m_bActive = false;
        if (view)
            view->DoClean();
    }
}

// On activation the selected server has often not changed, so the direct call is what fills the
// application combo then.
void CAlertsFrame::RefreshThroughCombo()
{
    CVAlertsToolBar* toolBar = GetAlertsToolBar();
    if (toolBar && !toolBar->SelChangeServer())
        toolBar->OnAfterChangingServer();
}

void CAlertsFrame::OnSelchangeCbServer()
{
    RefreshThroughCombo();
}

// Also called by the toolbar at the end of its refill, so the list is searched again after a
// server change too.
void CAlertsFrame::OnSelchangeCbApplication()
{
    if (CAlertsView* view = GetViewTyped(); view && view->GetSafeHwnd())
        view->DoSearch();
}

// kAllServers stands for "no server" here, also when the toolbar is missing. The connection is
// tested before the rights because IsAdministrator needs a server object; each failure shows its
// own message and gives null.
CKezDbServer* CAlertsFrame::CheckAdministratorServer(bool import)
{
    CVAlertsToolBar* toolBar = GetAlertsToolBar();
    const std::uint16_t serverId = toolBar ? toolBar->GetCurrentServer() : CCbServerBase::kAllServers;
    CKezDbServer* server =
        serverId == CCbServerBase::kAllServers ? nullptr : CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AfxMessageBox(import ? L"Sorry,\nthere is no server available at the moment\nand therefore it is not possible "
                               L"to import Alerts!"
                             : L"Sorry,\nthere is no server available at the moment\nand therefore it is not possible "
                               L"to configure the Alerts!",
                      MB_OK);
        return nullptr;
    }
    if (!IsAdministrator(*server)) {
        AfxMessageBox(import ? L"Sorry,\nyou have to be logged in as an administrator to be able to import Alerts!"
                             : L"Sorry,\nyou have to be logged in as an administrator to be able to configure the "
                               L"Alerts!",
                      MB_OK);
        return nullptr;
    }
    return server;
}

void CAlertsFrame::OnClickedPbConfigure()
{
    CAlertsView* view = GetViewTyped();
    // The view is tested first, so no message box appears when there is nothing to configure.
    if (view && CheckAdministratorServer(false))
        view->DoConfigure();
}

void CAlertsFrame::OnClickedPbImport()
{
    CAlertsView* view = GetViewTyped();
    if (view && CheckAdministratorServer(true))
        view->DoImport();
}

void CAlertsFrame::OnClickedPbExport()
{
    // Export makes no administrator check, unlike configure and import.
    if (CAlertsView* view = GetViewTyped())
        view->DoExport();
}

void CAlertsFrame::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    CVAlertsToolBar* toolBar = GetAlertsToolBar();
    CCbServerInToolBar* combo = toolBar ? toolBar->GetServerCombo() : nullptr;
    // The null test comes first, so IsEnableable is not called without a combo.
    pCmdUI->Enable(combo && CCbServerBase::IsEnableable(combo) ? TRUE : FALSE);
}

// Looks the server up on each update, so the combo goes grey once the chosen server is no longer
// found, without waiting for a new selection.
void CAlertsFrame::OnUpdateCbApplication(CCmdUI* pCmdUI)
{
    CVAlertsToolBar* toolBar = GetAlertsToolBar();
    const std::uint16_t serverId = toolBar ? toolBar->GetCurrentServer() : CCbServerBase::kAllServers;
    const bool enable =
        serverId != CCbServerBase::kAllServers && CKezDbServers::Instance()->GetServer(serverId) != nullptr;
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

// This and the next two handlers leave the decision to the view; without a view the button is
// disabled.
void CAlertsFrame::OnUpdatePbConfigure(CCmdUI* pCmdUI)
{
    CAlertsView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanConfigure() ? TRUE : FALSE);
}

void CAlertsFrame::OnUpdatePbImport(CCmdUI* pCmdUI)
{
    CAlertsView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanImport() ? TRUE : FALSE);
}

void CAlertsFrame::OnUpdatePbExport(CCmdUI* pCmdUI)
{
    CAlertsView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanExport() ? TRUE : FALSE);
}
