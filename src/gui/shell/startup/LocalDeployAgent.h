#pragma once

// The deploy agent installed on this machine and the command that opens its properties.

#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/DeployAgentConfiguration.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CWnd;

namespace kez::shell {

// The agent's service is qzagent, run from the agent's folder.
inline constexpr wchar_t kDeployAgentServiceProgram[] = L"qzagent";
// The folder text when the registry names none; the agent then counts as not installed.
inline constexpr wchar_t kDefaultDeployAgentFolder[] = L"/opt/talmo/KezQZ 2.0/KezQZDeployAgent/";

// Installed means: the local machine's "SOFTWARE\talmo\kez|db\deployagent" value "Path"
// names an absolute folder (stored back with '/' and a trailing '/') that holds the
// service program as a regular file. Without the value, the console's own program folder
// when the service program lies beside the console, as an installation puts them.
class CLocalDeployAgent : public ILocalDeployAgent
{
public:
    CLocalDeployAgent() = default;
    // The program folder given rather than the running program's.
    explicit CLocalDeployAgent(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

    bool IsInstalled(std::wstring* folder) override;
    std::wstring GetServiceExecutable() override;

private:
    std::optional<std::filesystem::path> m_programFolder;
};

void InstallLocalDeployAgent();

// The agent's properties, shown by the deploy-agent windows. The default says that they
// are not available.
class IDeployAgentProperties
{
public:
    virtual ~IDeployAgentProperties() = default;
    // The running agent's properties through the running deploy-tasks frame, which
    // contacts the agent.
    virtual void DisplayRunningAgentProperties(CWnd* pRunningFrame) = 0;
    // The properties from the configuration file, without a connection; title as
    // GetLocalDeployAgentPropertiesTitle gives.
    virtual void DisplayLocal(CWnd* pMainFrame, const SDeployAgentConfiguration& config,
                              const std::vector<SDeployAgentServer>& servers) = 0;
};
IDeployAgentProperties* SetDeployAgentProperties(IDeployAgentProperties* p);
IDeployAgentProperties& GetDeployAgentProperties();

// "Properties of Deploy Agent '" + the computer name in upper case + "'".
std::wstring GetLocalDeployAgentPropertiesTitle();

// The command that configures the local agent: through the running deploy-tasks frame
// (null when its pane does not exist) while the agent's service runs, else from its
// configuration file. An agent that is not installed or a file that is missing or
// cannot be read ends it silently.
void ConfigureLocalDeployAgent(CWnd* pMainFrame, CWnd* pRunningFrame);

} // namespace kez::shell
