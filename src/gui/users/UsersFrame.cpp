#include "gui/users/UsersFrame.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/shell/frame/AdminFrameState.h"

using namespace kez::users;

IMPLEMENT_DYNCREATE(CUsersFrame, "CUsersFrame", CFrameWndEx)

namespace {

// Pop-up overlapped window with caption, system menu, sizing border, minimise and maximise
// boxes.
constexpr DWORD kUsersFrameStyle = 0x80CF0200;
constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr int kMinimumWidth = 532;
constexpr int kMinimumHeight = 148;
constexpr UINT kVkF4 = 0x73;
constexpr UINT kVkF6 = 0x75;
constexpr UINT kVkF10 = 0x79;
constexpr UINT kVkInsert = 0x2D;
constexpr UINT kVkDelete = 0x2E;
constexpr UINT kVkEscape = 0x1B;
constexpr UINT kVkApps = 0x5D;
constexpr UINT kVkShift = 0x10;
constexpr UINT kVkControl = 0x11;
constexpr UINT kVkMenu = 0x12;

bool KeyHeld(UINT key)
{
    return (::GetKeyState(static_cast<int>(key)) & 0x8000) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CUsersFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
ON_CONTROL(CBN_SELCHANGE, ID_USERS_SERVER, &CUsersFrame::OnServerSelChange)
ON_CONTROL(CBN_SELCHANGE, ID_USERS_GROUP, &CUsersFrame::OnGroupSelChange)
ON_COMMAND(ID_USERS_NEW, &CUsersFrame::OnClickedPbNewUser)
ON_COMMAND(ID_USERS_EDIT, &CUsersFrame::OnClickedPbEdit)
ON_COMMAND(ID_USERS_DELETE, &CUsersFrame::OnClickedPbDelete)
ON_UPDATE_COMMAND_UI(ID_USERS_SERVER, &CUsersFrame::OnUpdateServerCombo)
ON_UPDATE_COMMAND_UI(ID_USERS_GROUP, &CUsersFrame::OnUpdateGroupCombo)
ON_UPDATE_COMMAND_UI(ID_USERS_NEW, &CUsersFrame::OnUpdateNew)
ON_UPDATE_COMMAND_UI(ID_USERS_EDIT, &CUsersFrame::OnUpdateEdit)
ON_UPDATE_COMMAND_UI(ID_USERS_DELETE, &CUsersFrame::OnUpdateDelete)
END_MESSAGE_MAP()

CUsersFrame::CUsersFrame() : IVWindowManaged(&kWindowId, &m_hWnd) {}

CUsersFrame::~CUsersFrame() = default;

CUsersFrame* CUsersFrame::FindFrame()
{
    return dynamic_cast<CUsersFrame*>(CVWindowsManager::GetManagedWnd(&kWindowId));
}

CUsersFrame* CUsersFrame::Display(CWnd* parent)
{
    return showUserList(parent, 0, 0);
}

CUsersFrame* CUsersFrame::DisplayFiltered(std::uint16_t groupId, std::uint16_t serverId, CWnd* parent)
{
    CUsersFrame* frame = showUserList(parent, groupId, serverId);
    if (frame)
        frame->BringToTop(SW_SHOW);
    return frame;
}

CUsersFrame* CUsersFrame::showUserList(CWnd* parent, std::uint16_t groupId, std::uint16_t serverId)
{
    CUsersFrame* frame = nullptr;
    if (CVWindowsManager::FindManagedWindow(&kWindowId)) {
        frame = FindFrame();
        CVWindowsManager::ActivateManagedWindow(&kWindowId);
    } else {
        CWinApp* app = AfxGetApp();
        if (!app)
            return nullptr;
        if (!parent)
            parent = app->m_pMainWnd;
        frame = new CUsersFrame;
        const RECT rect = CVWindowsManager::GetDefaultFrameRect(parent, kFrameWidth, kFrameHeight);
        if (!frame->Create(nullptr, L"Users", kUsersFrameStyle, rect, parent, nullptr, 0, nullptr)) {
            delete frame;
            return nullptr;
        }
        // A saved layout wins over the computed place.
        CUsersView* view = frame->GetViewTyped();
        kez::shell::RestoreAdminFrameState(*frame, kLayoutKey, rect, [view](const std::wstring& path) {
            if (view)
                view->LoadStateOfListControl(path);
        });
        frame->ShowWindow(SW_SHOW);
    }
    if (!frame)
        return nullptr;
    if (serverId != 0 && serverId != CCbServerBase::kAllServers) {
        frame->OnMainFrameActivated();
        if (CUsersView* view = frame->GetViewTyped())
            view->ShowServerAndGroup(serverId, groupId);
    }
    return frame;
}

BOOL CUsersFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    cs.dwExStyle |= WS_EX_APPWINDOW;
    if (!CVFrameWndEx<CUsersView, CVUsersDockablePanesManagerToolBarAndStatusBar>::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

void CUsersFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    lpMMI->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
}

int CUsersFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    if (CUsersView* view = GetViewTyped()) {
        view->SendMessage(WM_INITIALUPDATE, 0, 0);
        SetActiveView(view);
    }
    return 0;
}

CVUsersToolBar* CUsersFrame::GetUsersToolBar() const
{
    auto* manager = dynamic_cast<CVUsersDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CVUsersToolBar* toolBar = manager ? manager->GetToolBar() : nullptr;
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

CFMFCStatusBar* CUsersFrame::GetUsersStatusBar() const
{
    auto* manager = dynamic_cast<CVUsersDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    CFMFCStatusBar* statusBar = manager ? manager->GetStatusBar() : nullptr;
    return statusBar && statusBar->GetSafeHwnd() ? statusBar : nullptr;
}

void CUsersFrame::OnGroupChanged()
{
    if (CUsersView* view = GetViewTyped())
        view->DoSearch();
}

void CUsersFrame::OnMainFrameActivated()
{
    const bool visible = GetSafeHwnd() && IsWindowVisible();
    if (visible && !m_bLive) {
        CVUsersToolBar* toolBar = GetUsersToolBar();
        CUsersView* view = GetViewTyped();
        if (!toolBar || !GetUsersStatusBar() || !view || !view->GetSafeHwnd())
            return;
        m_bLive = true;
        toolBar->Refresh();
    } else if (!visible && m_bLive) {
        m_bLive = false;
        if (CUsersView* view = GetViewTyped())
            view->DoClean();
    }
}

bool CUsersFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* serverHandle, bool flag)
{
    CVUsersToolBar* toolBar = GetUsersToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return CKezDbServerList::PostMsgAttachServer(toolBar->GetSafeHwnd(), *serverHandle, flag);
}

bool CUsersFrame::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    CVUsersToolBar* toolBar = GetUsersToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return toolBar->DetachServer(*serverHandle, flag);
}

bool CUsersFrame::CanCloseOnExit()
{
    CUsersView* view = GetViewTyped();
    if (!view || !view->IsBusy())
        return true;
    view->RequestStop();
    return false;
}

void CUsersFrame::OnClose()
{
    ShowWindow(SW_HIDE);
    CUsersView* view = GetViewTyped();
    if (view && view->IsBusy()) {
        // A deletion waits inside the view: the window goes once the wait has ended and the
        // deletion has left the view, which then closes the frame again.
        view->RequestStop();
        return;
    }
    m_bLive = false;
    if (view)
        view->DoClean();
    kez::shell::SaveAdminFrameStateAndDestroy(*this, kLayoutKey, [view](const std::wstring& path) {
        if (view)
            view->SaveStateOfListControl(path);
    });
}

BOOL CUsersFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
        const UINT key = static_cast<UINT>(pMsg->wParam);
        const bool ctrl = KeyHeld(kVkControl);
        const bool alt = KeyHeld(kVkMenu) || pMsg->message == WM_SYSKEYDOWN;
        const bool shift = KeyHeld(kVkShift);
        const bool plain = !ctrl && !alt && !shift;
        CUsersView* view = GetViewTyped();
        CPoint corner(4, 4);
        if (view && (key == kVkF10 && shift)) {
            view->GetList().ClientToScreen(&corner);
            view->DisplayContextMenu(corner);
            return TRUE;
        }
        if (view && key == kVkApps && !KeyHeld(kVkMenu)) {
            view->GetList().ClientToScreen(&corner);
            view->DisplayContextMenu(corner);
            return TRUE;
        }
        if (plain) {
            switch (key) {
            case kVkEscape:
                PostMessage(WM_CLOSE, 0, 0);
                return TRUE;
            case kVkDelete:
                if (view)
                    view->OnContextMenuCommands(ID_USERS_VIEW_DELETE);
                return TRUE;
            case kVkF4:
                if (view)
                    view->OnContextMenuCommands(ID_USERS_VIEW_EDIT);
                return TRUE;
            case kVkF6:
            case kVkInsert:
                if (view)
                    view->OnContextMenuCommands(ID_USERS_VIEW_NEW);
                return TRUE;
            default:
                break;
            }
        }
    }
    return CFrameWndEx::PreTranslateMessage(pMsg);
}

BOOL CUsersFrame::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    switch (pButton->m_nID) {
    case ID_USERS_SERVER:
        strTTText = L"Server";
        return TRUE;
    case ID_USERS_GROUP:
        strTTText = L"Group";
        return TRUE;
    case ID_USERS_NEW:
        strTTText = L"Create new user\tF6";
        return TRUE;
    case ID_USERS_EDIT:
        strTTText = L"Configure one or more Users\tF4";
        return TRUE;
    case ID_USERS_DELETE:
        strTTText = L"Remove existing user\tDel";
        return TRUE;
    default:
        return FALSE;
    }
}

void CUsersFrame::OnServerSelChange()
{
    CVUsersToolBar* toolBar = GetUsersToolBar();
    if (!toolBar)
        return;
    // The combo tells of every new selection, also of one set by the program, and those come
    // after the first fill: a live list of the chosen server is not read again.
    CUsersView* view = GetViewTyped();
    if (m_bLive && view && view->GetServerId() != 0 && view->GetServerId() == toolBar->GetSelectedServer())
        return;
    toolBar->Refresh();
}

void CUsersFrame::OnGroupSelChange()
{
    OnGroupChanged();
}

void CUsersFrame::OnClickedPbNewUser()
{
    CVUsersToolBar* toolBar = GetUsersToolBar();
    CUsersView* view = GetViewTyped();
    if (!toolBar || !view)
        return;
    const std::uint16_t serverId = toolBar->GetSelectedServer();
    CKezDbServer* server = serverId == 0 || serverId == CCbServerBase::kAllServers
                               ? nullptr
                               : CKezDbServers::Instance()->GetServer(serverId);
    if (server && server->GetUser().GetGroupID() != kAdministratorsGroup) {
        const std::wstring text =
            L"Administrator rights are required to perform this action.\nYou are not logged in as an administrator "
            L"on server \"" +
            CKezDbServerBase::GetDisplayName(server) + L"\".\nPlease log out and re-login as administrator.";
        ::MessageBoxW(GetSafeHwnd(), text.c_str(), L"Users", MB_OK);
        return;
    }
    view->DoCreateNewUser();
}

void CUsersFrame::OnClickedPbEdit()
{
    if (CUsersView* view = GetViewTyped())
        view->DoEdit(0);
}

void CUsersFrame::OnClickedPbDelete()
{
    if (CUsersView* view = GetViewTyped())
        view->DoDelete();
}

void CUsersFrame::OnUpdateServerCombo(CCmdUI* pCmdUI)
{
    CVUsersToolBar* toolBar = GetUsersToolBar();
    CCbServerInToolBar* combo = toolBar ? toolBar->GetServerCombo() : nullptr;
    pCmdUI->Enable(combo && CCbServerBase::IsEnableable(combo) ? TRUE : FALSE);
}

void CUsersFrame::OnUpdateGroupCombo(CCmdUI* pCmdUI)
{
    CVUsersToolBar* toolBar = GetUsersToolBar();
    const std::uint16_t serverId = toolBar ? toolBar->GetSelectedServer() : 0;
    const bool single = serverId != 0 && serverId != CCbServerBase::kAllServers &&
                        CKezDbServers::Instance()->GetServer(serverId) != nullptr;
    pCmdUI->Enable(single ? TRUE : FALSE);
}

void CUsersFrame::OnUpdateNew(CCmdUI* pCmdUI)
{
    CUsersView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanCreateUser() ? TRUE : FALSE);
}

void CUsersFrame::OnUpdateEdit(CCmdUI* pCmdUI)
{
    CUsersView* view = GetViewTyped();
    const bool enable = view && !view->IsBusy() && view->GetServerId() != 0 && view->GetList().GetSelectedCount() > 0;
    pCmdUI->Enable(enable ? TRUE : FALSE);
    if (CVUsersToolBar* toolBar = GetUsersToolBar())
        toolBar->SetButtonText(ID_USERS_EDIT, view && view->CanEditSelectedUsers() ? L"Edit..." : L"View...");
}

void CUsersFrame::OnUpdateDelete(CCmdUI* pCmdUI)
{
    CUsersView* view = GetViewTyped();
    pCmdUI->Enable(view && !view->IsBusy() && view->CanDeleteSelectedUsers() ? TRUE : FALSE);
}
