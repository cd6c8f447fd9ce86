#pragma once

#include <QItemSelection>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <map>
#include <utility>
#include <vector>

class CListCtrl;
class QAbstractItemView;
class QTableView;
class QWidget;

namespace kez::ui {

class ListCtrlDelegate;

// Carries a list view's signals and mouse, key and tool-tip events (of the view, its
// header and the label editor) to its CListCtrl. Deleting it cuts every connection, so
// nothing reaches a control that is gone.
class ListCtrlBridge : public QObject
{
public:
    ListCtrlBridge(CListCtrl* list, QTableView* view, ListCtrlDelegate* delegate);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Watches a label editor for Enter, Escape and the loss of focus.
    void WatchEditor(QWidget* editor, int serial);

    // The rows of a selection as sorted, disjoint, inclusive intervals; ranges over
    // different columns may name the same rows.
    static std::vector<std::pair<int, int>> RowIntervals(const QItemSelection& selection);
    // The platform's virtual-key code of a Qt key, 0 when it has none.
    static unsigned VirtualKeyOf(int qtKey);

private:
    bool ViewportEvent(QEvent* event);
    bool HeaderEvent(QEvent* event);
    bool EditorEvent(QObject* editor, QEvent* event);

    bool IsViewport(QObject* watched) const;

    CListCtrl* const m_list;
    QTableView* const m_view;
    QPointer<QAbstractItemView> m_iconView;
    QPointer<ListCtrlDelegate> m_delegate;
    QWidget* m_headerViewport = nullptr;

    Qt::MouseButton m_pressButton = Qt::NoButton;
    QPoint m_pressPos;
    bool m_pressOnItem = false;
    bool m_dragStarted = false;

    bool m_headerPressed = false;
    int m_trackedSection = -1;
    int m_trackedWidth = 0;

    std::map<QObject*, int> m_editors;
};

} // namespace kez::ui
