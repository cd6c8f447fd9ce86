#pragma once

#include "gui/platform/ui/Accelerators.h"

// Whether the key is held down now.
inline bool IsDown(int key)
{
    return ::GetKeyState(key) < 0;
}
