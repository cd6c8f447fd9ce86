#include "gui/shell/startup/StartupSteps.h"

#include <utility>

namespace kez::shell {

namespace {

StartupStepHook& Hook()
{
    static StartupStepHook hook;
    return hook;
}

} // namespace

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
