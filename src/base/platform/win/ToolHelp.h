#pragma once

// Process snapshots over /proc. A snapshot holds only the processes of this user (real
// user id) that could be read whole when it was taken; a process that ends while the
// snapshot is taken is left out. Close a snapshot with CloseHandle.

#include "base/platform/win/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

constexpr DWORD TH32CS_SNAPPROCESS = 0x2;
constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

struct PROCESSENTRY32W
{
    // Set to sizeof(PROCESSENTRY32W) before the first call.
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    // The base name of the executable, cut to MAX_PATH - 1 characters.
    wchar_t szExeFile[MAX_PATH];
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

// Only TH32CS_SNAPPROCESS is supported, for the whole system (processId is ignored);
// other flags fail with ERROR_INVALID_PARAMETER and INVALID_HANDLE_VALUE.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// The first entry; FALSE with ERROR_NO_MORE_FILES for an empty snapshot, ERROR_BAD_LENGTH
// when dwSize is too small, ERROR_INVALID_HANDLE for a handle that is no snapshot.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
// The next entry; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

namespace kez::win {

// The executable of a process of this user, from /proc/<pid>/exe. A file deleted or
// replaced since the process started is named by the path it had, without the
// " (deleted)" suffix that the system appends, and *deleted (may be null) says so. False
// for a process that has ended, that belongs to another user, or whose executable cannot
// be read.
bool GetProcessExecutablePath(DWORD processId, std::wstring& path, bool* deleted = nullptr);

// Whether a process of this user runs the given executable file: the same file (device
// and inode, so links to it count) or, for an executable deleted or replaced since the
// start, the same path as the file had. An empty or relative path matches nothing.
bool IsProcessRunningExecutable(DWORD processId, const std::wstring& executable);
// The first of the executables the process runs, by the same rule, reading the process
// once for all of them; -1 for none.
int FindProcessExecutable(DWORD processId, const std::vector<std::wstring>& executables);
// Every process of this user that runs one of the executables, with the index of the
// first it runs; without a snapshot of all processes. False when the processes cannot
// be listed.
bool FindProcessesRunning(const std::vector<std::wstring>& executables, std::vector<std::pair<DWORD, int>>& processes);

// Whether the process's real user id is this process's real user id.
bool IsProcessOfThisUser(DWORD processId);

} // namespace kez::win
