// The main frame's notices of a connection that failed over to its replication server, came
// back, failed to do either or had a change request ignored, and of one the server ended.

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServerChangedPara.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Beep.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/ServerFailoverNotice.h"
#include "gui/shell/seams/ShellSeams.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

// The record names a connection that was registered when the record was posted; one logged
// off since then is gone, and its record must not reach it.
bool IsConnectedServer(const CKezDbServer* server)
{
    if (!server)
        return false;
    const auto servers = CKezDbServers::GetConnectedServers();
    return std::any_of(servers.begin(), servers.end(), [server](const auto& entry) { return entry.second == server; });
}

kez::shell::SServerChangeNotice BuildNotice(const SServerChangedPara& record, const CKezDbServer& server)
{
    kez::shell::SServerChangeNotice notice;
    notice.kind = record.change;
    // The record's flag: for a failed change, the server that went down is the replication one.
    notice.replicationDown = record.detected;
    notice.redirected = server.IsRedirectedToDeployPartner();
    notice.lockedOnServer = server.IsLockedOnServer();
    const __int64 now = static_cast<__int64>(std::time(nullptr));
    notice.stamp = L"<" +
                   KezUtilities::FormatDateTime(now, /*withSeconds=*/true, /*shortDate=*/true, /*timeFirst=*/false,
                                                L" ", L"", L"N/A", /*withMinutes=*/true) +
                   L"> ";
    notice.application = GetApplicationName(false);
    notice.server = CKezDbServerBase::GetDisplayName(&server);
    const CKezDbI::SDeployPartnerInfo partner = server.GetDeployPartnerInfo();
    CKezDbServerBase::BuildServerDisplayName(kez::utils::FromUtf8(partner.serverName),
                                             kez::utils::FromUtf8(partner.host), notice.partner, true);
    return notice;
}

} // namespace

LRESULT CMainFrame::OnServerChanged(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<SServerChangedPara> record(reinterpret_cast<SServerChangedPara*>(wParam));
    if (!record || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (!record) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return 0;
    }
    CKezDbServer* server = record->server;
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return 0;
    }
    if (!IsConnectedServer(server))
        return 0;

    const std::uint32_t kind = record->change;
    if (kind != kez::shell::kServerChangeFailed && kind != kez::shell::kServerChangeIgnored && m_pExploreFrame)
        kez::shell::GetExploreWindows().MarkServerRedirection(m_pExploreFrame, server);
    const std::vector<std::wstring> lines = kez::shell::BuildServerChangeLines(BuildNotice(*record, *server));

    // A connection whose failover failed is dropped even without a chat window to say so:
    // left attached, every window would go on working on a server that is gone.
    if (kez::shell::DisconnectsServer(kind)) {
        DisconnectServer(server, false);
        delete server;
    }
    kez::shell::IChatLines& chat = kez::shell::GetChatLines();
    if (m_pChatPane && chat.HasChatWindow())
        for (const std::wstring& line : lines)
            chat.AddChatLine(line);
    ShowDesktopAlert(kDesktopAlertServerMessage);
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

LRESULT CMainFrame::OnServerConnectionLost(WPARAM wParam, LPARAM)
{
    auto* server = reinterpret_cast<CKezDbServer*>(wParam);
    if (!IsConnectedServer(server))
        return 0;
    const std::wstring name = CKezDbServerBase::GetDisplayName(server);
    // The server ended the connection (an administrator disconnected it, or the server went
    // away): every window left on it would fail later with a misleading reason.
    DisconnectServer(server, true);
    delete server;
    MessageBeep(MB_ICONEXCLAMATION);
    const std::wstring text = L"The connection to server '" + name +
                              L"' has been ended by the server!\nYou have been logged off from it; log in again to "
                              L"go on working with it.";
    ShowAppMessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION, 0);
    return 0;
}
