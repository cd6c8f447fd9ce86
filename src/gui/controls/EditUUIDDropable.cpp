/*
 * Registers the edit as a drop target when its window is attached and revokes it on WM_DESTROY,
 * with m_registered keeping the two paired.
 */
#include "gui/controls/EditUUIDDropable.h"

CEditUUIDDropable::~CEditUUIDDropable()
{
    // The target is revoked while this object is still whole.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CEditUUIDDropable::AttachToWindow()
{
    CEditUUID::AttachToWindow();
    if (!m_registered)
        m_registered = RegisterDropTarget(this, &m_dropTarget);
}

LRESULT CEditUUIDDropable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs before the base handler, while the window handle still exists.
    if (message == WM_DESTROY && m_registered) {
        RevokeDropTarget(this);
        m_registered = false;
    }
    return CEditUUID::WindowProc(message, wParam, lParam);
}
