#pragma once

// What the agent keeps, its configuration, the servers it serves, its service state and its
// running tasks, and its answer to each command of a console that passed the handshake.

#include "Credentials.h"
#include "base/deploy/config/VDeployAgentConfigFile.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kez::qzagent {

struct SCommandOutcome
{
    int code = -1;                    // the command's code; -1 for a line that is none
    std::vector<std::string> answers; // to the console that sent the command
    std::vector<std::string> events;  // to every console that receives events
    std::optional<bool> receiveEvents;
    bool stopService = false;
    std::string note; // why a command was refused, for the log
};

class CAgentState
{
public:
    CAgentState(SDeployAgentConfiguration config, std::vector<SDeployAgentServer> servers, std::string name,
                const CCredentials& credentials);

    // The ports the agent listens on, once it does.
    void SetListening(std::uint16_t tcpPort, std::uint16_t udpPort);

    // Tasks that show as running and do no work, for trials.
    void AddDemoTasks(unsigned count);

    SCommandOutcome Handle(const std::string& line);

    // The parameters of the search answer with the number of fields of one of its forms (14 when
    // fields is none of them); with padTo, the host text is lengthened until the text is longer.
    std::string InitializeInfoText(unsigned fields, std::size_t padTo = 0) const;

    const std::string& Name() const { return m_name; }
    SDeployAgentConfiguration Configuration() const;
    std::vector<SDeployAgentServer> Servers() const;

private:
    SCommandOutcome HandleLocked(int code, const std::string& parameters);
    bool SetNumber(int code, const std::string& parameters, SCommandOutcome& outcome);

    mutable std::mutex m_mutex;
    SDeployAgentConfiguration m_config;
    std::vector<SDeployAgentServer> m_servers;
    const std::string m_name;
    const CCredentials& m_credentials;
    bool m_servicePaused = false;
    std::uint16_t m_tcpPort = 0;
    std::uint16_t m_udpPort = 0;
    unsigned m_demoTasks = 0;
};

// The agent's version, as the search answer reports it.
inline constexpr int kAgentVersion[4] = {2, 3, 0, 0};

} // namespace kez::qzagent
