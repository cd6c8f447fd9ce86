/*
 * Carries one update request to a command target and keeps the answer. Handlers call the setters,
 * which store the state and pass it on to m_pOther when the item is a window.
 */
#include "gui/platform/ui/CmdUI.h"

#include "gui/platform/ui/CmdTarget.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Wnd.h"

namespace {
// A button's check state; the button controls answer it.
constexpr UINT BM_SETCHECK = 0x00F1;
} // namespace

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    if (m_pOther)
        m_pOther->EnableWindow(bOn);
    // Tells DoUpdate that a handler has decided, even if the value stayed the same.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    if (m_pOther)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR lpszText)
{
    if (m_pOther && lpszText)
        m_pOther->SetWindowTextW(lpszText);
}

void CCmdUI::KeepMenuItemState()
{
    if (!m_pMenu)
        return;
    const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    // 0xFFFFFFFF means there is no such item, which leaves the request disabled.
    Enable(state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) == 0);
}

void CCmdUI::ContinueRouting()
{
    m_bContinueRouting = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget || m_nID == 0)
        return TRUE;
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that only set a check mark or text leaves the enabled state open. The second call
    // passes info, so the command is looked up and not run.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
