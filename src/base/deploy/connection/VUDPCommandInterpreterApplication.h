#pragma once

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/DeployAgentRecords.h"

#include <cstdint>
#include <string>

// The codes deploy agents send over UDP.
enum EUDPCommandsFromDeployAgent : std::uint32_t
{
    // The answer to the search datagram, with the agent's SInitializeInfo.
    eUDPInitializeInfo = 2,
};

// Reads the UDP answers of deploy agents: code 2 with one SInitializeInfo; every other code
// is not handled.
class CVUDPCommandInterpreterApplication : public CVCommandInterpreterBase<EUDPCommandsFromDeployAgent, std::string>
{
public:
    ~CVUDPCommandInterpreterApplication() override;

    // The answer's record after Interpret gave 2; null otherwise.
    const SInitializeInfo* GetInitializeInfo() const;

protected:
    void ParseParameters(const std::wstring& parameters) override;
    std::wstring ConvertText(const std::string& text) override;
};
