#pragma once

// The frame and view bases of the assigned add-ons view's display types: a small frame holding
// one form view, which reaches the assigned add-ons view (its host) through its frame.

#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

class CVAssignedAddOnsView;

template <class View> class CVAssignedAddOnsDisplayTypeBaseFrame : public CVFrameWnd<View>
{
public:
    explicit CVAssignedAddOnsDisplayTypeBaseFrame(CVAssignedAddOnsView* host) : m_pHost(host) {}

    CVAssignedAddOnsView* GetHost() const { return m_pHost; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_CONTROLPARENT;
        if (!CVFrameWnd<View>::PreCreateWindow(cs))
            return FALSE;
        cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
        return TRUE;
    }

private:
    CVAssignedAddOnsView* m_pHost;
};

template <class Frame> class CVAssignedAddOnsDisplayTypeBaseView : public CVViewWithFrameSimpleBase<Frame>
{
public:
    explicit CVAssignedAddOnsDisplayTypeBaseView(UINT nIDTemplate) : CVViewWithFrameSimpleBase<Frame>(nIDTemplate) {}

    // Null outside its frame.
    CVAssignedAddOnsView* GetHost()
    {
        Frame* frame = this->GetFrame();
        return frame ? frame->GetHost() : nullptr;
    }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.style = static_cast<LONG>(static_cast<DWORD>(cs.style) & ~static_cast<DWORD>(WS_BORDER));
        return CVViewWithFrameSimpleBase<Frame>::PreCreateWindow(cs);
    }
};
