#pragma once

#include "base/deploy/connection/KezQZDeployAgentName.h"
#include "base/deploy/connection/VUDPTCPReceiver.h"

#include <cstdint>
#include <memory>

class CVAgent;
class CKezQZDeployAgentInfo;

// Checks over UDP that one configured deploy agent answers the search datagram, and learns
// its name and data from the answer. A check blocks for at least one receive time-out of the
// agent, since it receives until a receive times out.
class CVAgentChecker : public CVUDPTCPReceiver
{
public:
    enum EResult : std::uint32_t
    {
        eAnswered = 0,
        eNoSocket = 1,
        eNotReached = 2,
        eNoAnswer = 3,
        // The receive time-out ended while part of an answer line was pending.
        eAnswerTooLate = 4,
        eWrongAnswer = 5,
    };

    // The name read before a valid answer came.
    static constexpr const wchar_t* kNoName = L"<N/A>";
    static constexpr int kSendAttempts = 4;

    // info, when given, is filled from each valid answer; it is not owned.
    explicit CVAgentChecker(CKezQZDeployAgentInfo* info = nullptr);
    ~CVAgentChecker() override;

    void OnUDPAnswer(const std::string& line, const ACE_INET_Addr& sender, const bool* broadcast,
                     const std::wstring* host) override;

    // The result, valid as long as the checker.
    const std::uint32_t* Check(const CVAgent& agent);

    std::uint32_t GetResult() const { return m_uiResult; }
    // The name the last check found (upper case), kNoName without a valid answer.
    const CKezQZDeployAgentName* GetAgentName() const { return m_pAgentName.get(); }

private:
    std::uint32_t m_uiResult = eAnswered;
    std::unique_ptr<CKezQZDeployAgentName> m_pAgentName;
    CKezQZDeployAgentInfo* m_pInfo;
};
