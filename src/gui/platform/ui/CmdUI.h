#pragma once

#include "base/platform/win/WinTypes.h"

class CCmdTarget;
class CMenu;
class CWnd;

// One user-interface item (menu item, toolbar button, dialog control) asked whether its
// command is enabled, checked or retitled. The item is m_pOther when it is a window.
class CCmdUI
{
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CMenu* m_pParentMenu = nullptr;
    UINT m_nIndexMax = 0;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCWSTR lpszText);
    // The handler leaves the request to the next target in the route.
    void ContinueRouting();
    // For a popup menu whose items' states were set when it was built: keeps the item's
    // state. Nothing for a request that is not a menu item's.
    void KeepMenuItemState();

    // Asks the target's route. Without an update handler that decides the enabled state,
    // and with bDisableIfNoHndler, the item is enabled exactly when the route has a
    // command handler for it. FALSE when no update handler took the request.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // What the handlers set, for items that are not windows.
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
};
