#include "gui/shell/startup/LoginAppOfShell.h"

#include "base/servers/KezDbServers.h"
#include "gui/login/DlgAutoLogin.h"
#include "gui/login/DlgLogin.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/preferences/ServerTextColors.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

namespace kez::shell {

bool CLoginAppOfShell::AddToAvailableServers(CKezDbServer* server, bool openShutdown, int* refusal,
                                             CKezDbServer** other)
{
    return m_app.AddToAvailableServersAndTell(server, openShutdown, refusal, other);
}

CKezDbServer* CLoginAppOfShell::GetCurrentServer() const
{
    return m_app.GetCurrentServer();
}

void CLoginAppOfShell::ClearCurrentServer()
{
    m_app.SetCurrentServer(nullptr);
}

void CLoginAppOfShell::DetachServer(CKezDbServer* server, unsigned flags)
{
    if (IMainFrameForApp* frame = m_app.GetMainFrame())
        frame->DetachServer(server, (flags & kDetachTellLoginDialog) != 0, (flags & kDetachNoServerAccess) != 0);
}

bool CLoginAppOfShell::LogOffServer(unsigned short serverId, bool ask, bool check)
{
    IMainFrameForApp* frame = m_app.GetMainFrame();
    return frame && frame->LogOffServer(&serverId, ask, check);
}

bool CLoginAppOfShell::CanLogOffAllServersExcept(const std::set<CKezDbServer*>& keep)
{
    IMainFrameForApp* frame = m_app.GetMainFrame();
    return frame && frame->CanLogOffAllServersExcept(keep);
}

void CLoginAppOfShell::LogOffAllServersExcept(bool ask, const std::set<CKezDbServer*>& keep)
{
    if (IMainFrameForApp* frame = m_app.GetMainFrame())
        frame->LogOffAllServersExcept(ask, keep);
}

void CLoginAppOfShell::RestoreStartupWindows()
{
    IMainFrameForApp* frame = m_app.GetMainFrame();
    if (!frame || m_startupWindowsRestored)
        return;
    m_startupWindowsRestored = true;
    frame->OpenStartupWindows();
}

void CLoginAppOfShell::RestoreToolWindowsAtStart()
{
    if (IMainFrameForApp* frame = m_app.GetMainFrame())
        frame->RestoreToolWindowsAtStart();
}

void CLoginAppOfShell::BuildAndSetMainWindowTitle()
{
    m_app.BuildAndSetMainWindowTitle();
}

CWnd* CLoginAppOfShell::GetMainWindow() const
{
    IMainFrameForApp* frame = m_app.GetMainFrame();
    return frame ? frame->GetFrameWnd() : nullptr;
}

void CLoginAppOfShell::FocusServersAndFoldersView()
{
    if (IMainFrameForApp* frame = m_app.GetMainFrame())
        frame->FocusServersAndFoldersView();
}

bool CLoginAppOfShell::DisplayPreferences(int page)
{
    return CPropSheetOptions::Display(GetMainWindow(), page) != nullptr;
}

void CLoginAppOfShell::LogMessage(unsigned kind, const std::wstring& text)
{
    m_app.LogMessage(kind, text);
}

bool CLoginAppOfShell::SetServerTextColor(const std::wstring& server, unsigned long color, unsigned long)
{
    IMainFrameForApp* frame = m_app.GetMainFrame();
    auto* main = frame ? dynamic_cast<CMainFrame*>(frame->GetFrameWnd()) : nullptr;
    if (!main || !main->GetExploreFrame())
        return false;
    if (CAutoLoginServers* servers = CDlgLogin::GetAutoLoginServersOfApp()) {
        if (CRowServerCheckable* entry = servers->Find(server))
            CAutoLoginServers::SetTextColor(*entry, static_cast<COLORREF>(color));
        servers->Write();
    }
    std::wstring displayName;
    kez::preferences::IServerTextColors* colors = kez::preferences::GetServerTextColors();
    if (colors && CDlgAutoLogin::FindLoggedInServer(server, &displayName, nullptr)) {
        const CKezDbServers* connected = CKezDbServers::PeekInstance();
        if (const unsigned short id = connected ? connected->GetServerIdByName(displayName) : 0)
            colors->SetServerTextColor(id, server, color);
    }
    return true;
}

void CLoginAppOfShell::SearchForRunningDeployAgents()
{
    if (m_app.GetMainFrame())
        GetDeployAgentSearch().SearchForRunningDeployAgents(true);
}

} // namespace kez::shell
