/*
 * Presents a QHeaderView as the platform's header control: an item is a logical section, and its
 * display position is the visual index. CreateOver lends an existing header to the usual window
 * creation through m_adopt, and CreateWidget returns that instead of making one. The order methods
 * translate between the two kinds of index.
 */
#include "platform/ui/HeaderCtrl.h"

#include <QHeaderView>

#include <vector>

QWidget* CHeaderCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    if (m_adopt)
        return m_adopt;
    return new QHeaderView(Qt::Horizontal, parentWidget);
}

BOOL CHeaderCtrl::CreateOver(QHeaderView* header, CWnd* pParentWnd)
{
    if (!header)
        return FALSE;
    m_adopt = header;
    const QRect geometry = header->geometry();
    // QRect's right and bottom lie inside the rectangle, RECT's just outside: a header at 0 with
    // width 100 has right() 99 and needs 100.
    const RECT rect{geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1};
    // The list's view places its header; the control's own visibility follows the view's.
    const DWORD style = header->isVisibleTo(header->parentWidget()) ? WS_VISIBLE : 0;
    const BOOL created = Create(nullptr, nullptr, style, rect, pParentWnd, 0);
    // Lent for this one call, so a later Create makes its own widget.
    m_adopt = nullptr;
    m_adopted = created != FALSE;
    return created;
}

BOOL CHeaderCtrl::DestroyWindow()
{
    const CWnd* parent = GetParent();
    if (m_adopted && parent && parent->GetSafeHwnd())
        return FALSE;
    return CWnd::DestroyWindow();
}

QHeaderView* CHeaderCtrl::Header() const
{
    return qobject_cast<QHeaderView*>(GetWidget());
}

int CHeaderCtrl::GetItemCount() const
{
    const QHeaderView* header = Header();
    return header ? header->count() : -1;
}

BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount) const
{
    const QHeaderView* header = Header();
    if (!header || !piArray)
        return FALSE;
    const int count = header->count();
    if (iCount == -1)
        iCount = count;
    if (iCount != count)
        return FALSE;
    for (int visual = 0; visual < count; ++visual)
        piArray[visual] = header->logicalIndex(visual);
    return TRUE;
}

BOOL CHeaderCtrl::SetOrderArray(int iCount, LPINT piArray)
{
    QHeaderView* header = Header();
    if (!header || !piArray || iCount != header->count())
        return FALSE;
    // The array is checked whole before a section moves, so a refused call leaves the order as it
    // was.
    std::vector<bool> seen(static_cast<std::size_t>(iCount), false);
    for (int i = 0; i < iCount; ++i) {
        const int logical = piArray[i];
        if (logical < 0 || logical >= iCount || seen[static_cast<std::size_t>(logical)])
            return FALSE;
        seen[static_cast<std::size_t>(logical)] = true;
    }
    // Filling from the left leaves the positions already done alone. From 0, 1, 2 to 2, 0, 1, the
    // first move puts section 2 in front and the others already stand right.
    for (int visual = 0; visual < iCount; ++visual)
        header->moveSection(header->visualIndex(piArray[visual]), visual);
    return TRUE;
}

int CHeaderCtrl::OrderToIndex(int nOrder) const
{
    const QHeaderView* header = Header();
    if (!header || nOrder < 0 || nOrder >= header->count())
        return -1;
    return header->logicalIndex(nOrder);
}

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HDM_GETITEMCOUNT:
        return GetItemCount();
    case HDM_GETORDERARRAY:
        return GetOrderArray(reinterpret_cast<LPINT>(lParam), static_cast<int>(wParam));
    case HDM_SETORDERARRAY:
        return SetOrderArray(static_cast<int>(wParam), reinterpret_cast<LPINT>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
