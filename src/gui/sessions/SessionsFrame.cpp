#include "gui/sessions/SessionsFrame.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/SeamSlot.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/ServerLogoutTexts.h"

namespace kez::sessions {
namespace {

TSeamSlot<ISessionsFrame, CMainFrameSessionsFrame>& SessionsFrameSlot()
{
    static TSeamSlot<ISessionsFrame, CMainFrameSessionsFrame> slot;
    return slot;
}

CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

} // namespace

SPartnerLogin SPartnerLogin::Of(const CKezDbServer& connection)
{
    SPartnerLogin login;
    login.server = CKezDbServerBase::GetDisplayName(&connection);
    login.port = static_cast<std::uint16_t>(connection.GetActualPortNumber());
    login.userId = static_cast<std::uint16_t>(connection.GetUser().GetID());
    login.password = connection.GetPassword();
    login.sysAdminOnReplication =
        CKezDbServers::CheckServerRequirements(&connection, CKezDbServers::kRequireNoReplication);
    login.lockedOnServer = connection.IsLockedOnServer();
    return login;
}

bool CMainFrameSessionsFrame::CanLogOffOrShutdown(std::uint16_t serverId, const std::wstring& serverName, bool shutdown,
                                                  bool showMessages)
{
    CMainFrame* frame = MainFrame();
    if (!frame)
        return false;
    const unsigned short id = serverId;
    return frame->CanLogoutOrShutdown(&id, serverName, showMessages, shutdown, std::wstring()) ==
           kez::shell::eLogoutPossible;
}

bool CMainFrameSessionsFrame::LogOffServer(std::uint16_t serverId)
{
    CMainFrame* frame = MainFrame();
    const unsigned short id = serverId;
    return frame && frame->LogOffServer(&id, false, false);
}

void CMainFrameSessionsFrame::DisconnectServer(CKezDbServer* server)
{
    CMainFrame* frame = MainFrame();
    if (!frame || !server)
        return;
    // The server is down: its sessions are gone, so none is ended on it.
    frame->DisconnectServer(server, true);
    delete server;
}

bool CMainFrameSessionsFrame::LoginToServerFromData(const SPartnerLogin&)
{
    // Logging in again from remembered data is not available in this console yet.
    return false;
}

ISessionsFrame* SetSessionsFrame(ISessionsFrame* frame)
{
    return SessionsFrameSlot().Set(frame);
}

ISessionsFrame& GetSessionsFrame()
{
    return SessionsFrameSlot().Get();
}

} // namespace kez::sessions
