#pragma once

// The view of a kind tab's "Details" pane: one rich edit that fills it. Nothing in the
// server diff writes into it.

#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/RichEditCtrl.h"

class CServerDiffDetailsView : public CResizableFormView
{
public:
    static constexpr UINT IDD = 498;
    static constexpr UINT kIdRichEdit = 2064;

    CServerDiffDetailsView();
    ~CServerDiffDetailsView() override;

    CRichEditCtrl& GetRichEdit() { return m_reDetails; }

    void OnInitialUpdate() override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitDialog();
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    CRichEditCtrl m_reDetails;
    bool m_bInitialized = false;
};
