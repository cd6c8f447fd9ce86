#pragma once

#include "gui/platform/ui/FrameWndEx.h"
#include "gui/shell/panes/DockablePaneBase.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/shell/panes/ViewInner.h"

#include <new>

// A docking frame that creates its toolbars, status bar and dockable panes through a
// panes manager, and asks its framework panes before one of them, or a floating group
// of them, is closed. The panes its manager keeps live as long as the frame: they are
// deleted when the frame is.
class CVFrameWithDockableChilds : public CFrameWndEx
{
public:
    CVFrameWithDockableChilds() = default;
    ~CVFrameWithDockableChilds() override;

    BOOL OnCloseMiniFrame(CPaneFrameWnd* pWnd) override;
    BOOL OnCloseDockingPane(CDockablePane* pWnd) override;
    // The panes' windows go first, each on its own, then the frame's.
    BOOL DestroyWindow() override;

    // The manager made when the window is created; null before.
    CVDockablePanesManagerBase* GetPanesManager() const { return m_pPanesManager; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A new manager, owned by the frame; null fails the frame's creation.
    virtual CVDockablePanesManagerBase* CreateDockablePanesManager() = 0;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()

protected:
    CVDockablePanesManagerBase* m_pPanesManager = nullptr;
};

// A framework frame with a client view. The pane that holds the frame calls the five pane
// hooks.
class CVFrameWndExBase : public CVFrameWithDockableChilds
{
public:
    virtual CView* GetView() = 0;
    virtual CWnd* GetViewWnd() = 0;

    virtual bool CanClosePane() { return true; }
    virtual void OnPaneBeforeHide() {}
    virtual void OnPaneAfterHide() {}
    virtual void OnPaneBeforeShow() {}
    virtual void OnPaneAfterShow() {}
};

// A feature window's frame: its view made by a view manager, its bars and panes by a
// Manager. Feature frames override the five pane hooks of the base.
template <class View, class Manager> class CVFrameWndEx : public CVFrameWndExBase
{
public:
    CVFrameWndEx() : m_pViewManager(new CVViewManager<View>) {}
    ~CVFrameWndEx() override
    {
        delete m_pViewManager;
        m_pViewManager = nullptr;
    }

    CView* GetView() override { return dynamic_cast<CView*>(GetViewWnd()); }
    CWnd* GetViewWnd() override { return m_pViewManager ? m_pViewManager->view : nullptr; }
    View* GetViewTyped() { return m_pViewManager ? m_pViewManager->GetView() : nullptr; }
    CVViewManager<View>* GetViewManager() const { return m_pViewManager; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CVFrameWithDockableChilds::PreCreateWindow(cs))
            return FALSE;
        cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
        return TRUE;
    }

    BOOL OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* /*pContext*/) override
    {
        if (!m_pViewManager)
            return FALSE;
        m_pViewManager->view = m_pViewManager->CreateView(this);
        return m_pViewManager->view ? TRUE : FALSE;
    }

    CVDockablePanesManagerBase* CreateDockablePanesManager() override { return new (std::nothrow) Manager; }

    CVViewManager<View>* m_pViewManager;
};

// What views of an inner frame reach its bars through.
class CVFrameWndExInnerBase
{
public:
    virtual ~CVFrameWndExInnerBase() = default;
    virtual CFMFCStatusBar* GetStatusBar() = 0;
    virtual CMFCToolBar* GetToolBar() = 0;
};

// A frame inside a pane or a view, with its own toolbar and status bar from a standard
// inner manager.
template <class View, class Manager>
class CVFrameWndExInner : public CVFrameWndEx<View, Manager>, public CVFrameWndExInnerBase
{
public:
    CFMFCStatusBar* GetStatusBar() override
    {
        auto* manager = dynamic_cast<Manager*>(this->m_pPanesManager);
        return manager ? manager->GetStatusBarPane() : nullptr;
    }

    CMFCToolBar* GetToolBar() override
    {
        auto* manager = dynamic_cast<Manager*>(this->m_pPanesManager);
        return manager ? manager->GetToolBarPane() : nullptr;
    }
};

// A plain frame with a client view.
class CVFrameWndBase : public CFrameWnd
{
public:
    virtual CView* GetView() = 0;
    virtual CWnd* GetViewWnd() = 0;
};

// A simple frame with one view, the inner window of a plain pane.
template <class View> class CVFrameWnd : public CVFrameWndBase
{
public:
    virtual bool CanClosePane() { return true; }
    virtual void OnPaneBeforeHide() {}
    virtual void OnPaneAfterHide() {}
    virtual void OnPaneBeforeShow() {}
    virtual void OnPaneAfterShow() {}

    CView* GetView() override { return dynamic_cast<CView*>(m_viewManager.view); }
    CWnd* GetViewWnd() override { return m_viewManager.view; }
    View* GetViewTyped() { return m_viewManager.GetView(); }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CFrameWnd::PreCreateWindow(cs))
            return FALSE;
        cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
        return TRUE;
    }

    BOOL OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* /*pContext*/) override
    {
        m_viewManager.view = m_viewManager.CreateView(this);
        return m_viewManager.view ? TRUE : FALSE;
    }

    CVViewManager<View> m_viewManager;
};

// Finds, for a view inside a pane of a feature window, that window's frame: the view's
// frame, the pane around it, and the docking frame that pane belongs to. A missing link
// is looked up again next time; a pane whose frame is no docking frame is remembered as
// not found.
class CVMasterFrameAccessorBase
{
public:
    CFrameWndEx* GetMasterFrame(CView* view);

private:
    CFrameWndEx* m_pMasterFrame = nullptr;
    // Looked up once and not found: the search is not repeated.
    bool m_bMasterFrameNotFound = false;
};

template <class Frame, class View> class CVMasterFrameAccessor : public CVMasterFrameAccessorBase
{
public:
    Frame* GetMasterFrameTyped(CView* view) { return dynamic_cast<Frame*>(GetMasterFrame(view)); }

    // The master frame's placeholder view, its inner frame, and that frame's view.
    View* GetMasterView(CView* view)
    {
        Frame* frame = GetMasterFrameTyped(view);
        if (!frame)
            return nullptr;
        auto* placeholder = dynamic_cast<CVViewInner*>(frame->GetViewWnd());
        if (!placeholder || !placeholder->GetFrameManager())
            return nullptr;
        auto* inner = dynamic_cast<CVFrameWndExBase*>(placeholder->GetFrameManager()->window);
        if (!inner)
            return nullptr;
        return dynamic_cast<View*>(inner->GetViewWnd());
    }
};

// A view in a dockable pane of a feature window that reaches that window's frame and
// main view.
template <class Frame, class View>
class CVViewWithNoScrollbarsWithMasterFrameBase : public CVResizableFormViewWithNoScrollbars
{
public:
    explicit CVViewWithNoScrollbarsWithMasterFrameBase(UINT nIDTemplate)
        : CVResizableFormViewWithNoScrollbars(nIDTemplate)
    {
    }
    ~CVViewWithNoScrollbarsWithMasterFrameBase() override = default;

    Frame* GetMasterFrame() { return m_masterFrameAccessor.GetMasterFrameTyped(this); }
    View* GetMasterView() { return m_masterFrameAccessor.GetMasterView(this); }

protected:
    CVMasterFrameAccessor<Frame, View> m_masterFrameAccessor;
};
