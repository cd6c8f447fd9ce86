#pragma once

#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/shell/panes/DockablePaneBase.h"

// The placeholder view of an outer frame whose content is an inner frame: it draws
// nothing and keeps the inner frame at its own size.
class CVViewInner : public CView
{
    DECLARE_DYNCREATE(CVViewInner)

public:
    CVViewInner() = default;
    ~CVViewInner() override;

    // The frame the view sits in; null while its parent is none.
    CFrameWnd* GetOuterFrame();

    // Takes ownership of the manager whose window is the inner frame.
    void SetFrameManager(CVFrameManagerBase* frameManager);
    CVFrameManagerBase* GetFrameManager() const { return m_pFrameManager; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    CVFrameManagerBase* m_pFrameManager = nullptr;
    CFrameWnd* m_pOuterFrame = nullptr;
};

// A form view that never shows scroll bars: its controls follow the resizable layout's
// anchors at the window's size.
class CVResizableFormViewWithNoScrollbars : public CResizableFormView
{
public:
    explicit CVResizableFormViewWithNoScrollbars(UINT nIDTemplate) : CResizableFormView(nIDTemplate) {}

    void OnInitialUpdate() override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
