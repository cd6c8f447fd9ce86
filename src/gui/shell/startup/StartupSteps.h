#pragma once

#include <functional>

// The steps of the application's start-up, numbered in their order.
namespace kez::shell {

enum EStartupStep : int
{
    eStepTrace = 1,
    eStepAceInit,
    eStepAceLog,
    eStepCommonControls,
    eStepFrameworkInit,
    eStepOle,
    eStepClientLibrary,
    eStepControlContainers,
    eStepPendingImport,
    eStepSettingsTransfer,
    eStepServiceObjects,
    eStepRunningInstances,
    eStepRegistryKey,
    eStepManagers,
    eStepStaleImportFolder,
    eStepProgramVersion,
    eStepListTreeLook,
    eStepDockingSettings,
    eStepMainFrame,
    eStepFirstStateLoad,
    eStepRemoveLoggingPanel,
    eStepLogDistributor,
    eStepEventsLogStart,
    eStepCrashHandling,
    eStepIcons,
    eStepVisualStyle,
    eStepLayoutToolbar,
    eStepWindowTitle,
    eStepFocus,
    eStepCommandLine,
    eStepStartupCheck,
    eStepLoginDialog,
    eStepSyncPanes,
    eStepLoginProfiles,
    eStepAutoLogin,
    eStepManipulatedAutoLogin,
    eStepProfilesSearchOnShow,
    eStepAgentSearch,
    eStepStartupWindows,
    eStepDone,
};

// The messages of the steps that can end start-up.
inline constexpr wchar_t kOleFailedMessage[] =
    L"OLE initialization failed. Make sure that the OLE libraries are correct version.";
inline constexpr wchar_t kOutOfMemoryMessage[] = L"Out of memory!";
inline constexpr wchar_t kMainFrameNewFailedMessage[] = L"Out of memory!\n\nFailed to create/new the main frame!";
inline constexpr wchar_t kMainFrameLoadFailedMessage[] = L"Failed to load/create the main frame!";

// The step's name as it stands in the enumeration without "eStep"; "?" for no step.
const char* GetStartupStepName(int step);

// Called as each step begins; answering false makes a step that can fail (OLE, the
// service objects, the main frame) fail. For tests and for timing start-up; empty by
// default.
using StartupStepHook = std::function<bool(int step)>;
StartupStepHook SetStartupStepHook(StartupStepHook hook);
// Tells the hook that the step begins; true when it may go on.
bool EnterStartupStep(int step);

} // namespace kez::shell
