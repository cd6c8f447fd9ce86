/*
 * Measures and paints a toolbar button and makes the QAction that stands for it on the toolbar's
 * widget. That is either a plain action, or a widget action whose widget calls back into OnDraw
 * with the toolbar's pictures. The two sides share m_nStyle: the widget's mouse handlers change
 * the pressed bit and ask for a repaint, and OnDraw picks the border from it. Button and action
 * can go in either order, since m_action is a QPointer that turns null when the toolbar's widget
 * deletes the action first.
 */
#include "gui/platform/ui/ToolBarButton.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ToolBar.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

IMPLEMENT_SERIAL(CMFCToolBarButton, "CMFCToolBarButton", CObject, 1)

namespace {
// The room of a separator across the bar, and around a shown text.
constexpr int kSeparatorWidth = 8;
constexpr int kTextMargin = 6;
} // namespace

namespace kez::ui {

// The face of a drawn toolbar button.
class DrawnButtonWidget : public QWidget
{
public:
    // WA_Hover makes Qt repaint on enter and leave; without it the highlight taken from
    // underMouse() would go stale.
    explicit DrawnButtonWidget(CMFCToolBarButton* button) : m_button(button) { setAttribute(Qt::WA_Hover); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        CDC dc(&painter);
        // Without a toolbar as parent the cast gives null, and OnDraw then leaves out the picture.
        auto* bar = dynamic_cast<CMFCToolBar*>(m_button->GetParentWnd());
        m_button->OnDraw(&dc, CRect(0, 0, width(), height()), bar ? bar->GetImages() : nullptr,
                         m_button->IsHorizontal(), CMFCToolBar::m_bCustomizeMode, underMouse(), TRUE, TRUE);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_button->m_nStyle |= TBBS_PRESSED;
            update();
        }
    }
    // Qt sends the release to the widget that took the press even if the pointer has left it, so
    // the pressed bit does not stick.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_button->m_nStyle &= ~TBBS_PRESSED;
            update();
        }
    }

private:
    CMFCToolBarButton* m_button;
};

} // namespace kez::ui

// Leaves m_bImage TRUE with an image index of -1, which is why sizing and drawing test both.
CMFCToolBarButton::CMFCToolBarButton() = default;

CMFCToolBarButton::CMFCToolBarButton(UINT uiID, int iImage, LPCWSTR lpszText, BOOL bUserButton, BOOL bLocked)
    : m_nID(uiID), m_bUserButton(bUserButton), m_bLocked(bLocked), m_iImage(iImage)
{
    // A std::wstring must not be assigned a null pointer. The text is only stored here; m_bText
    // stays FALSE, so it is not shown yet.
    if (lpszText)
        m_strText = lpszText;
    m_bImage = iImage >= 0 ? TRUE : FALSE;
}

CMFCToolBarButton::~CMFCToolBarButton()
{
    // Also ends a drawn button's widget, which the widget action owns and which holds a raw
    // pointer to this button.
    delete m_action.data();
}

// Copying is deleted for the class, so a new field reaches a toolbar's copy only if it is added
// here.
void CMFCToolBarButton::CopyFrom(const CMFCToolBarButton& src)
{
    m_nID = src.m_nID;
    m_nStyle = src.m_nStyle;
    m_strText = src.m_strText;
    m_bText = src.m_bText;
    m_bImage = src.m_bImage;
    m_bTextBelow = src.m_bTextBelow;
    m_bUserButton = src.m_bUserButton;
    m_bLocked = src.m_bLocked;
    m_bWrap = src.m_bWrap;
    m_iImage = src.m_iImage;
    m_bVisible = src.m_bVisible;
    m_bIsHidden = src.m_bIsHidden;
    m_bHorz = src.m_bHorz;
    m_rect = src.m_rect;
}

// With a default of 24x22 and a shown text of 40x13, a button with a picture becomes 70x22 with
// the text beside it, or 46x35 with the text below.
SIZE CMFCToolBarButton::OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz)
{
    m_bHorz = bHorz;
    if (!m_bVisible)
        return CSize(0, 0);
    if (IsSeparator())
        return bHorz ? CSize(kSeparatorWidth, sizeDefault.cy) : CSize(sizeDefault.cx, kSeparatorWidth);

    const bool hasImage = m_bImage && m_iImage >= 0;
    CSize size = hasImage ? sizeDefault : CSize(0, sizeDefault.cy);
    if (m_bText && !m_strText.empty()) {
        // An estimate for calls without a device context: four characters count as 28x13.
        CSize text(static_cast<int>(m_strText.size()) * 7, 13);
        if (pDC)
            text = pDC->GetTextExtent(m_strText);
        if (m_bTextBelow && hasImage) {
            size.cx = std::max<LONG>(size.cx, text.cx + kTextMargin);
            size.cy += text.cy;
        } else {
            size.cx += text.cx + kTextMargin;
            size.cy = std::max<LONG>(size.cy, text.cy + kTextMargin);
        }
    } else if (!hasImage) {
        // With neither picture nor shown text the width would stay 0, so the default width is put
        // back.
        size.cx = sizeDefault.cx;
    }
    return size;
}

void CMFCToolBarButton::OnDraw(CDC* pDC, const CRect& rect, CImageList* pImages, BOOL bHorz, BOOL bCustomizeMode,
                               BOOL bHighlight, BOOL bDrawBorder, BOOL bGrayDisabledButtons)
{
    m_bHorz = bHorz;
    if (!pDC || IsSeparator())
        return;
    CRect face = rect;
    // Pressed or checked wins over the hover border.
    if (bDrawBorder && (m_nStyle & (TBBS_PRESSED | TBBS_CHECKED)))
        pDC->DrawEdge(&face, EDGE_SUNKEN, BF_RECT);
    else if (bDrawBorder && bHighlight && !bCustomizeMode)
        pDC->Draw3dRect(&face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));

    int textLeft = face.left + kTextMargin / 2;
    if (pImages && m_bImage && m_iImage >= 0) {
        const int top = face.top + std::max<LONG>(0, (face.Height() - kToolBarImageSize) / 2);
        pImages->Draw(pDC, m_iImage, CPoint(face.left + 3, top), ILD_TRANSPARENT);
        textLeft = face.left + 3 + kToolBarImageSize + 3;
    }
    if (m_bText && !m_strText.empty()) {
        const bool grey = bGrayDisabledButtons && (m_nStyle & TBBS_DISABLED);
        const COLORREF previousColor = pDC->SetTextColor(GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        const int previousMode = pDC->SetBkMode(TRANSPARENT);
        CRect text(textLeft, face.top, face.right, face.bottom);
        pDC->DrawText(m_strText, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        pDC->SetBkMode(previousMode);
        pDC->SetTextColor(previousColor);
    }
}

// A button hidden for lack of room stays off the widget even when it is made visible.
void CMFCToolBarButton::SetVisible(BOOL bShow)
{
    m_bVisible = bShow;
    if (m_action)
        m_action->setVisible(bShow && !m_bIsHidden);
}

void CMFCToolBarButton::SetImage(int iImage)
{
    m_iImage = iImage;
    m_bImage = iImage >= 0 ? TRUE : FALSE;
}

void CMFCToolBarButton::OnChangeParentWnd(CWnd* pWndParent)
{
    m_pWndParent = pWndParent;
}

void CMFCToolBarButton::SetRect(const CRect& rect)
{
    // Stored before OnMove, so that overrides can read the new place through Rect().
    m_rect = rect;
    OnMove();
}

QAction* CMFCToolBarButton::CreateDrawnAction(QWidget* pToolBarWidget)
{
    // A button has at most one action; deleting the old one also takes it off its widget.
    delete m_action.data();
    auto* action = new QWidgetAction(pToolBarWidget);
    action->setDefaultWidget(new kez::ui::DrawnButtonWidget(this));
    m_action = action;
    return action;
}

QAction* CMFCToolBarButton::CreateAction(QWidget* pToolBarWidget)
{
    delete m_action.data();
    auto* action = new QAction(pToolBarWidget);
    if (IsSeparator())
        action->setSeparator(true);
    m_action = action;
    return action;
}
