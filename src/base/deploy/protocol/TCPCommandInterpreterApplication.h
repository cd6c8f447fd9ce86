#pragma once

// The interpreter of the lines a deploy agent sends over TCP: results of commands, answers
// to queries and events. Every handled code carries exactly one value of a fixed kind, except
// 605 and 606, which carry none; see GetTCPAnswerParameterKind for the table.

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/DeployAgentResults.h"

#include <cstdint>
#include <string>

// The kind of the one value code carries, eParamNone for the codes that carry none (605 and
// 606); false for a code the console does not handle.
bool GetTCPAnswerParameterKind(std::uint32_t code, EDeployAgentParameterKind& kind);

// Interpret gives 0 for a code that is not handled, 1 for a line that does not read (its
// parameters not of the code's kind, or over the codec's caps), else the code with its one
// value at index 0 (DeployAgentKindValue of the code's kind: std::int32_t for the results and
// the challenge, std::uint32_t for kind 6, bool for kind 1, the record or vector otherwise).
class CVTCPCommandInterpreterApplication : public CVCommandInterpreterBase<ETCPCommandsFromDeployAgent, std::string>
{
public:
    // The first value as an int (the results, the challenge, codes 214, 217, 402, 703 to 709);
    // false when the current line has no int value.
    bool GetIntValue(std::int32_t& value) const;

protected:
    void ParseParameters(const std::wstring& parameters) override;
    std::wstring ConvertText(const std::string& text) override;
};
