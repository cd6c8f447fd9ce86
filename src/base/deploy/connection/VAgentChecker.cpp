#include "base/deploy/connection/VAgentChecker.h"

#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/deploy/connection/VUDPCommandInterpreterApplication.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/options/VAgent.h"
#include "base/utilities/TextConversion.h"

#include <ace/SOCK_Dgram.h>

CVAgentChecker::CVAgentChecker(CKezQZDeployAgentInfo* info)
    : m_pAgentName(std::make_unique<CKezQZDeployAgentName>()), m_pInfo(info)
{
}

CVAgentChecker::~CVAgentChecker() = default;

const std::uint32_t* CVAgentChecker::Check(const CVAgent& agent)
{
    m_uiResult = eAnswered;
    if (m_pAgentName)
        m_pAgentName->SetName(kNoName);

    ACE_SOCK_Dgram socket;
    if (socket.open(ACE_INET_Addr(static_cast<u_short>(0), static_cast<ACE_UINT32>(INADDR_ANY)), AF_INET) != 0) {
        m_uiResult = eNoSocket;
        return &m_uiResult;
    }
    const std::string datagram = BuildSearchDatagram();
    ACE_INET_Addr target;
    const std::string host = kez::utils::WideToUtf8(agent.m_strIPAddress);
    const bool resolved = !host.empty() && target.set(agent.m_usUDPPort, host.c_str(), 1, AF_INET) == 0;
    if (!resolved || !SendDatagram(socket, datagram, target, kSendAttempts)) {
        socket.close();
        m_uiResult = eNotReached;
        return &m_uiResult;
    }
    m_uiResult = eNoAnswer;
    int error = 0;
    ReceiveAnswers(socket, agent.m_uiUDPReceiveTimeout, &target, false, agent.m_strIPAddress, error);
    if (error == kErrorAnswerTooLate && m_uiResult != eAnswered)
        m_uiResult = eAnswerTooLate;
    socket.close();
    return &m_uiResult;
}

void CVAgentChecker::OnUDPAnswer(const std::string& line, const ACE_INET_Addr& sender, const bool* broadcast,
                                 const std::wstring* host)
{
    CVUDPCommandInterpreterApplication interpreter;
    const SInitializeInfo* answer = interpreter.Interpret(line) == 2 ? interpreter.GetInitializeInfo() : nullptr;
    if (answer == nullptr) {
        m_uiResult = eWrongAnswer;
        return;
    }
    if (m_pAgentName)
        m_pAgentName->SetName(answer->agentName);
    if (m_pInfo != nullptr) {
        // The asked host stays the agent's address when the answer came from another one.
        const bool notBroadcast = false;
        FillKezQZDeployAgentInfo(*m_pInfo, *answer, sender, &notBroadcast, host);
    }
    m_uiResult = eAnswered;
}
