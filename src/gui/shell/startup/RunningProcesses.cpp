#include "gui/shell/startup/RunningProcesses.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/ToolHelp.h"
#include "gui/shell/startup/ModuleVersion.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace kez::shell {

namespace {

using Environment = std::map<std::string, std::string>;

std::filesystem::path AbsolutePath(const Environment& environment, const char* name)
{
    const auto found = environment.find(name);
    if (found == environment.end() || found->second.empty() || found->second.front() != '/')
        return {};
    return std::filesystem::path(found->second).lexically_normal();
}

// The folder a console keeps its settings below, as its environment gives it: the user's
// configuration folder, else the home folder's ".config" (the account's home without one).
std::filesystem::path SettingsFolder(const Environment& environment)
{
    std::filesystem::path config = AbsolutePath(environment, "XDG_CONFIG_HOME");
    if (!config.empty())
        return config;
    std::filesystem::path home = AbsolutePath(environment, "HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_dir != nullptr)
            home = entry->pw_dir;
    }
    return home.empty() ? std::filesystem::path() : home / ".config";
}

// False when the process's environment cannot be read.
bool ReadEnvironment(DWORD processId, Environment& environment)
{
    std::ifstream file("/proc/" + std::to_string(processId) + "/environ", std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        if (const std::size_t equals = entry.find('='); equals != std::string::npos && equals > 0)
            environment.emplace(entry.substr(0, equals), entry.substr(equals + 1));
        start = end + 1;
    }
    return true;
}

// A console of this user keeps its settings where this one does, as it was started or as
// its environment is now; one started for another home is another user's, though it runs
// under the same account.
bool SharesTheSettings(DWORD processId, const std::set<std::filesystem::path>& own)
{
    if (processId == static_cast<DWORD>(::getpid()))
        return true;
    Environment environment;
    return ReadEnvironment(processId, environment) && own.count(SettingsFolder(environment)) != 0;
}

std::set<std::filesystem::path> OwnSettingsFolders()
{
    std::set<std::filesystem::path> folders;
    Environment now;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        if (const char* value = std::getenv(name))
            now[name] = value;
    }
    folders.insert(SettingsFolder(now));
    if (Environment started; ReadEnvironment(static_cast<DWORD>(::getpid()), started))
        folders.insert(SettingsFolder(started));
    folders.erase(std::filesystem::path());
    return folders;
}

} // namespace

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
    const std::set<std::filesystem::path> settings =
        instances != nullptr ? OwnSettingsFolders() : std::set<std::filesystem::path>();
    for (const auto& [id, found] : running) {
        switch (kinds[static_cast<std::size_t>(found)]) {
        case kInstance:
            if (SharesTheSettings(id, settings))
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

std::future<int> CountRunningInstancesAside()
{
    const auto count = [executables = GetProgramExecutables()] {
        int instances = 0;
        return EvaluateRunningProcesses(executables, &instances, nullptr, nullptr) ? instances : 0;
    };
    try {
        return std::async(std::launch::async, count);
    } catch (const std::system_error&) {
        // No thread to be had: the count is taken when it is asked for.
        return std::async(std::launch::deferred, count);
    }
}

} // namespace kez::shell
