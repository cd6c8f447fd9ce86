#pragma once

// An agent's answer and event lines read with the console's interpreter.

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/TCPCommandInterpreterApplication.h"

#include <optional>
#include <string>

namespace kez::test::agent {

// The value of a line with the code as the console's interpreter reads it; nullopt for another
// code or a text that does not read as its kind. kind names what the line should carry.
template <class T>
std::optional<T> ReadAnswer(const std::optional<std::string>& line, int code, EDeployAgentParameterKind kind)
{
    CVTCPCommandInterpreterApplication interpreter;
    if (!line || interpreter.Interpret(*line) != static_cast<std::uint32_t>(code) ||
        interpreter.GetKinds().size() != 1 || interpreter.GetKinds()[0] != kind)
        return std::nullopt;
    const T* value = interpreter.GetValue<T>(0);
    return value == nullptr ? std::nullopt : std::optional<T>(*value);
}

} // namespace kez::test::agent
