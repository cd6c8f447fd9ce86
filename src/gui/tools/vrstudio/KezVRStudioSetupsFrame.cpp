/*
 * Runs the top-level window that lists the setups of the server chosen in its toolbar. Display
 * creates the frame, OnCreate prepares its status bar and view, and the list itself is first read
 * in OnMainFrameActivated. Toolbar commands and function keys are passed on to the view, which
 * does the actual work. m_bLoaded ties reading and emptying the list to the frame's visibility,
 * and OnClose resets it before saving the layout and destroying the window. The bars and the view
 * may be absent at any of these moments, so they are looked up and tested at each use.
 */
#include "gui/tools/vrstudio/KezVRStudioSetupsFrame.h"

#include <QMainWindow>

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/AdminFrameState.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsIds.h"

using namespace kez::vrstudio;

namespace {

// The constructor hands the address of this constant to IVWindowManaged, so it has to outlive the
// frame; a local variable would not do there.
constexpr unsigned kWindowId = IDW_MANAGED_VR_STUDIO_SETUPS;
constexpr DWORD kFrameStyle = 0x80CF0200;
constexpr WPARAM kVkF7 = 0x76;

bool NoModifiers()
{
    // GetKeyState sets the high bit while a key is down, which makes the result negative. A result
    // of 1 means toggled but not pressed and counts as not held.
    return ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0 && ::GetKeyState(VK_SHIFT) >= 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CKezVRStudioSetupsFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
ON_CONTROL(CBN_SELCHANGE, kIdCbServer, &CKezVRStudioSetupsFrame::OnSelchangeCbServer)
ON_COMMAND(kIdPbConfigure, &CKezVRStudioSetupsFrame::OnClickedPbConfigure)
ON_COMMAND(kIdPbImport, &CKezVRStudioSetupsFrame::OnClickedPbImport)
ON_COMMAND(kIdPbExport, &CKezVRStudioSetupsFrame::OnClickedPbExport)
ON_UPDATE_COMMAND_UI(kIdCbServer, &CKezVRStudioSetupsFrame::OnUpdateCbServer)
ON_UPDATE_COMMAND_UI(kIdPbConfigure, &CKezVRStudioSetupsFrame::OnUpdatePbConfigure)
ON_UPDATE_COMMAND_UI(kIdPbImport, &CKezVRStudioSetupsFrame::OnUpdatePbImport)
ON_UPDATE_COMMAND_UI(kIdPbExport, &CKezVRStudioSetupsFrame::OnUpdatePbExport)
END_MESSAGE_MAP()

CKezVRStudioSetupsFrame::CKezVRStudioSetupsFrame() : IVWindowManaged(&kWindowId, &m_hWnd) {}

CKezVRStudioSetupsFrame::~CKezVRStudioSetupsFrame() = default;

CKezVRStudioSetupsFrame* CKezVRStudioSetupsFrame::FindOpen()
{
    // The cast gives null both when no window is registered under the id and when it is of another
    // type. A frame object without a window also counts as not open.
    const unsigned id = kWindowId;
    auto* frame = dynamic_cast<CKezVRStudioSetupsFrame*>(CVWindowsManager::GetManagedWnd(&id));
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

void CKezVRStudioSetupsFrame::Display(CWnd* pParent)
{
    const unsigned id = kWindowId;
    // This comes before anything is built, so a second call brings up the existing window instead
    // of creating another frame under the same id.
    if (CVWindowsManager::ActivateManagedWindow(&id))
        return;
    CWinAppEx* app = AfxGetAppEx();
    if (!app)
        return;
    if (!pParent)
        pParent = app->m_pMainWnd;
    auto* frame = new CKezVRStudioSetupsFrame;
    const RECT rect = CVWindowsManager::GetDefaultFrameRect(pParent, kDefaultWidth, kDefaultHeight);
    if (!frame->Create(nullptr, kCaption, kFrameStyle, rect, pParent, nullptr, 0, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return;
    }
    // The view is fetched after Create, because it is built along with the window. The layout is
    // restored before ShowWindow, so that the frame does not first appear with its default one.
    CKezVRStudioSetupsView* view = frame->GetViewTyped();
    kez::shell::RestoreAdminFrameState(*frame, kLayoutKey, rect, [view](const std::wstring& path) {
        if (view)
            view->LoadStateOfListControl(path);
    });
    frame->ShowWindow(SW_SHOW);
}

BOOL CKezVRStudioSetupsFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // WS_EX_APPWINDOW gives the frame its own taskbar button although it has an owner window.
    cs.dwExStyle |= WS_EX_APPWINDOW;
    if (!CVFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    // The base class may add the client edge itself, so it is removed after that call; clearing it
    // earlier could be undone.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

void CKezVRStudioSetupsFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    lpMMI->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
}

int CKezVRStudioSetupsFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 makes the window creation fail, so Create in Display returns false and the
    // frame is deleted there. The bars and the view used below come from this base call.
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    if (CFMFCStatusBar* status = GetSetupsStatusBar()) {
        // An id of 0 makes a pane without a text resource. The three entries just create the
        // panes; SetPaneInfo then gives each its id, style and width: the first takes the spare
        // room, the second starts at width 0, the third is 140 wide.
        static const UINT indicators[] = {0, 0, 0};
        if (status->SetIndicators(indicators, 3)) {
            status->SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, 0);
            status->SetPaneInfo(1, kIdStatusWarning, SBPS_NOBORDERS, 0);
            status->SetPaneInfo(2, 0, SBPS_NOBORDERS, kStatusPaneWidth2);
        }
    }
    if (CKezVRStudioSetupsView* view = GetViewTyped()) {
        // The frame is made with Create and not LoadFrame, which would send this message to the
        // view, so it is sent here by hand.
        view->SendMessage(WM_INITIALUPDATE);
        SetActiveView(view);
    }
    return 0;
}

void CKezVRStudioSetupsFrame::OnClose()
{
    // The order matters: hiding first keeps the emptying of the list out of sight, and the layouts
    // are saved while the list control still exists. Destruction comes last, and no member may be
    // used after it.
    ShowWindow(SW_HIDE);
    m_bLoaded = false;
    CKezVRStudioSetupsView* view = GetViewTyped();
    if (view)
        view->DoClean();
    kez::shell::SaveAdminFrameStateAndDestroy(*this, kLayoutKey, [view](const std::wstring& path) {
        if (view)
            view->SaveStateOfListControl(path);
    });
}

CVKezVRStudioSetupsToolBar* CKezVRStudioSetupsFrame::GetSetupsToolBar() const
{
    // Null covers a missing or different panes manager, a missing toolbar and one without a
    // window, so callers need a single test and may use the handle of what they get.
    auto* manager = dynamic_cast<CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CVKezVRStudioSetupsToolBar* toolBar = manager ? manager->GetToolBar() : nullptr;
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

CFMFCStatusBar* CKezVRStudioSetupsFrame::GetSetupsStatusBar() const
{
    auto* manager = dynamic_cast<CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CFMFCStatusBar* status = manager ? manager->GetStatusBar() : nullptr;
    return status && status->GetSafeHwnd() ? status : nullptr;
}

BOOL CKezVRStudioSetupsFrame::PreTranslateMessage(MSG* pMsg)
{
    // Keys are caught here before the focused control gets them, and TRUE ends their handling.
    // Without a view window they all go to the base class.
    CKezVRStudioSetupsView* view = GetViewTyped();
    if (pMsg && view && view->GetSafeHwnd()) {
        const auto key = static_cast<UINT>(pMsg->wParam);
        const CPoint menuPoint(kContextMenuOffset, kContextMenuOffset);
        // F10 is a system key and arrives as WM_SYSKEYDOWN, so Shift+F10 needs its own test
        // outside the WM_KEYDOWN branch.
        if (pMsg->message == WM_SYSKEYDOWN && key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0) {
            view->DisplayContextMenu(menuPoint, false);
            return TRUE;
        }
        if (pMsg->message == WM_KEYDOWN) {
            if (key == VK_APPS && ::GetKeyState(VK_MENU) >= 0) {
                view->DisplayContextMenu(menuPoint, false);
                return TRUE;
            }
            // Combinations stay free for others: F6 imports, while Ctrl+F6 falls through to the
            // base class.
            if (NoModifiers()) {
                switch (key) {
                case VK_ESCAPE:
                    // OnClose destroys the frame, so the method returns at once without touching a
                    // member.
                    OnClose();
                    return TRUE;
                case VK_F4:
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

BOOL CKezVRStudioSetupsFrame::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    // The part after the tab names the shortcut. It has to agree with the keys in
    // PreTranslateMessage, which are set separately.
    switch (pButton->m_nID) {
    case kIdCbServer:
        strTTText = L"Server";
        return TRUE;
    case kIdPbConfigure:
        strTTText = L"View one or more Kez VR Studio Setups\tF4";
        return TRUE;
    case kIdPbImport:
        strTTText = L"Import Kez VR Studio Setups from a file\tF6";
        return TRUE;
    case kIdPbExport:
        strTTText = L"Export selected Kez VR Studio Setups to a file\tF7";
        return TRUE;
    default:
        return FALSE;
    }
}

bool CKezVRStudioSetupsFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* serverHandle,
                                               bool flag)
{
    CVKezVRStudioSetupsToolBar* toolBar = GetSetupsToolBar();
    if (!toolBar || !serverHandle)
        return false;
    // The toolbar found above has a window, so the handle passed on is valid. Detaching below
    // calls the toolbar directly instead.
    return CKezDbServerList::PostMsgAttachServer(toolBar->GetSafeHwnd(), *serverHandle, flag);
}

bool CKezVRStudioSetupsFrame::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    CVKezVRStudioSetupsToolBar* toolBar = GetSetupsToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return toolBar->DetachServer(*serverHandle, flag);
}

void CKezVRStudioSetupsFrame::OnMainFrameActivated()
{
    if (!GetSafeHwnd())
        return;
    CKezVRStudioSetupsView* view = GetViewTyped();
    if (IsWindowVisible()) {
        // Reading needs both bars and the view's window. If one is missing, m_bLoaded stays false
        // and the next activation tries again; once it is true, further activations do not read
        // the list again.
        if (!m_bLoaded && GetSetupsToolBar() && GetSetupsStatusBar() && view && view->GetSafeHwnd()) {
            // Set before the search, so that an activation arriving while DoSearch runs does not
            // start a second one.
            m_bLoaded = true;
            view->DoSearch();
        }
    } else if (m_bLoaded) {
        m_bLoaded = false;
        if (view)
            view->DoClean();
    }
}

void CKezVRStudioSetupsFrame::OnSelchangeCbServer()
{
    CVKezVRStudioSetupsToolBar* toolBar = GetSetupsToolBar();
    // The list is read again also when the same server is chosen again.
    if (toolBar && !toolBar->SelChangeServer())
        toolBar->OnAfterChangingServer();
}

CKezDbServer* CKezVRStudioSetupsFrame::CheckAdministratorServer(bool import) const
{
    CVKezVRStudioSetupsToolBar* toolBar = GetSetupsToolBar();
    // kAllServers doubles as "no single server": a missing toolbar, the choice of all servers and
    // an id that GetServer does not find all end in the first message.
    const std::uint16_t serverId = toolBar ? toolBar->GetCurrentServer() : CCbServerBase::kAllServers;
    CKezDbServer* server =
        serverId == CCbServerBase::kAllServers ? nullptr : CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AfxMessageBox(import ? L"Sorry,\nthere is no server available at the moment\nand therefore it is not possible "
                               L"to import Kez VR Studio Setups!"
                             : L"Sorry,\nthere is no server available at the moment\nand therefore it is not possible "
                               L"to configure the Kez VR Studio Setups!",
                      MB_OK);
        return nullptr;
    }
    // Membership is an exact match with the administrators group's id, 1; a user in another group
    // gets the second message.
    if (server->GetUser().GetGroupID() != kAdministratorsGroup) {
        AfxMessageBox(import ? L"Sorry,\nyou have to be logged in as an administrator to be able to import Kez VR "
                               L"Studio Setups!"
                             : L"Sorry,\nyou have to be logged in as an administrator to be able to configure the Kez "
                               L"VR Studio Setups!",
                      MB_OK);
        return nullptr;
    }
    return server;
}

void CKezVRStudioSetupsFrame::OnClickedPbConfigure()
{
    CKezVRStudioSetupsView* view = GetViewTyped();
    // The view is tested first, so without one no message box appears.
    if (view && CheckAdministratorServer(false))
        view->DoConfigure();
}

void CKezVRStudioSetupsFrame::OnClickedPbImport()
{
    CKezVRStudioSetupsView* view = GetViewTyped();
    if (view && CheckAdministratorServer(true))
        view->DoImport();
}

void CKezVRStudioSetupsFrame::OnClickedPbExport()
{
    // Export runs without the administrator check that the other two commands make here.
    if (CKezVRStudioSetupsView* view = GetViewTyped())
        view->DoExport();
}

void CKezVRStudioSetupsFrame::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    CVKezVRStudioSetupsToolBar* toolBar = GetSetupsToolBar();
    CCbServerInToolBar* combo = toolBar ? toolBar->GetServerCombo() : nullptr;
    pCmdUI->Enable(combo && CCbServerBase::IsEnableable(combo) ? TRUE : FALSE);
}

void CKezVRStudioSetupsFrame::OnUpdatePbConfigure(CCmdUI* pCmdUI)
{
    CKezVRStudioSetupsView* view = GetViewTyped();
    // Configure and Export are enabled by the same condition, CanView; Import has its own.
    pCmdUI->Enable(view && view->CanView() ? TRUE : FALSE);
}

void CKezVRStudioSetupsFrame::OnUpdatePbImport(CCmdUI* pCmdUI)
{
    CKezVRStudioSetupsView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanImport() ? TRUE : FALSE);
}

void CKezVRStudioSetupsFrame::OnUpdatePbExport(CCmdUI* pCmdUI)
{
    CKezVRStudioSetupsView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanView() ? TRUE : FALSE);
}
