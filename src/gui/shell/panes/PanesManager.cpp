#include "gui/shell/panes/PanesManager.h"

// CVDockablePanesManagerBase

CVDockablePanesManagerBase::~CVDockablePanesManagerBase()
{
    m_panes.clear();
}

bool CVDockablePanesManagerBase::DoCreateDockablePanes(CFrameWndEx* /*frame*/)
{
    return false;
}

bool CVDockablePanesManagerBase::AddPane(unsigned key, CVDockablePaneBase* pane)
{
    return m_panes.emplace(key, pane).second;
}

void CVDockablePanesManagerBase::HidePanesTemporarily()
{
    for (const auto& [key, pane] : m_panes) {
        if (pane)
            pane->HideTemporarily();
    }
}

void CVDockablePanesManagerBase::RestoreTemporarilyHiddenPanes()
{
    for (const auto& [key, pane] : m_panes) {
        if (pane)
            pane->RestoreTemporarilyHidden();
    }
}

bool CVDockablePanesManagerBase::HasFocusInAnyPane() const
{
    for (const auto& [key, pane] : m_panes) {
        if (pane && pane->HasFocus())
            return true;
    }
    return false;
}

void CVDockablePanesManagerBase::DestroyAllPanes(bool hideVisible, bool leaveAutoHide)
{
    // The map is taken first, so that nothing a pane does while it goes can reach a pane
    // already deleted.
    std::map<unsigned, CVDockablePaneBase*> panes;
    panes.swap(m_panes);
    for (const auto& [key, pane] : panes) {
        if (!pane || !pane->GetSafeHwnd())
            continue;
        if (hideVisible && pane->IsVisible())
            pane->ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
        if (leaveAutoHide && pane->IsAutoHideMode())
            pane->ToggleAutoHide();
        pane->DestroyWindow();
    }
    for (const auto& [key, pane] : panes)
        delete pane;
}

void CVDockablePanesManagerBase::ShowAllPanes(bool show, bool delay, bool activate, bool onlyChanging)
{
    for (const auto& [key, pane] : m_panes) {
        if (!pane)
            continue;
        if (onlyChanging && (pane->IsVisible() != FALSE) == show)
            continue;
        pane->ShowPane(show ? TRUE : FALSE, delay ? TRUE : FALSE, activate ? TRUE : FALSE);
    }
}

CVDockablePaneBase* CVDockablePanesManagerBase::GetPane(unsigned key) const
{
    const auto found = m_panes.find(key);
    return found == m_panes.end() ? nullptr : found->second;
}

// CVDockablePanesManagerInnerStandardBase

bool CVDockablePanesManagerInnerStandardBase::DoCreateDockablePanes(CFrameWndEx* frame)
{
    if (!CreateToolBar(frame))
        return false;
    return CreateStatusBar(frame);
}

bool CVDockablePanesManagerInnerStandardBase::CreateToolBarWindow(CMFCToolBar* toolBar, CFrameWndEx* frame)
{
    constexpr DWORD kToolBarControlStyle = TBSTYLE_FLAT | TBSTYLE_AUTOSIZE;
    constexpr DWORD kToolBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_DYNAMIC;
    if (!toolBar || !frame)
        return false;
    if (!toolBar->CreateEx(frame, kToolBarControlStyle, kToolBarStyle, CRect(1, 1, 1, 1), GetToolBarId()))
        return false;
    if (!toolBar->LoadToolBar(GetToolBarResourceId(), 0, 0, TRUE, 0, 0, 0))
        return false;
    toolBar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockPane(toolBar, AFX_IDW_DOCKBAR_TOP);
    return true;
}

bool CVDockablePanesManagerInnerStandardBase::CreateStatusBarWindow(CFrameWndEx* frame)
{
    constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_BOTTOM |
                                      CBRS_BORDER_TOP | CBRS_SIZE_FIXED;
    const unsigned id = GetStatusBarId();
    if (id == 0)
        return true;
    if (!frame)
        return false;
    if (!statusBar)
        statusBar = new (std::nothrow) CFMFCStatusBar;
    if (!statusBar || !statusBar->Create(frame, kStatusBarStyle, id))
        return false;
    return SetStatusBarIndicators();
}

bool CVDockablePanesManagerInnerStandardBase::SetStatusBarIndicators()
{
    if (!statusBar)
        return false;
    static const UINT indicators[] = {0, 0, 0};
    if (!statusBar->SetIndicators(indicators, 3))
        return false;
    statusBar->SetPaneInfo(0, 0, 0, kStatusBarPane0Width);
    statusBar->SetPaneInfo(1, 0, 0, kStatusBarPane1Width);
    statusBar->SetPaneInfo(2, 0, SBPS_STRETCH | SBPS_DISABLED, 0);
    return true;
}
