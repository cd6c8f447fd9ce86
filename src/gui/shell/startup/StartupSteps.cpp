/*
 * Names the start-up steps and lets one replaceable hook watch or refuse them. EnterStartupStep
 * passes the step number to the hook that SetStartupStepHook last installed, and
 * GetStartupStepName finds the text for a number in a table that runs parallel to EStartupStep.
 * The hook is shared by the whole process and has no lock.
 */
#include "gui/shell/startup/StartupSteps.h"

#include <iterator>
#include <utility>

namespace kez::shell {

namespace {

StartupStepHook& Hook()
{
    // Created on the first call, so a hook can be installed even while other static objects are
    // still being constructed.
    static StartupStepHook hook;
    return hook;
}

// In the enumeration's order, from eStepTrace.
constexpr const char* kStepNames[] = {
    "Trace",
    "AceInit",
    "AceLog",
    "CommonControls",
    "FrameworkInit",
    "Ole",
    "ClientLibrary",
    "ControlContainers",
    "PendingImport",
    "SettingsTransfer",
    "ServiceObjects",
    "RunningInstances",
    "RegistryKey",
    "Managers",
    "StaleImportFolder",
    "ProgramVersion",
    "ListTreeLook",
    "DockingSettings",
    "MainFrame",
    "FirstStateLoad",
    "RemoveLoggingPanel",
    "LogDistributor",
    "EventsLogStart",
    "CrashHandling",
    "Icons",
    "VisualStyle",
    "LayoutToolbar",
    "WindowTitle",
    "Focus",
    "CommandLine",
    "StartupCheck",
    "LoginDialog",
    "SyncPanes",
    "LoginProfiles",
    "AutoLogin",
    "ManipulatedAutoLogin",
    "ProfilesSearchOnShow",
    "AgentSearch",
    "StartupWindows",
    "Done",
};

} // namespace

const char* GetStartupStepName(int step)
{
    constexpr int count = static_cast<int>(std::size(kStepNames));
    // A step added to the enumeration without a name stops the build here; two swapped names would
    // not.
    static_assert(count == eStepDone - eStepTrace + 1);
    // The numbers start at 1 and the table at 0: step 6 (eStepOle) reads entry 5, "Ole", while 0
    // and anything past eStepDone give "?".
    return step >= eStepTrace && step < eStepTrace + count ? kStepNames[step - eStepTrace] : "?";
}

StartupStepHook SetStartupStepHook(StartupStepHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

bool EnterStartupStep(int step)
{
    const StartupStepHook& hook = Hook();
    return !hook || hook(step);
}

} // namespace kez::shell
