// The hand-over of a stored deploy task to its deploy agent: the sheet listens to the
// agent's connection, waits for the handshake, asks the agent to serve the task's source
// server (command 205) and closes on the agent's result (206). Each wait ends after the
// agent answer time-out; a refused handshake, a closed connection or a time-out ends in
// the failure exit, taking a new task back.

#include "base/abstractdata/DBTask.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <QTimer>

#include <memory>

namespace {

CDeployAgentTCPCommunicationManager& Manager()
{
    return CDeployAgentTCPCommunication::GetInstance()->GetManager();
}

using SAnswerBase = CThreadDeployAgentTCPCommunication::SAnswerBase;

} // namespace

void CPropSheetDeploy::StartHandOver()
{
    const bool bUpdate = IsExistingTaskUpdate();
    // Set before registering, because OnHasReceivedAnswerFromDeployAgent drops a handshake result
    // that comes in any other state.
    m_eHandOver = eHandOverWaitingForHandshake;
    if (!Manager().Register(m_addrDeployAgent, kez::utils::FromUtf8(m_strDeployAgentName), GetSafeHwnd(), {}, 0)) {
        m_eHandOver = eHandOverNone;
        DisplayErrorMessageForFailedSave(
            std::wstring(L"Sorry,\nthe deploy task could not be ") + (bUpdate ? L"updated" : L"written") +
                L",\nbecause the deploy agent could not be registered for adding the source server." +
                L"\nThis could be the case, if the selected deploy agent isn't available anymore." +
                L"\n\nIn this case you may retry by pressing 'OK' after restarting the deploy agent or" + L"\n" +
                (bUpdate ? L"discard your changes" : L"abort creating the task") + L" by pressing 'Cancel'",
            false, !IsViewOnly());
        return;
    }
    m_bRegisteredWithAgent = true;
    // FailHandOver unregisters with this address and not with m_addrDeployAgent, so it names the
    // agent that was really registered.
    m_addrRegistered = m_addrDeployAgent;
    ArmAnswerTimeout();
}

LRESULT CPropSheetDeploy::OnHasReceivedAnswerFromDeployAgent(WPARAM wParam, LPARAM lParam)
{
    // The message carries ownership of the answer. It is taken over before any check, so every
    // return below frees it, including those for late or unknown answers.
    std::unique_ptr<CDynamicCastEnabler> payload(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    const auto* answer = dynamic_cast<const SAnswerBase*>(payload.get());
    if (!answer || lParam != 0)
        return 0;
    switch (answer->m_uiCode) {
    case eAgentHandshakeResult:
        if (m_eHandOver != eHandOverWaitingForHandshake)
            return 0;
        // The code alone does not prove the payload's type. If the cast fails the answer is
        // ignored, the state stays as it is and the time-out ends the wait.
        if (const auto* result =
                dynamic_cast<const CThreadDeployAgentTCPCommunication::SAnswer<EValidateHandshakeError>*>(answer))
            OnHandshakeAnswer(static_cast<int>(result->m_value));
        break;
    case eAgentAddScheduleServerResult:
        // A result is taken only after the command went out. One that arrives after a time-out
        // finds eHandOverNone and changes nothing.
        if (m_eHandOver != eHandOverWaitingForResult)
            return 0;
        if (const auto* result =
                dynamic_cast<const CThreadDeployAgentTCPCommunication::SAnswer<EAddScheduleServerError>*>(answer))
            OnAddScheduleServerAnswer(static_cast<int>(result->m_value));
        break;
    default:
        break;
    }
    return 0;
}

// Second stage of the hand-over: the agent accepted the connection, so the command for the source
// server is sent and the wait for its result begins. The exits on failure reset the state before
// they show a message box, because the box dispatches messages and a late answer must find no
// hand-over running.
void CPropSheetDeploy::OnHandshakeAnswer(int iValue)
{
    if (iValue != eValidateHandshakeOk) {
        FailHandOver(L"the deploy agent refused the handshake");
        return;
    }
    // Makes the handshake's timer stale, so it cannot fail the hand-over while the command is
    // being prepared and sent.
    ++m_uiAnswerGeneration;
    // Registration passed an empty list of answers. The result has to be asked for before the
    // command is sent, or a quick reply could be missed.
    if (!Manager().SetAnswersInterestedIn(m_addrDeployAgent, GetSafeHwnd(), {eAgentAddScheduleServerResult})) {
        m_eHandOver = eHandOverNone;
        TakeBackNewTask();
        AfxMessageBox(L"Could not add scheduler to deploy agent.\nCause: A severe error occured "
                      L"('SetAnswersInterestedIn' failed!)\nThe task has not been saved.",
                      MB_OK);
        EnableWindow(TRUE);
        CloseAsOk();
        return;
    }
    // Looked up anew by its id, since the user may have logged out of the server while the agent
    // was answering.
    CKezDbServer* source = CKezDbServers::Instance()->GetServer(m_usServerId);
    if (!source) {
        m_eHandOver = eHandOverNone;
        AfxMessageBox(L"Source server not available anymore!", MB_OK);
        EnableWindow(TRUE);
        CloseAsOk();
        return;
    }
    SDeployAgentServer server;
    server.serverName = source->GetServerName();
    server.namingServiceHost = source->GetHost();
    server.tcpPort = source->GetActualPortNumber();
    server.status = 1;
    const std::string text = BuildCommandAddScheduleServer(server, 1);
    // An empty command text counts as a failed send, and nothing goes to the agent then.
    if (text.empty() || !Manager().Send(m_addrDeployAgent, text, CDeployAgentTCPCommunicationManager::kSendTimeoutMs)) {
        m_eHandOver = eHandOverNone;
        TakeBackNewTask();
        AfxMessageBox(L"Could not add scheduler to agent.\nCause: Send failed!", MB_OK);
        EnableWindow(TRUE);
        CloseAsOk();
        return;
    }
    m_eHandOver = eHandOverWaitingForResult;
    // The result gets a full time-out of its own, whatever the handshake used up.
    ArmAnswerTimeout();
}

void CPropSheetDeploy::OnAddScheduleServerAnswer(int iValue)
{
    m_eHandOver = eHandOverNone;
    ++m_uiAnswerGeneration;
    EnableWindow(TRUE);
    // An agent that already serves the source server is as good as one that has just added it, so
    // both results close the sheet with the task kept.
    if (iValue == eAddScheduleServerOk || iValue == eAddScheduleServerAlreadyInUse) {
        CloseAsOk();
        return;
    }
    TakeBackNewTask();
    if (iValue == eAddScheduleServerNotAllowedOnHAPartner)
        AfxMessageBox(L"Failed to add scheduler to agent.\nCause: AddScheduler failed because the selected deploy "
                      L"tasks is in slave mode!",
                      MB_OK);
    else
        AfxMessageBox(L"Failed to add scheduler to agent.\nCause: AddScheduler failed and returned an unknown error!",
                      MB_OK);
}

// Undoes the store of a task that no agent will run: the row on the source server goes first, then
// the sheet's own record. The record goes even when the server is gone or the task has no id.
// Setting the pointer to null makes a second call do nothing.
void CPropSheetDeploy::TakeBackNewTask()
{
    if (IsViewOnly() || !m_pDBTaskStored)
        return;
    if (!m_pDBTaskStored->TaskID.IsNull()) {
        if (CKezDbServer* source = CKezDbServers::Instance()->GetServer(m_usServerId)) {
            CVDBConstants::DBERROR error;
            CDBTask::DeleteTask(source, m_pDBTaskStored->TaskID, error);
        }
    }
    delete m_pDBTaskStored;
    m_pDBTaskStored = nullptr;
}

// The common exit for a refused handshake and a time-out. State and generation change before the
// message is shown, so neither an answer nor a timer that comes in meanwhile can fail the
// hand-over a second time.
void CPropSheetDeploy::FailHandOver(const std::wstring& strCause)
{
    const bool bUpdate = IsExistingTaskUpdate();
    m_eHandOver = eHandOverNone;
    ++m_uiAnswerGeneration;
    // A retry connects anew.
    if (m_bRegisteredWithAgent) {
        Manager().UnRegister(m_addrRegistered, GetSafeHwnd());
        m_bRegisteredWithAgent = false;
    }
    DisplayErrorMessageForFailedSave(
        std::wstring(L"Sorry,\nthe deploy task could not be ") +
            (bUpdate ? L"handed to its deploy agent" : L"written") + L",\nbecause " + strCause + L"." +
            (bUpdate ? L"\nThe changes of the task have been stored." : L"") +
            L"\n\nYou may retry by pressing 'OK' or\n" + (bUpdate ? L"close the window" : L"abort creating the task") +
            L" by pressing 'Cancel'.",
        false, !IsViewOnly());
}

void CPropSheetDeploy::ArmAnswerTimeout()
{
    // Each wait has its own number, and only the newest counts. If the counter is at 4, the
    // handshake wait arms 5, the answer raises it to 6 and the result wait arms 7; the timer
    // holding 5 then returns without effect.
    const std::uint32_t uiGeneration = ++m_uiAnswerGeneration;
    const HWND hwnd = GetSafeHwnd();
    // The timer holds the window handle instead of the sheet's pointer and finds the sheet again
    // when it fires. With the widget as context, Qt drops the call once the widget is destroyed.
    QTimer::singleShot(static_cast<int>(GetAgentAnswerTimeout()), GetWidget(), [hwnd, uiGeneration] {
        if (auto* sheet = dynamic_cast<CPropSheetDeploy*>(CWnd::FromHandlePermanent(hwnd)))
            sheet->OnAnswerTimeout(uiGeneration);
    });
}

void CPropSheetDeploy::OnAnswerTimeout(std::uint32_t uiGeneration)
{
    // The state is checked as well, because some exits set eHandOverNone without raising the
    // generation.
    if (uiGeneration != m_uiAnswerGeneration || m_eHandOver == eHandOverNone)
        return;
    FailHandOver(L"the deploy agent did not answer in time");
}
