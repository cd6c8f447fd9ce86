/*
 * Locates the local deploy agent's configuration file and reads it into a file object the caller
 * owns, answering a separate code for each way this can fail. A read first asks the agent for its
 * folder, then resolves the file's path against it, checks what lies on disk and only then parses.
 * Copying the parsed tokens into a record is a separate call, for use after a read.
 */
#include "gui/shell/startup/DeployAgentConfiguration.h"

#include "base/platform/singles/OSPath.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/StringUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/seams/ShellSeams.h"

#include <sys/stat.h>

namespace kez::shell {

std::wstring GetLocalDeployAgentConfigPath()
{
    const std::wstring programData = kez::utils::UpToLastOf(KezSingles::Get_WindowsPath()->Get_ProgramData(), L"\\/");
    const std::wstring base = kez::utils::FromUtf8(kez::utils::GetParentFolder(kez::utils::ToUtf8(programData)));
    return kez::utils::CombinePath(kez::utils::CombinePath(base, kDeployAgentConfigFolderName),
                                   kDeployAgentConfigFileName);
}

std::uint32_t ReadLocalDeployAgentConfig(CVDeployAgentConfigFile& file, std::wstring* folder)
{
    std::wstring agentFolder;
    if (!GetLocalDeployAgent().IsInstalled(&agentFolder))
        return eDeployAgentNotInstalled;
    // Filled before the file is looked at, so a caller has the folder even when the answer is
    // eDeployAgentConfigMissing or eDeployAgentConfigReadFailed.
    if (folder != nullptr)
        *folder = agentFolder;
    // Has to precede GetPath, since the path tested with stat is the resolved one.
    file.ResolveAgainst(agentFolder);
    struct stat info = {};
    const std::string path = kez::utils::ToUtf8(file.GetPath());
    if (::stat(path.c_str(), &info) != 0)
        return eDeployAgentConfigMissing;
    // Never a FIFO or a device: the reader would block on it.
    if (!S_ISREG(info.st_mode))
        return eDeployAgentConfigReadFailed;
    return file.Read() == CTokenFileUtility::eReadOk ? eDeployAgentConfigRead : eDeployAgentConfigReadFailed;
}

void FillLocalDeployAgentConfiguration(SDeployAgentConfiguration& config, std::vector<SDeployAgentServer>& servers,
                                       const CVDeployAgentConfigFile& file, const std::wstring& folder)
{
    file.FillConfiguration(config, servers, folder);
}

} // namespace kez::shell
