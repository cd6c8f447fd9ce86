/*
 * Brings a partner list to the scroll position, selection or sort order of a source list.
 * Scrolling works with the difference between the two positions, so lists that already agree are
 * left alone, which also ends an echo between them. A sort takes two calls in order:
 * SuspendPartnerSorting silences the partner, then TakeSorting copies the keys, sorts and switches
 * it on again.
 */
#include "gui/tavikdiff/TavikDiffListMirror.h"

#include "gui/controls/VListCtrl.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <vector>

namespace kez::tavikdiff {

namespace {

int HorizontalPosition(const CVListCtrl& list)
{
    const QTableView* view = list.View();
    return view != nullptr ? view->horizontalScrollBar()->value() : 0;
}

// The height the list scrolls by, as a vertical scroll divides by it.
int RowHeight(CVListCtrl& list)
{
    const QTableView* view = list.View();
    return view != nullptr ? view->verticalHeader()->defaultSectionSize() : static_cast<int>(list.GetRowHeight());
}

} // namespace

void MirrorHorizontalScroll(CVListCtrl& source, CVListCtrl& partner)
{
    // A source at 120 and a partner at 80 give a scroll by 40; a negative difference scrolls back.
    const int dx = HorizontalPosition(source) - HorizontalPosition(partner);
    if (dx != 0)
        partner.Scroll(CSize(dx, 0));
}

void MirrorVerticalScroll(CVListCtrl& source, CVListCtrl& partner)
{
    // Top rows 12 and 5 with rows 20 pixels high scroll the partner by 7 * 20 = 140.
    const int rows = source.GetTopIndex() - partner.GetTopIndex();
    if (rows != 0)
        partner.Scroll(CSize(0, rows * RowHeight(partner)));
}

void MirrorClick(CVListCtrl& source, CVListCtrl& partner, int index)
{
    MirrorVerticalScroll(source, partner);
    partner.DeselectAllRows();
    // The partner may hold fewer rows; it then ends up with no selection.
    if (index >= 0 && static_cast<std::size_t>(index) < partner.GetRowCount())
        partner.SelectRowAt(static_cast<std::uint64_t>(index), true, false);
}

void SuspendPartnerSorting(CVListCtrl& partner)
{
    partner.SetNotifyBeforeSort(0);
    partner.SetNotifyAfterSort(0);
    partner.ClearSortKeys();
    partner.SetSortOnHeaderClick(false);
}

void TakeSorting(CVListCtrl& source, CVListCtrl& partner, bool sameColumns)
{
    if (sameColumns) {
        partner.RemoveAllColumns();
        for (int index = 0; index < source.GetColumnCount(); ++index)
            partner.DisplayColumn(source.GetColumnIdAt(index), false);
    }
    // The keys are copied before sorting: the partner's columns may be others.
    const std::vector<SVListCtrlSortKey> keys = source.GetSortKeys();
    partner.ClearSortKeys();
    for (const SVListCtrlSortKey& key : keys)
        partner.SortByColumn(key.m_iColumnId, false, true, false, key.m_bAscending);
    partner.UpdateHeaderSortMarks();
    partner.Sort(true);
    partner.SetNotifyBeforeSort(kNotifyBeforeSort);
    partner.SetNotifyAfterSort(kNotifyAfterSort);
    partner.SetSortOnHeaderClick(true);
}

} // namespace kez::tavikdiff
