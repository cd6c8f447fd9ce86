#pragma once

#include "gui/platform/ui/AutoHide.h"
#include "gui/platform/ui/DockingManager.h"
#include "gui/shell/panes/DockablePaneBase.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <QApplication>
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <initializer_list>
#include <new>
#include <type_traits>

namespace kez::shell {

// Whether the widget or one of its ancestors is one of the targets. Floating panes of a
// frame stay children of that frame's main window, so they count as inside it.
bool IsWidgetWithin(const QWidget* widget, std::initializer_list<const QWidget*> targets);

// The conditions under which a slid-out pane holding a feature frame stays open, in
// order; false when it may slide back in. frame is the feature frame's window.
bool KeepsAutoHiddenPaneOpen(CVDockablePaneBase& pane, CWnd* frame, bool focusInFramePanes);

} // namespace kez::shell

// A pane that only creates its inner window, a Frame.
template <class Frame> class CVDockablePaneSimple : public CVDockablePaneBase
{
public:
    ~CVDockablePaneSimple() override = default;

    // The inner window, null before the pane's window exists.
    Frame* GetInnerFrame() const { return dynamic_cast<Frame*>(GetInnerWindow()); }

protected:
    CVFrameManagerBase* CreateFrameManager() override { return new (std::nothrow) CVFrameManager<Frame>; }
};

// A simple pane whose inner frame hears the close veto and the hide and show hooks.
template <class Frame> class CVDockablePane : public CVDockablePaneSimple<Frame>
{
public:
    ~CVDockablePane() override = default;

    bool CanClosePane() override
    {
        Frame* frame = this->GetInnerFrame();
        return frame ? frame->CanClosePane() : CVDockablePaneBase::CanClosePane();
    }
    void OnBeforeHide() override
    {
        if (Frame* frame = this->GetInnerFrame())
            frame->OnPaneBeforeHide();
    }
    void OnAfterHide() override
    {
        if (Frame* frame = this->GetInnerFrame())
            frame->OnPaneAfterHide();
    }
    void OnBeforeShow() override
    {
        if (Frame* frame = this->GetInnerFrame())
            frame->OnPaneBeforeShow();
    }
    void OnAfterShow() override
    {
        if (Frame* frame = this->GetInnerFrame())
            frame->OnPaneAfterShow();
    }
};

// A pane that holds a whole feature window, a frame with toolbars and dockable panes of
// its own. The feature frame hears the close veto and the hooks, its floating panes are
// hidden and restored with the pane, it sees keys first, and an auto-hidden pane stays
// open while the user works in the feature window's floating panes.
template <class Frame> class CVDockablePaneWithDockableChilds : public CVDockablePaneBase
{
public:
    ~CVDockablePaneWithDockableChilds() override = default;

    Frame* GetInnerFrame() const { return dynamic_cast<Frame*>(GetInnerWindow()); }

    bool CanClosePane() override
    {
        Frame* frame = GetInnerFrame();
        return frame ? frame->CanClosePane() : CVDockablePaneBase::CanClosePane();
    }
    void OnBeforeHide() override
    {
        if (Frame* frame = GetInnerFrame())
            frame->OnPaneBeforeHide();
    }
    void OnAfterHide() override
    {
        if (Frame* frame = GetInnerFrame())
            frame->OnPaneAfterHide();
    }
    void OnBeforeShow() override
    {
        if (Frame* frame = GetInnerFrame())
            frame->OnPaneBeforeShow();
    }
    void OnAfterShow() override
    {
        if (Frame* frame = GetInnerFrame())
            frame->OnPaneAfterShow();
    }
    void HideChildPanes() override
    {
        if (CVDockablePanesManagerBase* manager = GetFramePanes())
            manager->HidePanesTemporarily();
    }
    void RestoreChildPanes() override
    {
        if (CVDockablePanesManagerBase* manager = GetFramePanes())
            manager->RestoreTemporarilyHiddenPanes();
    }
    void RecalcInnerLayout(bool skipWhileDisabled) override
    {
        Frame* frame = GetInnerFrame();
        if (!frame)
            return;
        const BOOL disabled = CDockingManager::m_bDisableRecalcLayout;
        if (disabled && skipWhileDisabled)
            return;
        CDockingManager::m_bDisableRecalcLayout = FALSE;
        frame->AdjustDockingLayout();
        CDockingManager::m_bDisableRecalcLayout = disabled;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (Frame* frame = GetInnerFrame(); frame && frame->PreTranslateMessage(pMsg))
            return TRUE;
        return CVDockablePaneBase::PreTranslateMessage(pMsg);
    }
    // The feature frame goes first, so that its own panes are taken down while their frame
    // is still whole.
    BOOL DestroyWindow() override
    {
        if (GetSafeHwnd() && m_pFrameManager) {
            if (Frame* frame = GetInnerFrame(); frame && frame->GetSafeHwnd()) {
                frame->DestroyWindow();
                m_pFrameManager->window = nullptr;
            }
        }
        return CVDockablePaneBase::DestroyWindow();
    }
    BOOL CheckAutoHideCondition() override
    {
        CVDockablePanesManagerBase* manager = GetFramePanes();
        const bool focusInPanes = manager && manager->HasFocusInAnyPane();
        if (kez::shell::KeepsAutoHiddenPaneOpen(*this, GetInnerFrame(), focusInPanes))
            return FALSE;
        Slide(FALSE, TRUE);
        return TRUE;
    }

protected:
    // A pane over an abstract frame class says in its own override which frame it makes.
    CVFrameManagerBase* CreateFrameManager() override
    {
        if constexpr (std::is_abstract_v<Frame>)
            return nullptr;
        else
            return new (std::nothrow) CVFrameManager<Frame>;
    }

private:
    CVDockablePanesManagerBase* GetFramePanes() const
    {
        Frame* frame = GetInnerFrame();
        return frame ? frame->GetPanesManager() : nullptr;
    }
};
