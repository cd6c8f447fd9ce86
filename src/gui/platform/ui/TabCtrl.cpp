/*
 * Keeps the tab items in m_items and the selection in m_cur, and mirrors both in a QTabBar laid
 * across the top of the control's widget. The item methods change the vector and touch the bar
 * only when there is one; an index has to mean the same tab in both. A selection by the user
 * arrives through the bar's currentChanged signal and goes to the parent as notifications. Changes
 * made by code set m_applying around the bar calls, so the same signal is then ignored.
 */
#include "gui/platform/ui/TabCtrl.h"

#include "base/platform/win/Messages.h"

#include <QEvent>
#include <QTabBar>

#include <algorithm>
#include <cwchar>

namespace {

// The border the display area keeps from the control's edges.
constexpr int kBorder = 2;

// Keeps the tab row across the top of the control.
class TabFrame : public QWidget
{
public:
    using QWidget::QWidget;
    // Null until CreateWidget has made the bar, so a resize before that must not use it.
    QTabBar* bar = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (bar)
            bar->setGeometry(0, 0, width(), bar->sizeHint().height());
    }
};

} // namespace

CTabCtrl::~CTabCtrl()
{
    // The signal handler holds this object's address, so it is cut off before the window is torn
    // down; a tab change during the teardown would otherwise reach an object that is being
    // destroyed.
    if (m_bar)
        QObject::disconnect(m_bar, nullptr, nullptr, nullptr);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CTabCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget)
{
    auto* frame = new TabFrame(parentWidget);
    auto* bar = new QTabBar(frame);
    frame->bar = bar;
    // The frame owns the bar. The QPointer turns null when Qt deletes it, so the control never
    // holds a dangling address.
    m_bar = bar;
    bar->setExpanding(false);
    bar->setDrawBase(true);
    QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) {
        if (!m_applying)
            OnUserSelection(index);
    });
    return frame;
}

// Null while the control has no widget, so each caller has to test the answer.
QTabBar* CTabCtrl::TabBar() const
{
    return GetWidget() ? m_bar.data() : nullptr;
}

// Sends WM_NOTIFY and waits for the parent's answer. The header lives on the stack, so the parent
// may use it only during the call. Without a parent window the answer is 0, which OnUserSelection
// takes as consent.
LRESULT CTabCtrl::Notify(UINT code) const
{
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd() || !m_hWnd)
        return 0;
    NMHDR hdr;
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    hdr.code = code;
    return ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void CTabCtrl::OnUserSelection(int nItem)
{
    if (nItem == m_cur)
        return;
    // While the parent is asked, the old tab is still the selected one.
    if (Notify(TCN_SELCHANGING) != 0) {
        // The bar has already switched when its signal arrives, so a refusal has to switch it
        // back. If a move from tab 0 to tab 2 is refused, the bar returns to 0, m_cur has stayed
        // 0, and TCN_SELCHANGE is not sent.
        m_applying = true;
        if (QTabBar* bar = TabBar())
            bar->setCurrentIndex(m_cur);
        m_applying = false;
        return;
    }
    // Stored before the parent is told, so that GetCurSel answers the new tab inside its handler.
    m_cur = nItem;
    Notify(TCN_SELCHANGE);
}

// The bar's preferred height can change with its tabs and texts while the frame keeps its size. No
// resize event comes then, so the item methods call this themselves.
void CTabCtrl::Layout()
{
    if (QWidget* frame = GetWidget(); frame && m_bar)
        m_bar->setGeometry(0, 0, frame->width(), m_bar->sizeHint().height());
}

LONG CTabCtrl::InsertItem(int nItem, const TCITEMW* pTabCtrlItem)
{
    if (nItem < 0 || !pTabCtrlItem)
        return -1;
    SItem item;
    if ((pTabCtrlItem->mask & TCIF_TEXT) && pTabCtrlItem->pszText)
        item.text = pTabCtrlItem->pszText;
    if (pTabCtrlItem->mask & TCIF_IMAGE)
        item.image = pTabCtrlItem->iImage;
    if (pTabCtrlItem->mask & TCIF_PARAM)
        item.param = pTabCtrlItem->lParam;
    if (pTabCtrlItem->mask & TCIF_STATE)
        item.state = pTabCtrlItem->dwState & pTabCtrlItem->dwStateMask;
    const int index = std::min(nItem, GetItemCount());
    m_items.insert(m_items.begin() + index, item);
    // A QTabBar makes its first tab current by itself and signals it; the flag keeps that from
    // reaching the parent as a choice of the user.
    m_applying = true;
    if (QTabBar* bar = TabBar())
        bar->insertTab(index, QString::fromStdWString(item.text));
    m_applying = false;
    // The selection stays on the same item. With m_cur 1, an insert at 0 or 1 moves it to 2, and
    // an insert at 2 leaves it alone.
    if (m_cur < 0)
        m_cur = 0;
    else if (index <= m_cur)
        ++m_cur;
    Layout();
    return index;
}

LONG CTabCtrl::InsertItem(int nItem, LPCWSTR lpszItem)
{
    TCITEMW item;
    item.mask = TCIF_TEXT;
    // The cast only fits the structure's type; InsertItem reads the text and copies it into the
    // item.
    item.pszText = const_cast<LPWSTR>(lpszItem);
    return InsertItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(int nItem, LPCWSTR lpszItem, int nImage)
{
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(nItem, &item);
}

BOOL CTabCtrl::DeleteItem(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    m_items.erase(m_items.begin() + nItem);
    m_applying = true;
    if (QTabBar* bar = TabBar())
        bar->removeTab(nItem);
    m_applying = false;
    // With four items and m_cur 2, deleting item 0 gives 1, the same item as before, while
    // deleting item 2 keeps 2, now the item that followed. With m_cur 3, deleting item 3 gives 2,
    // the new last one.
    if (nItem < m_cur || m_cur >= GetItemCount())
        --m_cur;
    if (m_items.empty())
        m_cur = -1;
    // The bar picks a current tab of its own when one is removed, so it is set to m_cur again.
    m_applying = true;
    if (QTabBar* bar = TabBar())
        bar->setCurrentIndex(m_cur);
    m_applying = false;
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    while (!m_items.empty())
        DeleteItem(GetItemCount() - 1);
    return TRUE;
}

BOOL CTabCtrl::GetItem(int nItem, TCITEMW* pTabCtrlItem) const
{
    if (nItem < 0 || nItem >= GetItemCount() || !pTabCtrlItem)
        return FALSE;
    const SItem& item = m_items[static_cast<std::size_t>(nItem)];
    // A size of 0 is left out because the count below subtracts one for the terminator. Room for 4
    // characters takes "Hel" of "Hello".
    if ((pTabCtrlItem->mask & TCIF_TEXT) && pTabCtrlItem->pszText && pTabCtrlItem->cchTextMax > 0) {
        const std::size_t count = std::min(item.text.size(), static_cast<std::size_t>(pTabCtrlItem->cchTextMax - 1));
        std::wmemcpy(pTabCtrlItem->pszText, item.text.c_str(), count);
        pTabCtrlItem->pszText[count] = L'\0';
    }
    if (pTabCtrlItem->mask & TCIF_IMAGE)
        pTabCtrlItem->iImage = item.image;
    if (pTabCtrlItem->mask & TCIF_PARAM)
        pTabCtrlItem->lParam = item.param;
    if (pTabCtrlItem->mask & TCIF_STATE)
        pTabCtrlItem->dwState = item.state & pTabCtrlItem->dwStateMask;
    return TRUE;
}

BOOL CTabCtrl::SetItem(int nItem, const TCITEMW* pTabCtrlItem)
{
    if (nItem < 0 || nItem >= GetItemCount() || !pTabCtrlItem)
        return FALSE;
    SItem& item = m_items[static_cast<std::size_t>(nItem)];
    if (pTabCtrlItem->mask & TCIF_TEXT) {
        item.text = pTabCtrlItem->pszText ? pTabCtrlItem->pszText : L"";
        if (QTabBar* bar = TabBar())
            bar->setTabText(nItem, QString::fromStdWString(item.text));
        Layout();
    }
    if (pTabCtrlItem->mask & TCIF_IMAGE)
        item.image = pTabCtrlItem->iImage;
    if (pTabCtrlItem->mask & TCIF_PARAM)
        item.param = pTabCtrlItem->lParam;
    // Only the bits in dwStateMask change: state 3 with mask 1 and new state 0 becomes 2.
    if (pTabCtrlItem->mask & TCIF_STATE)
        item.state = (item.state & ~pTabCtrlItem->dwStateMask) | (pTabCtrlItem->dwState & pTabCtrlItem->dwStateMask);
    return TRUE;
}

int CTabCtrl::SetCurSel(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return -1;
    const int previous = m_cur;
    m_cur = nItem;
    m_applying = true;
    if (QTabBar* bar = TabBar())
        bar->setCurrentIndex(nItem);
    m_applying = false;
    return previous;
}

BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    QTabBar* bar = TabBar();
    if (!bar || !lpRect || nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    // The bar answers in its own coordinates, so its position is added. QRect's right and bottom
    // are the last pixels inside, while a RECT ends one past them: a tab 50 wide at 0 has right()
    // 49 and gives 50.
    const QRect tab = bar->tabRect(nItem).translated(bar->pos());
    *lpRect = RECT{tab.left(), tab.top(), tab.right() + 1, tab.bottom() + 1};
    return TRUE;
}

int CTabCtrl::TabHeight() const
{
    QTabBar* bar = TabBar();
    return bar ? bar->sizeHint().height() : 0;
}

void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) const
{
    if (!lpRect)
        return;
    // With tabs 20 high the top inset is 22, so the window rectangle 0, 0, 200, 100 has the
    // display area 2, 22, 198, 98, and bLarger turns that back. Without a tab bar only the border
    // counts.
    const int top = TabHeight() + kBorder;
    if (bLarger) {
        lpRect->left -= kBorder;
        lpRect->top -= top;
        lpRect->right += kBorder;
        lpRect->bottom += kBorder;
    } else {
        lpRect->left += kBorder;
        lpRect->top += top;
        lpRect->right -= kBorder;
        lpRect->bottom -= kBorder;
    }
}

LRESULT CTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The messages run the same members as direct calls, so TCM_SETCURSEL sends no notification
    // either. Pointers in lParam have to stay valid for the length of the call.
    switch (message) {
    case TCM_GETITEMCOUNT:
        return GetItemCount();
    case TCM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam));
    case TCM_DELETEALLITEMS:
        return DeleteAllItems();
    case TCM_GETITEMRECT:
        return GetItemRect(static_cast<int>(wParam), reinterpret_cast<LPRECT>(lParam));
    case TCM_GETCURSEL:
        return GetCurSel();
    case TCM_SETCURSEL:
        return SetCurSel(static_cast<int>(wParam));
    case TCM_ADJUSTRECT:
        AdjustRect(static_cast<BOOL>(wParam), reinterpret_cast<LPRECT>(lParam));
        return 0;
    case TCM_GETITEMW:
        return GetItem(static_cast<int>(wParam), reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW:
        return SetItem(static_cast<int>(wParam), reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_INSERTITEMW:
        return InsertItem(static_cast<int>(wParam), reinterpret_cast<const TCITEMW*>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
