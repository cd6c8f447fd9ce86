/*
 * Gives a QHeaderView the platform's header control interface, over a header of its own or one
 * adopted from a list's view. Header messages reach the same methods that code calls directly;
 * these keep text, format, parameter and bitmap in the header's model, and widths and order in the
 * view. Item numbers are logical indexes, which stay with a column, while order values are visual
 * positions, and the two differ once columns have moved. Header events handed to the control leave
 * as WM_NOTIFY messages to the parent.
 */
#include "gui/platform/ui/HeaderCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/ListCtrlModel.h"

#include <QHeaderView>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

#include <vector>

namespace {

// How far from a divider a point still counts as on it, as the platform's grip.
constexpr int kDividerSlop = 4;

using kez::ui::ListCtrlModel;

} // namespace

QWidget* CHeaderCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    // Set only while CreateOver is creating the window; the existing header is then handed back
    // and parentWidget is not used.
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
    // QRect's right and bottom are the last pixels inside, RECT's lie just outside: a header at 0
    // of width 100 has right() 99 and needs 100 here.
    const RECT rect{geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1};
    // The list's view places its header; the control's own visibility follows the view's.
    const DWORD style = header->isVisibleTo(header->parentWidget()) ? WS_VISIBLE : 0;
    const BOOL created = Create(nullptr, nullptr, style, rect, pParentWnd, 0);
    // Cleared whether or not Create succeeded, so that a later plain creation makes a header of
    // its own.
    m_adopt = nullptr;
    m_adopted = created != FALSE;
    return created;
}

BOOL CHeaderCtrl::DestroyWindow()
{
    const CWnd* parent = GetParent();
    // An adopted header belongs to the list's view, so it cannot be destroyed while the parent
    // window still exists.
    if (m_adopted && parent && parent->GetSafeHwnd())
        return FALSE;
    return CWnd::DestroyWindow();
}

QHeaderView* CHeaderCtrl::Header() const
{
    // Null without a widget, or when the widget is not a header view; the callers test for it
    // before use.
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
    // -1 asks for all items, and the array must then have room for every one. Any other count that
    // differs from the header's fails before anything is written.
    if (iCount == -1)
        iCount = count;
    if (iCount != count)
        return FALSE;
    // Columns 0, 1, 2 shown with the last one first give 2, 0, 1.
    for (int visual = 0; visual < count; ++visual)
        piArray[visual] = header->logicalIndex(visual);
    return TRUE;
}

BOOL CHeaderCtrl::SetOrderArray(int iCount, LPINT piArray)
{
    QHeaderView* header = Header();
    if (!header || !piArray || iCount != header->count())
        return FALSE;
    // The whole array is checked before any section moves, so a bad one leaves the order
    // untouched. Each index must occur exactly once: 0, 0, 2 fails at the second 0.
    std::vector<bool> seen(static_cast<std::size_t>(iCount), false);
    for (int i = 0; i < iCount; ++i) {
        const int logical = piArray[i];
        if (logical < 0 || logical >= iCount || seen[static_cast<std::size_t>(logical)])
            return FALSE;
        seen[static_cast<std::size_t>(logical)] = true;
    }
    // Fills the positions from the left. A move to a position shifts only sections from there on,
    // so those already placed stay put. The current position is asked for anew each time because
    // earlier moves change it: for 2, 0, 1 the first step brings section 2 to the front and the
    // other two are then in place.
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
    case HDM_GETITEMW:
        return GetItem(static_cast<int>(wParam), reinterpret_cast<HDITEM*>(lParam));
    case HDM_SETITEMW:
        return SetItem(static_cast<int>(wParam), reinterpret_cast<HDITEM*>(lParam));
    case HDM_HITTEST:
        return HitTest(reinterpret_cast<LPHDHITTESTINFO>(lParam));
    // Both order messages carry the count in wParam and the array in lParam.
    case HDM_GETORDERARRAY:
        return GetOrderArray(reinterpret_cast<LPINT>(lParam), static_cast<int>(wParam));
    case HDM_SETORDERARRAY:
        return SetOrderArray(static_cast<int>(wParam), reinterpret_cast<LPINT>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// The mask chooses the fields to fill; the others keep what the caller had in them.
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const
{
    const QHeaderView* header = Header();
    const QAbstractItemModel* model = header ? header->model() : nullptr;
    if (!model || !pHeaderItem || nPos < 0 || nPos >= header->count())
        return FALSE;
    const UINT mask = pHeaderItem->mask;
    if (mask & HDI_WIDTH)
        pHeaderItem->cxy = header->sectionSize(nPos);
    if (mask & HDI_TEXT) {
        // Without a buffer the text is skipped, yet the call still succeeds.
        if (pHeaderItem->pszText && pHeaderItem->cchTextMax > 0) {
            const std::wstring text =
                model->headerData(nPos, Qt::Horizontal, Qt::DisplayRole).toString().toStdWString();
            // Keeps one place for the terminator: with cchTextMax 4, "Name" is cut to "Nam".
            const auto count =
                std::min<std::size_t>(text.size(), static_cast<std::size_t>(pHeaderItem->cchTextMax - 1));
            std::copy_n(text.begin(), count, pHeaderItem->pszText);
            pHeaderItem->pszText[count] = L'\0';
        }
    }
    if (mask & HDI_FORMAT) {
        const int alignment = model->headerData(nPos, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        const int justify = (alignment & Qt::AlignRight)     ? HDF_RIGHT
                            : (alignment & Qt::AlignHCenter) ? HDF_CENTER
                                                             : HDF_LEFT;
        // The justification comes from the column's alignment and the remaining flags from the
        // stored format. SetItem strips the justify and string bits before storing, so the two
        // sources do not clash here.
        pHeaderItem->fmt =
            justify | HDF_STRING | model->headerData(nPos, Qt::Horizontal, ListCtrlModel::HeaderFormatRole).toInt();
    }
    if (mask & HDI_LPARAM)
        pHeaderItem->lParam =
            static_cast<LPARAM>(model->headerData(nPos, Qt::Horizontal, ListCtrlModel::HeaderParamRole).toLongLong());
    // The handle is kept in the model as an integer and cast back; the model does not own the
    // bitmap.
    if (mask & HDI_BITMAP)
        pHeaderItem->hbm = reinterpret_cast<HBITMAP>(
            model->headerData(nPos, Qt::Horizontal, ListCtrlModel::HeaderBitmapRole).value<quintptr>());
    if (mask & HDI_ORDER)
        pHeaderItem->iOrder = header->visualIndex(nPos);
    if (mask & HDI_IMAGE)
        pHeaderItem->iImage = 0;
    return TRUE;
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pHeaderItem)
{
    QHeaderView* header = Header();
    QAbstractItemModel* model = header ? header->model() : nullptr;
    if (!model || !pHeaderItem || nPos < 0 || nPos >= header->count())
        return FALSE;
    const UINT mask = pHeaderItem->mask;
    // A null pszText clears the title.
    if (mask & HDI_TEXT)
        model->setHeaderData(nPos, Qt::Horizontal,
                             pHeaderItem->pszText ? QString::fromWCharArray(pHeaderItem->pszText) : QString(),
                             Qt::DisplayRole);
    if (mask & HDI_FORMAT) {
        // The alignment stays the column's: the list keeps it for the cells too.
        model->setHeaderData(nPos, Qt::Horizontal, pHeaderItem->fmt & ~(HDF_JUSTIFYMASK | HDF_STRING),
                             ListCtrlModel::HeaderFormatRole);
    }
    if (mask & HDI_LPARAM)
        model->setHeaderData(nPos, Qt::Horizontal, static_cast<qint64>(pHeaderItem->lParam),
                             ListCtrlModel::HeaderParamRole);
    if (mask & HDI_BITMAP)
        model->setHeaderData(nPos, Qt::Horizontal, QVariant::fromValue(reinterpret_cast<quintptr>(pHeaderItem->hbm)),
                             ListCtrlModel::HeaderBitmapRole);
    // A negative width is raised to 0.
    if (mask & HDI_WIDTH)
        header->resizeSection(nPos, std::max(pHeaderItem->cxy, 0));
    // iOrder is the visual position to move to. One out of range is ignored and the call still
    // answers TRUE.
    if ((mask & HDI_ORDER) && pHeaderItem->iOrder >= 0 && pHeaderItem->iOrder < header->count())
        header->moveSection(header->visualIndex(nPos), pHeaderItem->iOrder);
    header->viewport()->update();
    return TRUE;
}

int CHeaderCtrl::HitTest(LPHDHITTESTINFO pInfo) const
{
    const QHeaderView* header = Header();
    if (!header || !pInfo)
        return -1;
    const int x = pInfo->pt.x;
    const int y = pInfo->pt.y;
    pInfo->iItem = -1;
    pInfo->flags = 0;
    // Outside the header, one vertical and one horizontal flag can be set together, as above and
    // to the left at a corner. Such a point hits no item, so the search below is skipped.
    if (y < 0)
        pInfo->flags |= HHT_ABOVE;
    else if (y >= header->height())
        pInfo->flags |= HHT_BELOW;
    if (x < 0)
        pInfo->flags |= HHT_TOLEFT;
    else if (x >= header->width())
        pInfo->flags |= HHT_TORIGHT;
    if (pInfo->flags != 0)
        return -1;

    // The nearest divider within reach. Where zero-width items meet one, left of the line
    // is the visible item's divider and right of it opens the last hidden item.
    int divider = -1;
    int dividerDistance = kDividerSlop + 1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        // Measured in the viewport, so a scrolled header compares correctly with the point.
        const int edge = header->sectionViewportPosition(logical) + header->sectionSize(logical);
        const int distance = std::abs(x - edge);
        // On a tie the later divider wins only from the line rightwards. With widths 50 and 0 both
        // dividers lie at 50: x = 48 keeps the first item, x = 52 takes the second, whose zero
        // width then gives HHT_ONDIVOPEN.
        if (distance < dividerDistance || (distance == dividerDistance && x >= edge)) {
            divider = logical;
            dividerDistance = distance;
        }
    }
    if (divider >= 0) {
        pInfo->flags = header->sectionSize(divider) == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
        pInfo->iItem = divider;
        return divider;
    }
    // Away from the dividers the section under the point counts; past the last section there is
    // none and the answer is HHT_NOWHERE.
    const int logical = header->logicalIndexAt(x);
    if (logical >= 0) {
        pInfo->flags = HHT_ONHEADER;
        pInfo->iItem = logical;
        return logical;
    }
    pInfo->flags = HHT_NOWHERE;
    return -1;
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const
{
    const QHeaderView* header = Header();
    if (!header || !lpRect || nIndex < 0 || nIndex >= header->count())
        return FALSE;
    // Negative when the header is scrolled: a first column 100 wide, scrolled by 30, spans -30 to
    // 70.
    const int left = header->sectionViewportPosition(nIndex);
    *lpRect = RECT{left, 0, left + header->sectionSize(nIndex), header->height()};
    return TRUE;
}

void CHeaderCtrl::OnHeaderRightClick(int x, int y)
{
    // Can live on the stack because SendMessageW returns only after the parent has handled the
    // message. Nothing is sent unless both header and parent have a handle.
    NMHDR hdr;
    hdr.code = NM_RCLICK;
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    const CWnd* parent = GetParent();
    if (m_hWnd && parent && parent->GetSafeHwnd())
        ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void CHeaderCtrl::OnHeaderNotify(UINT code, int item, int button, const HDITEM* pItem)
{
    NMHEADER nm;
    nm.hdr.code = code;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.iItem = item;
    nm.iButton = button;
    // The parent gets a pointer to this copy, so whatever it changes there does not reach the
    // caller's item.
    HDITEM copy;
    if (pItem) {
        copy = *pItem;
        nm.pitem = &copy;
    }
    const CWnd* parent = GetParent();
    if (m_hWnd && parent && parent->GetSafeHwnd())
        ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}
