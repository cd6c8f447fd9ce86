#pragma once

// The command line of qzagent:
//
//   qzagent --config <DeployAgentConfig.cfg> --credentials <file> [--bind <ipv4>] [--tcp-port N]
//           [--udp-port N] [--name NAME] [--faults RULES] [--log <file>] [--demo-tasks N]
//           [--task-poll MS]
//
// The ports default to those of the configuration file; 0 takes any free one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kez::qzagent {

struct SAgentOptions
{
    std::string config;
    std::string credentials;
    std::string bind = "0.0.0.0";
    std::optional<std::uint16_t> tcpPort;
    std::optional<std::uint16_t> udpPort;
    std::string name;
    std::string faults;
    std::string log;
    unsigned demoTasks = 0;
    // How often the served servers' deploy tasks are read; 0 runs no tasks.
    unsigned taskPollMs = 5000;
    bool help = false;
};

inline constexpr unsigned kMaxDemoTasks = 1000;
inline constexpr unsigned kMaxTaskPollMs = 3'600'000;

// False, with problem, for an unknown option, a missing value or a value that does not read.
bool ParseAgentOptions(const std::vector<std::string>& arguments, SAgentOptions& options, std::string& problem);

const char* AgentUsage();

} // namespace kez::qzagent
