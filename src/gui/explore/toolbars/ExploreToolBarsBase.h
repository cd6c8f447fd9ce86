#pragma once

#include "gui/controls/FMFCToolBar.h"

#include <deque>
#include <string>

class CComboBox;
class CEdit;
class CMainFrame;
class CMFCToolBarComboBoxButton;
class CVExploreFrame;
class CVMFCToolBarComboBoxButtonCS;

// The base of the explore frame's toolbars, docked in one row along the frame's top. They
// answer that they can float, yet floating reports success and leaves them docked, and
// their widget is never floatable. Enter in one of their editable combos reaches the owner as
// WM_COMMAND with the combo button's id, code 0 and the combo window.
class CVExploreToolBarsBase : public CFMFCToolBar
{
    DECLARE_SERIAL(CVExploreToolBarsBase)

public:
    CVExploreToolBarsBase() = default;

    BOOL CanFloat() const override { return TRUE; }
    BOOL DoesAllowDynInsertBefore() const override { return TRUE; }
    BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true) override;
    void SetControlBarStyle(DWORD dwNewStyle) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
};

namespace kez::explore {

// The toolbar's first button of the command as the class; null when the toolbar or the
// button is missing or the button is of another class.
template <class Button> Button* FindToolBarButton(const CMFCToolBar* toolBar, UINT id)
{
    if (!toolBar)
        return nullptr;
    const int index = toolBar->CommandToIndex(id);
    return index < 0 ? nullptr : dynamic_cast<Button*>(toolBar->GetButton(index));
}

// The key press is Enter in a combo box of the toolbar that has an edit part: the toolbar's
// owner gets WM_COMMAND(id, 0) with the combo window. FALSE for any other message.
BOOL ForwardEnterInCombo(CMFCToolBar& toolBar, const MSG* pMsg);

// Gives the first button of the command the picture and redraws it; false without it.
bool SetToolBarButtonImage(CMFCToolBar& toolBar, UINT id, int image);

// Sets or clears TBBS_CHECKED of the first button of the command and redraws it at once;
// false without it.
bool SetToolBarButtonChecked(CMFCToolBar& toolBar, UINT id, bool checked);

// The combo window of the button, and the edit part of the combo; null without one.
CComboBox* ComboWindowOf(const CMFCToolBarComboBoxButton* button);
CEdit* EditPartOf(CComboBox* combo);

// Refills the list of the button, whose combo window is combo, with the texts sorted without
// regard to case; the typed text and its selection stay. rewriteEdit writes the text into
// the edit part once more before its selection is restored.
void RefillComboKeepingText(CVMFCToolBarComboBoxButtonCS& button, CComboBox& combo,
                            const std::deque<std::wstring>& texts, bool rewriteEdit);

// The application's main frame and its explorer; null when one is missing.
CMainFrame* GetMainFrameOfApp();
CVExploreFrame* GetExploreFrameOfApp();

} // namespace kez::explore
