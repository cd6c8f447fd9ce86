#pragma once

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/options/DynamicCastEnabler.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/VThreadTCPConnection.h"

#include <ace/INET_Addr.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

class CDeployAgentTCPCommunicationManager;
class CVTCPCommandInterpreterApplication;

// The TCP connection to one deploy agent, on a thread of its own. It decodes each message
// of the agent, answers the agent's handshake request itself and posts every other answer
// or event to the windows listening to this agent that asked for its code, each window
// getting its own heap copy, which the window deletes. When the connection ends every
// listener is told. Created, started and stopped by CDeployAgentTCPCommunicationManager.
class CThreadDeployAgentTCPCommunication : public CVThreadTCPConnection
{
public:
    // The payload of m_stcuiHasReceivedAnswer: the message's code and the listener's user data.
    struct SAnswerBase : public CDynamicCastEnabler
    {
        SAnswerBase(std::uint32_t code, std::uint64_t userData) : m_uiCode(code), m_ui64UserData(userData) {}

        std::uint32_t m_uiCode;
        std::uint64_t m_ui64UserData;
    };

    // With the decoded value: a setter's result code, a flag or a copy of a record.
    template <class T> struct SAnswer : public SAnswerBase
    {
        SAnswer(std::uint32_t code, std::uint64_t userData, const T& value)
            : SAnswerBase(code, userData), m_value(value)
        {
        }

        T m_value;
    };

    enum EEventServicePaused : std::uint32_t
    {
        eEventServicePaused = 1,
    };
    enum EEventServiceContinued : std::uint32_t
    {
        eEventServiceContinued = 1,
    };

    // A window listening to the agent: the codes it wants and the value it gets back as the
    // lParam of each message (never read or freed here).
    struct SListener
    {
        std::set<int> m_setCodes;
        std::uint64_t m_ui64UserData = 0;
    };

    static constexpr DWORD kReceiveBufferSize = 1024;
    static constexpr DWORD kHandshakeReplyTimeoutMs = 1000;

    // Registered messages; wParam a heap payload the window deletes (none for the closed
    // message), lParam the listener's user data.
    static const UINT m_stcuiConnectionIsClosed;
    static const UINT m_stcuiHasReceivedAnswer;
    static const UINT m_stcuiHasReceivedGetRunningTasks;
    static const UINT m_stcuiHasReceivedGetAllRunningTasksCurrentPosition;
    static const UINT m_stcuiHasReceivedGetTaskAdvancedInfo;
    // wParam a CVecOfRunningTasks: the task starts (600) of one read, in the agent's order.
    static const UINT m_stcuiHasReceivedEventTaskStarted;
    static const UINT m_stcuiHasReceivedEventTaskDeployStarted;
    static const UINT m_stcuiHasReceivedEventTaskFinished;
    static const UINT m_stcuiHasReceivedEventTaskPaused;
    static const UINT m_stcuiHasReceivedEventTaskContinued;
    static const UINT m_stcuiHasReceivedEventTaskRealTimeDeleteStarted;
    static const UINT m_stcuiHasReceivedEventTaskRealTimeIdle;
    static const UINT m_stcuiHasReceivedEventTaskRealTimeProcessing;

    // Takes the connected socket over; the manager takes the thread into its set.
    CThreadDeployAgentTCPCommunication(ACE_HANDLE hSocket, const std::wstring& strAgent,
                                       CDeployAgentTCPCommunicationManager* pManager, DWORD dwReceiveBufferSize,
                                       int iPriorityLevel, DWORD dwStackSize);
    ~CThreadDeployAgentTCPCommunication() override;

    void OnReceived(const std::string& text) override;
    void OnReadDone() override;
    void OnClosed() override;

    // Adds the window, or gives a listener the new codes and user data.
    void AddListener(HWND hwnd, const std::set<int>& codes, std::uint64_t userData);
    // Gives a listener the new codes; a window that is none is added with user data 0.
    void SetAnswersInterestedIn(HWND hwnd, const std::set<int>& codes);
    bool RemoveListener(HWND hwnd);
    std::size_t GetListenerCount();
    bool IsListenerRegistered(HWND hwnd);
    bool IsHandshakeValidated() const { return m_bHandshakeValidated.load(); }

    // Sends the text and its NUL within the time-out.
    bool Send(const std::string& text, DWORD dwTimeoutMs);

    const std::wstring& GetAgentText() const { return m_strAgent; }
    // The address the manager connected to (set before the start).
    void SetAgentAddress(const ACE_INET_Addr& address) { m_addrAgent = address; }
    const ACE_INET_Addr& GetAgentAddress() const { return m_addrAgent; }

private:
    // Posts a fresh payload from make to every listener that takes the code (every
    // listener for the handshake result); a payload whose post fails is deleted.
    template <class Make> void PostToListeners(int code, UINT message, Make make);
    // A result code as the code's enumeration.
    template <class E> void PostResult(int code, std::uint32_t value);
    void Route(int code, CVTCPCommandInterpreterApplication& interpreter);
    // Posts the task starts gathered so far as one list (before any other message, so that
    // the order of the agent's lines holds).
    void PostStartedTasks();

    std::map<HWND, SListener> m_mapListeners;
    std::atomic<bool> m_bHandshakeValidated{false};
    CVLightLock m_lockListeners;
    const std::wstring m_strAgent;
    ACE_INET_Addr m_addrAgent;
    // The variant number the handshake replies are built with.
    const std::uint32_t m_uiHandshakeVariant;
    // The task starts (600) of the current read; the receiving thread's alone.
    CVecOfRunningTasks m_vecStartedOfRead;
};
