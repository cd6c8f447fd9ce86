#pragma once

// Thread and process functions of the utility library. Thread ids are those of
// GetCurrentThreadId; the functions that open a thread by id reach only threads of
// this process.

#include "base/platform/win/WinTypes.h"

#include <string>
#include <vector>

namespace kez::utils {

// Priority classes and thread priorities as the platform numbers them.
constexpr DWORD IDLE_PRIORITY_CLASS = 0x40;
constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x4000;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x8000;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The answer of GetThreadPriorityById for a thread that cannot be opened.
constexpr int kNoThreadPriority = 0x7FFFFFFF;

// Names the calling thread when threadId is its own id (the system keeps 15 bytes, the
// full name is kept for reports). Other ids are ignored: a thread names itself.
void SetThreadName(DWORD threadId, const std::string& name);
void SetThreadName(DWORD threadId, const char* name);
void SetThreadName(DWORD threadId, const std::wstring& name);

// The full name of a live thread of this process, else the system's name; empty for an
// id that is no thread of this process.
std::string GetThreadName(DWORD threadId);

// Appends the ids of every thread of this process.
void GetProcessThreadIds(std::vector<DWORD>& ids);
// Appends the ids of this process's threads that are not among known.
void GetNewThreadIds(const std::vector<DWORD>& known, std::vector<DWORD>& ids);

DWORD GetProcessPriorityClass();
int GetThreadPriorityById(DWORD threadId);
bool SetThreadPriorityById(DWORD threadId, int priority);
void SetThreadsPriority(const std::vector<DWORD>& ids, int priority);
// Bit n of mask is processor n.
bool SetThreadAffinityById(DWORD threadId, DWORD_PTR mask);
void SetThreadsAffinity(const std::vector<DWORD>& ids, DWORD_PTR mask);

} // namespace kez::utils
