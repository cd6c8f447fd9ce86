#pragma once

#include "gui/shell/startup/AbortHook.h"

namespace kez::test {

// Counts the calls it has before an abort.
class CountingHook : public kez::shell::IAbortHook
{
public:
    void OnBeforeAbort() override { ++calls; }
    int calls = 0;
};

} // namespace kez::test
