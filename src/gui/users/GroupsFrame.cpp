#include "gui/users/GroupsFrame.h"

#include <QMainWindow>

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/shell/frame/AdminFrameState.h"
#include "gui/users/ResourceTextFormat.h"

#include <vector>

namespace {

constexpr unsigned kGroupsWindowId = IDW_MANAGED_GROUPS;
constexpr DWORD kGroupsFrameStyle = 0x80CF0200;
constexpr UINT kStringAdministratorRequired = 137;
constexpr UINT kStringEdit = 154;
constexpr UINT kStringView = 156;
constexpr int kContextMenuOffset = 4;

bool NoModifiers()
{
    return ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0 && ::GetKeyState(VK_SHIFT) >= 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CGroupsFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
ON_CONTROL(CBN_SELCHANGE, CVGroupsToolBar::kIdServer, &CGroupsFrame::OnSelchangeCbServer)
ON_COMMAND(CVGroupsToolBar::kIdNew, &CGroupsFrame::OnClickedPbNewGroup)
ON_COMMAND(CVGroupsToolBar::kIdEdit, &CGroupsFrame::OnClickedPbEdit)
ON_COMMAND(CVGroupsToolBar::kIdDelete, &CGroupsFrame::OnClickedPbDelete)
ON_UPDATE_COMMAND_UI(CVGroupsToolBar::kIdServer, &CGroupsFrame::OnUpdateCbServer)
ON_UPDATE_COMMAND_UI(CVGroupsToolBar::kIdNew, &CGroupsFrame::OnUpdatePbNewGroup)
ON_UPDATE_COMMAND_UI(CVGroupsToolBar::kIdEdit, &CGroupsFrame::OnUpdatePbEdit)
ON_UPDATE_COMMAND_UI(CVGroupsToolBar::kIdDelete, &CGroupsFrame::OnUpdatePbDelete)
END_MESSAGE_MAP()

CGroupsFrame::CGroupsFrame() : IVWindowManaged(&kGroupsWindowId, &m_hWnd) {}

CGroupsFrame::~CGroupsFrame() = default;

CGroupsFrame* CGroupsFrame::FindOpen()
{
    const unsigned id = kGroupsWindowId;
    auto* frame = dynamic_cast<CGroupsFrame*>(CVWindowsManager::GetManagedWnd(&id));
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

void CGroupsFrame::Display(CWnd* pParent)
{
    const unsigned id = kGroupsWindowId;
    if (CVWindowsManager::ActivateManagedWindow(&id))
        return;
    CWinApp* app = AfxGetApp();
    if (!app) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (!pParent)
        pParent = app->m_pMainWnd;
    auto* frame = new CGroupsFrame;
    const RECT rect = CVWindowsManager::GetDefaultFrameRect(pParent, kDefaultWidth, kDefaultHeight);
    if (!frame->Create(nullptr, L"Groups", kGroupsFrameStyle, rect, pParent, nullptr, 0, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return;
    }
    CGroupsView* view = frame->GetViewTyped();
    kez::shell::RestoreAdminFrameState(*frame, kLayoutKey, rect, [view](const std::wstring& path) {
        if (view)
            view->LoadStateOfListControl(path);
    });
    frame->ShowWindow(SW_SHOW);
}

BOOL CGroupsFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    cs.dwExStyle |= WS_EX_APPWINDOW;
    if (!CVFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

void CGroupsFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    lpMMI->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
}

int CGroupsFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    if (CFMFCStatusBar* status = GetGroupsStatusBar()) {
        static const UINT indicators[] = {0, 0, 0};
        if (!status->SetIndicators(indicators, 3))
            return 0;
        status->SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, 0);
        status->SetPaneInfo(1, kStatusPaneId1, SBPS_NOBORDERS, 0);
        status->SetPaneInfo(2, 0, SBPS_NOBORDERS, kStatusPaneWidth2);
    }
    if (CGroupsView* view = GetViewTyped()) {
        view->SendMessage(WM_INITIALUPDATE);
        SetActiveView(view);
    }
    return 0;
}

void CGroupsFrame::OnClose()
{
    ShowWindow(SW_HIDE);
    m_bLive = false;
    CGroupsView* view = GetViewTyped();
    if (view)
        view->DoClean();
    kez::shell::SaveAdminFrameStateAndDestroy(*this, kLayoutKey, [view](const std::wstring& path) {
        if (view)
            view->SaveStateOfListControl(path);
    });
}

CVGroupsToolBar* CGroupsFrame::GetGroupsToolBar() const
{
    auto* manager = dynamic_cast<CVGroupsDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CVGroupsToolBar* toolBar = manager ? manager->GetToolBar() : nullptr;
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

CFMFCStatusBar* CGroupsFrame::GetGroupsStatusBar() const
{
    auto* manager = dynamic_cast<CVGroupsDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CFMFCStatusBar* status = manager ? manager->GetStatusBar() : nullptr;
    return status && status->GetSafeHwnd() ? status : nullptr;
}

BOOL CGroupsFrame::PreTranslateMessage(MSG* pMsg)
{
    CGroupsView* view = GetViewTyped();
    if (pMsg && view && view->GetSafeHwnd()) {
        const auto key = static_cast<UINT>(pMsg->wParam);
        if (pMsg->message == WM_SYSKEYDOWN && key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0) {
            view->DisplayContextMenu(CPoint(kContextMenuOffset, kContextMenuOffset), false);
            return TRUE;
        }
        if (pMsg->message == WM_KEYDOWN) {
            if (key == VK_APPS && ::GetKeyState(VK_MENU) >= 0) {
                view->DisplayContextMenu(CPoint(kContextMenuOffset, kContextMenuOffset), false);
                return TRUE;
            }
            if (NoModifiers()) {
                switch (key) {
                case VK_ESCAPE:
                    OnClose();
                    return TRUE;
                case VK_DELETE:
                    view->OnContextMenuCommands(CGroupsView::kIdDelete);
                    return TRUE;
                case VK_F4:
                    view->OnContextMenuCommands(CGroupsView::kIdEdit);
                    return TRUE;
                case VK_F6:
                case VK_INSERT:
                    view->OnContextMenuCommands(CGroupsView::kIdNew);
                    return TRUE;
                default:
                    break;
                }
            }
        }
    }
    return CVFrameWndEx::PreTranslateMessage(pMsg);
}

BOOL CGroupsFrame::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    switch (pButton->m_nID) {
    case CVGroupsToolBar::kIdServer:
        strTTText = L"Server";
        return TRUE;
    case CVGroupsToolBar::kIdEdit:
        strTTText = L"Configure one or more Groups\tF4";
        return TRUE;
    case CVGroupsToolBar::kIdNew:
        strTTText = L"Create new group\tF6";
        return TRUE;
    case CVGroupsToolBar::kIdDelete:
        strTTText = L"Remove existing group\tDel";
        return TRUE;
    default:
        return FALSE;
    }
}

bool CGroupsFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* serverHandle, bool flag)
{
    CVGroupsToolBar* toolBar = GetGroupsToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return CKezDbServerList::PostMsgAttachServer(toolBar->GetSafeHwnd(), *serverHandle, flag);
}

bool CGroupsFrame::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    CVGroupsToolBar* toolBar = GetGroupsToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return toolBar->DetachServer(*serverHandle, flag);
}

void CGroupsFrame::OnMainFrameActivated()
{
    if (!GetSafeHwnd())
        return;
    CGroupsView* view = GetViewTyped();
    if (IsWindowVisible()) {
        if (!m_bLive && GetGroupsToolBar() && GetGroupsStatusBar() && view && view->GetSafeHwnd()) {
            m_bLive = true;
            RefreshThroughCombo();
        }
    } else if (m_bLive && view) {
        m_bLive = false;
        view->DoClean();
    }
}

void CGroupsFrame::RefreshThroughCombo()
{
    CVGroupsToolBar* toolBar = GetGroupsToolBar();
    if (toolBar && !toolBar->SelChangeServer())
        toolBar->OnAfterChangingServer();
}

void CGroupsFrame::OnSelchangeCbServer()
{
    RefreshThroughCombo();
}

void CGroupsFrame::OnClickedPbNewGroup()
{
    CGroupsView* view = GetViewTyped();
    CVGroupsToolBar* toolBar = GetGroupsToolBar();
    if (!view)
        return;
    const std::uint16_t serverId = toolBar ? toolBar->GetCurrentServer() : 0;
    if (serverId != CCbServerBase::kAllServers) {
        CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
        if (server && server->GetUser().GetGroupID() != 1) {
            const std::wstring text = kez::users::FormatResourceText(
                LoadStringWithDefault(kStringAdministratorRequired, L"???"), CKezDbServerBase::GetDisplayName(server));
            AfxMessageBox(text.c_str(), MB_OK);
            return;
        }
    }
    view->DoCreateNewGroup();
}

void CGroupsFrame::OnClickedPbEdit()
{
    if (CGroupsView* view = GetViewTyped())
        view->DoEdit(CGroupsView::kModeEdit);
}

void CGroupsFrame::OnClickedPbDelete()
{
    if (CGroupsView* view = GetViewTyped())
        view->DoDelete();
}

void CGroupsFrame::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    CVGroupsToolBar* toolBar = GetGroupsToolBar();
    CCbServerInToolBar* combo = toolBar ? toolBar->GetServerComboButton() : nullptr;
    pCmdUI->Enable(combo && CCbServerBase::IsEnableable(combo) ? TRUE : FALSE);
}

void CGroupsFrame::OnUpdatePbNewGroup(CCmdUI* pCmdUI)
{
    CGroupsView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanCreateGroup() ? TRUE : FALSE);
}

void CGroupsFrame::OnUpdatePbEdit(CCmdUI* pCmdUI)
{
    CGroupsView* view = GetViewTyped();
    const bool enable = view && view->GetShownServerId() != 0 && view->GetSelectedCount() > 0;
    pCmdUI->Enable(enable ? TRUE : FALSE);
    const bool edit = view && view->CanEditSelected();
    pCmdUI->SetText(LoadStringWithDefault(edit ? kStringEdit : kStringView, L"???").c_str());
}

void CGroupsFrame::OnUpdatePbDelete(CCmdUI* pCmdUI)
{
    CGroupsView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanDeleteSelected() ? TRUE : FALSE);
}
