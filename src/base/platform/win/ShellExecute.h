#pragma once

// The shell's "open" verb for documents: the file goes to the desktop's opener, xdg-open,
// started from an argument vector (never through a shell) with the file's absolute path
// as its one argument, so no character of the name can change what runs. The opener runs
// detached; its end is collected in the background.
//
// Results, as the platform's: a value above 32 when the opener was started; otherwise
// 0 (out of resources), ERROR_FILE_NOT_FOUND (no such file), ERROR_PATH_NOT_FOUND (no such
// folder on the way), SE_ERR_ACCESSDENIED, or SE_ERR_NOASSOC (another verb than "open",
// parameters given, or no opener installed). The window and show command are accepted and
// not used.

#include "base/platform/win/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// A null operation is the default verb, "open". A relative file is taken below directory
// when one is given, else below the current folder.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCmd);

namespace kez::win {

// For tests: with a hook set, the argument vector that would be started goes to the hook
// instead, and the hook's answer (an errno value, 0 for a start) stands for the start's.
// Null removes the hook.
using ShellExecuteHook = std::function<int(const std::vector<std::string>& arguments)>;
void SetShellExecuteHook(ShellExecuteHook hook);

} // namespace kez::win
