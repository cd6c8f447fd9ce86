#pragma once

#include "gui/platform/ui/WaitCursor.h"

// The wait cursor of a long operation. Besides the layer's own nesting, the process
// counts the live persistent wait cursors, so a window that sets its own cursor can ask
// whether to keep the wait cursor on screen. Any thread.
class CPersistentWaitCursor : public CWaitCursor
{
public:
    CPersistentWaitCursor();
    virtual ~CPersistentWaitCursor();

    static bool IsAnyActive();
    // The number of live persistent wait cursors.
    static int GetActiveCount();
};
