#include "gui/shell/startup/LocalDeployAgent.h"

#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/SeamSlot.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/startup/ModuleVersion.h"

#include <cwctype>
#include <sys/stat.h>

namespace kez::shell {

namespace {

class CNoDeployAgentProperties : public IDeployAgentProperties
{
public:
    void DisplayRunningAgentProperties(CWnd*) override { NotAvailable(); }
    void DisplayLocal(CWnd*, const SDeployAgentConfiguration&, const std::vector<SDeployAgentServer>&) override
    {
        NotAvailable();
    }

private:
    static void NotAvailable()
    {
        AfxMessageBox(L"The properties of the deploy agent are not available.", MB_OK | MB_ICONINFORMATION);
    }
};

TSeamSlot<IDeployAgentProperties, CNoDeployAgentProperties> g_deployAgentProperties;
CLocalDeployAgent g_installedDeployAgent;

bool IsRegularFile(const std::wstring& path)
{
    struct stat info = {};
    return ::stat(kez::utils::ToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool CLocalDeployAgent::IsInstalled(std::wstring* folder)
{
    std::wstring path;
    const bool found = GetDeployAgentPath(path, kDefaultDeployAgentFolder, nullptr, false, false);
    if (!found) {
        const std::filesystem::path programs = m_programFolder ? *m_programFolder : GetStartupDirectory();
        const std::wstring beside = programs.wstring() + L"/";
        if (!programs.empty() && programs.is_absolute() && IsRegularFile(beside + kDeployAgentServiceProgram)) {
            if (folder != nullptr)
                *folder = beside;
            return true;
        }
    }
    if (folder != nullptr)
        *folder = path;
    // A relative folder would be taken against the working folder: never installed.
    return found && !path.empty() && path[0] == L'/' && IsRegularFile(path + kDeployAgentServiceProgram);
}

std::wstring CLocalDeployAgent::GetServiceExecutable()
{
    std::wstring folder;
    return IsInstalled(&folder) ? folder + kDeployAgentServiceProgram : std::wstring();
}

void InstallLocalDeployAgent()
{
    SetLocalDeployAgent(&g_installedDeployAgent);
}

IDeployAgentProperties* SetDeployAgentProperties(IDeployAgentProperties* p)
{
    return g_deployAgentProperties.Set(p);
}

IDeployAgentProperties& GetDeployAgentProperties()
{
    return g_deployAgentProperties.Get();
}

std::wstring GetLocalDeployAgentPropertiesTitle()
{
    std::wstring computer = GetLocalComputerName();
    for (wchar_t& c : computer)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return L"Properties of Deploy Agent '" + computer + L"'";
}

void ConfigureLocalDeployAgent(CWnd* pMainFrame, CWnd* pRunningFrame)
{
    KEZ_FUNCTION_TRACE(L"kez::shell::ConfigureLocalDeployAgent");
    if (IsDeployAgentServiceRunning()) {
        if (pRunningFrame == nullptr) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return;
        }
        GetDeployAgentProperties().DisplayRunningAgentProperties(pRunningFrame);
        return;
    }
    CVDeployAgentConfigFile file(GetLocalDeployAgentConfigPath());
    std::wstring folder;
    if (ReadLocalDeployAgentConfig(file, &folder) != eDeployAgentConfigRead)
        return;
    SDeployAgentConfiguration config;
    std::vector<SDeployAgentServer> servers;
    FillLocalDeployAgentConfiguration(config, servers, file, folder);
    GetDeployAgentProperties().DisplayLocal(pMainFrame, config, servers);
}

} // namespace kez::shell
