#pragma once

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/BarDefs.h"
#include "gui/platform/ui/GdiDefs.h"

#include <QAction>
#include <QPointer>

#include <string>

class CDC;
class CImageList;
class CMFCToolBar;
class CWnd;
class QWidget;

// One button of a toolbar: a command id, a picture of the toolbar's strip (-1 for none),
// a text, a style (TBBS_ values, states in the high word) and a place on the toolbar.
// A toolbar keeps its own copies of buttons (made through the run-time class and
// CopyFrom), so every kind of button is a serializable run-time class. On a toolbar
// with a window each button stands behind one QAction.
class CMFCToolBarButton : public CObject
{
    DECLARE_SERIAL(CMFCToolBarButton)

public:
    CMFCToolBarButton();
    CMFCToolBarButton(UINT uiID, int iImage, LPCWSTR lpszText = nullptr, BOOL bUserButton = FALSE,
                      BOOL bLocked = FALSE);
    ~CMFCToolBarButton() override;
    CMFCToolBarButton(const CMFCToolBarButton&) = delete;
    CMFCToolBarButton& operator=(const CMFCToolBarButton&) = delete;

    UINT m_nID = 0;
    UINT m_nStyle = TBBS_BUTTON;
    std::wstring m_strText;
    // The text is shown beside the picture, or below it with m_bTextBelow.
    BOOL m_bText = FALSE;
    BOOL m_bImage = TRUE;
    BOOL m_bTextBelow = FALSE;
    BOOL m_bUserButton = FALSE;
    BOOL m_bLocked = FALSE;
    BOOL m_bWrap = FALSE;

    // Takes over everything but the toolbar and the windows; derived kinds copy their own.
    virtual void CopyFrom(const CMFCToolBarButton& src);

    // The size on the toolbar: a separator is 8 across the bar; a button is the default
    // size, widened to its text when the text is shown.
    virtual SIZE OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz);
    // Draws the face: the picture and the text, the text greyed while disabled (with
    // bGrayDisabledButtons), a sunken border while pressed or checked (with bDrawBorder).
    virtual void OnDraw(CDC* pDC, const CRect& rect, CImageList* pImages, BOOL bHorz = TRUE,
                        BOOL bCustomizeMode = FALSE, BOOL bHighlight = FALSE, BOOL bDrawBorder = TRUE,
                        BOOL bGrayDisabledButtons = TRUE);
    // Whether the toolbar may widen the button (combo boxes).
    virtual BOOL CanBeStretched() const { return FALSE; }
    // A button is hidden when the toolbar has no room left for it (its overflow).
    virtual BOOL IsHidden() const { return m_bIsHidden; }
    void SetHidden(BOOL bHidden) { m_bIsHidden = bHidden; }
    // An invisible button takes no place and shows nothing.
    virtual void SetVisible(BOOL bShow = TRUE);
    BOOL IsVisible() const { return m_bVisible; }
    BOOL IsHorizontal() const { return m_bHorz; }
    BOOL IsSeparator() const { return (m_nStyle & TBBS_SEPARATOR) != 0; }

    int GetImage() const { return m_iImage; }
    void SetImage(int iImage);

    // The button's window, for buttons that have one (a combo); null otherwise.
    virtual HWND GetHwnd() { return nullptr; }
    // The button moves to a toolbar (or off it, with null); buttons with windows make
    // them here on a toolbar that has a window.
    virtual void OnChangeParentWnd(CWnd* pWndParent);
    // The button's place changed; buttons with windows move them.
    virtual void OnMove() {}
    // The toolbar was shown or hidden.
    virtual void OnShow(BOOL bShow) {}
    // The user pressed the button; TRUE when the button dealt with it itself and no
    // command goes to the owner.
    virtual BOOL OnClick(CWnd* pWnd, BOOL bDelay = TRUE) { return FALSE; }
    // A notification of the button's window; TRUE sends it on to the owner.
    virtual BOOL NotifyCommand(int iNotifyCode) { return FALSE; }

    void SetRect(const CRect& rect);
    const CRect& Rect() const { return m_rect; }
    CWnd* GetParentWnd() const { return m_pWndParent; }

    // The toolbar's widget for the button: a plain action, a separator, or for buttons
    // with windows a widget action; made by the toolbar, owned by its widget.
    virtual QAction* CreateAction(QWidget* pToolBarWidget);
    QAction* GetAction() const { return m_action.data(); }

protected:
    // A widget action whose widget draws the button through OnDraw, pressed (TBBS_PRESSED)
    // while the mouse button is down on it; for buttons without a window of their own
    // that Qt's tool buttons cannot show.
    QAction* CreateDrawnAction(QWidget* pToolBarWidget);

    int m_iImage = -1;
    BOOL m_bVisible = TRUE;
    BOOL m_bIsHidden = FALSE;
    BOOL m_bHorz = TRUE;
    CRect m_rect;
    CWnd* m_pWndParent = nullptr;
    QPointer<QAction> m_action;
};
