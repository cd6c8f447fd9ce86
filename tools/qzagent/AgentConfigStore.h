#pragma once

// The agent's configuration file "DeployAgentConfig.cfg": read at start and on request, and
// written after every change the console makes. A write goes to a file beside it that then
// replaces it, which is read-only for its owner alone afterwards (0400). Tokens the agent does
// not use (KnownServers, MainReplicationMapping) keep the text of the last good read.

#include "base/deploy/protocol/DeployAgentRecords.h"

#include <mutex>
#include <string>
#include <vector>

namespace kez::qzagent {

struct SAgentConfigFileContent
{
    SDeployAgentConfiguration config;
    std::vector<SDeployAgentServer> servers;
};

class CAgentConfigStore
{
public:
    // path: the file; folder: the data directory of a file that names none.
    CAgentConfigStore(std::wstring path, std::wstring folder);

    // Reads the file: the token file utility's read result (0 on success), or
    // kReadPortOutOfRange. Only a good read changes content and the texts carried over.
    int Read(SAgentConfigFileContent& content);
    // Writes the content; the token file utility's write result (0 on success), and problem.
    int Write(const SAgentConfigFileContent& content, std::string& problem);

    // Whether nothing stands at the path (a file that cannot be examined is not missing).
    bool IsMissing() const;
    // What a failed read found, as the end of a sentence about the file ("is empty", ...).
    std::string DescribeReadFault(int result) const;

    const std::wstring& Path() const { return m_path; }

private:
    const std::wstring m_path;
    const std::wstring m_folder;
    std::mutex m_mutex;
    std::string m_knownServers;
    std::string m_replicationMapping;
    // The port token of the last read that gave kReadPortOutOfRange.
    std::string m_portFault;
};

// A read whose file sets a port to a number outside 0-65535 (or one beyond 32 bits).
inline constexpr int kReadPortOutOfRange = 100;

inline constexpr unsigned kWrittenConfigMode = 0400;

} // namespace kez::qzagent
