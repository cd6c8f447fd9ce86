#pragma once

#include "gui/platform/ui/TreeCtrl.h"

#include <functional>

// A one-shot wait of a tree's drag action. The timers are thread timers; a process-wide
// registry leads from a timer's id to its action, and holds an entry exactly while the
// timer runs. UI thread only.
class CVTreeCtrlAutoAction
{
public:
    // The wait of every action, for scrolling and expanding alike.
    static constexpr UINT kDefaultDelay = 400;

    CVTreeCtrlAutoAction();
    // A running timer is stopped, so its expiry never reaches a destroyed action.
    virtual ~CVTreeCtrlAutoAction();
    CVTreeCtrlAutoAction(const CVTreeCtrlAutoAction&) = delete;
    CVTreeCtrlAutoAction& operator=(const CVTreeCtrlAutoAction&) = delete;

    // Starts the wait unless one runs already (a running wait is not restarted).
    void StartTimer();
    // Kills the timer and, when an action owns it, sets its fired flag and forgets the id;
    // answers whether the timer was killed. FALSE at once for id 0.
    static bool StopTimer(UINT_PTR nIDEvent, bool bFired);
    // Afterwards no timer runs and the fired flag is clear.
    void Stop();

    bool IsTimerFired() const { return m_bTimerFired; }
    UINT_PTR GetTimerId() const { return m_nTimerId; }
    UINT GetDelay() const { return m_nDelay; }

protected:
    static void OnTimer(HWND hWnd, UINT nMsg, UINT_PTR nIDEvent, DWORD dwTime);

    bool m_bTimerFired = false;
    UINT_PTR m_nTimerId = 0;
    UINT m_nDelay;
};

// Scrolls a tree while the pointer rests in its top or bottom row during a drag.
class CVTreeCtrlAutoScroll : public CVTreeCtrlAutoAction
{
public:
    // The platform's scroll bit of a drop effect.
    static constexpr DWORD kDropEffectScroll = 0x80000000;

    // TRUE while in a scroll zone (the effect then carries the scroll bit) or when no
    // item is hit (the effect is then none); FALSE otherwise, with no effect.
    virtual bool OnDragScroll(CTreeCtrl& tree, HTREEITEM hHitItem, DWORD& dwEffect);
};

// Opens a collapsed item with children while the pointer rests on it during a drag.
class CVTreeCtrlAutoExpand : public CVTreeCtrlAutoAction
{
public:
    virtual void OnDragOver(CTreeCtrl& tree, HTREEITEM hHitItem);
};

// The drag handling of a tree's drop target around both actions: a drop target calls
// DragOver from its drag-over handler and DragLeave from its drag-leave handler (and
// when it refuses the drop), and decides by its own rule whether an item takes the drop.
class CVTreeCtrlDragAutoActions : public virtual CVTreeCtrlAutoScroll, public virtual CVTreeCtrlAutoExpand
{
public:
    using AcceptsDrop = std::function<bool(HTREEITEM hItem)>;

    // The pointer in the tree's client coordinates and the effect the keys propose;
    // answers the effect (0 for none).
    DWORD DragOver(CTreeCtrl& tree, CPoint point, DWORD dwProposed, const AcceptsDrop& accepts);
    void DragLeave(CTreeCtrl& tree);

    CVTreeCtrlAutoScroll& Scroll() { return *this; }
    CVTreeCtrlAutoExpand& Expand() { return *this; }

private:
    static void ClearHighlight(CTreeCtrl& tree);
};
