#pragma once

#include "gui/platform/ui/BarDefs.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Pane.h"
#include "gui/platform/ui/ToolBarButton.h"

#include <QPointer>
#include <QToolBar>

class CFrameWnd;
class QHelpEvent;

namespace kez::ui {
class ToolBarToolTips;
} // namespace kez::ui

#include <memory>
#include <string>
#include <vector>

// A toolbar: a pane over a QToolBar holding a row of buttons, each behind a QAction.
// LoadToolBar builds the buttons of a registered toolbar template and then calls
// OnReset, where derived toolbars replace buttons by labels and combo boxes. A click
// posts WM_COMMAND(id) to the owner (SetOwner, else the parent). The idle update-UI
// pass asks the owner's route for each button's state: a button whose command has no
// handler there is disabled. The status prompt of a button comes from the string table
// entry of its command: "prompt\ntip". Its tool tip is asked for each time it is about to
// show: the owner frame's GetToolbarButtonToolTipText, else the entry's tip; without
// either there is none.
class CMFCToolBar : public CPane
{
    DECLARE_SERIAL(CMFCToolBar)

public:
    CMFCToolBar();
    ~CMFCToolBar() override;

    // There is no customization here; the switch stays FALSE.
    static BOOL m_bCustomizeMode;

    using CBasePane::CreateEx;
    using CWnd::Create;
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = AFX_DEFAULT_TOOLBAR_STYLE, UINT nID = AFX_IDW_TOOLBAR);
    // dwCtrlStyle: TBSTYLE_ values; dwStyle: window and CBRS_ pane styles.
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT, DWORD dwStyle = AFX_DEFAULT_TOOLBAR_STYLE,
                          CRect rcBorders = CRect(1, 1, 1, 1), UINT nID = AFX_IDW_TOOLBAR);

    // Builds the buttons of the template registered under uiResID, one picture of the
    // strip per non-separator button (a strip the program lacks is drawn from the
    // commands' placeholders), then calls OnReset. FALSE for an unknown template. The
    // other resources are not used.
    virtual BOOL LoadToolBar(UINT uiResID, UINT uiColdResID = 0, UINT uiMenuResID = 0, BOOL bLocked = FALSE,
                             UINT uiDisabledResID = 0, UINT uiMenuDisabledResID = 0, UINT uiHotResID = 0);
    // Called after the buttons were built from the template.
    virtual void OnReset() {}
    UINT GetResourceID() const { return m_uiResID; }
    BOOL IsLocked() const { return m_bLocked; }

    // Replaces the first (or with bAll every) button of the command by a copy of the
    // button; answers how many were replaced.
    int ReplaceButton(UINT uiCmd, const CMFCToolBarButton& button, BOOL bAll = FALSE);
    // Inserts a copy of the button (or takes the button over) before the index, -1 at
    // the end; answers its index, -1 on failure (a taken-over button is then deleted).
    int InsertButton(const CMFCToolBarButton& button, INT_PTR iInsertAt = -1);
    int InsertButton(CMFCToolBarButton* pButton, INT_PTR iInsertAt = -1);
    int InsertSeparator(INT_PTR iInsertAt = -1);
    BOOL RemoveButton(int iIndex);
    void RemoveAllButtons();

    // Null for an index out of range.
    CMFCToolBarButton* GetButton(int iIndex) const;
    // The first button of the command from iIndexFirst on; -1 when none.
    int CommandToIndex(UINT nIDFind, int iIndexFirst = 0) const;
    int GetCount() const { return static_cast<int>(m_Buttons.size()); }
    UINT GetItemID(int nIndex) const;
    // The buttons in order; the toolbar keeps them.
    std::vector<CMFCToolBarButton*> GetAllButtons() const;

    void SetButtonStyle(int nIndex, UINT nStyle);
    UINT GetButtonStyle(int nIndex) const;
    // Shows the button's current state, picture and text.
    void InvalidateButton(int nIndex);
    // A null text keeps the button's own. FALSE for an index out of range.
    BOOL SetToolBarBtnText(UINT nBtnIndex, LPCWSTR szText = nullptr, BOOL bShowText = TRUE, BOOL bShowImage = TRUE);
    std::wstring GetButtonText(int nIndex) const;
    void GetButtonText(int nIndex, std::wstring& rString) const;

    BOOL CanFloat() const override;
    BOOL DoesAllowDynInsertBefore() const override { return CanFloat(); }
    // Sizes every button (OnCalculateSize) and places its action.
    void AdjustLayout() override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Also the sides the toolbar's widget may go to.
    void EnableDocking(DWORD dwAlignment) override;
    void SetControlBarStyle(DWORD dwNewStyle) override;

    // The window that receives the toolbar's commands.
    void SetOwner(CWnd* pOwnerWnd) { m_pOwner = pOwnerWnd; }
    // The owner set, else the frame that holds the bar, else its parent.
    CWnd* GetOwner() const;
    // The frame asked for the buttons' tips: the owner when it is a frame, else the frame
    // that holds the owner; null for none.
    CFrameWnd* GetOwnerFrame() const;

    CImageList* GetImages() { return &m_Images; }
    CSize GetButtonSize() const { return CSize(kToolBarButtonWidth, kToolBarButtonHeight); }
    DWORD GetToolBarCtrlStyle() const { return m_dwCtrlStyle; }

    // The update-UI pass: asks pTarget's route for every button with a command.
    virtual void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The tip and the prompt of a command from the string table; empty without one.
    static std::wstring GetToolTipText(UINT nID);
    static std::wstring GetPromptText(UINT nID);
    // The button's tip as it would show now: the owner frame's text when the frame gives
    // one, else the string table's; empty for a separator or without a tip.
    std::wstring GetButtonToolTipText(CMFCToolBarButton* pButton) const;
    // The text the last tip request over a button showed; empty when it showed none.
    const std::wstring& GetShownToolTipText() const { return m_strShownToolTip; }

    // The toolbar's widget; null before the window exists.
    QToolBar* GetToolBarWidget() const { return m_bar.data(); }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"ToolbarWindow32"; }
    // The route the update-UI pass asks: the owner.
    CCmdTarget* GetCommandTarget() const;
    // Makes the button's action on the toolbar's widget and places it at the index.
    void AttachButton(int iIndex);
    void DetachButton(CMFCToolBarButton* pButton);
    // Brings the button's action in line with its style, text, picture and visibility.
    void SyncAction(CMFCToolBarButton* pButton);
    void OnButtonTriggered(CMFCToolBarButton* pButton);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // Buttons that size themselves by the toolbar's width follow it.
    void OnSize(UINT nType, int cx, int cy);
    // The button whose widget is the one given, or on the toolbar's own widget the button
    // at the position; null for none.
    CMFCToolBarButton* ButtonAt(const QWidget* widget, const QPoint& pos) const;
    // A tip is about to show over the widget: shows the button's current tip or none.
    // False when the widget holds no button and its own handling applies.
    bool OnToolTipEvent(QWidget* widget, QHelpEvent* event);

    std::vector<std::unique_ptr<CMFCToolBarButton>> m_Buttons;
    CImageList m_Images;
    UINT m_uiResID = 0;
    BOOL m_bLocked = FALSE;
    DWORD m_dwCtrlStyle = TBSTYLE_FLAT;
    CRect m_rcBorders = CRect(1, 1, 1, 1);
    CWnd* m_pOwner = nullptr;
    QPointer<QToolBar> m_bar;
    QPointer<kez::ui::ToolBarToolTips> m_toolTips;
    std::wstring m_strShownToolTip;
    // A button's OnCalculateSize may ask for the layout again; that call returns at once
    // and the running pass takes the button's new size.
    bool m_bInLayout = false;

    DECLARE_MESSAGE_MAP()

private:
    friend class kez::ui::ToolBarToolTips;
};
