#include "gui/shell/startup/RunningProcesses.h"

#include "support/SleepingCopy.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::SleepingCopy;

std::wstring OwnExecutable()
{
    return fs::read_symlink("/proc/self/exe").wstring();
}

// The ids of this process's forked children are unknown to the test; a forked child is
// found as the one process beside this one that runs the test program.
std::set<DWORD> ProcessesRunning(const std::wstring& executable)
{
    SProgramExecutables executables;
    executables.importEngine = executable;
    std::set<DWORD> found;
    EXPECT_TRUE(kez::shell::EvaluateRunningProcesses(executables, nullptr, &found, nullptr));
    return found;
}

TEST(RunningProcesses, CountsAForkedChildByItsExecutable)
{
    const std::set<DWORD> before = ProcessesRunning(OwnExecutable());
    EXPECT_EQ(before.count(static_cast<DWORD>(::getpid())), 1u);

    kez::test::SteppedChild child(1, [](int) { return 'x'; });
    ASSERT_TRUE(child.Started());
    // Other test processes of this program may come and go meanwhile: only the child is looked at.
    const auto childId = static_cast<DWORD>(child.Pid());
    EXPECT_EQ(ProcessesRunning(OwnExecutable()).count(childId), 1u);

    SProgramExecutables executables;
    executables.program = OwnExecutable();
    executables.importEngine = OwnExecutable();
    int instances = 0;
    std::set<DWORD> engines;
    ASSERT_TRUE(kez::shell::EvaluateRunningProcesses(executables, &instances, &engines, nullptr));
    EXPECT_GE(instances, 2);
    EXPECT_TRUE(engines.empty()) << "a process of the console is no engine";

    EXPECT_EQ(child.Ask(), 'x');
    EXPECT_TRUE(child.Finish());
    EXPECT_EQ(ProcessesRunning(OwnExecutable()).count(childId), 0u);
}

TEST(RunningProcesses, SortsByConfiguredExecutableNotByName)
{
    const fs::path folder = kez::test::TestEnvironment::MakeTempDir("procs");
    SleepingCopy console(folder, "kez-qz-manager");
    SleepingCopy agent(folder, "deploy-agent");
    SleepingCopy engine(folder, "kez-import");
    SleepingCopy renamed(folder, "KezDbManager.exe");
    fs::create_directory(folder / "other");
    SleepingCopy sameName(folder / "other", "kez-qz-manager");

    SProgramExecutables executables{console.Path().wstring(), engine.Path().wstring(), agent.Path().wstring()};
    int instances = 5;
    int agents = 7;
    std::set<DWORD> engines{1};
    ASSERT_TRUE(kez::shell::EvaluateRunningProcesses(executables, &instances, &engines, &agents));
    EXPECT_EQ(instances, 6) << "counters are incremented";
    EXPECT_EQ(agents, 8);
    EXPECT_EQ(engines, (std::set<DWORD>{1, engine.Id()}));

    // Null outputs are not looked for: the engine is not taken for an instance.
    agents = 0;
    engines.clear();
    SProgramExecutables same{engine.Path().wstring(), engine.Path().wstring(), L""};
    ASSERT_TRUE(kez::shell::EvaluateRunningProcesses(same, nullptr, &engines, &agents));
    EXPECT_EQ(engines, std::set<DWORD>{engine.Id()});
    EXPECT_EQ(agents, 0);

    // Names alone recognise nothing.
    instances = 0;
    engines.clear();
    SProgramExecutables names{L"kez-qz-manager", L"kez-import", L"KezDbManager.exe"};
    ASSERT_TRUE(kez::shell::EvaluateRunningProcesses(names, &instances, &engines, &agents));
    EXPECT_EQ(instances, 0);
    EXPECT_TRUE(engines.empty());
    EXPECT_EQ(agents, 0);
}

// Consoles run under the same account for other homes are other users' and not counted;
// those that keep their settings where this one does are, whichever way they name the folder.
TEST(RunningProcesses, CountsOnlyConsolesThatShareTheSettings)
{
    // The environment this process was started with, as a console's is read.
    std::ifstream file("/proc/self/environ", std::ios::binary);
    const std::string started((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string configText;
    std::string homeText;
    for (std::size_t at = 0; at < started.size(); at = started.find('\0', at) + 1) {
        const std::string entry = started.substr(at, started.find('\0', at) - at);
        if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0)
            configText = entry.substr(16);
        else if (entry.rfind("HOME=", 0) == 0)
            homeText = entry.substr(5);
        if (started.find('\0', at) == std::string::npos)
            break;
    }
    const char* config = configText.empty() ? nullptr : configText.c_str();
    const char* home = homeText.empty() ? nullptr : homeText.c_str();
    ASSERT_TRUE((config != nullptr && *config == '/') || (home != nullptr && *home == '/'));
    const fs::path settings = config != nullptr && *config == '/' ? fs::path(config) : fs::path(home) / ".config";
    const fs::path folder = kez::test::TestEnvironment::MakeTempDir("procs-homes");
    const std::wstring other = (folder / "other").wstring();
    std::vector<std::wstring> own;
    if (config != nullptr)
        own.push_back(L"XDG_CONFIG_HOME=" + fs::path(config).wstring());
    if (home != nullptr)
        own.push_back(L"HOME=" + fs::path(home).wstring());
    const struct
    {
        const char* name;
        std::vector<std::wstring> environment;
        bool counted;
    } cases[] = {
        {"this environment", own, true},
        {"another home", {L"HOME=" + other}, false},
        {"another configuration folder", {L"HOME=" + other, L"XDG_CONFIG_HOME=" + other + L"/config"}, false},
        {"this configuration folder from another home",
         {L"HOME=" + other, L"XDG_CONFIG_HOME=" + settings.wstring()},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(folder / c.name);
        SleepingCopy console(folder / c.name, "kez-qz-manager", &c.environment);
        SProgramExecutables executables;
        executables.program = console.Path().wstring();
        int instances = 0;
        ASSERT_TRUE(kez::shell::EvaluateRunningProcesses(executables, &instances, nullptr, nullptr));
        EXPECT_EQ(instances, c.counted ? 1 : 0);
    }
}

TEST(RunningProcesses, CountsThisInstance)
{
    int count = -1;
    ASSERT_TRUE(kez::shell::CountRunningInstances(count));
    EXPECT_GE(count, 1);
    // Taken on a thread of its own, the count finds this instance as well (other runs of this
    // program may start or end between the two).
    EXPECT_GE(kez::shell::CountRunningInstancesAside().get(), 1);
    EXPECT_EQ(kez::shell::GetProgramExecutables().program, OwnExecutable());
    EXPECT_EQ(kez::shell::GetProgramExecutables(L"/opt/agent").deployAgent, L"/opt/agent");
}

} // namespace
