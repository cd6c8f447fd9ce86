#pragma once

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/WinTypes.h"

#include <set>
#include <string>

class CWnd;

// What the import pre-check asks of the system; the default answers from the process
// list, the window marker and the event loop. Tests replace single answers.
class IImportPreCheckServices
{
public:
    // The answers of StartImportEngine.
    enum EEngineStart
    {
        eEngineStarted = 0,
        eEngineMissing = 1,
        eEngineLibraryMissing = 2,
        // The engine cannot be started by this build.
        eEngineCheckNotAvailable = -1,
    };

    virtual ~IImportPreCheckServices() = default;

    // As kez::shell::EvaluateRunningProcesses without the agent counter.
    virtual bool EvaluateProcesses(int* instances, std::set<DWORD>* importEngines) = 0;
    // Whether any instance shows its window of a running import.
    virtual bool IsImportWindowPresent() = 0;
    // Whether the process still runs the import engine (checked once it is opened).
    virtual bool IsImportEngine(DWORD processId) = 0;
    // Lets milliseconds pass without blocking the thread's event loop.
    virtual void Wait(DWORD milliseconds) = 0;
    // Starts an engine and asks its version; path is the engine's full path.
    virtual int StartImportEngine(std::wstring& path, DBVERSION& version) = 0;
};

class CImportPreCheckServices : public IImportPreCheckServices
{
public:
    bool EvaluateProcesses(int* instances, std::set<DWORD>* importEngines) override;
    bool IsImportWindowPresent() override;
    bool IsImportEngine(DWORD processId) override;
    // A nested event loop on a thread that has one, else a sleep.
    void Wait(DWORD milliseconds) override;
    // The installed engine check's answer; eEngineCheckNotAvailable without one.
    int StartImportEngine(std::wstring& path, DBVERSION& version) override;
};

namespace kez::shell {

// Starts an import engine and asks its version: fills the engine's path and the version and
// answers eEngineStarted, eEngineMissing or eEngineLibraryMissing. The import layer above
// installs it at start-up; null removes it.
using ImportEngineVersionCheck = int (*)(std::wstring& path, DBVERSION& version);
void SetImportEngineVersionCheck(ImportEngineVersionCheck check);

// The title of the window by which a running import marks itself to other instances.
constexpr wchar_t kImportMarkerTitle[] = L"KezDbManager-Import-Test";

// The oldest import engine that imports without asking.
inline DBVERSION MinimumImportEngineVersion()
{
    return DBVERSION(3, 98, 0, 21539, false);
}

// Whether an import may start: no other import runs on this computer, import engines left
// over by a crashed import are ended, and an engine can be started and is recent enough.
// Every refusal is shown in a message box captioned applicationName + " - Import
// integrity check failed!". Runs on the GUI thread; the waits keep its events flowing.
bool CheckImportPreconditions(IImportPreCheckServices& services, const std::wstring& applicationName);

// The import commands: an open import dialog comes to the front (restored when minimised,
// else focused); otherwise, when the 2.x import is enabled and the pre-check lets an
// import start, the dialog of the kind (1 to 4) is made with the main frame as owner.
// Answers whether a dialog is open afterwards.
bool OpenImportDialog(IImportPreCheckServices& services, const std::wstring& applicationName, CWnd* pMainFrame,
                      bool importEnabled, int kind);

} // namespace kez::shell
