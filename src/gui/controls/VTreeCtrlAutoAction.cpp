/*
 * Drives what a tree does by itself during a drag: scrolling near its edges and opening collapsed
 * items after a wait. Both actions wait on thread timers, and the registry leads the static timer
 * callback back to the action whose fired flag it sets. Expiry does nothing more: the next
 * drag-over call reads the flag and acts. DragOver asks for scrolling first, then whether the item
 * takes the drop, then for expanding.
 */
#include "gui/controls/VTreeCtrlAutoAction.h"

#include "gui/platform/ui/ThreadTimer.h"

#include <map>

namespace {

// Timer id -> the action whose timer runs.
std::map<UINT_PTR, CVTreeCtrlAutoAction*>& TimerRegistry()
{
    static std::map<UINT_PTR, CVTreeCtrlAutoAction*> registry;
    return registry;
}

} // namespace

CVTreeCtrlAutoAction::CVTreeCtrlAutoAction() : m_nDelay(kDefaultDelay) {}

CVTreeCtrlAutoAction::~CVTreeCtrlAutoAction()
{
    if (m_nTimerId)
        StopTimer(m_nTimerId, false);
}

void CVTreeCtrlAutoAction::StartTimer()
{
    if (m_nTimerId)
        return;
    const UINT_PTR nId = kez::ui::SetThreadTimer(m_nDelay, &CVTreeCtrlAutoAction::OnTimer);
    if (!nId)
        return;
    m_nTimerId = nId;
    TimerRegistry()[nId] = this;
}

void CVTreeCtrlAutoAction::OnTimer(HWND, UINT, UINT_PTR nIDEvent, DWORD)
{
    // Killing the timer on its first expiry turns a repeating timer into a one-shot wait; the flag
    // stays set until Stop clears it.
    StopTimer(nIDEvent, true);
}

bool CVTreeCtrlAutoAction::StopTimer(UINT_PTR nIDEvent, bool bFired)
{
    if (nIDEvent == 0)
        return false;
    const bool bKilled = kez::ui::KillThreadTimer(nIDEvent) != FALSE;
    auto& registry = TimerRegistry();
    const auto found = registry.find(nIDEvent);
    if (found != registry.end()) {
        found->second->m_bTimerFired = bFired;
        found->second->m_nTimerId = 0;
        registry.erase(found);
    }
    return bKilled;
}

void CVTreeCtrlAutoAction::Stop()
{
    if (m_nTimerId)
        StopTimer(m_nTimerId, false);
    // After expiry the id is already 0, so the flag has to be cleared here and not only through
    // StopTimer.
    m_bTimerFired = false;
}

bool CVTreeCtrlAutoScroll::OnDragScroll(CTreeCtrl& tree, HTREEITEM hHitItem, DWORD& dwEffect)
{
    if (!hHitItem) {
        dwEffect = 0;
        return true;
    }
    enum class EZone
    {
        None,
        Up,
        Down
    } eZone = EZone::None;
    if (hHitItem == tree.GetFirstVisibleItem()) {
        if (hHitItem != tree.GetRootItem())
            eZone = EZone::Up;
    } else {
        RECT rcClient;
        tree.GetClientRect(&rcClient);
        const HTREEITEM hLastRow = tree.HitTest(CPoint(1, rcClient.bottom - 1));
        // The second probe covers a row cut off by the bottom edge: with rows of 20 from the top
        // and a height of 110, y = 109 hits the partial row and y = 90 the last whole one.
        const HTREEITEM hRowAbove = tree.HitTest(CPoint(1, rcClient.bottom - tree.GetItemHeight()));
        if (hHitItem == hLastRow || hHitItem == hRowAbove)
            eZone = hHitItem == tree.GetLastVisibleItem() ? EZone::None : EZone::Down;
    }
    if (eZone == EZone::None) {
        Stop();
        dwEffect = 0;
        return false;
    }
    // The flag stays set once the wait is over, so further calls within a zone scroll one line
    // each without a new wait.
    if (!m_bTimerFired) {
        StartTimer();
    } else {
        tree.SendMessage(WM_VSCROLL, eZone == EZone::Up ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    dwEffect |= kDropEffectScroll;
    return true;
}

void CVTreeCtrlAutoExpand::OnDragOver(CTreeCtrl& tree, HTREEITEM hHitItem)
{
    if (!hHitItem)
        return;
    if (hHitItem != tree.GetDropHilightItem()) {
        Stop();
        if (!(tree.GetItemState(hHitItem, TVIS_EXPANDED) & TVIS_EXPANDED) && tree.ItemHasChildren(hHitItem)) {
            tree.SelectDropTarget(hHitItem);
            StartTimer();
        }
        return;
    }
    if (m_bTimerFired) {
        tree.SetInsertMark(nullptr);
        tree.Expand(hHitItem, TVE_EXPAND);
        tree.UpdateWindow();
    }
}

void CVTreeCtrlDragAutoActions::ClearHighlight(CTreeCtrl& tree)
{
    tree.SelectDropTarget(nullptr);
    tree.SetInsertMark(nullptr);
}

DWORD CVTreeCtrlDragAutoActions::DragOver(CTreeCtrl& tree, CPoint point, DWORD dwProposed, const AcceptsDrop& accepts)
{
    const HTREEITEM hHit = tree.HitTest(point);
    if (!hHit) {
        CVTreeCtrlAutoExpand::Stop();
        ClearHighlight(tree);
        return 0;
    }
    DWORD dwEffect = dwProposed;
    if (OnDragScroll(tree, hHit, dwEffect))
        return dwEffect;
    if (!accepts || !accepts(hHit)) {
        CVTreeCtrlAutoExpand::Stop();
        ClearHighlight(tree);
        return 0;
    }
    // Must run before SelectDropTarget: it recognises a newly reached item by its not being
    // highlighted yet, so highlighting first would keep the wait from starting.
    CVTreeCtrlAutoExpand::OnDragOver(tree, hHit);
    tree.SelectDropTarget(hHit);
    return dwProposed;
}

void CVTreeCtrlDragAutoActions::DragLeave(CTreeCtrl& tree)
{
    // Each base carries its own timer and flag, so both are stopped by name.
    CVTreeCtrlAutoScroll::Stop();
    CVTreeCtrlAutoExpand::Stop();
    ClearHighlight(tree);
}
