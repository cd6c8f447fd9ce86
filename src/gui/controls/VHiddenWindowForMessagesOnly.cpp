#include "gui/controls/VHiddenWindowForMessagesOnly.h"

CVHiddenWindowForMessagesOnly::~CVHiddenWindowForMessagesOnly()
{
    // Here rather than in CWnd's destructor, so that the window's last messages still
    // reach the derived message maps.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CVHiddenWindowForMessagesOnly::CreateHidden(LPCWSTR windowName)
{
    return CreateMessageOnly(windowName);
}
