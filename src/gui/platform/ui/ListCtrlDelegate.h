#pragma once

#include "gui/platform/ui/ListViewDefs.h"

#include <QStyledItemDelegate>

class CListCtrl;

namespace kez::ui {

// Paints a list's cells: the owner is asked for each painted cell (text, image, state
// image) and told through NM_CUSTOMDRAW before the paint pass, each row and, on request,
// each cell, with a device context over the painter. Only painted cells cost anything.
class ListCtrlDelegate : public QStyledItemDelegate
{
public:
    ListCtrlDelegate(CListCtrl* list, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The next painted cell starts a new pass (CDDS_PREPAINT).
    void BeginPaintPass();

private:
    struct ItemStage
    {
        LRESULT result = CDRF_DODEFAULT;
        COLORREF text = 0;
        COLORREF background = 0;
        UINT state = 0;
    };

    CListCtrl* const m_list;
    mutable bool m_passStarted = false;
    mutable LRESULT m_passResult = CDRF_DODEFAULT;
    mutable int m_itemRow = -1;
    mutable ItemStage m_item;
};

} // namespace kez::ui
