/*
 * Keeps the explorer's toolbars from floating, turns Enter in an editable combo into a command for
 * the toolbar's owner, and supplies helpers for buttons, combos and frames. PreTranslateMessage
 * offers each message to ForwardEnterInCombo first and passes it to CFMFCToolBar only when that
 * returns FALSE. The button helpers look a button up by command id and redraw it after a change,
 * while the window and frame getters turn an object without a window into null, so a non-null
 * result has a handle.
 */
#include "gui/explore/toolbars/ExploreToolBarsBase.h"

#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ToolBarComboBoxButton.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

#include <QToolBar>

IMPLEMENT_SERIAL(CVExploreToolBarsBase, "CVExploreToolBarsBase", CFMFCToolBar, 1)

BOOL CVExploreToolBarsBase::FloatPane(CRect, AFX_DOCK_METHOD, bool)
{
    return TRUE;
}

// Without a widget there is nothing to clear here; CreateWidget clears the flag when it makes one.
void CVExploreToolBarsBase::SetControlBarStyle(DWORD dwNewStyle)
{
    CFMFCToolBar::SetControlBarStyle(dwNewStyle);
    if (QToolBar* bar = GetToolBarWidget())
        bar->setFloatable(false);
}

QWidget* CVExploreToolBarsBase::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* widget = CFMFCToolBar::CreateWidget(cs, parentWidget);
    if (auto* bar = qobject_cast<QToolBar*>(widget))
        bar->setFloatable(false);
    return widget;
}

BOOL CVExploreToolBarsBase::PreTranslateMessage(MSG* pMsg)
{
    if (kez::explore::ForwardEnterInCombo(*this, pMsg))
        return TRUE;
    return CFMFCToolBar::PreTranslateMessage(pMsg);
}

namespace kez::explore {

namespace {

// Whether the window is the combo button's combo or edit window or lies inside one.
bool IsInComboButton(CMFCToolBarComboBoxButton& button, HWND hWnd)
{
    // Either handle may be null while the button has no such window, so the comparisons below must
    // never let null match null.
    const HWND combo = button.GetComboBox() ? button.GetComboBox()->GetSafeHwnd() : nullptr;
    const HWND edit = button.GetEditCtrl() ? button.GetEditCtrl()->GetSafeHwnd() : nullptr;
    // Climbs from the message's window through its parents, because the key press may arrive at a
    // child of the combo. A window with no permanent CWnd ends the loop at once; the raw handles
    // are then compared below.
    for (CWnd* wnd = CWnd::FromHandlePermanent(hWnd); wnd; wnd = wnd->GetParent()) {
        const HWND at = wnd->GetSafeHwnd();
        if (at && (at == combo || at == edit))
            return true;
    }
    return hWnd && (hWnd == combo || hWnd == edit);
}

} // namespace

BOOL ForwardEnterInCombo(CMFCToolBar& toolBar, const MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_RETURN || !toolBar.GetSafeHwnd())
        return FALSE;
    for (int i = 0; i < toolBar.GetCount(); ++i) {
        // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE and CBS_DROPDOWN together, so the masked
        // style must equal the whole value: CBS_DROPDOWN gives 2 and passes, while a mere non-zero
        // test would reject it.
        auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(toolBar.GetButton(i));
        // Only combos the user types into take Enter as their command.
        if (!combo || (combo->GetComboStyle() & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST ||
            !IsInComboButton(*combo, pMsg->hwnd))
            continue;
        // With no owner window to take the command, FALSE lets the key press go on to the base
        // class.
        CWnd* owner = toolBar.GetOwner();
        if (!owner || !owner->GetSafeHwnd())
            return FALSE;
        const HWND comboWindow = combo->GetComboBox() ? combo->GetComboBox()->GetSafeHwnd() : nullptr;
        // Sent rather than posted, so the owner has handled the command before TRUE ends the
        // processing of the key press.
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(combo->m_nID), 0),
                           reinterpret_cast<LPARAM>(comboWindow));
        return TRUE;
    }
    return FALSE;
}

bool SetToolBarButtonImage(CMFCToolBar& toolBar, UINT id, int image)
{
    const int index = toolBar.CommandToIndex(id);
    CMFCToolBarButton* button = index < 0 ? nullptr : toolBar.GetButton(index);
    if (!button)
        return false;
    button->SetImage(image);
    toolBar.InvalidateButton(index);
    return true;
}

bool SetToolBarButtonChecked(CMFCToolBar& toolBar, UINT id, bool checked)
{
    const int index = toolBar.CommandToIndex(id);
    if (index < 0)
        return false;
    const UINT style = toolBar.GetButtonStyle(index);
    // Only the TBBS_CHECKED bit changes; the button's other style bits are carried over.
    toolBar.SetButtonStyle(index, checked ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
    toolBar.InvalidateButton(index);
    return true;
}

CComboBox* ComboWindowOf(const CMFCToolBarComboBoxButton* button)
{
    CComboBox* combo = button ? button->GetComboBox() : nullptr;
    return combo && combo->GetSafeHwnd() ? combo : nullptr;
}

CEdit* EditPartOf(CComboBox* combo)
{
    CEdit* edit = combo ? combo->GetEditCtrl() : nullptr;
    return edit && edit->GetSafeHwnd() ? edit : nullptr;
}

void RefillComboKeepingText(CVMFCToolBarComboBoxButtonCS& button, CComboBox& combo,
                            const std::deque<std::wstring>& texts, bool rewriteEdit)
{
    std::wstring text;
    // Text and selection are read before the list is emptied, since the refill may disturb both.
    // With "report" typed and "por" selected, start is 2 and end is 5, and the same pair is set
    // again at the end.
    combo.GetWindowText(text);
    CEdit* edit = EditPartOf(&combo);
    DWORD start = 0;
    DWORD end = 0;
    if (edit)
        edit->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    button.RemoveAllItems();
    for (const std::wstring& entry : texts)
        button.AddItemSorted(entry.c_str(), 0);
    button.SetText(text.c_str());
    if (edit) {
        if (rewriteEdit)
            edit->SetWindowTextW(text.c_str());
        // The selection comes last because writing the edit's text resets it; scrolling then
        // brings the caret into view.
        edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
        edit->SendMessage(EM_SCROLLCARET, 0, 0);
    }
}

CMainFrame* GetMainFrameOfApp()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

CVExploreFrame* GetExploreFrameOfApp()
{
    CMainFrame* main = GetMainFrameOfApp();
    CVExploreFrame* explore = main ? main->GetExploreFrame() : nullptr;
    return explore && explore->GetSafeHwnd() ? explore : nullptr;
}

} // namespace kez::explore
