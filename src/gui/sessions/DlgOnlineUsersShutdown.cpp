// The session limit, the shutdown task with its countdown, and the server shutdown of the
// online sessions window.

#include "gui/sessions/DlgOnlineUsers.h"

#include "base/abstractdata/ADTexterDataTriggersIn.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/platform/win/Clock.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VStartShutdownTaskCommand.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/sessions/DlgSessionLimit.h"
#include "gui/sessions/SessionsFrame.h"
#include "gui/users/DlgShutdownTask.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <chrono>
#include <ctime>
#include <iterator>
#include <limits>
#include <optional>

namespace {

const DBVERSION kMinimumVersion(2, 2, 2, 0, false);
constexpr char kShutdownTaskId[] = "1764F3A5-D25A-45AF-A4FF0C90E3BA9218";
constexpr char kShutdownApplicationId[] = "6B9908E9-BE7B-46C8-99ECC3A6748CB2D4";

std::wstring MinimumVersionText()
{
    const std::string text = kMinimumVersion.ToString(false);
    return std::wstring(text.begin(), text.end());
}

// The warnings of a notification preset: lead time of the first, their interval, lead time
// of the last (seconds).
struct SNotificationPreset
{
    std::uint32_t start;
    std::uint32_t interval;
    std::uint32_t atLeast;
};

constexpr SNotificationPreset kNotificationPresets[] = {
    {0, 0, 0}, {0, 0, 300}, {900, 300, 300}, {1800, 600, 300}, {3600, 900, 300},
};
constexpr std::uint32_t kDefaultNotification = 3;

std::uint32_t NotificationPresetOf(const std::wstring& command)
{
    const NVCommands::CVStartShutdownTaskCommand stored(kez::utils::ToUtf8(command));
    switch (stored.GetMessageStart()) {
    case 0:
        return stored.GetMessageAtLeast() == 300 ? 1 : 0;
    case 900:
        return 2;
    case 1800:
        return 3;
    case 3600:
        return 4;
    default:
        return kDefaultNotification;
    }
}

// The stored interval of a recurring schedule; nothing when count x unit leaves the range.
std::optional<std::int32_t> IntervalOf(std::uint32_t unit, std::uint32_t count)
{
    const std::optional<std::int64_t> interval = CDBTask::IntervalOfUnit(unit, count);
    if (!interval)
        return std::nullopt;
    // A calendar code as it is; a period from one second up to what the record holds.
    if (*interval < 0)
        return static_cast<std::int32_t>(*interval);
    if (*interval < 1 || *interval > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*interval);
}

// The next local midnight.
std::int64_t TomorrowMidnight()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(kez::win::CurrentClock().SystemNow());
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) + 1;
}

void ShowWriteFailure(const wchar_t* verb, const std::wstring& reason, bool comma = true)
{
    const std::wstring text = std::wstring(L"Sorry") + (comma ? L"," : L"") + L"\nthis shutdown task could NOT be " +
                              verb + L"!\n\nThe reason for this is:\n" + reason;
    ShowAppMessageBox(text.c_str(), L"Error", MB_ICONERROR, 0);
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
        m_stTaskText.SetWindowTextW(TaskReadFailureText(error).c_str());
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
        // A server without a default number (it admits any) answers none: no number to show.
        text = m_iDefaultSessionLimit >= 0 ? std::to_wstring(m_iDefaultSessionLimit) + L" connections (System default)."
                                           : std::wstring(L"No fixed number of connections (System default).");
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
    const bool editable = IsUserAdministrator(server) && server->GetServerType() != CKezDbI::eServerTypeReplication;
    SSessionLimits limits{m_iSessionLimit, m_iDefaultSessionLimit};
    CDlgSessionLimit dialog(GetCurrentServer(), &limits, !editable, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_iSessionLimit = limits.limit;
    SetSessionLimitDescription();
}

SShutdownTaskSettings CDlgOnlineUsers::MakeShutdownTaskSettings(const CDBTask* task)
{
    SShutdownTaskSettings settings{true, CDBTask::eTriggerModeOnce, CDBTask::eIntervalUnitDays, 1, 0,
                                   0,    kDefaultNotification};
    if (!task) {
        settings.start = TomorrowMidnight();
        settings.end = settings.start + 31449600;
        return settings;
    }
    settings.paused = task->Paused;
    settings.start = task->StartDateTime;
    settings.end = task->EndDateTime;
    settings.triggerMode = static_cast<std::uint32_t>(CDBTask::GetTriggerMode(task->StartDateTime, task->EndDateTime));
    if (settings.triggerMode == CDBTask::eTriggerModeRecurring ||
        settings.triggerMode == CDBTask::eTriggerModeRecurringForever)
        CDBTask::SplitInterval(task->Interval, settings.intervalCount, settings.intervalUnit, true);
    settings.notificationMode = NotificationPresetOf(task->Command);
    return settings;
}

bool CDlgOnlineUsers::BuildShutdownTask(const SShutdownTaskSettings& settings, CDBTask& task)
{
    switch (settings.triggerMode) {
    case CDBTask::eTriggerModeOnce:
        task.Name = L"Shutdown task (Once)";
        task.EndDateTime = settings.start;
        break;
    case CDBTask::eTriggerModeRecurring:
        task.Name = L"Shutdown task (Recurring)";
        task.EndDateTime = settings.end;
        break;
    case CDBTask::eTriggerModeRecurringForever:
        task.Name = L"Shutdown task (Recurring forever)";
        task.EndDateTime = 0;
        break;
    default:
        return false;
    }
    task.StartDateTime = settings.start;
    task.Interval = 1;
    if (settings.triggerMode != CDBTask::eTriggerModeOnce) {
        const std::optional<std::int32_t> interval = IntervalOf(settings.intervalUnit, settings.intervalCount);
        if (!interval)
            return false;
        task.Interval = *interval;
    }
    task.Paused = settings.paused;
    task.Cleanup = false;
    const SNotificationPreset& preset =
        kNotificationPresets[settings.notificationMode < std::size(kNotificationPresets) ? settings.notificationMode
                                                                                         : kDefaultNotification];
    NVCommands::CVStartShutdownTaskCommand command;
    command.SetMessage(L"Scheduled server shutdown in");
    command.SetMessageStart(preset.start);
    command.SetMessageInterval(preset.interval);
    command.SetMessageAtLeast(preset.atLeast);
    task.Command = kez::utils::NarrowToWide(command.GetXML());
    return true;
}

std::wstring CDlgOnlineUsers::TaskReadFailureText(const CVDBConstants::DBERROR& error)
{
    return L"Shutdown task could not be read. (Error: " + CKezDbServerBase::GetErrorString(error, true, true) + L")";
}

std::wstring CDlgOnlineUsers::TaskWriteFailureReason(const CVDBConstants::DBERROR& error)
{
    return CKezDbServerBase::GetErrorString(error, false, true);
}

void CDlgOnlineUsers::OnPbModifyShutdownTask()
{
    CKezDbServer* server = CurrentServer();
    if (!server || server->GetServerVersion() < kMinimumVersion)
        return;
    const std::uint16_t serverId = GetCurrentServer();
    const bool admin = IsUserAdministrator(server);
    const bool replication = server->GetServerType() == CKezDbI::eServerTypeReplication;
    const bool read = !m_task.TaskID.IsNull();
    if (!read && (replication || !admin)) {
        ShowAppMessageBox(replication
                              ? L"You cannot schedule or modify a shutdown task on a replication server"
                              : L"You must be logged in as an administrator\nto be able to schedule or modify a "
                                L"shutdown task.",
                          L"Note", MB_ICONEXCLAMATION, 0);
        m_pbTask.EnableWindow(FALSE);
        return;
    }
    SShutdownTaskSettings settings = MakeShutdownTaskSettings(read ? &m_task : nullptr);
    {
        CDlgShutdownTask dialog(serverId, &settings, !admin || replication, this);
        if (dialog.DoModal() != IDOK)
            return;
    }
    CDBTask task = m_task;
    if (!BuildShutdownTask(settings, task)) {
        ShowWriteFailure(read ? L"updated" : L"written", L"The schedule is not valid.");
        return;
    }
    // The window may have lost the server while the dialog was open.
    if (GetCurrentServer() != serverId || !CurrentServer()) {
        ShowWriteFailure(L"written", L"The server is not available anymore.");
        return;
    }
    CVAcquireExecuteSession borrowed(
        serverId, L"CDlgOnlineUsers::OnPbModifyShutdownTask: CDBTask::WriteTask/CDBTask::UpdateTask", nullptr);
    CKezDbServerBase* session = borrowed.GetSession();
    if (!session) {
        ShowWriteFailure(L"written", L"No execute session for this server could be acquired.", false);
        return;
    }
    CVDBConstants::DBERROR error;
    CVDBRow row = m_taskRow;
    if (read) {
        if (!CDBTask::UpdateTask(session, task, &row, error)) {
            ShowWriteFailure(L"updated", TaskWriteFailureReason(error));
            return;
        }
    } else {
        task.TaskID = CUUID(kShutdownTaskId);
        if (!CDBTask::WriteTask(session, task, error, &row)) {
            ShowWriteFailure(L"written", TaskWriteFailureReason(error));
            return;
        }
    }
    m_task = task;
    m_taskRow = row;
    SetShutdownTaskDescription();
    m_pbTask.SetWindowTextW(m_task.Paused ? L"Schedule..." : L"Modify...");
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
