// The Server menu's login and logout commands and their menu states.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/frame/LoggedInServer.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/startup/AutoLoginRun.h"
#include "gui/shell/startup/StartupLogin.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

using namespace kez::shell;

namespace {

// Items are addressed by position because the item turns into a pop-up and back, and its command
// id changes with it. Each swap puts one item where one was taken, so the positions below it hold.
constexpr UINT kLoginPosition = 0;
constexpr UINT kLogoutPosition = 1;
constexpr int kServerMenuPosition = 0;
// How often a Login command that came during a modal dialog looks again.
constexpr int kLoginRetryMs = 100;

// A snapshot for one use: options, login dialog and server count can all change between two
// openings of the menu, so it is read anew each time.
struct SLoginMenuState
{
    bool loginPopup = false;
    bool logoutPopup = false;
    bool loginEnabled = false;
    bool logoutEnabled = false;
};

SLoginMenuState GetLoginMenuState()
{
    SLoginMenuState state;
    COptionsGeneralLogin* options = CKezDbManagerOptions::Instance()->GetOptionsGeneralLogin();
    // Both options must be on for the login pop-up; with either one off the menu keeps the single
    // login item.
    state.loginPopup = options->CopyValue<bool>(COptionsGeneralLogin::idAutoLoginEnable) &&
                       options->CopyValue<bool>(COptionsGeneralLogin::idEnableAutoLoginAnytime);
    state.logoutPopup = options->CopyValue<bool>(COptionsGeneralLogin::idEnableLogoffAll);
    const IStartupLogin& login = GetStartupLogin();
    state.loginEnabled = login.HasLoginDialog() && !login.IsLoginDialogVisible();
    // Peeking may give null, which counts as no server to log out from.
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    state.logoutEnabled = servers && servers->GetNumberOfServers(/*skipReplication=*/false,
                                                                 /*administratorsOnly=*/false, /*skipLocal=*/false) > 0;
    return state;
}

struct SPopupItem
{
    UINT id;
    const wchar_t* text;
};

// Turns the item at the position into the popup of the two items, or back into the single
// item, as wanted; then greys or enables what is there.
void ShapeLoginItem(CMenu& menu, UINT position, bool popup, bool enabled, const wchar_t* popupText,
                    const SPopupItem (&items)[2], const SPopupItem& single)
{
    // The present shape is read from the menu itself, so no flag has to be kept in step with it,
    // and a call that finds the wanted shape only sets the enabled state.
    const bool isPopup = menu.GetSubMenu(static_cast<int>(position)) != nullptr;
    if (popup && !isPopup) {
        CMenu sub;
        // Each step runs only if the ones before it worked, so one test at the end covers the
        // whole chain.
        bool made = menu.DeleteMenu(position, MF_BYPOSITION) && sub.CreatePopupMenu();
        for (const SPopupItem& item : items)
            made = made && sub.AppendMenu(MF_STRING, item.id, item.text);
        made = made && menu.InsertMenu(position, MF_BYPOSITION | MF_POPUP,
                                       reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), popupText);
        // The Server menu owns the pop-up once it is inserted; without the detach the local object
        // would destroy it on leaving this block.
        if (made)
            sub.Detach();
        else
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    } else if (!popup && isPopup) {
        // DeleteMenu also destroys the pop-up behind the item, so nothing else has to be freed on
        // the way back.
        if (!menu.DeleteMenu(position, MF_BYPOSITION) ||
            !menu.InsertMenu(position, MF_BYPOSITION | MF_STRING, single.id, single.text))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    }
    menu.EnableMenuItem(position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

} // namespace

LRESULT CMainFrame::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    // The load-layout pop-up is tried first; once it is recognised, the message has nothing to do
    // with the Server menu.
    if (RebuildLayoutLoadList(reinterpret_cast<HMENU>(wParam)))
        return 0;
    CMenu* bar = GetMenu();
    CMenu* serverMenu = bar ? bar->GetSubMenu(kServerMenuPosition) : nullptr;
    if (!serverMenu || reinterpret_cast<HMENU>(wParam) != serverMenu->GetSafeHmenu())
        return 0;
    const SLoginMenuState state = GetLoginMenuState();
    static constexpr SPopupItem kLoginItems[] = {{ID_SERVER_LOGIN_ONE, L"to &one server..\tCtrl+G / F7"},
                                                 {ID_SERVER_LOGIN_MULTIPLE, L"to &multiple servers.."}};
    static constexpr SPopupItem kLogoutItems[] = {{ID_SERVER_LOGOUT_ONE, L"from &one server...\tCtrl+O / F8"},
                                                  {ID_SERVER_LOGOUT_ALL, L"from &all servers..."}};
    // Runs before the menu is drawn, so a changed option shows at the next opening without a
    // restart.
    ShapeLoginItem(*serverMenu, kLoginPosition, state.loginPopup, state.loginEnabled, L"Log&in", kLoginItems,
                   {ID_SERVER_LOGIN, L"Log&in...\tCtrl+G / F7"});
    ShapeLoginItem(*serverMenu, kLogoutPosition, state.logoutPopup, state.logoutEnabled, L"Log&out", kLogoutItems,
                   {ID_SERVER_LOGOUT, L"Log&out...\tCtrl+O / F8"});
    return 0;
}

void CMainFrame::OnUpdateServerLogin(CCmdUI* pCmdUI)
{
    // The login to multiple servers does not depend on the login dialog, so it stays enabled while
    // that dialog is visible.
    if (pCmdUI->m_nID == ID_SERVER_LOGIN_MULTIPLE) {
        pCmdUI->Enable(TRUE);
        return;
    }
    pCmdUI->Enable(GetLoginMenuState().loginEnabled ? TRUE : FALSE);
}

void CMainFrame::OnUpdateServerLogout(CCmdUI* pCmdUI)
{
    // The conditional operator binds last: the item is enabled if a server is logged in or if it
    // is the logout from all servers. That command answers with a message of its own when there is
    // no server.
    pCmdUI->Enable(HasLoggedInServer() || pCmdUI->m_nID == ID_SERVER_LOGOUT_ALL ? TRUE : FALSE);
}

void CMainFrame::OnServerLogin()
{
    IStartupLogin& login = GetStartupLogin();
    if (!login.HasLoginDialog())
        return;
    // A command that comes while a modal dialog runs (the start-up's posted one) waits for
    // it: the modeless dialog never opens behind a modal one.
    if (QApplication::activeModalWidget()) {
        // The lambda takes the window handle rather than the frame object. The timer is bound to
        // the frame's widget, so it does not fire once that widget is destroyed. The posted
        // command comes back here and waits another 100 ms if a modal dialog is still open.
        const HWND frame = GetSafeHwnd();
        QTimer::singleShot(kLoginRetryMs, GetWidget(),
                           [frame] { ::PostMessageW(frame, WM_COMMAND, ID_SERVER_LOGIN, 0); });
        return;
    }
    login.ShowLoginDialog();
}

void CMainFrame::OnServerLogout()
{
    std::wstring name;
    if (!GetStartupLogin().RunDisconnectDialog(this, name))
        return;
    const unsigned short id = CKezDbServers::Instance()->GetServerIdByName(name);
    // No second question, because the dialog was already the user's choice; the busy check still
    // applies and shows its own message. LogOffServer ignores an id of 0 or 255.
    LogOffServer(&id, false, true);
}

void CMainFrame::OnServerLoginMultiple()
{
    if (!m_pExploreFrame)
        return;
    RunAutoLoginCommand(GetStartupLogin(), *this);
    // The explorer frame is tested again after the run instead of relying on the test above.
    if (m_pExploreFrame && m_pExploreFrame->GetWidget())
        m_pExploreFrame->GetWidget()->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnServerLogoutAll()
{
    LogoutFromServers(true, nullptr);
}
