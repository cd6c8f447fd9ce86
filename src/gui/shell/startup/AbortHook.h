#pragma once

// The application's abort hook: a fatal failed check calls it once, just before the main
// window is told to close or the process ends, so that background work that must not run
// on (a running 2.x import) is stopped first. It runs on the reporting thread and must
// take none of the console's locks.
namespace kez::shell {

class IAbortHook
{
public:
    virtual ~IAbortHook() = default;
    virtual void OnBeforeAbort() = 0;
};

// Installs the hook (not owned; it must outlive every report) and returns the previous
// one. Null installs the default, which does nothing.
IAbortHook* SetAbortHook(IAbortHook* hook);
IAbortHook* GetAbortHook();

// Calls the installed hook.
void CallAbortHook();

} // namespace kez::shell
