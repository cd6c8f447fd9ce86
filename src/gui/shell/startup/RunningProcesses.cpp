#include "gui/shell/startup/RunningProcesses.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/ToolHelp.h"

#include <unistd.h>

namespace kez::shell {

namespace {

std::wstring ConfiguredImportEngine()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    if (general == nullptr)
        return std::wstring();
    return general->CopyValue<std::wstring>(COptionsImportGeneral::idKezImportExe);
}

} // namespace

SProgramExecutables GetProgramExecutables(const std::wstring& deployAgentExecutable)
{
    SProgramExecutables executables;
    kez::win::GetProcessExecutablePath(static_cast<DWORD>(::getpid()), executables.program);
    executables.importEngine = ConfiguredImportEngine();
    executables.deployAgent = deployAgentExecutable;
    return executables;
}

bool EvaluateRunningProcesses(const SProgramExecutables& executables, int* instances, std::set<DWORD>* importEngines,
                              int* agents)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!Process32FirstW(snapshot, &entry)) {
        CloseHandle(snapshot);
        return false;
    }
    do {
        const DWORD id = entry.th32ProcessID;
        if (instances != nullptr && kez::win::IsProcessRunningExecutable(id, executables.program))
            ++*instances;
        else if (agents != nullptr && kez::win::IsProcessRunningExecutable(id, executables.deployAgent))
            ++*agents;
        else if (importEngines != nullptr && kez::win::IsProcessRunningExecutable(id, executables.importEngine))
            importEngines->insert(id);
    } while (Process32NextW(snapshot, &entry));
    CloseHandle(snapshot);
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
