#pragma once

#include "gui/platform/ui/ResizableFormView.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/StandardListIds.h"
#include "gui/shell/panes/TemplateMessageMap.h"
#include "gui/shell/panes/ViewInner.h"

// A form view that knows the frame it sits in.
template <class Frame> class CVViewWithFrameSimpleBase : public CVResizableFormViewWithNoScrollbars
{
public:
    explicit CVViewWithFrameSimpleBase(UINT nIDTemplate) : CVResizableFormViewWithNoScrollbars(nIDTemplate) {}
    ~CVViewWithFrameSimpleBase() override = default;

    // The parent frame, found once; null while the parent is no frame or not a Frame.
    Frame* GetFrame()
    {
        if (!m_pFrame)
            m_pFrame = dynamic_cast<CFrameWnd*>(GetParent());
        return dynamic_cast<Frame*>(m_pFrame);
    }

protected:
    CFrameWnd* m_pFrame = nullptr;
};

template <class Frame> class CVViewWithFrameBase : public CVViewWithFrameSimpleBase<Frame>
{
public:
    explicit CVViewWithFrameBase(UINT nIDTemplate) : CVViewWithFrameSimpleBase<Frame>(nIDTemplate) {}
    ~CVViewWithFrameBase() override = default;
};

// The list view of a standard list window: the four toggle commands, from its context
// menu, go to its inner frame.
template <class Frame> class CVViewWithFrameInnerStandardBase : public CVViewWithFrameBase<Frame>
{
    using ThisMapClass = CVViewWithFrameInnerStandardBase<Frame>;
    using BaseMapClass = CVViewWithFrameBase<Frame>;

public:
    explicit CVViewWithFrameInnerStandardBase(UINT nIDTemplate) : CVViewWithFrameBase<Frame>(nIDTemplate) {}
    ~CVViewWithFrameInnerStandardBase() override = default;

protected:
    void OnToggleStatusBar()
    {
        if (Frame* frame = this->GetFrame())
            frame->ToggleStatusBar();
    }
    void OnToggleToolBar()
    {
        if (Frame* frame = this->GetFrame())
            frame->ToggleToolBar();
    }
    void OnToggleDetailsPane()
    {
        if (Frame* frame = this->GetFrame())
            frame->ToggleDetailsPane();
    }
    void OnToggleFilterPane()
    {
        if (Frame* frame = this->GetFrame())
            frame->ToggleFilterPane();
    }

    KEZ_BEGIN_TEMPLATE_MESSAGE_MAP(ThisMapClass, BaseMapClass)
    ON_COMMAND(kez::shell::kIdToggleStatusBar, &ThisClass::OnToggleStatusBar)
    ON_COMMAND(kez::shell::kIdToggleToolBar, &ThisClass::OnToggleToolBar)
    ON_COMMAND(kez::shell::kIdToggleDetailsPane, &ThisClass::OnToggleDetailsPane)
    ON_COMMAND(kez::shell::kIdToggleFilterPane, &ThisClass::OnToggleFilterPane)
    KEZ_END_TEMPLATE_MESSAGE_MAP()
};

// A view in a pane of a feature window (a filter or details form, a search form) that
// reaches that window's outer frame and, through it, the window's main view.
template <class Frame, class View> class CVViewWithMasterFrameBase : public CResizableFormView
{
    using ThisMapClass = CVViewWithMasterFrameBase<Frame, View>;

public:
    explicit CVViewWithMasterFrameBase(UINT nIDTemplate) : CResizableFormView(nIDTemplate) {}
    ~CVViewWithMasterFrameBase() override = default;

    Frame* GetMasterFrame() { return m_masterFrameAccessor.GetMasterFrameTyped(this); }
    View* GetMasterView() { return m_masterFrameAccessor.GetMasterView(this); }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.style &= ~WS_BORDER;
        return CView::PreCreateWindow(cs);
    }
    int OnCreate(LPCREATESTRUCT lpCreateStruct) { return CFormView::OnCreate(lpCreateStruct); }

    CVMasterFrameAccessor<Frame, View> m_masterFrameAccessor;

    KEZ_BEGIN_TEMPLATE_MESSAGE_MAP(ThisMapClass, CResizableFormView)
    ON_WM_CREATE()
    KEZ_END_TEMPLATE_MESSAGE_MAP()
};
