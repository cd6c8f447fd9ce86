#pragma once

#include "base/platform/win/WinTypes.h"

#include <future>
#include <set>
#include <string>

// The executables by which processes of this user are recognised: by the file a process
// runs, never by its name. An empty or relative path recognises nothing.
struct SProgramExecutables
{
    // The console itself.
    std::wstring program;
    // The import engine.
    std::wstring importEngine;
    // The local deploy agent service.
    std::wstring deployAgent;
};

namespace kez::shell {

// The import engine's executable: the option "KezImportExe" when set, else "kez_import.exe" in
// the program's folder.
std::wstring GetImportEngineExecutable();

// The console's running executable, the import engine (GetImportEngineExecutable) and the
// deploy agent executable the caller gives (the agent's settings hold only its folder).
SProgramExecutables GetProgramExecutables(const std::wstring& deployAgentExecutable = std::wstring());

// Walks a snapshot of this user's processes. A process of the console that keeps its
// settings where this one does (the same configuration or home folder) increments
// *instances, else one of the deploy agent *agents, else an import engine's id goes into
// *importEngines; a null output is not looked for. Counters are incremented, not reset.
// False when the snapshot cannot be taken or is empty.
bool EvaluateRunningProcesses(const SProgramExecutables& executables, int* instances, std::set<DWORD>* importEngines,
                              int* agents);
// With GetProgramExecutables().
bool EvaluateRunningProcesses(int* instances, std::set<DWORD>* importEngines, int* agents);

// The running instances of the console, this one included, into count (set, not
// incremented); false, with count 0, when the processes cannot be evaluated.
bool CountRunningInstances(int& count);
// The count of CountRunningInstances (0 when the processes cannot be evaluated), taken on a
// thread of its own while the caller goes on; the executables are looked up on the caller's.
// Reading every process's executable takes a millisecond or more on a busy machine.
std::future<int> CountRunningInstancesAside();

} // namespace kez::shell
