#pragma once

#include "gui/platform/ui/Wnd.h"

// A window that only receives messages: no widget, no style, no size, owned by the thread
// that creates it (which must run an event loop). Destroying the object destroys the
// window when it still exists.
class CVHiddenWindowForMessagesOnly : public CWnd
{
public:
    CVHiddenWindowForMessagesOnly() = default;
    CVHiddenWindowForMessagesOnly(const CVHiddenWindowForMessagesOnly&) = delete;
    CVHiddenWindowForMessagesOnly& operator=(const CVHiddenWindowForMessagesOnly&) = delete;
    ~CVHiddenWindowForMessagesOnly() override;

    BOOL CreateHidden(LPCWSTR windowName);
};
