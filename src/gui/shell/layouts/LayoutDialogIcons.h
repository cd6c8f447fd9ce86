#pragma once

#include "gui/controls/KezDbManagerApp.h"

class CWnd;

// Gives a layouts dialog the main window's icons.
inline void ApplyMainWindowIcons(CWnd* dialog)
{
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(dialog);
}
