// The session limit, the shutdown task with its countdown, and the server shutdown of the
// online sessions window.

#include "gui/sessions/DlgOnlineUsers.h"

#include "base/abstractdata/ADTexterDataTriggersIn.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/sessions/SessionsFrame.h"

namespace {

const DBVERSION kMinimumVersion(2, 2, 2, 0, false);
constexpr char kShutdownTaskId[] = "1764F3A5-D25A-45AF-A4FF0C90E3BA9218";
constexpr char kShutdownApplicationId[] = "6B9908E9-BE7B-46C8-99ECC3A6748CB2D4";

std::wstring MinimumVersionText()
{
    const std::string text = kMinimumVersion.ToString(false);
    return std::wstring(text.begin(), text.end());
}

} // namespace

CDBTask CDlgOnlineUsers::MakeNewShutdownTask()
{
    CDBTask task;
    task.ApplicationID = CUUID(kShutdownApplicationId);
    task.Host = L"localhost";
    task.Note = L"Shutdown task; please do not delete";
    return task;
}

// ---- Reading ----

void CDlgOnlineUsers::ReadLimitAndTask()
{
    CKezDbServer* server = CurrentServer();
    if (!server)
        return;
    if (server->GetServerVersion() < kMinimumVersion) {
        const std::wstring text = L"Not available. (Upgrade server to at least version " + MinimumVersionText() + L")";
        for (CColorCtrl<CStatic>* line : {&m_stLimitText, &m_stTaskText}) {
            line->SetWindowTextW(text.c_str());
            line->SetTextColor(kOrange);
        }
        return;
    }
    CVAcquireExecuteSession borrowed(GetCurrentServer(),
                                     L"CDlgOnlineUsers::OnAfterChangingServer: CVDBAdmin::GetSessionLimit", nullptr);
    CKezDbServerBase* session = borrowed.GetSession();
    if (!session)
        return;
    const bool admin = IsUserAdministrator(server);
    const bool replication = server->GetServerType() == CKezDbI::eServerTypeReplication;
    CVDBAdmin calls(session);
    m_iSessionLimit = calls.GetSessionLimit();
    m_iDefaultSessionLimit = calls.GetDefaultSessionLimit();
    if (m_iSessionLimit != kNotRead) {
        SetSessionLimitDescription();
        m_stLimit.EnableWindow(TRUE);
        m_stLimitText.EnableWindow(TRUE);
        m_pbLimit.SetWindowTextW(admin && !replication ? L"Modify..." : L"View...");
        m_pbLimit.ShowWindow(SW_SHOW);
    }
    if (replication) {
        m_stTaskText.SetWindowTextW(L"No shutdown task for a replication server.");
        m_pbTask.ShowWindow(SW_HIDE);
        return;
    }
    m_task.TaskID = CUUID(kShutdownTaskId);
    CVDBConstants::DBERROR error;
    if (CDBTask::ReadTask(session, m_task, error, &m_taskRow)) {
        SetShutdownTaskDescription();
        bool show = m_bShutdownMode;
        if (admin)
            m_pbTask.SetWindowTextW(m_task.Paused ? L"Schedule..." : L"Modify...");
        else if (!m_task.Paused)
            m_pbTask.SetWindowTextW(L"View...");
        else
            show = false;
        m_pbTask.ShowWindow(show ? SW_SHOW : SW_HIDE);
        return;
    }
    if (CDBTask::IsTaskDoesNotExistError(error)) {
        m_stTaskText.SetWindowTextW(L"No shutdown task scheduled yet.");
        m_pbTask.SetWindowTextW(L"Schedule...");
        m_pbTask.ShowWindow(m_bShutdownMode ? SW_SHOW : SW_HIDE);
    } else {
        m_stTaskText.SetWindowTextW((L"Shutdown task could not be read. (Error: " +
                                     CKezDbServerBase::GetErrorString(error, false, false) + L")")
                                        .c_str());
    }
    m_task.TaskID = CUUID();
}

void CDlgOnlineUsers::SetSessionLimitDescription()
{
    std::wstring text;
    COLORREF color = kRed;
    switch (m_iSessionLimit) {
    case kNotRead:
        text = L"Not available.";
        break;
    case CVDBConstants::kSessionLimitNoNewExceptDeploy:
        text = L"No new connections (except Kez QZ Deploy) allowed.";
        break;
    case CVDBConstants::kSessionLimitSystemDefault:
        text = std::to_wstring(m_iDefaultSessionLimit) + L" connections (System default).";
        color = kDefaultColor;
        break;
    case CVDBConstants::kSessionLimitNoNewSessions:
        text = L"No new connections allowed.";
        break;
    default:
        text = std::to_wstring(m_iSessionLimit) + L" connections (User defined).";
        color = m_iSessionLimit > 0 ? kOrange : kRed;
        break;
    }
    m_stLimitText.SetWindowTextW(text.c_str());
    m_stLimitText.SetTextColor(color);
}

// ---- The task line and its countdown ----

void CDlgOnlineUsers::SetShutdownTaskDescription()
{
    const bool read = !m_task.TaskID.IsNull() && !m_task.Command.empty();
    if (read && !m_task.Paused) {
        if (m_countdownTimer == 0) {
            m_countdownTimer = SetTimer(kCountdownTimer, 1000, nullptr);
            if (m_countdownTimer != 0)
                m_stTaskText.SetTextColor(kGreen);
        }
        CountdownStep();
        return;
    }
    StopCountdown();
    m_stTaskText.SetWindowTextW(read ? L"Shutdown task not scheduled." : L"No shutdown task scheduled yet.");
    m_stTaskText.SetTextColor(kDefaultColor);
}

void CDlgOnlineUsers::CountdownStep()
{
    STriggersIn trigger;
    trigger.Start = m_task.StartDateTime;
    trigger.End = m_task.EndDateTime;
    trigger.Interval = m_task.Interval;
    if (STriggersIn::GetNextRunTime(trigger) == STriggersIn::Expired) {
        m_stTaskText.SetWindowTextW(L"Expired.");
        m_stTaskText.SetTextColor(kOrange);
        StopCountdown();
        return;
    }
    static const ADTexterTriggersIn texter(
        ADTexterDataTriggersIn(ADTexterDataLocaleDateTime(true, true, false, L" ", L"", L"N/A", true, true, true), true,
                               true, false, L" (", L")"));
    const AD<STriggersIn> value(trigger);
    std::wstring text;
    texter.GetText(text, &value);
    m_stTaskText.SetWindowTextW((L"Triggers in " + text + L".").c_str());
}

// ---- Modify buttons ----

void CDlgOnlineUsers::OnPbModifySessionLimit()
{
    CKezDbServer* server = CurrentServer();
    if (!server || server->GetServerVersion() < kMinimumVersion)
        return;
    // The session-limit dialog opens here once it exists.
}

void CDlgOnlineUsers::OnPbModifyShutdownTask()
{
    CKezDbServer* server = CurrentServer();
    if (!server || server->GetServerVersion() < kMinimumVersion)
        return;
    const bool admin = IsUserAdministrator(server);
    const bool replication = server->GetServerType() == CKezDbI::eServerTypeReplication;
    if (m_task.TaskID.IsNull() && (replication || !admin)) {
        ShowAppMessageBox(replication ? L"You cannot schedule or modify a shutdown task on a replication server"
                                      : L"You must be logged in as a member of group 'Administrator'\nto be able to "
                                        L"schedule or modify a shutddown task",
                          L"Note", MB_ICONEXCLAMATION, 0);
        m_pbTask.EnableWindow(FALSE);
        return;
    }
    // The shutdown-task dialog opens here once it exists.
}

// ---- Shutdown ----

void CDlgOnlineUsers::OnOK()
{
    if (!m_bShutdownMode)
        return;
    CKezDbServer* server = CurrentServer();
    if (!server) {
        SetStatusText(1, L"Shutdown not possible, because there is no server selected");
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    const std::uint16_t serverId = GetCurrentServer();
    const CKezDbI::EServerType type = server->GetServerType();
    const bool replication = type == CKezDbI::eServerTypeReplication;
    const bool cluster = type == CKezDbI::eServerTypeMain;
    const std::wstring action = replication ? L" emergency shutdown the replication server '"
                                : cluster   ? L" shutdown the cluster configured with main server '"
                                            : L" shutdown the server '";
    const std::wstring name = CKezDbServerBase::GetDisplayName(server);
    if (!IsUserAdministrator(server)) {
        ShowAppMessageBox(
            (L"You cannot" + action + name + L"'" + L",\nbecause you are not logged in as an administrator.").c_str(),
            L"Error", MB_ICONEXCLAMATION, 0);
        m_pbOk.EnableWindow(FALSE);
        return;
    }
    kez::sessions::ISessionsFrame& frame = kez::sessions::GetSessionsFrame();
    if (!frame.CanLogOffOrShutdown(serverId, name, true, true))
        return;

    CKezDbServer* partner = nullptr;
    std::wstring partnerName;
    if (cluster) {
        const CKezDbI::SDeployPartnerInfo info = server->GetDeployPartnerInfo();
        if (!info.host.empty()) {
            partnerName = std::wstring(info.serverName.begin(), info.serverName.end()) + L"@" +
                          std::wstring(info.host.begin(), info.host.end());
            for (const auto& [id, connected] : CKezDbServers::GetConnectedServers()) {
                if (connected && CKezDbServerBase::GetDisplayName(connected) == partnerName)
                    partner = connected;
            }
        }
        if (partner && !frame.CanLogOffOrShutdown(CKezDbServerList::FindServerId(partner), partnerName, false, false)) {
            ShowAppMessageBox((L"You cannot shutdown this server,\nbecause a required implicit log out from its "
                               L"replication partner server '" +
                               partnerName + L"'\nis currently not possible.")
                                  .c_str(),
                              nullptr, MB_OK, 0);
            return;
        }
    }

    std::wstring question = L"Do you really want to" + action + name + L"'?";
    std::wstring caption = L"Shutdown";
    std::wstring canceled = L"Shutdown of server '" + name + L"' canceled.";
    if (replication) {
        caption = L"Emergency shutdown";
        question += L"\n\nNote:\nOnly this replication server will be shutdown.\nThe main server will still be "
                    L"running.\nIf you want to shutdown the whole cluster please use the shutdown on the main server.";
        canceled = L"Emergency shutdown of replication server '" + name + L"' canceled.";
    } else if (cluster) {
        question += L"\n\nNote:\nThe cluster will be shutdown as a whole - meaning that also the replication server "
                    L"will be shutdown.\n\nThis may take some time. Please stay patient.";
        canceled = L"Shutdown of cluster configured with main server '" + name + L"' canceled.";
    }
    if (ShowAppMessageBox(question.c_str(), caption.c_str(),
                          MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_SYSTEMMODAL, 0) != IDYES) {
        SetStatusText(1, canceled);
        return;
    }

    StopRefreshTimer();
    const std::uint32_t mask = server->GetReceiveNotification();
    server->SetReceiveNotification(0);
    bool done = false;
    kez::sessions::SPartnerLogin partnerLogin;
    bool partnerLoggedOff = false;
    {
        CPersistentWaitCursor wait;
        CVDBAdmin calls(server);
        if (replication) {
            done = calls.EmergencyShutdown();
        } else {
            if (partner) {
                partnerLogin = kez::sessions::SPartnerLogin::Of(*partner);
                const unsigned short partnerId = CKezDbServerList::FindServerId(partner);
                partnerLoggedOff = frame.LogOffServer(partnerId);
            }
            done = calls.Shutdown(true, false);
        }
    }
    const std::wstring what = replication ? L"The replication server '" + name + L"'"
                              : cluster   ? L"The cluster configured with main server '" + name + L"'"
                                          : L"The server '" + name + L"'";
    if (done) {
        StopRefreshTimer();
        StopCountdown();
        ClearList(std::wstring());
        m_bKeepStatusText = true;
        SetStatusText(1, what + (replication ? L" has been emergency shutdown successfully."
                                             : L" has been shutdown successfully."));
        frame.DisconnectServer(server);
        return;
    }
    const std::wstring failure =
        what + (replication ? L" could NOT be emergency shutdown." : L" could NOT be shutdown.");
    SetStatusText(1, failure);
    ShowAppMessageBox(failure.c_str(), L"Error", MB_ICONEXCLAMATION, 0);
    if (partnerLoggedOff)
        frame.LoginToServerFromData(partnerLogin);
    if (CKezDbServer* still = CurrentServer()) {
        still->SetReceiveNotification(mask);
        StartRefreshTimer();
    }
}
