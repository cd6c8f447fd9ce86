#pragma once

// The states and types that deploy agents report for their running tasks: their texts in
// the running list and the composed status text of the details pane.

#include "base/abstractdata/ADPolicies.h"

#include <string>

// Texts and order of a task state (0 to 39; any other value is "Undefined!").
struct ADTexterAndLesserDataDeployTaskState
{
    std::wstring& GetText(std::wstring& out, const int& state) const;
    // By the display texts, ordinal.
    bool IsLess(const int& a, const int& b) const;
};

// Texts and order of a task type (0 to 5; any other value is "Undefined!").
struct ADTexterAndLesserDataDeployTaskType
{
    std::wstring& GetText(std::wstring& out, const int& type) const;
    bool IsLess(const int& a, const int& b) const;
};

namespace kez::taskviews {

// The states 4, 5 and 9: the agent reports no usable counts in them.
bool IsDeployTaskStateWithoutProgress(int state);

// The status text of a running task; with markPause a paused task's text is enclosed in
// "Paused (" and ")". Type 0 (an agent too old to report one) gives its own two texts.
std::wstring& FormatRunningTaskStatus(std::wstring& out, int state, int pauseReason, int type, bool markPause);

} // namespace kez::taskviews
