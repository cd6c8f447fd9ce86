// How the connection thread decodes the agent's messages and which window message and payload
// each code becomes.

#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"

#include "base/deploy/protocol/DeployAgentHandshake.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/deploy/protocol/TCPCommandInterpreterApplication.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"

#include <ace/Log_Msg.h>

#include <new>

namespace {

using CThread = CThreadDeployAgentTCPCommunication;

UINT RegisterAnswer(const wchar_t* name)
{
    return kez::win::RegisterWindowMessageOwned<CDynamicCastEnabler>(name, kez::win::EParamOwner::WParam);
}

UINT RegisterRecord(const wchar_t* name)
{
    return kez::win::RegisterWindowMessageOwned<SDeployAgentStruct>(name, kez::win::EParamOwner::WParam);
}

// The interpreter's first value: a result code or the challenge.
std::uint32_t FirstInt(const CVTCPCommandInterpreterApplication& interpreter)
{
    std::int32_t value = 0;
    interpreter.GetIntValue(value);
    return static_cast<std::uint32_t>(value);
}
template <class T> const T* FirstRecord(const CVTCPCommandInterpreterApplication& interpreter)
{
    return interpreter.GetValue<T>(0);
}

} // namespace

const UINT CThread::m_stcuiConnectionIsClosed =
    RegisterWindowMessageW(L"CThreadDeployAgentTCPCommunication::m_stcuiConnectionIsClosed");
const UINT CThread::m_stcuiHasReceivedAnswer =
    RegisterAnswer(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedAnswer");
const UINT CThread::m_stcuiHasReceivedGetRunningTasks =
    RegisterRecord(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedGetRunningTasks");
const UINT CThread::m_stcuiHasReceivedGetAllRunningTasksCurrentPosition =
    RegisterRecord(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedGetAllRunningTasksCurrentPosition");
const UINT CThread::m_stcuiHasReceivedGetTaskAdvancedInfo =
    RegisterRecord(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedGetTaskAdvancedInfo");
const UINT CThread::m_stcuiHasReceivedEventTaskStarted =
    RegisterRecord(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskStarted");
const UINT CThread::m_stcuiHasReceivedEventTaskDeployStarted =
    RegisterRecord(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskDeployStarted");
const UINT CThread::m_stcuiHasReceivedEventTaskFinished =
    RegisterRecord(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskFinished");
const UINT CThread::m_stcuiHasReceivedEventTaskPaused =
    RegisterRecord(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskPaused");
const UINT CThread::m_stcuiHasReceivedEventTaskContinued = kez::win::RegisterWindowMessageOwned<std::uint32_t>(
    L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskContinued", kez::win::EParamOwner::WParam);
const UINT CThread::m_stcuiHasReceivedEventTaskRealTimeDeleteStarted =
    RegisterWindowMessageW(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskRealTimeDeleteStarted");
const UINT CThread::m_stcuiHasReceivedEventTaskRealTimeIdle =
    RegisterWindowMessageW(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskRealTimeIdle");
const UINT CThread::m_stcuiHasReceivedEventTaskRealTimeProcessing =
    RegisterWindowMessageW(L"CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedEventTaskRealTimeProcessing");

template <class Make> void CThread::PostToListeners(int code, UINT message, Make make)
{
    CVLightLockGuard guard(m_lockListeners);
    for (const auto& [hwnd, listener] : m_mapListeners) {
        if (code != 101 && listener.m_setCodes.count(code) == 0)
            continue;
        auto* payload = make(listener.m_ui64UserData);
        if (payload == nullptr)
            continue;
        if (!PostMessageW(hwnd, message, reinterpret_cast<WPARAM>(payload),
                          static_cast<LPARAM>(listener.m_ui64UserData))) {
            ACE_ERROR((LM_ERROR,
                       ACE_TEXT("(%P|%t) %C: the message of code %d was not posted to a listener (error %u); "
                                "dropped\n"),
                       GetName().c_str(), code, static_cast<unsigned>(::GetLastError())));
            delete payload;
        }
    }
}

template <class E> void CThread::PostResult(int code, std::uint32_t value)
{
    PostToListeners(code, m_stcuiHasReceivedAnswer, [&](std::uint64_t userData) -> SAnswerBase* {
        return new (std::nothrow) SAnswer<E>(static_cast<std::uint32_t>(code), userData, static_cast<E>(value));
    });
}

void CThread::OnReceived(const std::string& text)
{
    CVTCPCommandInterpreterApplication interpreter;
    const std::uint32_t code = interpreter.Interpret(text);
    if (code < 2)
        return;
    // Task starts are gathered over the read; anything else goes after those before it.
    if (code != 600)
        PostStartedTasks();
    if (code == 100) {
        // The reply's send result is not looked at; the agent answers with its result or not.
        Send(BuildHandshakeReply(FirstInt(interpreter), m_uiHandshakeVariant, 1), kHandshakeReplyTimeoutMs);
        return;
    }
    Route(static_cast<int>(code), interpreter);
}

void CThread::OnReadDone()
{
    PostStartedTasks();
}

void CThread::PostStartedTasks()
{
    if (m_vecStartedOfRead.empty())
        return;
    PostToListeners(600, m_stcuiHasReceivedEventTaskStarted, [this](std::uint64_t) -> SDeployAgentStruct* {
        return new (std::nothrow) CVecOfRunningTasks(m_vecStartedOfRead);
    });
    m_vecStartedOfRead.clear();
}

void CThread::Route(int code, CVTCPCommandInterpreterApplication& interpreter)
{
    // A copy of the decoded record for each listener.
    const auto postRecord = [&]<class T>(UINT message, const T* record) {
        if (record == nullptr)
            return;
        PostToListeners(code, message,
                        [&](std::uint64_t) -> SDeployAgentStruct* { return new (std::nothrow) T(*record); });
    };
    // The first value as an answer to each listener.
    const auto postAnswer = [&]<class T>(const T* value) {
        if (value == nullptr)
            return;
        PostToListeners(code, m_stcuiHasReceivedAnswer, [&](std::uint64_t userData) -> SAnswerBase* {
            return new (std::nothrow) SAnswer<T>(static_cast<std::uint32_t>(code), userData, *value);
        });
    };

    switch (code) {
    case 101: {
        const std::uint32_t value = FirstInt(interpreter);
        if (value == 0)
            m_bHandshakeValidated = true;
        PostResult<EValidateHandshakeError>(code, value);
        return;
    }
    case 200:
        return PostResult<ESetPortTCPError>(code, FirstInt(interpreter));
    case 201:
        return PostResult<ESetPortUDPError>(code, FirstInt(interpreter));
    case 202:
        return PostResult<ESetEventLogLevelError>(code, FirstInt(interpreter));
    case 203:
        return PostResult<ESetJournalLogLevelError>(code, FirstInt(interpreter));
    case 204:
        return PostResult<ESetTimeoutInMsForFailoverError>(code, FirstInt(interpreter));
    case 205:
        return PostResult<ESetReceiveEventsError>(code, FirstInt(interpreter));
    case 206:
        return PostResult<EAddScheduleServerError>(code, FirstInt(interpreter));
    case 208:
        postAnswer(FirstRecord<STaskPaused>(interpreter));
        return;
    case 209:
        postAnswer(FirstRecord<STaskContinued>(interpreter));
        return;
    case 210:
        postAnswer(FirstRecord<STaskStopped>(interpreter));
        return;
    case 211:
        return PostResult<EPauseServiceError>(code, FirstInt(interpreter));
    case 212:
        return PostResult<EContinueServiceError>(code, FirstInt(interpreter));
    case 213:
        return PostResult<EStopServiceError>(code, FirstInt(interpreter));
    case 215:
        return PostResult<ESetLoggingServerError>(code, FirstInt(interpreter));
    case 216:
        return PostResult<ESetDataDirectoryError>(code, FirstInt(interpreter));
    case 218:
        return PostResult<ESetNoOfReconnectTriesError>(code, FirstInt(interpreter));
    case 219:
        return PostResult<ESetSleepInMsBetweenReconnectTriesError>(code, FirstInt(interpreter));
    case 220:
        return PostResult<ESetLogSameLogLevelBufferAmountError>(code, FirstInt(interpreter));
    case 221:
        return PostResult<ESetLogCheckIntervalError>(code, FirstInt(interpreter));
    case 222:
        return PostResult<ESetDeletionWarningPercentError>(code, FirstInt(interpreter));
    case 223:
        return PostResult<ESetDeletionWarningMaxFilesError>(code, FirstInt(interpreter));
    case 224:
        postAnswer(FirstRecord<STaskRestartedByThreadID>(interpreter));
        return;
    case 225:
        postAnswer(FirstRecord<STaskRestartedByTaskID>(interpreter));
        return;
    case 226:
        return PostResult<ERemoveScheduleServerError>(code, FirstInt(interpreter));
    case 227:
        return PostResult<EHAConnectError>(code, FirstInt(interpreter));
    case 228:
        return PostResult<EHADisconnectError>(code, FirstInt(interpreter));
    case 229:
        return PostResult<ESetOriginalDDCBehaviourError>(code, FirstInt(interpreter));
    case 230:
        return PostResult<ESetGlobalTimeoutInMsError>(code, FirstInt(interpreter));
    case 231:
        return PostResult<ESetOpenServerTimeoutInMsError>(code, FirstInt(interpreter));
    case 232:
        return PostResult<ESetOverwriteFilesIfNewerError>(code, FirstInt(interpreter));
    case 233:
        return PostResult<ESetBufferMultiplierError>(code, FirstInt(interpreter));
    case 406:
        postRecord(m_stcuiHasReceivedGetRunningTasks, FirstRecord<CVecOfRunningTasks>(interpreter));
        return;
    case 409:
        postRecord(m_stcuiHasReceivedGetAllRunningTasksCurrentPosition,
                   FirstRecord<CVecOfTaskPositionBase>(interpreter));
        return;
    case 412:
        postRecord(m_stcuiHasReceivedGetTaskAdvancedInfo, FirstRecord<STaskAdvancedInfo>(interpreter));
        return;
    case 419:
        postAnswer(FirstRecord<SDeployAgentProperties>(interpreter));
        return;
    case 600:
        if (const SRunningTask* task = FirstRecord<SRunningTask>(interpreter))
            m_vecStartedOfRead.push_back(*task);
        return;
    case 601:
        postRecord(m_stcuiHasReceivedEventTaskDeployStarted, FirstRecord<STaskDeployStarted>(interpreter));
        return;
    case 602:
        postRecord(m_stcuiHasReceivedEventTaskFinished, FirstRecord<STaskFinished>(interpreter));
        return;
    case 603:
        postRecord(m_stcuiHasReceivedEventTaskPaused, FirstRecord<SEventTaskPaused>(interpreter));
        return;
    case 604: {
        const std::uint32_t* task = FirstRecord<std::uint32_t>(interpreter);
        if (task == nullptr)
            return;
        PostToListeners(code, m_stcuiHasReceivedEventTaskContinued,
                        [&](std::uint64_t) { return new (std::nothrow) std::uint32_t(*task); });
        return;
    }
    case 605:
        return PostResult<EEventServicePaused>(code, eEventServicePaused);
    case 606:
        return PostResult<EEventServiceContinued>(code, eEventServiceContinued);
    case 614:
        postAnswer(FirstRecord<SHAStatus>(interpreter));
        return;
    case 615:
        postAnswer(FirstRecord<bool>(interpreter));
        return;
    default:
        return;
    }
}
