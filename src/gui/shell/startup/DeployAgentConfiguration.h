#pragma once

// Where the installed deploy agent keeps its configuration file, and its reading.

#include "base/deploy/config/VDeployAgentConfigFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::shell {

using ::kDeployAgentConfigFileName;
using ::kDeployAgentConfigFolderName;

// Results of ReadLocalDeployAgentConfig.
enum EDeployAgentConfigRead : std::uint32_t
{
    eDeployAgentConfigRead = 0,
    eDeployAgentNotInstalled = 1,
    eDeployAgentConfigMissing = 2,
    eDeployAgentConfigReadFailed = 3,
};

// "Kez QZ Deploy Agent/DeployAgentConfig.cfg" beside the machine's program-data folder.
std::wstring GetLocalDeployAgentConfigPath();

// Reads the configuration of the installed agent; folder gets the agent's folder when it
// is installed. A relative file path is taken below that folder; the working folder is
// never changed. Only a regular file is read.
std::uint32_t ReadLocalDeployAgentConfig(CVDeployAgentConfigFile& file, std::wstring* folder);

// Copies the file's tokens into the record and the server list; a token the file lacks
// keeps the record's value, and an empty data directory becomes folder.
void FillLocalDeployAgentConfiguration(SDeployAgentConfiguration& config, std::vector<SDeployAgentServer>& servers,
                                       const CVDeployAgentConfigFile& file, const std::wstring& folder);

} // namespace kez::shell
