#include "platform/ui/ListCtrlBridge.h"

#include "platform/ui/ListCtrl.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>
#include <utility>
#include <vector>

namespace kez::ui {

std::vector<std::pair<int, int>> ListCtrlBridge::RowIntervals(const QItemSelection& selection)
{
    std::vector<std::pair<int, int>> intervals;
    for (const QItemSelectionRange& range : selection)
        intervals.emplace_back(range.top(), range.bottom());
    std::sort(intervals.begin(), intervals.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& interval : intervals) {
        if (!merged.empty() && interval.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, interval.second);
        else
            merged.push_back(interval);
    }
    return merged;
}

ListCtrlBridge::ListCtrlBridge(CListCtrl* list, QTableView* view) : m_list(list), m_view(view)
{
    QItemSelectionModel* selection = view->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                for (const auto& [first, last] : RowIntervals(deselected))
                    m_list->OnViewSelectionChanged(first, last, false);
                for (const auto& [first, last] : RowIntervals(selected))
                    m_list->OnViewSelectionChanged(first, last, true);
            });
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                const int currentRow = current.isValid() ? current.row() : -1;
                const int previousRow = previous.isValid() ? previous.row() : -1;
                if (currentRow != previousRow)
                    m_list->OnViewCurrentChanged(currentRow, previousRow);
            });
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { m_list->OnViewColumnClick(logicalIndex); });
    view->viewport()->installEventFilter(this);
}

bool ListCtrlBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view->viewport())
        return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    UINT code = 0;
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
        code = NM_DBLCLK;
    else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        code = NM_CLICK;
    else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton)
        code = NM_RCLICK;
    // After the view has handled the event, since a release may still change the selection;
    // queued in order, so a click is told before the double click that follows it.
    if (code != 0)
        QMetaObject::invokeMethod(
            this, [this, code, pos] { m_list->OnViewMouse(code, pos.x(), pos.y()); }, Qt::QueuedConnection);
    return false;
}

} // namespace kez::ui
