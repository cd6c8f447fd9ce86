#pragma once

// The agent's reading of the console's commands: the inverse of the console's command builders,
// over the protocol's interpreter base. Every command the console may send is handled; the
// trailing flag may be missing. The raw texts of 214, 216 and 217 are kept as they came.

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/DeployAgentCommands.h"

#include <string>

namespace kez::qzagent {

class CAgentCommandInterpreter : public CVCommandInterpreterBase<ETCPCommandsToDeployAgent, std::string>
{
public:
    // The parameter text of the last line.
    const std::wstring& Parameters() const { return m_parameters; }

protected:
    void ParseParameters(const std::wstring& parameters) override;
    std::wstring ConvertText(const std::string& text) override { return kez::deploy::ConvertText(text); }

private:
    std::wstring m_parameters;
};

} // namespace kez::qzagent
