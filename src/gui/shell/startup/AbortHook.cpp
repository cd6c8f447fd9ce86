/*
 * Keeps the abort hook in an atomic pointer that starts at an empty hook and never becomes null,
 * so CallAbortHook needs neither a lock nor a test.
 */
#include "gui/shell/startup/AbortHook.h"

#include <atomic>

namespace kez::shell {

namespace {

class CEmptyAbortHook : public IAbortHook
{
public:
    void OnBeforeAbort() override {}
};

CEmptyAbortHook g_emptyHook;
std::atomic<IAbortHook*> g_pHook{&g_emptyHook};

} // namespace

IAbortHook* SetAbortHook(IAbortHook* hook)
{
    return g_pHook.exchange(hook ? hook : &g_emptyHook);
}

IAbortHook* GetAbortHook()
{
    return g_pHook.load();
}

void CallAbortHook()
{
    g_pHook.load()->OnBeforeAbort();
}

} // namespace kez::shell
