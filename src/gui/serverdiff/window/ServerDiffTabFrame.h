#pragma once

// The frame behind one tab of the server diff view: the kind's comparison frame as its
// client, a status bar of two parts (the kind's text, then its progress bar) and a
// "Details" pane docked at the bottom. The kind frame writes the status bar and the
// progress control.

#include "gui/controls/FMFCStatusBar.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/TabCtrlEx.h"
#include "gui/serverdiff/window/ServerDiffDetailsView.h"
#include "gui/shell/panes/PaneTemplates.h"

#include <utility>

class CServerDiffTypeBaseFrame;

class CServerDiffTabFrame : public CFrameWndEx, public CTabCtrlExSupplier
{
public:
    static constexpr UINT kIdStatusBar = 59646;
    static constexpr UINT kIdProgress = 4749;
    static constexpr UINT kIdDetailsPane = 263;
    static constexpr int kStatusBarMinHeight = 20;
    static constexpr COLORREF kDifferencesTextColor = 255;

    using CDetailsPane = CVDockablePaneSimple<CVFrameWnd<CServerDiffDetailsView>>;

    CServerDiffTabFrame();
    ~CServerDiffTabFrame() override;

    // Null when the tab has no kind (no client class) or its creation failed.
    CServerDiffTypeBaseFrame* GetKindFrame() const { return m_pKindFrame; }
    CMFCStatusBar* GetStatusBar() { return &m_wndStatusBar; }
    // Null before creation and after destruction.
    CProgressCtrl* GetProgressCtrl() const { return m_pProgress; }
    CDetailsPane* GetDetailsPane() { return &m_wndDetailsPane; }

    // Red while "Show differences" is on and the kind's left list has rows.
    bool UseTextColor(COLORREF& color) override;

    // Divides the status bar for a client width and places the progress bar in part 1.
    void RepositionProgress(int width);
    // The right edges of the two parts as last set (0, 0 before).
    std::pair<int, int> GetStatusBarParts() const { return m_parts; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    CServerDiffTypeBaseFrame* m_pKindFrame = nullptr;
    CDetailsPane m_wndDetailsPane;
    CMFCStatusBar m_wndStatusBar;
    CProgressCtrl* m_pProgress = nullptr;
    std::pair<int, int> m_parts{0, 0};
};
