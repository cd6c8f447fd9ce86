/*
 * Turns Qt selection signals and filtered events into calls on the list control. The constructor
 * connects to the selection model and header and installs itself as event filter, and eventFilter
 * then sorts incoming events by the object they were sent to. Presses leave state behind that
 * later moves and releases read, for item drags as well as for column tracking. Clicks and editor
 * endings are queued, so they reach the control after the current event has been handled. A true
 * answer from a filter method keeps the event from the widget, a false one lets the widget handle
 * it too.
 */
#include "gui/platform/ui/ListCtrlBridge.h"

#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ListCtrl.h"
#include "gui/platform/ui/ListCtrlDelegate.h"
#include "gui/platform/ui/ListIconView.h"
#include "gui/platform/ui/Ole.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace kez::ui {

// Sorting by first row lets one pass merge each range into the last interval kept. Bounds are
// inclusive, so the + 1 joins neighbours as well as overlaps: (3,5), (0,2), (0,2), (8,8) becomes
// (0,5), (8,8). An empty selection gives an empty result.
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

// Letters and digits share their codes with ASCII, and the function keys run on from 0x70, so F5
// gives 0x70 + 4 = 0x74. Backtab counts as Tab, and the keypad's Enter as Return. For 0 the caller
// sends no key-down at all.
unsigned ListCtrlBridge::VirtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<unsigned>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<unsigned>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70u + static_cast<unsigned>(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Menu:
        return 0x5D;
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Minus:
        return 0xBD;
    case Qt::Key_Period:
        return 0xBE;
    default:
        return 0;
    }
}

ListCtrlBridge::ListCtrlBridge(CListCtrl* list, QTableView* view, ListCtrlDelegate* delegate)
    : m_list(list), m_view(view), m_delegate(delegate)
{
    // The view needs its model before this runs: without one there is no selection model, and
    // setting another model later would replace the one connected here.
    QItemSelectionModel* selection = view->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Deselected rows are told before selected ones, so when the selection moves the
                // old item's change arrives first. Merging means a row selected across several
                // columns is told once.
                for (const auto& [first, last] : RowIntervals(deselected))
                    m_list->OnViewSelectionChanged(first, last, false);
                for (const auto& [first, last] : RowIntervals(selected))
                    m_list->OnViewSelectionChanged(first, last, true);
            });
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                const int currentRow = current.isValid() ? current.row() : -1;
                const int previousRow = previous.isValid() ? previous.row() : -1;
                // The current index also changes when it moves between columns of one row, which
                // is no change of focus for the list. An invalid index counts as row -1.
                if (currentRow != previousRow)
                    m_list->OnViewCurrentChanged(currentRow, previousRow);
            });
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { m_list->OnViewColumnClick(logicalIndex); });
    connect(header, &QHeaderView::sectionResized, this, [this](int logicalIndex, int, int newSize) {
        // Widths set by code raise this signal too, so only those changed while the left button is
        // down on the header are taken as tracking. The latest width overwrites the earlier ones
        // and is reported on release.
        if (!m_headerPressed)
            return;
        m_trackedSection = logicalIndex;
        m_trackedWidth = newSize;
    });
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logicalIndex) {
        if (CHeaderCtrl* headerCtrl = m_list->GetHeaderCtrl())
            headerCtrl->OnHeaderNotify(HDN_DIVIDERDBLCLICKW, logicalIndex, 0, nullptr);
    });
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // Read once, so the icon view must already exist when the bridge is built for its events to be
    // watched.
    m_iconView = list->IconView();
    if (m_iconView) {
        m_iconView->installEventFilter(this);
        m_iconView->viewport()->installEventFilter(this);
    }
    m_headerViewport = header->viewport();
    m_headerViewport->installEventFilter(this);
}

void ListCtrlBridge::WatchEditor(QWidget* editor, int serial)
{
    if (!editor)
        return;
    // The serial ties later events to this particular edit. The entry goes when the editor is
    // destroyed, since a new object could get the same address and be taken for an editor.
    m_editors[editor] = serial;
    editor->installEventFilter(this);
    connect(editor, &QObject::destroyed, this, [this](QObject* gone) { m_editors.erase(gone); });
}

bool ListCtrlBridge::IsViewport(QObject* watched) const
{
    return watched == m_view->viewport() || (m_iconView && watched == m_iconView->viewport());
}

bool ListCtrlBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (IsViewport(watched))
        return ViewportEvent(event);
    // The icon view has to follow the table view's size. The event still goes on, as the table
    // view must lay itself out too.
    if (watched == m_view && event->type() == QEvent::Resize) {
        m_list->PlaceIconView();
        return false;
    }
    if (watched == m_headerViewport)
        return HeaderEvent(event);
    if (m_editors.count(watched))
        return EditorEvent(watched, event);
    if ((watched == m_view || (m_iconView && watched == m_iconView)) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The control hears of the key before the view acts on it. Keys without a code skip this
        // step but may still count as typed characters below.
        if (const unsigned vkey = VirtualKeyOf(key->key()))
            m_list->OnViewKeyDown(static_cast<WORD>(vkey), 0);
        const QString text = key->text();
        // Typed characters search the owner's items; the view's own search would read
        // every row's text.
        if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return m_list->OnViewChar(text[0]);
    }
    return false;
}

bool ListCtrlBridge::ViewportEvent(QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::Paint) {
        // This runs before the view paints its first cell, so the delegate starts the pass with a
        // fresh custom-draw sequence.
        if (m_delegate)
            m_delegate->BeginPaintPass();
        return false;
    }
    if (type == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        m_list->OnViewToolTip(m_list->ActiveViewport(), help->pos(), help->globalPos());
        return true;
    }
    if (type == QEvent::Wheel) {
        // The control scrolls as its WM_MOUSEWHEEL handler says, not as the view would.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        // Only a purely horizontal turn is a tilt; when both axes moved, the vertical one wins and
        // the horizontal part is dropped.
        const bool tilt = angle.y() == 0 && angle.x() != 0;
        DWORD keys = 0;
        const Qt::KeyboardModifiers modifiers = wheel->modifiers();
        const Qt::MouseButtons buttons = wheel->buttons();
        keys |= (buttons & Qt::LeftButton) ? MK_LBUTTON : 0u;
        keys |= (buttons & Qt::RightButton) ? MK_RBUTTON : 0u;
        keys |= (buttons & Qt::MiddleButton) ? MK_MBUTTON : 0u;
        keys |= (modifiers & Qt::ShiftModifier) ? MK_SHIFT : 0u;
        keys |= (modifiers & Qt::ControlModifier) ? MK_CONTROL : 0u;
        // A tilt to the right is positive for the list, negative for Qt.
        m_list->OnViewWheel(tilt ? -angle.x() : angle.y(), tilt, keys, wheel->globalPosition().toPoint());
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();

    if (type == QEvent::MouseButtonPress) {
        // Other buttons leave the remembered press alone. Whether the press hit an item is settled
        // now, because the pointer may have left it by the time it moves far enough.
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            m_pressButton = mouse->button();
            m_pressPos = pos;
            m_pressOnItem = m_list->ItemAtViewport(pos) >= 0;
            m_dragStarted = false;
        }
        return false;
    }
    if (type == QEvent::MouseMove) {
        // Testing the buttons held now keeps a press whose release never arrived here from
        // starting a drag on a later move.
        if (m_pressButton == Qt::NoButton || !m_pressOnItem || !(mouse->buttons() & m_pressButton))
            return false;
        if (!m_dragStarted && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // Set before the call, so moves that arrive while the handler runs cannot begin the
            // same drag again. The handler gets the place of the press, not the current one, since
            // that is where the dragged item lies.
            m_dragStarted = true;
            m_list->OnViewBeginDrag(m_pressButton == Qt::RightButton, m_pressPos.x(), m_pressPos.y());
        }
        // A press on an item drags it; it does not stretch the selection.
        return m_pressButton == Qt::LeftButton;
    }

    UINT code = 0;
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
        code = NM_DBLCLK;
    else if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::RightButton)
        code = NM_RDBLCLK;
    else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        code = NM_CLICK;
    else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton)
        code = NM_RCLICK;
    // The press is forgotten before the drag test returns, so the next move cannot continue a
    // finished drag.
    if (type == QEvent::MouseButtonRelease && mouse->button() == m_pressButton) {
        const bool dragged = m_dragStarted;
        m_pressButton = Qt::NoButton;
        m_dragStarted = false;
        // A drag ends without a click.
        if (dragged)
            return false;
    }
    // After the view has handled the event, since a release may still change the selection;
    // queued in order, so a click is told before the double click that follows it.
    if (code != 0)
        QMetaObject::invokeMethod(
            this, [this, code, pos] { m_list->OnViewMouse(code, pos.x(), pos.y()); }, Qt::QueuedConnection);
    return false;
}

// Follows a column drag from press to release and reports it once, at the end. Presses and
// releases are passed on, since the header itself does the resizing and sorting clicks.
bool ListCtrlBridge::HeaderEvent(QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        m_list->OnViewToolTip(m_headerViewport, help->pos(), help->globalPos());
        return true;
    }
    if (type == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_headerPressed = true;
            // Forgets any earlier tracking, so a press and release without a resize sends no
            // end-of-track notification.
            m_trackedSection = -1;
        }
        return false;
    }
    if (type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    CHeaderCtrl* header = m_list->GetHeaderCtrl();
    if (mouse->button() == Qt::RightButton) {
        if (header)
            QMetaObject::invokeMethod(
                this,
                [this, pos] {
                    // Looked up again because this runs later from the event queue. With the
                    // bridge as context object, the call is dropped if the bridge is deleted
                    // first.
                    if (CHeaderCtrl* h = m_list->GetHeaderCtrl())
                        h->OnHeaderRightClick(pos.x(), pos.y());
                },
                Qt::QueuedConnection);
        return false;
    }
    if (mouse->button() == Qt::LeftButton) {
        // Cleared before the notification, so widths the handler sets are not recorded as
        // tracking. If section 2 was dragged from 80 through 100 to 120, the handler gets one
        // HDN_ENDTRACKW for section 2 with cxy 120.
        m_headerPressed = false;
        if (m_trackedSection >= 0 && header) {
            HDITEM item;
            item.mask = HDI_WIDTH;
            item.cxy = m_trackedWidth;
            header->OnHeaderNotify(HDN_ENDTRACKW, m_trackedSection, 0, &item);
        }
        m_trackedSection = -1;
    }
    return false;
}

bool ListCtrlBridge::EditorEvent(QObject* editor, QEvent* event)
{
    // The caller has checked that the editor is in the map; for an unknown object this lookup
    // would add an entry with serial 0.
    const int serial = m_editors[editor];
    // Queued so that the edit does not end inside the editor's own event handling. Enter followed
    // by a loss of focus can queue two endings, and the serial check on delivery drops one whose
    // edit is already over.
    auto finish = [this, serial](bool commit) {
        QMetaObject::invokeMethod(
            this,
            [this, serial, commit] {
                if (m_list->IsEditSerial(serial))
                    m_list->OnEditorDone(commit);
            },
            Qt::QueuedConnection);
    };
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            finish(key != Qt::Key_Escape);
            // Consumed, so the editor does not act on the key itself. A loss of focus is passed on
            // instead, since the editor needs it to update its own state.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        finish(true);
    }
    return false;
}

} // namespace kez::ui
