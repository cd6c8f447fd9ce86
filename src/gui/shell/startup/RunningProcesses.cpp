#include "gui/shell/startup/RunningProcesses.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/ToolHelp.h"
#include "gui/shell/startup/ModuleVersion.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

namespace kez::shell {

std::wstring GetImportEngineExecutable()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    if (general != nullptr) {
        std::wstring configured = general->CopyValue<std::wstring>(COptionsImportGeneral::idKezImportExe);
        if (!configured.empty())
            return configured;
    }
    const std::filesystem::path folder = GetStartupDirectory();
    return folder.empty() ? std::wstring(L"kez_import.exe") : (folder / L"kez_import.exe").wstring();
}

SProgramExecutables GetProgramExecutables(const std::wstring& deployAgentExecutable)
{
    SProgramExecutables executables;
    kez::win::GetProcessExecutablePath(static_cast<DWORD>(::getpid()), executables.program);
    executables.importEngine = GetImportEngineExecutable();
    executables.deployAgent = deployAgentExecutable;
    return executables;
}

bool EvaluateRunningProcesses(const SProgramExecutables& executables, int* instances, std::set<DWORD>* importEngines,
                              int* agents)
{
    // Each process is read once for the executables asked about, in this order.
    enum Kind
    {
        kInstance,
        kAgent,
        kImportEngine
    };
    std::vector<std::wstring> wanted;
    std::vector<Kind> kinds;
    const auto ask = [&](bool asked, const std::wstring& executable, Kind kind) {
        if (asked) {
            wanted.push_back(executable);
            kinds.push_back(kind);
        }
    };
    ask(instances != nullptr, executables.program, kInstance);
    ask(agents != nullptr, executables.deployAgent, kAgent);
    ask(importEngines != nullptr, executables.importEngine, kImportEngine);
    std::vector<std::pair<DWORD, int>> running;
    if (!kez::win::FindProcessesRunning(wanted, running))
        return false;
    for (const auto& [id, found] : running) {
        switch (kinds[static_cast<std::size_t>(found)]) {
        case kInstance:
            ++*instances;
            break;
        case kAgent:
            ++*agents;
            break;
        case kImportEngine:
            importEngines->insert(id);
            break;
        }
    }
    return true;
}

bool EvaluateRunningProcesses(int* instances, std::set<DWORD>* importEngines, int* agents)
{
    return EvaluateRunningProcesses(GetProgramExecutables(), instances, importEngines, agents);
}

bool CountRunningInstances(int& count)
{
    count = 0;
    if (EvaluateRunningProcesses(GetProgramExecutables(), &count, nullptr, nullptr))
        return true;
    count = 0;
    return false;
}

} // namespace kez::shell
