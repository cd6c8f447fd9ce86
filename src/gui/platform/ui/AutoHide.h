#pragma once

#include "gui/platform/ui/Pane.h"

#include <QPointer>
#include <QToolButton>

#include <vector>

class CDockablePane;
class CMFCAutoHideBar;
class QAction;

// The button of one auto-hidden pane on the bar along the frame's edge; clicking it
// slides the pane out.
class CMFCAutoHideButton : public CObject
{
    DECLARE_DYNAMIC(CMFCAutoHideButton)

public:
    CMFCAutoHideButton();
    ~CMFCAutoHideButton() override;

    BOOL Create(CMFCAutoHideBar* pParentBar, CDockablePane* pAutoHideWnd, DWORD dwAlignment);

    CDockablePane* GetAutoHideWindow() const { return m_pAutoHideWindow; }
    CMFCAutoHideBar* GetParentToolBar() const { return m_pParentBar; }
    DWORD GetAlignment() const { return m_dwAlignment; }
    // Slides the pane out (TRUE) or back.
    virtual void ShowAttachedWindow(BOOL bShow);
    // The button is on its bar and the bar is shown.
    virtual BOOL IsVisible() const;
    // The pane is slid out.
    virtual BOOL IsActive() const;
    virtual void ShowButton(BOOL bShow);
    // The button's rectangle in screen coordinates.
    CRect GetRect() const;
    // Re-reads the pane's caption.
    void UpdateText();

    // For the bar.
    QToolButton* GetButtonWidget() const { return m_button.data(); }
    QAction* ActionOf() const;

protected:
    CMFCAutoHideBar* m_pParentBar = nullptr;
    CDockablePane* m_pAutoHideWindow = nullptr;
    DWORD m_dwAlignment = 0;
    QPointer<QToolButton> m_button;
};

// The strip of auto-hide buttons along one edge of a frame.
class CMFCAutoHideBar : public CPane
{
    DECLARE_SERIAL(CMFCAutoHideBar)

public:
    CMFCAutoHideBar();
    ~CMFCAutoHideBar() override;

    // Creates the strip on the frame's side (CBRS_ALIGN_*).
    BOOL CreateBar(CWnd* pParentFrame, DWORD dwAlignment, UINT nID);
    CMFCAutoHideButton* AddAutoHideWindow(CDockablePane* pAutoHideWnd, DWORD dwAlignment);
    // FALSE when the pane has no button here.
    BOOL RemoveAutoHideWindow(CDockablePane* pAutoHideWnd);
    CMFCAutoHideButton* FindButton(const CDockablePane* pAutoHideWnd) const;
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    int GetVisibleCount() const;
    const std::vector<CMFCAutoHideButton*>& GetButtons() const { return m_buttons; }
    DWORD GetCurrentAlignment() const override { return m_dwAlignment; }
    // The pane slid out from this bar now; null when none is.
    CDockablePane* GetActivePane() const;
    void SetActivePane(CDockablePane* pPane) { m_pActivePane = pPane; }
    // The bar's rectangle in its frame's client coordinates.
    CRect GetBarRectInFrame() const;
    // The strip shows while it has a visible button.
    void UpdateBarVisibility();
    // The slid-out pane keeps to the bar's inner edge.
    void FollowBarGeometry();

    BOOL CanFloat() const override { return FALSE; }
    BOOL DoesAllowDynInsertBefore() const override { return FALSE; }

    // The class made for auto-hide bars.
    static const CRuntimeClass* m_pAutoHideBarRTC;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"AutoHideBar"; }

    DWORD m_dwAlignment = CBRS_ALIGN_LEFT;
    std::vector<CMFCAutoHideButton*> m_buttons;
    CDockablePane* m_pActivePane = nullptr;
    QPointer<QObject> m_watcher;
};
