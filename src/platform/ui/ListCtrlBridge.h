#pragma once

#include <QItemSelection>
#include <QObject>

#include <utility>
#include <vector>

class CListCtrl;
class QTableView;

namespace kez::ui {

// Carries a list view's signals and mouse events to its CListCtrl. Deleting it cuts every
// connection, so nothing reaches a control that is gone.
class ListCtrlBridge : public QObject
{
public:
    ListCtrlBridge(CListCtrl* list, QTableView* view);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The rows of a selection as sorted, disjoint, inclusive intervals; ranges over
    // different columns may name the same rows.
    static std::vector<std::pair<int, int>> RowIntervals(const QItemSelection& selection);

private:
    CListCtrl* const m_list;
    QTableView* const m_view;
};

} // namespace kez::ui
