#include "gui/shell/panes/FrameWndExStandard.h"

#include "gui/platform/ui/StatusBar.h"
#include "gui/platform/ui/ToolBar.h"

namespace {

// A part that exists and has a window, or null.
CBasePane* WithWindow(CBasePane* part)
{
    return part && part->GetSafeHwnd() ? part : nullptr;
}

void Toggle(CBasePane* part)
{
    if (!part)
        return;
    part->ShowPane(part->IsVisible() ? FALSE : TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);
}

bool IsShown(CBasePane* part)
{
    return part && part->IsVisible();
}

struct SToggleTexts
{
    UINT id;
    const wchar_t* buttonHide;
    const wchar_t* buttonShow;
    const wchar_t* tipHide;
    const wchar_t* tipShow;
    const wchar_t* menuHide;
    const wchar_t* menuShow;
};

constexpr SToggleTexts kToggleTexts[] = {
    {kez::shell::kIdToggleStatusBar, L"Hide statusbar", L"Show statusbar", L"Hide the statusbar\tShift+Ctrl+S",
     L"Show the statusbar\tShift+Ctrl+S", L"Hide &statusbar\tShift+Ctrl+S", L"Show &statusbar\tShift+Ctrl+S"},
    {kez::shell::kIdToggleToolBar, L"Hide toolbar", L"Show toolbar",
     L"Hide this toolbar\tShift+Ctrl+T\nNote: Use the shortcut or the context menu to show it again!",
     L"Show this toolbar\tShift+Ctrl+T", L"Hide &toolbar\tShift+Ctrl+T", L"Show &toolbar\tShift+Ctrl+T"},
    {kez::shell::kIdToggleDetailsPane, L"Hide details", L"Show details", L"Hide the details\tShift+Ctrl+D",
     L"Show the details\tShift+Ctrl+D", L"Hide &details\tShift+Ctrl+D", L"Show &details\tShift+Ctrl+D"},
    {kez::shell::kIdToggleFilterPane, L"Hide filter", L"Show filter", L"Hide the filter\tShift+Ctrl+F",
     L"Show the filter\tShift+Ctrl+F", L"Hide &filter\tShift+Ctrl+F", L"Show &filter\tShift+Ctrl+F"},
};

const SToggleTexts* FindTexts(UINT id)
{
    for (const SToggleTexts& texts : kToggleTexts) {
        if (texts.id == id)
            return &texts;
    }
    return nullptr;
}

void AppendToggleItem(CMenu& popup, UINT id, bool visible)
{
    const SToggleTexts* texts = FindTexts(id);
    popup.AppendMenu(MF_STRING | (visible ? MF_CHECKED : MF_UNCHECKED), id,
                     visible ? texts->menuHide : texts->menuShow);
}

int ItemCount(const CMenu& popup)
{
    const int count = popup.GetMenuItemCount();
    return count < 0 ? 0 : count;
}

} // namespace

namespace kez::shell {

CVDockablePanesManagerStandard* GetStandardPanesOfOuterFrame(CWnd* innerFrame)
{
    auto* placeholder = innerFrame ? dynamic_cast<CVViewInner*>(innerFrame->GetParent()) : nullptr;
    auto* outer = placeholder ? dynamic_cast<CVFrameWithDockableChilds*>(placeholder->GetOuterFrame()) : nullptr;
    return outer ? dynamic_cast<CVDockablePanesManagerStandard*>(outer->GetPanesManager()) : nullptr;
}

bool CreateInnerFrameIn(CVViewInner& placeholder, CVFrameManagerBase* frameManager)
{
    if (!frameManager)
        return false;
    placeholder.SetFrameManager(frameManager);
    frameManager->window = frameManager->CreateWindowIn(&placeholder);
    if (!frameManager->window)
        return false;
    CRect client;
    placeholder.GetClientRect(&client);
    frameManager->window->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(),
                                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return true;
}

bool IsShiftCtrlKey(const MSG* pMsg, wchar_t& key)
{
    key = 0;
    if (!pMsg || pMsg->message != WM_KEYDOWN)
        return false;
    if (::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_SHIFT) >= 0)
        return false;
    // A virtual key: the letters are 'A' to 'Z' already, and what folds onto them is no
    // letter ('t' is F5, 's' is F4, 'f' and 'd' are keys of the number pad).
    if (pMsg->wParam < L'A' || pMsg->wParam > L'Z')
        return false;
    key = static_cast<wchar_t>(pMsg->wParam);
    return true;
}

} // namespace kez::shell

// CVFrameWndExInnerStandardBase

void CVFrameWndExInnerStandardBase::ToggleFilterPane()
{
    if (CVDockablePanesManagerStandard* panes = GetOuterPanesManager())
        Toggle(panes->GetFilterPane());
}

void CVFrameWndExInnerStandardBase::ToggleDetailsPane()
{
    if (CVDockablePanesManagerStandard* panes = GetOuterPanesManager())
        Toggle(panes->GetDetailsPane());
}

void CVFrameWndExInnerStandardBase::ToggleStatusBar()
{
    Toggle(WithWindow(GetInnerStatusBar()));
}

void CVFrameWndExInnerStandardBase::ToggleToolBar()
{
    Toggle(WithWindow(GetInnerToolBar()));
}

bool CVFrameWndExInnerStandardBase::IsStatusBarVisible()
{
    return IsShown(WithWindow(GetInnerStatusBar()));
}

bool CVFrameWndExInnerStandardBase::IsToolBarVisible()
{
    return IsShown(WithWindow(GetInnerToolBar()));
}

bool CVFrameWndExInnerStandardBase::IsFilterPaneVisible()
{
    CVDockablePanesManagerStandard* panes = GetOuterPanesManager();
    return panes && panes->IsFilterPaneVisible();
}

bool CVFrameWndExInnerStandardBase::IsDetailsPaneVisible()
{
    CVDockablePanesManagerStandard* panes = GetOuterPanesManager();
    return panes && panes->IsDetailsPaneVisible();
}

void CVFrameWndExInnerStandardBase::AppendToggleItems(CMenu& popup)
{
    const bool hadItems = ItemCount(popup) > 0;
    CVDockablePanesManagerStandard* panes = GetOuterPanesManager();
    CBasePane* filter = panes ? panes->GetFilterPane() : nullptr;
    CBasePane* details = panes ? panes->GetDetailsPane() : nullptr;
    if (filter) {
        if (hadItems)
            popup.AppendMenu(MF_SEPARATOR);
        AppendToggleItem(popup, kez::shell::kIdToggleFilterPane, IsShown(filter));
    }
    if (details) {
        if (hadItems && !filter)
            popup.AppendMenu(MF_SEPARATOR);
        AppendToggleItem(popup, kez::shell::kIdToggleDetailsPane, IsShown(details));
    }
    CBasePane* toolBar = WithWindow(GetInnerToolBar());
    CBasePane* statusBar = WithWindow(GetInnerStatusBar());
    if (toolBar) {
        if (ItemCount(popup) > 0)
            popup.AppendMenu(MF_SEPARATOR);
        AppendToggleItem(popup, kez::shell::kIdToggleToolBar, IsShown(toolBar));
    }
    if (statusBar) {
        if (ItemCount(popup) > 0 && !toolBar)
            popup.AppendMenu(MF_SEPARATOR);
        AppendToggleItem(popup, kez::shell::kIdToggleStatusBar, IsShown(statusBar));
    }
}

bool CVFrameWndExInnerStandardBase::GetToggleToolTipText(UINT id, std::wstring& text)
{
    const SToggleTexts* texts = FindTexts(id);
    if (!texts)
        return false;
    CBasePane* part = nullptr;
    CVDockablePanesManagerStandard* panes = nullptr;
    switch (id) {
    case kez::shell::kIdToggleStatusBar:
        part = WithWindow(GetInnerStatusBar());
        break;
    case kez::shell::kIdToggleToolBar:
        part = WithWindow(GetInnerToolBar());
        break;
    case kez::shell::kIdToggleDetailsPane:
        panes = GetOuterPanesManager();
        part = panes ? panes->GetDetailsPane() : nullptr;
        break;
    default:
        panes = GetOuterPanesManager();
        part = panes ? panes->GetFilterPane() : nullptr;
        break;
    }
    if (!part)
        return false;
    text = IsShown(part) ? texts->tipHide : texts->tipShow;
    return true;
}

void CVFrameWndExInnerStandardBase::UpdateToggleButton(CCmdUI* pCmdUI)
{
    if (!pCmdUI || pCmdUI->m_pMenu)
        return;
    const SToggleTexts* texts = FindTexts(pCmdUI->m_nID);
    CMFCToolBar* toolBar = dynamic_cast<CMFCToolBar*>(WithWindow(GetInnerToolBar()));
    if (!texts || !toolBar)
        return;
    // Only the inner frame's own toolbar is an update source here.
    const int index = static_cast<int>(pCmdUI->m_nIndex);
    CMFCToolBarButton* button = index < toolBar->GetCount() ? toolBar->GetButton(index) : nullptr;
    if (!button || button->m_nID != pCmdUI->m_nID)
        return;
    CBasePane* part = nullptr;
    switch (pCmdUI->m_nID) {
    case kez::shell::kIdToggleStatusBar:
        part = WithWindow(GetInnerStatusBar());
        break;
    case kez::shell::kIdToggleToolBar:
        part = toolBar;
        break;
    case kez::shell::kIdToggleDetailsPane:
        if (CVDockablePanesManagerStandard* panes = GetOuterPanesManager())
            part = panes->GetDetailsPane();
        break;
    default:
        if (CVDockablePanesManagerStandard* panes = GetOuterPanesManager())
            part = panes->GetFilterPane();
        break;
    }
    if (!part)
        return;
    const bool visible = IsShown(part);
    const bool pressed = (toolBar->GetButtonStyle(index) & TBBS_CHECKED) != 0;
    if (pressed == visible)
        return;
    pCmdUI->SetCheck(visible ? 1 : 0);
    toolBar->SetToolBarBtnText(static_cast<UINT>(index), visible ? texts->buttonHide : texts->buttonShow,
                               button->m_bText, button->m_bImage);
}
