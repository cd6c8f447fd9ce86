/*
 * Puts a tree control with the platform's handle and notification interface on top of a Qt tree
 * view. The nodes under m_root hold the real state, and the model and view only mirror it. User
 * input reaches the bridge, which calls DoExpand or ChangeSelection; these ask the owner through
 * SendNotify, change the node and then bring the view in line. m_syncing is set around the
 * control's own changes to the view, so that their echo is not taken for the user's. A
 * notification runs owner code that may delete items, so a node has to be checked against m_live
 * before it is used again.
 */
#include "gui/platform/ui/TreeCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListCtrlBridge.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/TreeCtrlModel.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <cwchar>

using kez::ui::TreeNode;

namespace kez::ui {

namespace {

// The view: rows of one height, and the item option the hit test measures with.
class TreeView : public QTreeView
{
public:
    using QTreeView::QTreeView;
    // initViewItemOption is protected in Qt; HitTest and GetItemRect need it to measure an item
    // with the same font, icon size and style the view paints with.
    void ItemOption(QStyleOptionViewItem* option) const { initViewItemOption(option); }
    // While the view makes its first row current on getting the focus without a current row.
    bool IsTakingFocus() const { return m_takingFocus; }

protected:
    // The base class picks a first current row inside its own handler, so the flag has to be set
    // before that call and cleared after it. TreeCtrlBridge::OnCurrentChanged reads it in between
    // to tell that choice from the user's.
    void focusInEvent(QFocusEvent* event) override
    {
        m_takingFocus = !currentIndex().isValid();
        QTreeView::focusInEvent(event);
        m_takingFocus = false;
    }

private:
    bool m_takingFocus = false;
};

// Gives the rows one fixed height, which the view's uniform row heights rely on, and opens the
// protected initStyleOption to the control's measuring code.
class TreeDelegate : public QStyledItemDelegate
{
public:
    TreeDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), m_rowHeight(rowHeight) {}
    // Only the width depends on the item. GetItemHeight makes use of this and asks with an empty
    // option and an invalid index.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_rowHeight);
        return size;
    }
    void Init(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

private:
    int m_rowHeight;
};

// Lays a LOGFONTW over a base font. A height or weight of 0 keeps the base's value, while the
// family is replaced in any case, so NodeData calls this only when a face name is set.
QFont FontOf(const LOGFONTW& font, const QFont& base)
{
    QFont result = base;
    result.setFamily(QString::fromWCharArray(font.lfFaceName));
    // The sign is dropped, so -12 and 12 both give 12 pixels; this takes a positive cell height as
    // if it were a character height.
    if (font.lfHeight != 0)
        result.setPixelSize(std::max<LONG>(1, font.lfHeight < 0 ? -font.lfHeight : font.lfHeight));
    if (font.lfWeight > 0)
        result.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(font.lfWeight, 100, 900)));
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    return result;
}

} // namespace

// Turns the user's clicks and keys into the control's expansion and selection, which
// the owner may refuse, and notes the end of a label edit.
class TreeCtrlBridge : public QObject
{
public:
    // The view must already have its model, because the selection model connected to here comes
    // into being with it. As a child of the view the bridge dies with the view, not with the
    // control.
    TreeCtrlBridge(CTreeCtrl* tree, QTreeView* view, TreeDelegate* delegate) : QObject(view), m_tree(tree), m_view(view)
    {
        // Mouse events arrive at the viewport and keys at the view itself, so the filter has to
        // sit on both.
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*) {
            // A commit wrote the text first; an edit still open here was dropped.
            if (m_tree && m_tree->m_editing)
                m_tree->FinishEdit(m_tree->m_editing, nullptr);
        });
    }
    // The bridge can outlive the control. With m_tree null the event filter and both connected
    // handlers do nothing.
    void Disconnect() { m_tree = nullptr; }

    // Returning true keeps the event from the view. OnDragOrClick looks first, since it has to
    // record each press, even one that the code below then uses up.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_tree)
            return false;
        if (watched == m_view->viewport() && OnDragOrClick(event))
            return true;
        if (watched == m_view->viewport() &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            UINT flags = 0;
            const QPoint pos = mouse->position().toPoint();
            HTREEITEM hit = m_tree->HitTest(CPoint(pos.x(), pos.y()), &flags);
            if (!hit)
                return false;
            TreeNode* node = m_tree->NodeOf(hit);
            // A press on the button is kept from the view, so opening or closing an item does not
            // select it.
            if (flags & TVHT_ONITEMBUTTON) {
                m_tree->DoExpand(node, !(node->state & TVIS_EXPANDED), TVC_BYMOUSE);
                return true;
            }
            if (event->type() == QEvent::MouseButtonDblClick && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) {
                // The owner hears of it first; a non-zero answer keeps the item as it is.
                QPointer<TreeCtrlBridge> self(this);
                NMHDR hdr{};
                hdr.code = NM_DBLCLK;
                const LRESULT handled = m_tree->SendNotify(hdr);
                if (!self || !m_tree)
                    return true;
                // The node is looked up again from its handle, since the owner may have deleted
                // the item while handling the double click.
                node = m_tree->NodeOf(hit);
                if (!handled && node)
                    m_tree->DoExpand(node, !(node->state & TVIS_EXPANDED), TVC_BYMOUSE);
                return true;
            }
            // Other left presses go on to the view. It changes its current row, and
            // OnCurrentChanged turns that into a selection the owner can refuse.
            return false;
        }
        if (watched == m_view && event->type() == QEvent::KeyPress)
            return OnKey(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    // A press on an item that moves far enough with its button held begins a drag of that
    // item (TVN_BEGINDRAG, or TVN_BEGINRDRAG for the right button); a release without a
    // drag is a click (NM_CLICK, NM_RCLICK), told after the view has handled it. A right
    // press leaves the selection alone. True when the view must not see the event.
    bool OnDragOrClick(QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (type == QEvent::MouseButtonPress) {
            if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
                return false;
            UINT flags = 0;
            HTREEITEM hit = m_tree->HitTest(CPoint(pos.x(), pos.y()), &flags);
            m_pressButton = mouse->button();
            m_pressPos = pos;
            // Only a press on the item's icon, label or state image can start a drag. Elsewhere
            // m_pressItem stays null, but the release still counts as a click.
            m_pressItem = (hit && (flags & TVHT_ONITEM)) ? hit : nullptr;
            m_dragStarted = false;
            return mouse->button() == Qt::RightButton;
        }
        if (type == QEvent::MouseMove) {
            if (m_pressButton == Qt::NoButton || !m_pressItem || !(mouse->buttons() & m_pressButton))
                return false;
            // The distance is the sum of both axes: with a start distance of 10, a move of 6
            // across and 4 down begins the drag.
            if (!m_dragStarted && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                // Set before the owner is told, so that moves arriving while its handler runs do
                // not announce the same drag again.
                m_dragStarted = true;
                // The item may have gone since the press.
                if (TreeNode* node = m_tree->NodeOf(m_pressItem)) {
                    NMTREEVIEWW nm;
                    nm.hdr.code = m_pressButton == Qt::RightButton ? TVN_BEGINRDRAG : TVN_BEGINDRAG;
                    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
                    nm.itemNew.hItem = m_pressItem;
                    nm.itemNew.lParam = node->data;
                    nm.itemNew.state = node->state;
                    // The owner gets the point of the press, not the present one, so it can tell
                    // where on the item the user took hold.
                    nm.ptDrag = POINT{m_pressPos.x(), m_pressPos.y()};
                    // No member is touched after this call, as the handler may have destroyed the
                    // tree.
                    m_tree->SendNotify(nm.hdr);
                }
            }
            // A drag moves its item; it does not move the selection.
            return true;
        }
        // The second press of a double click comes as MouseButtonDblClick and does not set
        // m_pressButton. Its release therefore finds NoButton here and sends no second NM_CLICK.
        if (mouse->button() != m_pressButton)
            return false;
        const bool dragged = m_dragStarted;
        const UINT code = m_pressButton == Qt::RightButton ? NM_RCLICK : NM_CLICK;
        m_pressButton = Qt::NoButton;
        m_pressItem = nullptr;
        m_dragStarted = false;
        // The view saw the left press and so must get its release. It was not shown the right
        // press, so the right release is held back as well.
        if (dragged)
            return code == NM_RCLICK;
        QPointer<TreeCtrlBridge> self(this);
        // Queued, so the handler runs from the event loop once the view is done with the release
        // and the selection is up to date. The tree may go in the meantime, hence the checks
        // inside.
        QMetaObject::invokeMethod(
            this,
            [self, code] {
                if (!self || !self->m_tree)
                    return;
                NMHDR hdr{};
                hdr.code = code;
                self->m_tree->SendNotify(hdr);
            },
            Qt::QueuedConnection);
        return code == NM_RCLICK;
    }

    // Tells the owner of the key first and then acts on the selected item. False leaves the key to
    // the view, which moves its current row for keys such as up and down.
    bool OnKey(QKeyEvent* key)
    {
        // During a label edit the keys belong to the editor and must not expand items or move the
        // selection.
        if (m_tree->m_editing)
            return false;
        // Keys for which VirtualKeyOf gives 0 are not announced to the owner but are still handled
        // below.
        if (const unsigned vkey = ListCtrlBridge::VirtualKeyOf(key->key())) {
            NMTVKEYDOWN nm;
            nm.hdr.code = TVN_KEYDOWN;
            nm.wVKey = static_cast<WORD>(vkey);
            QPointer<TreeCtrlBridge> self(this);
            m_tree->SendNotify(nm.hdr);
            // The owner may have emptied or destroyed the tree.
            if (!self || !m_tree)
                return true;
        }
        // Read after the notification, since the handler may have changed the selection.
        TreeNode* node = m_tree->m_selected;
        if (!node)
            return false;
        const bool open = (node->state & TVIS_EXPANDED) != 0;
        switch (key->key()) {
        case Qt::Key_Plus:
            m_tree->DoExpand(node, true, TVC_BYKEYBOARD);
            return true;
        case Qt::Key_Minus:
            m_tree->DoExpand(node, false, TVC_BYKEYBOARD);
            return true;
        // Right opens a closed item first and steps to the first child on the next press. On an
        // item without children nothing happens, but the key is still used up so that the view
        // does not act on it.
        case Qt::Key_Right:
            if (!open && node->HasChildrenShown())
                m_tree->DoExpand(node, true, TVC_BYKEYBOARD);
            else if (open && !node->children.empty())
                m_tree->ChangeSelection(node->children.front().get(), TVC_BYKEYBOARD);
            return true;
        case Qt::Key_Left:
            if (open)
                m_tree->DoExpand(node, false, TVC_BYKEYBOARD);
            else if (node->parent && node->parent != m_tree->m_root.get())
                m_tree->ChangeSelection(node->parent, TVC_BYKEYBOARD);
            return true;
        case Qt::Key_F2:
            if (m_tree->GetStyle() & TVS_EDITLABELS)
                m_tree->EditLabel(reinterpret_cast<HTREEITEM>(node));
            return true;
        default:
            return false;
        }
    }

    // Runs when the view's current row changes, by click or by key. Changes the control makes
    // itself under m_syncing are skipped, as they would ask the owner a second time.
    void OnCurrentChanged(const QModelIndex& current)
    {
        if (!m_tree || m_tree->m_syncing)
            return;
        TreeNode* node = TreeCtrlModel::NodeOf(current);
        if (node == m_tree->m_selected)
            return;
        // A tree that gets the focus selects nothing by itself: the view's own choice of a
        // current row is taken back.
        if (auto* view = dynamic_cast<TreeView*>(m_view); view && view->IsTakingFocus() && !m_tree->m_selected) {
            m_tree->m_syncing = true;
            m_view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            m_tree->m_syncing = false;
            return;
        }
        if (!m_tree->ChangeSelection(node, TVC_BYMOUSE)) {
            // Refused: the view goes back to the control's selection.
            m_tree->m_syncing = true;
            // m_syncing is set around this so that putting the old row back does not come in again
            // as a new choice.
            m_view->selectionModel()->setCurrentIndex(m_tree->m_model->IndexOf(m_tree->m_selected),
                                                      QItemSelectionModel::ClearAndSelect);
            m_tree->m_syncing = false;
        }
    }

    CTreeCtrl* m_tree;
    QTreeView* m_view;
    // NoButton means that no press is waiting for its release.
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QPoint m_pressPos;
    // Kept as a handle, not as a node, because the item can be deleted between press and drag;
    // NodeOf decides whether it still exists.
    HTREEITEM m_pressItem = nullptr;
    bool m_dragStarted = false;
};

} // namespace kez::ui

// The root is a hidden node that only holds the top-level items. It is not entered in m_live, so
// NodeOf does not find it and GetCount leaves it out.
CTreeCtrl::CTreeCtrl() : m_root(std::make_unique<TreeNode>())
{
    m_root->state = TVIS_EXPANDED;
}

// The window is destroyed here, while the nodes still exist, because WM_DESTROY reports each item
// to the owner. Detach may already have run on WM_NCDESTROY; its checks make a second call
// harmless.
CTreeCtrl::~CTreeCtrl()
{
    if (m_hWnd)
        DestroyWindow();
    Detach();
}

// Builds view, delegate, model and bridge, with the view as parent of the other three so that they
// go with it. The model comes before the bridge, which connects to the selection model, and m_view
// is set before ApplyStyle, which does nothing without it.
QWidget* CTreeCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    m_treeStyle = cs.style;
    auto* view = new kez::ui::TreeView(parentWidget);
    // Four pixels of air around the text and at least 18 in all: a font 16 high gives rows of 20,
    // one 12 high gives 18 instead of 16.
    const int rowHeight = std::max(18, view->fontMetrics().height() + 4);
    auto* delegate = new kez::ui::TreeDelegate(rowHeight, view);
    auto* model = new kez::ui::TreeCtrlModel(this, m_root.get(), view);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setHeaderHidden(true);
    view->header()->setStretchLastSection(true);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt starts no edit by itself. Edits begin through EditLabel, which asks the owner first.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Expansion goes through the control, so the owner can refuse it.
    view->setItemsExpandable(false);
    view->setExpandsOnDoubleClick(false);
    view->setAnimated(false);
    // Scrolling during drags is the owner's (the tree's drop targets do it).
    view->setAutoScroll(false);
    view->setDragEnabled(false);
    // One step of the scroll bar is one row in this mode; ScrollLines and GetScrollRow depend on
    // it.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setIconSize(QSize(16, 16));
    m_view = view;
    m_model = model;
    m_bridge = new kez::ui::TreeCtrlBridge(this, view, delegate);
    m_bridgeObject = m_bridge;
    ApplyStyle();
    return view;
}

// Cuts the ties in both directions. Afterwards the control still works on its nodes, and the code
// that needs m_view or m_model finds null and leaves the screen out.
void CTreeCtrl::Detach()
{
    if (m_bridgeObject)
        m_bridge->Disconnect();
    m_bridge = nullptr;
    m_bridgeObject = nullptr;
    if (m_model)
        m_model->Detach();
    m_model = nullptr;
    m_view = nullptr;
}

// Handles scroll requests and the two stages of destruction; other messages go to CWnd.
LRESULT CTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL:
        ScrollLines(static_cast<int>(LOWORD(wParam)));
        return 0;
    case WM_DESTROY: {
        // Every item goes with the window, and its owner hears of each.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // WM_DESTROY comes before WM_NCDESTROY, so the view and model are still attached while the
        // items are removed.
        DeleteItem(TVI_ROOT);
        return result;
    }
    case WM_NCDESTROY: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        Detach();
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// FALSE means not handled here, and SendNotify goes on to the parent. With TRUE it would stop and
// return the value left in the second argument.
BOOL CTreeCtrl::OnReflectedNotify(NMHDR*, LRESULT*)
{
    return FALSE;
}

// The way by which the control's notifications go out; callers set only the code, the sender is
// filled in here. The call is synchronous. Without a parent it answers 0, which DoExpand,
// ChangeSelection and BeginEdit take as consent.
LRESULT CTreeCtrl::SendNotify(NMHDR& hdr)
{
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    LRESULT result = 0;
    if (OnReflectedNotify(&hdr, &result))
        return result;
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    if (parent->GetSafeHwnd() && m_hWnd)
        return ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    // While the windows are being destroyed their handles are gone, but the owner still
    // hears of each item that goes with them.
    return parent->WindowProc(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// A handle is the address of its node. Null stays null, so GetNextItem can pass m_selected or
// m_dropHilite without a check.
HTREEITEM CTreeCtrl::HandleOf(const TreeNode* node)
{
    return reinterpret_cast<HTREEITEM>(const_cast<TreeNode*>(node));
}

// The address is only looked up in m_live and not followed, so a handle of a deleted item, null or
// TVI_ROOT gives null without touching memory.
TreeNode* CTreeCtrl::NodeOf(HTREEITEM hItem) const
{
    auto* node = reinterpret_cast<TreeNode*>(hItem);
    return m_live.count(node) ? node : nullptr;
}

// Null and TVI_ROOT both stand for the top level here. DeleteItem differs: it refuses null, so
// that an empty handle does not clear the whole tree.
TreeNode* CTreeCtrl::ParentOf(HTREEITEM hParent) const
{
    if (!hParent || hParent == TVI_ROOT)
        return m_root.get();
    return NodeOf(hParent);
}

// Creates the node, links it under its parent between the model's begin and end calls, and enters
// it in m_live. Returns null if the parent handle is no longer alive.
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCTW* pInsert)
{
    if (!pInsert)
        return nullptr;
    TreeNode* parent = ParentOf(pInsert->hParent);
    if (!parent)
        return nullptr;
    auto& siblings = parent->children;
    size_t position = siblings.size();
    const HTREEITEM after = pInsert->hInsertAfter;
    const TVITEMW& item = pInsert->item;
    const std::wstring text = (item.mask & TVIF_TEXT) && item.pszText ? std::wstring(item.pszText) : std::wstring();
    if (after == TVI_FIRST) {
        position = 0;
    } else if (after == TVI_SORT) {
        // The walk stops at the first sibling with a greater text, so it relies on siblings
        // already in order. Equal texts stay in front: inserting "B" into "A", "B", "C" gives
        // position 2. The comparison goes by character code, so "b" comes after "C".
        position = 0;
        while (position < siblings.size() && siblings[position]->text <= text)
            ++position;
    } else if (after && after != TVI_LAST) {
        const TreeNode* afterNode = NodeOf(after);
        // An insertion place that is not a child of the parent appends, as on the platform.
        for (size_t i = 0; afterNode && i < siblings.size(); ++i)
            if (siblings[i].get() == afterNode)
                position = i + 1;
    }
    auto node = std::make_unique<TreeNode>();
    node->parent = parent;
    node->text = text;
    if (item.mask & TVIF_IMAGE)
        node->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM)
        node->data = item.lParam;
    // Any non-zero value, a negative one too, is stored as 1: show an expand button even though no
    // child exists yet.
    if (item.mask & TVIF_CHILDREN)
        node->childrenHint = item.cChildren != 0 ? 1 : 0;
    // The selected and drop highlight bits are left out because m_selected and m_dropHilite must
    // agree with them; a bit set here alone would mark an item those pointers do not know.
    const UINT stateMask = (item.mask & TVIF_STATE) ? item.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED) : 0;
    node->state = item.state & stateMask;
    // Taken now because the unique_ptr is moved into the parent's list below.
    TreeNode* raw = node.get();
    const bool wasEmpty = siblings.empty();
    // Qt wants the insertion announced before the list changes and closed after it; otherwise the
    // view's rows and the nodes would not match.
    if (m_model)
        m_model->BeginInsert(parent, static_cast<int>(position));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
    raw->SetRowHint(position);
    m_live.insert(raw);
    if (m_model) {
        m_model->EndInsert();
        // With its first child the parent may gain an expand button, so its row is drawn anew.
        if (wasEmpty && parent != m_root.get())
            m_model->Changed(parent);
        // The parent can carry TVIS_EXPANDED from a time when it had no children. The view is told
        // again now that there is something to open.
        if (m_view && (parent->state & TVIS_EXPANDED) && parent != m_root.get()) {
            m_syncing = true;
            m_view->setExpanded(m_model->IndexOf(parent), true);
            m_syncing = false;
        }
    }
    return HandleOf(raw);
}

// The const_cast does no harm because the insert only copies from the text. A null text gives an
// item with empty text.
HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW insert;
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(lpszItem);
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW insert;
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPWSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    return InsertItem(&insert);
}

// Reports a subtree from the bottom up: for A with children A1 and A2 the owner hears of A1, A2
// and then A. The nodes are still whole at this point, so the handler can read the item and its
// data. The hidden root is not reported.
void CTreeCtrl::NotifyDeletion(TreeNode* node)
{
    for (auto& child : node->children)
        NotifyDeletion(child.get());
    if (node == m_root.get())
        return;
    NMTREEVIEWW nm;
    nm.hdr.code = TVN_DELETEITEM;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = HandleOf(node);
    nm.itemOld.lParam = node->data;
    SendNotify(nm.hdr);
}

// Takes a subtree out of m_live and clears each member that points into it. It must run before the
// nodes are freed. A lost selection is dropped silently, without TVN_SELCHANGED.
void CTreeCtrl::Forget(TreeNode* node)
{
    for (auto& child : node->children)
        Forget(child.get());
    m_live.erase(node);
    if (m_selected == node)
        m_selected = nullptr;
    if (m_dropHilite == node)
        m_dropHilite = nullptr;
    if (m_editing == node)
        m_editing = nullptr;
    if (m_insertMark == HandleOf(node))
        m_insertMark = nullptr;
}

// Works in a fixed order: end an open edit, tell the owner while the nodes exist, then forget and
// free them inside the model's calls. Null is refused and TVI_ROOT empties the tree, leaving the
// hidden root in place.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    TreeNode* node = (hItem == TVI_ROOT || hItem == nullptr) ? (hItem ? m_root.get() : nullptr) : NodeOf(hItem);
    if (!node)
        return FALSE;
    if (m_editing)
        EndEditLabelNow(TRUE);
    NotifyDeletion(node);
    // The handlers may have deleted items themselves.
    if (node != m_root.get() && !m_live.count(node))
        return TRUE;
    // Removing rows makes the view choose another current row by itself. Without the flag
    // OnCurrentChanged would report that as a selection by the user.
    m_syncing = true;
    if (node == m_root.get()) {
        if (m_model)
            m_model->BeginReset();
        for (auto& child : node->children)
            Forget(child.get());
        node->children.clear();
        if (m_model)
            m_model->EndReset();
    } else {
        TreeNode* parent = node->parent;
        // Worked out only after the notifications, since their handlers may have removed siblings
        // and shifted the row.
        const int row = node->Row();
        if (m_model)
            m_model->BeginRemove(parent, row);
        Forget(node);
        // Frees the node and its whole subtree; neither may be used from here on.
        parent->children.erase(parent->children.begin() + row);
        if (m_model) {
            m_model->EndRemove();
            if (parent->children.empty())
                m_model->Changed(parent);
        }
    }
    if (m_view) {
        // Undoes the view's own choice of a current row: back to m_selected if it survived,
        // otherwise to nothing.
        const QModelIndex selected = m_model->IndexOf(m_selected);
        m_view->selectionModel()->setCurrentIndex(selected, selected.isValid() ? QItemSelectionModel::ClearAndSelect
                                                                               : QItemSelectionModel::Clear);
    }
    m_syncing = false;
    return TRUE;
}

// Orders the direct children only, not deeper levels. The callback gets the data values of two
// items and the caller's lParam; a negative answer puts the first in front of the second.
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort)
{
    if (!pSort || !pSort->lpfnCompare)
        return FALSE;
    TreeNode* parent = ParentOf(pSort->hParent);
    if (!parent)
        return FALSE;
    auto less = [pSort](const TreeNode& a, const TreeNode& b) {
        return pSort->lpfnCompare(a.data, b.data, pSort->lParam) < 0;
    };
    if (m_model) {
        m_model->SortChildren(parent, less);
    } else {
        std::stable_sort(
            parent->children.begin(), parent->children.end(),
            [&less](const std::unique_ptr<TreeNode>& a, const std::unique_ptr<TreeNode>& b) { return less(*a, *b); });
    }
    return TRUE;
}

// Counts the items at each depth, under closed parents too.
UINT CTreeCtrl::GetCount() const
{
    return static_cast<UINT>(m_live.size());
}

// True when each ancestor below the hidden root is expanded. An item scrolled out of the viewport
// still counts, and null gives false.
bool CTreeCtrl::Displayed(const TreeNode* node) const
{
    for (const TreeNode* up = node ? node->parent : nullptr; up && up != m_root.get(); up = up->parent)
        if (!(up->state & TVIS_EXPANDED))
            return false;
    return node != nullptr;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    const TreeNode* node = nullptr;
    // These codes ask about the control as a whole, so hItem is ignored and may be null. For the
    // others it must name a live item, except that TVI_ROOT is accepted together with TVGN_CHILD.
    if (nCode == TVGN_ROOT || nCode == TVGN_CARET || nCode == TVGN_DROPHILITE || nCode == TVGN_FIRSTVISIBLE ||
        nCode == TVGN_LASTVISIBLE) {
        node = nullptr;
    } else if (hItem == TVI_ROOT && nCode == TVGN_CHILD) {
        node = m_root.get();
    } else {
        node = NodeOf(hItem);
        if (!node)
            return nullptr;
    }
    switch (nCode) {
    case TVGN_ROOT:
        return m_root->children.empty() ? nullptr : HandleOf(m_root->children.front().get());
    case TVGN_CHILD:
        return node->children.empty() ? nullptr : HandleOf(node->children.front().get());
    case TVGN_PARENT:
        // The hidden root is not handed out; a top-level item has no parent for the caller.
        return node->parent == m_root.get() ? nullptr : HandleOf(node->parent);
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const auto& siblings = node->parent->children;
        // Before the first or after the last sibling the row leaves the range, for example -1 for
        // the first one's predecessor, and the answer is null.
        const int row = node->Row() + (nCode == TVGN_NEXT ? 1 : -1);
        return row < 0 || row >= static_cast<int>(siblings.size()) ? nullptr
                                                                   : HandleOf(siblings[static_cast<size_t>(row)].get());
    }
    case TVGN_CARET:
        return HandleOf(m_selected);
    case TVGN_DROPHILITE:
        return HandleOf(m_dropHilite);
    case TVGN_FIRSTVISIBLE: {
        if (!m_view)
            return GetNextItem(nullptr, TVGN_ROOT);
        return HandleOf(kez::ui::TreeCtrlModel::NodeOf(m_view->indexAt(QPoint(0, 0))));
    }
    case TVGN_LASTVISIBLE: {
        // Follows the last child down through open items. The result is the last row one could
        // scroll to, not the last one now in the viewport.
        const TreeNode* last = m_root.get();
        while (!last->children.empty() && (last == m_root.get() || (last->state & TVIS_EXPANDED)))
            last = last->children.back().get();
        return last == m_root.get() ? nullptr : HandleOf(last);
    }
    case TVGN_NEXTVISIBLE: {
        if (!Displayed(node))
            return nullptr;
        if ((node->state & TVIS_EXPANDED) && !node->children.empty())
            return HandleOf(node->children.front().get());
        // Climbs until some level has a following sibling. With A open over A1 and A2, and B after
        // A, the step from A2 finds no sibling, goes up to A and returns B.
        for (const TreeNode* up = node; up && up != m_root.get(); up = up->parent) {
            const int row = up->Row() + 1;
            if (row < static_cast<int>(up->parent->children.size()))
                return HandleOf(up->parent->children[static_cast<size_t>(row)].get());
        }
        return nullptr;
    }
    case TVGN_PREVIOUSVISIBLE: {
        if (!Displayed(node))
            return nullptr;
        const int row = node->Row();
        if (row == 0)
            return node->parent == m_root.get() ? nullptr : HandleOf(node->parent);
        // The row above is the deepest last item of the open previous sibling: with A open over A1
        // and A2, the item before B is A2, not A.
        const TreeNode* prev = node->parent->children[static_cast<size_t>(row - 1)].get();
        while ((prev->state & TVIS_EXPANDED) && !prev->children.empty())
            prev = prev->children.back().get();
        return HandleOf(prev);
    }
    default:
        return nullptr;
    }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    const TreeNode* node = NodeOf(hItem);
    return node && node->HasChildrenShown() ? TRUE : FALSE;
}

// Writes only the fields named in the mask. cchTextMax counts the closing zero, so "Folder" with
// room for 4 becomes "Fol". Of the state only the bits in the caller's stateMask are returned.
void CTreeCtrl::FillItem(const TreeNode* node, TVITEMW& item, UINT mask) const
{
    if ((mask & TVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const size_t count = std::min(node->text.size(), static_cast<size_t>(item.cchTextMax - 1));
        std::wmemcpy(item.pszText, node->text.data(), count);
        item.pszText[count] = L'\0';
    }
    if (mask & TVIF_IMAGE)
        item.iImage = node->image;
    if (mask & TVIF_SELECTEDIMAGE)
        item.iSelectedImage = node->selectedImage;
    if (mask & TVIF_PARAM)
        item.lParam = node->data;
    if (mask & TVIF_CHILDREN)
        item.cChildren = node->HasChildrenShown() ? 1 : 0;
    if (mask & TVIF_STATE)
        item.state = node->state & item.stateMask;
}

BOOL CTreeCtrl::GetItem(TVITEMW* pItem) const
{
    const TreeNode* node = pItem ? NodeOf(pItem->hItem) : nullptr;
    if (!node)
        return FALSE;
    FillItem(node, *pItem, pItem->mask);
    return TRUE;
}

// Copies only the fields named in the mask; a null text leaves the old one. The state comes last,
// as it may send notifications.
BOOL CTreeCtrl::SetItem(const TVITEMW* pItem)
{
    TreeNode* node = pItem ? NodeOf(pItem->hItem) : nullptr;
    if (!node)
        return FALSE;
    if ((pItem->mask & TVIF_TEXT) && pItem->pszText)
        node->text = pItem->pszText;
    if (pItem->mask & TVIF_IMAGE)
        node->image = pItem->iImage;
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = pItem->iSelectedImage;
    if (pItem->mask & TVIF_PARAM)
        node->data = pItem->lParam;
    if (pItem->mask & TVIF_CHILDREN) {
        const bool before = node->HasChildrenShown();
        node->childrenHint = pItem->cChildren != 0 ? 1 : 0;
        // The view learns of a new expand button by a change of the rows.
        if (m_model && before != node->HasChildrenShown()) {
            emit m_model->layoutAboutToBeChanged();
            emit m_model->layoutChanged();
        }
    }
    // SetItemState announces the change to the model itself, so returning here does not lose the
    // redraw of the fields set above.
    if (pItem->mask & TVIF_STATE)
        return SetItemState(pItem->hItem, pItem->state, pItem->stateMask);
    if (m_model)
        m_model->Changed(node);
    return TRUE;
}

std::wstring CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    const TreeNode* node = NodeOf(hItem);
    return node ? node->text : std::wstring();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCWSTR lpszItem)
{
    TVITEMW item;
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    // SetItem skips a null text, so null is turned into an empty string here and clears the label.
    item.pszText = const_cast<LPWSTR>(lpszItem ? lpszItem : L"");
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    const TreeNode* node = NodeOf(hItem);
    return node ? static_cast<DWORD_PTR>(node->data) : 0;
}

// The model is not told, because the data value has no part in how the row is drawn.
BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TreeNode* node = NodeOf(hItem);
    if (!node)
        return FALSE;
    node->data = static_cast<LPARAM>(dwData);
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    const TreeNode* node = NodeOf(hItem);
    if (!node)
        return FALSE;
    nImage = node->image;
    nSelectedImage = node->selectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    TVITEMW item;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    const TreeNode* node = NodeOf(hItem);
    return node ? node->state & nStateMask : 0;
}

// Selection, drop highlight and expansion have effects beyond the node and go their own ways; the
// remaining bits are copied straight into the state.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TreeNode* node = NodeOf(hItem);
    if (!node)
        return FALSE;
    // The owner may refuse the selection. Taking the bit away acts only if this item is the
    // selected one, so it cannot clear another item's selection.
    if (nStateMask & TVIS_SELECTED) {
        if (nState & TVIS_SELECTED)
            SelectItem(hItem);
        else if (m_selected == node)
            SelectItem(nullptr);
    }
    if (nStateMask & TVIS_DROPHILITED) {
        if (nState & TVIS_DROPHILITED)
            SelectDropTarget(hItem);
        else if (m_dropHilite == node)
            SelectDropTarget(nullptr);
    }
    if (nStateMask & TVIS_EXPANDED) {
        // Without notifications, as on the platform.
        const bool expand = (nState & TVIS_EXPANDED) != 0;
        if (expand != ((node->state & TVIS_EXPANDED) != 0)) {
            node->state = (node->state & ~TVIS_EXPANDED) | (expand ? TVIS_EXPANDED : 0u);
            if (m_view) {
                m_syncing = true;
                m_view->setExpanded(m_model->IndexOf(node), expand);
                m_syncing = false;
            }
        }
    }
    // The three bits handled above are taken out of the mask, so a refused selection does not slip
    // in here. A mask of TVIS_BOLD and TVIS_EXPANDED leaves TVIS_BOLD.
    const UINT plain = nStateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED | TVIS_EXPANDED);
    node->state = (node->state & ~plain) | (nState & plain);
    if (m_model)
        m_model->Changed(node);
    return TRUE;
}

// The state image index sits in the bits from 12 up: 0x2000 gives 2, which is checked. The partly
// checked index 3 counts as FALSE.
BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    return ((GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2) ? TRUE : FALSE;
}

// Image 1 is the empty box and 2 the checked one, so the state bits become 0x1000 or 0x2000. Index
// 0 would mean no state image.
BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

// CLR_NONE or CLR_DEFAULT gives the item the view's own text colour again, see NodeData.
BOOL CTreeCtrl::SetItemTextColor(HTREEITEM hItem, COLORREF cr)
{
    TreeNode* node = NodeOf(hItem);
    if (!node)
        return FALSE;
    node->textColor = cr;
    if (m_model)
        m_model->Changed(node);
    return TRUE;
}

// Null stores an empty LOGFONTW. NodeData takes a missing face name as no font of its own, so the
// item returns to the view's font.
BOOL CTreeCtrl::SetItemFont(HTREEITEM hItem, const LOGFONTW* pFont)
{
    TreeNode* node = NodeOf(hItem);
    if (!node)
        return FALSE;
    node->font = pFont ? *pFont : LOGFONTW();
    if (m_model)
        m_model->Changed(node);
    return TRUE;
}

// Opens or closes an item for mouse, keyboard and program alike: ask with TVN_ITEMEXPANDING,
// change the node and the view, then report TVN_ITEMEXPANDED. FALSE means nothing changed, be it
// already in that state, without children to show, refused or deleted by the handler.
BOOL CTreeCtrl::DoExpand(TreeNode* node, bool expand, UINT action)
{
    if (!node || node == m_root.get())
        return FALSE;
    const bool open = (node->state & TVIS_EXPANDED) != 0;
    if (open == expand)
        return FALSE;
    // Nothing to open: no button, or no children and none announced.
    if (expand && !node->HasChildrenShown())
        return FALSE;
    NMTREEVIEWW nm;
    nm.hdr.code = TVN_ITEMEXPANDING;
    nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    nm.itemNew.hItem = HandleOf(node);
    nm.itemNew.lParam = node->data;
    nm.itemNew.state = node->state;
    // nm.action already tells opening from closing, so the cause, TVC_BYMOUSE and the like,
    // travels in ptDrag.x.
    nm.ptDrag.x = static_cast<LONG>(action);
    if (SendNotify(nm.hdr) != 0)
        return FALSE;
    // The handler may have deleted the item or filled it.
    if (!m_live.count(node))
        return FALSE;
    // An owner that fills items on demand inserts the children during the notification above,
    // before this bit is set. TVIS_EXPANDEDONCE stays when the item is closed again.
    node->state = (node->state & ~TVIS_EXPANDED) | (expand ? TVIS_EXPANDED | TVIS_EXPANDEDONCE : 0u);
    if (m_view) {
        m_syncing = true;
        m_view->setExpanded(m_model->IndexOf(node), expand);
        // Collapsing over the selection moves it to the collapsed item.
        if (!expand && m_selected && m_selected != node) {
            for (const TreeNode* up = m_selected->parent; up; up = up->parent)
                if (up == node) {
                    // ChangeSelection handles the flag itself and asks the owner as for any other
                    // change. If the owner refuses, the selection stays on the now hidden item.
                    m_syncing = false;
                    ChangeSelection(node, TVC_UNKNOWN);
                    m_syncing = true;
                    break;
                }
        }
        m_syncing = false;
    }
    nm.hdr.code = TVN_ITEMEXPANDED;
    nm.itemNew.state = node->state;
    SendNotify(nm.hdr);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    TreeNode* node = NodeOf(hItem);
    if (!node)
        return FALSE;
    // The low two bits hold the action; higher flags such as TVE_COLLAPSERESET are dropped, so
    // that code closes the item but keeps its children.
    switch (nCode & 0x3) {
    case TVE_EXPAND:
        return DoExpand(node, true, TVC_UNKNOWN);
    case TVE_COLLAPSE:
        return DoExpand(node, false, TVC_UNKNOWN);
    case TVE_TOGGLE:
        return DoExpand(node, !(node->state & TVIS_EXPANDED), TVC_UNKNOWN);
    default:
        return FALSE;
    }
}

// Moves the selection for mouse, keyboard and program alike; a null node clears it. True means the
// selection now is the wanted one, also when it already was and nothing was sent. False means the
// owner refused or deleted the item.
bool CTreeCtrl::ChangeSelection(TreeNode* node, UINT action)
{
    if (node == m_selected)
        return true;
    NMTREEVIEWW nm;
    nm.hdr.code = TVN_SELCHANGING;
    nm.action = action;
    nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    nm.itemOld.hItem = HandleOf(m_selected);
    nm.itemOld.lParam = m_selected ? m_selected->data : 0;
    nm.itemNew.hItem = HandleOf(node);
    nm.itemNew.lParam = node ? node->data : 0;
    if (SendNotify(nm.hdr) != 0)
        return false;
    if (node && !m_live.count(node))
        return false;
    // Read after the notification rather than before it, as the handler may have deleted the old
    // item, and Forget then set m_selected to null.
    TreeNode* old = m_selected;
    if (old)
        old->state &= ~TVIS_SELECTED;
    m_selected = node;
    if (node) {
        node->state |= TVIS_SELECTED;
        // Opens the closed ancestors so that the selected item can be seen. Each opening asks the
        // owner, who may refuse it.
        for (TreeNode* up = node->parent; up && up != m_root.get(); up = up->parent)
            if (!(up->state & TVIS_EXPANDED))
                DoExpand(up, true, TVC_UNKNOWN);
    }
    if (m_view) {
        m_syncing = true;
        const QModelIndex index = m_model->IndexOf(node);
        m_view->selectionModel()->setCurrentIndex(index, index.isValid() ? QItemSelectionModel::ClearAndSelect
                                                                         : QItemSelectionModel::Clear);
        if (index.isValid())
            m_view->scrollTo(index);
        m_syncing = false;
    }
    if (old && m_model)
        m_model->Changed(old);
    if (node && m_model)
        m_model->Changed(node);
    nm.hdr.code = TVN_SELCHANGED;
    SendNotify(nm.hdr);
    return true;
}

// Null clears the selection on purpose; a handle that is no longer alive is refused, so it does
// not clear the selection by accident.
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    TreeNode* node = hItem ? NodeOf(hItem) : nullptr;
    if (hItem && !node)
        return FALSE;
    return ChangeSelection(node, TVC_UNKNOWN) ? TRUE : FALSE;
}

// The drop highlight is independent of the selection and sends no notification. One item has it at
// a time, so the old one loses its bit first, and both rows are redrawn.
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    TreeNode* node = hItem ? NodeOf(hItem) : nullptr;
    if (hItem && !node)
        return FALSE;
    TreeNode* old = m_dropHilite;
    if (old)
        old->state &= ~TVIS_DROPHILITED;
    m_dropHilite = node;
    if (node)
        node->state |= TVIS_DROPHILITED;
    if (m_model) {
        if (old)
            m_model->Changed(old);
        if (node)
            m_model->Changed(node);
    }
    return TRUE;
}

// Null removes the mark. A handle that is no longer alive is refused and the old mark stays;
// Forget clears the mark when its item goes.
BOOL CTreeCtrl::SetInsertMark(HTREEITEM hItem, BOOL)
{
    if (hItem && !NodeOf(hItem))
        return FALSE;
    m_insertMark = hItem;
    return TRUE;
}

// Opens closed ancestors from the nearest outward, telling the owner of each, and then scrolls as
// little as needed.
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    TreeNode* node = NodeOf(hItem);
    if (!node)
        return FALSE;
    for (TreeNode* up = node->parent; up && up != m_root.get(); up = up->parent)
        if (!(up->state & TVIS_EXPANDED))
            DoExpand(up, true, TVC_UNKNOWN);
    if (m_view)
        m_view->scrollTo(m_model->IndexOf(node));
    return TRUE;
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem)
{
    TreeNode* node = NodeOf(hItem);
    if (!node || !m_view)
        return FALSE;
    // The ancestors must be open before the view can place the row at the top.
    EnsureVisible(hItem);
    m_view->scrollTo(m_model->IndexOf(node), QAbstractItemView::PositionAtTop);
    return TRUE;
}

// Asks the owner whether the label may be edited; a non-zero answer or a deleted item stops it.
// The text is passed in place, and its length includes the closing zero, so "Name" gives 5.
bool CTreeCtrl::BeginEdit(TreeNode* node)
{
    NMTVDISPINFOW info;
    info.hdr.code = TVN_BEGINLABELEDIT;
    info.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT | TVIF_STATE;
    info.item.hItem = HandleOf(node);
    info.item.lParam = node->data;
    info.item.state = node->state;
    info.item.pszText = node->text.data();
    info.item.cchTextMax = static_cast<int>(node->text.size()) + 1;
    return SendNotify(info.hdr) == 0 && m_live.count(node);
}

// Needs a view and TVS_EDITLABELS. An edit still open is cancelled first, since m_editing can hold
// only one item.
BOOL CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    TreeNode* node = NodeOf(hItem);
    if (!node || !m_view || !(m_treeStyle & TVS_EDITLABELS))
        return FALSE;
    if (m_editing)
        EndEditLabelNow(TRUE);
    if (!BeginEdit(node))
        return FALSE;
    EnsureVisible(hItem);
    // Set before the editor opens, because SetNodeData takes a text only for the item in
    // m_editing.
    m_editing = node;
    m_view->edit(m_model->IndexOf(node));
    return TRUE;
}

// Closes the open editor, keeping its text unless fCancelWithoutSave is set. Returns FALSE if no
// edit is running.
BOOL CTreeCtrl::EndEditLabelNow(BOOL fCancelWithoutSave)
{
    if (!m_editing || !m_view)
        return FALSE;
    QWidget* editor = m_view->indexWidget(m_model->IndexOf(m_editing));
    // commitData and closeEditor are protected slots of the view, so they are called by name. The
    // commit comes back through the model to SetNodeData, which ends the edit with the text.
    if (editor && !fCancelWithoutSave)
        QMetaObject::invokeMethod(m_view.data(), "commitData", Q_ARG(QWidget*, editor));
    if (editor)
        QMetaObject::invokeMethod(m_view.data(), "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    // Still set when the edit was cancelled or had no editor; a committed one has already cleared
    // it, so the owner hears of the end once.
    if (m_editing)
        FinishEdit(m_editing, nullptr);
    return TRUE;
}

// Ends the edit and tells the owner; a null text means it was cancelled. Unlike at the beginning,
// the owner must answer non-zero for the new text to be kept.
void CTreeCtrl::FinishEdit(TreeNode* node, const std::wstring* text)
{
    // Cleared before the owner is told, so that closing the editor or deleting an item from the
    // handler does not end the same edit twice.
    m_editing = nullptr;
    // The owner gets a writable copy, and what stands in it after the call becomes the label.
    std::wstring buffer = text ? *text : std::wstring();
    NMTVDISPINFOW info;
    info.hdr.code = TVN_ENDLABELEDIT;
    info.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
    info.item.hItem = HandleOf(node);
    info.item.lParam = node->data;
    info.item.pszText = text ? buffer.data() : nullptr;
    info.item.cchTextMax = text ? static_cast<int>(buffer.size()) + 1 : 0;
    const LRESULT keep = SendNotify(info.hdr);
    if (text && keep != 0 && m_live.count(node)) {
        node->text = buffer;
        if (m_model)
            m_model->Changed(node);
    }
}

// Answers the model's questions on how a row looks. An empty QVariant leaves that part to the
// view's default.
QVariant CTreeCtrl::NodeData(const TreeNode* node, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdWString(node->text);
    case Qt::DecorationRole: {
        if (!m_images)
            return QVariant();
        const int image = (node->state & TVIS_SELECTED) ? node->selectedImage : node->image;
        QPixmap pixmap = m_images->GetImage(image);
        if (pixmap.isNull())
            return QVariant();
        // The overlay the item's state names is drawn over its image.
        if (const UINT overlay = (node->state & TVIS_OVERLAYMASK) >> 8; overlay != 0) {
            const QPixmap over = m_images->GetImage(m_images->GetOverlayImage(static_cast<int>(overlay)));
            if (!over.isNull()) {
                QPainter painter(&pixmap);
                painter.drawPixmap(0, 0, over);
            }
        }
        return QVariant(pixmap);
    }
    case Qt::CheckStateRole:
        // Without the style no check state is given, so no box is drawn and HitTest finds no check
        // indicator either.
        if (!(m_treeStyle & TVS_CHECKBOXES))
            return QVariant();
        switch ((node->state & TVIS_STATEIMAGEMASK) >> 12) {
        case 2:
            return Qt::Checked;
        case 3:
            // The partly checked state image of an owner's four-image list.
            return Qt::PartiallyChecked;
        // Takes in index 0, an item whose state image was not set yet.
        default:
            return Qt::Unchecked;
        }
    case Qt::FontRole: {
        const bool bold = (node->state & TVIS_BOLD) != 0;
        if (!bold && node->font.lfFaceName[0] == 0)
            return QVariant();
        QFont font = m_view ? m_view->font() : QApplication::font();
        if (node->font.lfFaceName[0] != 0)
            font = kez::ui::FontOf(node->font, font);
        if (bold)
            font.setBold(true);
        return font;
    }
    case Qt::ForegroundRole:
        // The highlight colour goes before the item's own colour, to stay readable on the
        // highlight background given below.
        if (node->state & TVIS_DROPHILITED)
            return QApplication::palette().highlightedText();
        if (node->textColor == CLR_NONE || node->textColor == CLR_DEFAULT)
            return QVariant();
        return QBrush(ToQColor(node->textColor));
    case Qt::BackgroundRole:
        if (node->state & TVIS_DROPHILITED)
            return QApplication::palette().highlight();
        return QVariant();
    default:
        return QVariant();
    }
}

// Takes in what the user changed in the view, a finished label edit or a toggled box. Text for an
// item that is not being edited is turned down.
bool CTreeCtrl::SetNodeData(TreeNode* node, const QVariant& value, int role)
{
    if (role == Qt::EditRole && m_editing == node) {
        const std::wstring text = value.toString().toStdWString();
        // The owner decides there whether the text is kept; true only says that the edit was dealt
        // with.
        FinishEdit(node, &text);
        return true;
    }
    if (role == Qt::CheckStateRole && (m_treeStyle & TVS_CHECKBOXES)) {
        // A user's toggle: checked and partly checked (3) become clear, anything else checked,
        // as the platform's control moves a partly checked box on to clear.
        const UINT current = (node->state & TVIS_STATEIMAGEMASK) >> 12;
        const bool checked = current != 2 && current != 3;
        node->state = (node->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
        m_model->Changed(node);
        return true;
    }
    return false;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info;
    info.pt = pt;
    HTREEITEM hit = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return hit;
}

// Sorts a point in viewport coordinates from left to right: indent or button, check box, icon,
// label, space behind. Each stage relies on the earlier ones having returned, so their order
// matters.
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pInfo) const
{
    if (!pInfo)
        return nullptr;
    pInfo->hItem = nullptr;
    pInfo->flags = 0;
    if (!m_view) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    const QWidget* viewport = m_view->viewport();
    const QPoint pt(pInfo->pt.x, pInfo->pt.y);
    // The four outside flags can combine: a point above and to the left gets both. In that case no
    // item is reported.
    if (pt.y() < 0)
        pInfo->flags |= TVHT_ABOVE;
    if (pt.y() >= viewport->height())
        pInfo->flags |= TVHT_BELOW;
    if (pt.x() < 0)
        pInfo->flags |= TVHT_TOLEFT;
    if (pt.x() >= viewport->width())
        pInfo->flags |= TVHT_TORIGHT;
    if (pInfo->flags)
        return nullptr;
    const QModelIndex index = m_view->indexAt(pt);
    TreeNode* node = kez::ui::TreeCtrlModel::NodeOf(index);
    if (!node) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    pInfo->hItem = HandleOf(node);
    const QRect item = m_view->visualRect(index);
    if (pt.x() < item.left()) {
        // The item's rectangle begins after its indentation, and the last step before it holds the
        // button. With the item at 40 and steps of 20, x from 20 to 39 is the button and 10 is
        // indent.
        const bool button = pt.x() >= item.left() - m_view->indentation() && node->HasChildrenShown();
        pInfo->flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        return pInfo->hItem;
    }
    QStyleOptionViewItem option;
    static_cast<const kez::ui::TreeView*>(m_view.data())->ItemOption(&option);
    option.rect = item;
    // Fills in the item's text, icon and check state, so that the style measures the parts where
    // it paints them.
    static_cast<const kez::ui::TreeDelegate*>(m_view->itemDelegate())->Init(&option, index);
    const QStyle* style = m_view->style();
    if (option.features & QStyleOptionViewItem::HasCheckIndicator) {
        const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_view);
        // QRect::right() is the last pixel inside, so a box from 4 with width 16 ends at 19: x of
        // 19 still hits and 20 does not.
        if (pt.x() < check.right() + 1) {
            pInfo->flags = TVHT_ONITEMSTATEICON;
            return pInfo->hItem;
        }
    }
    if (option.features & QStyleOptionViewItem::HasDecoration) {
        const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, m_view);
        if (pt.x() < icon.right() + 1) {
            pInfo->flags = TVHT_ONITEMICON;
            return pInfo->hItem;
        }
    }
    RECT label;
    GetItemRect(pInfo->hItem, &label, TRUE);
    pInfo->flags = pt.x() < label.right ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
    return pInfo->hItem;
}

// Gives the whole row or only the label, in viewport coordinates. Fails for an item under a closed
// parent, as it has no place on the screen.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    const TreeNode* node = NodeOf(hItem);
    if (!node || !lpRect || !m_view || !Displayed(node))
        return FALSE;
    const QModelIndex index = m_model->IndexOf(node);
    QRect rect = m_view->visualRect(index);
    if (!rect.isValid())
        return FALSE;
    if (!bTextOnly) {
        rect.setLeft(0);
        // Qt's right edge is inclusive and the platform's is not: a viewport of 200 gives 199
        // here, and the one added at the end makes 200.
        rect.setRight(m_view->viewport()->width() - 1);
    } else {
        QStyleOptionViewItem option;
        static_cast<const kez::ui::TreeView*>(m_view.data())->ItemOption(&option);
        option.rect = rect;
        static_cast<const kez::ui::TreeDelegate*>(m_view->itemDelegate())->Init(&option, index);
        const QStyle* style = m_view->style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, m_view);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
        // The style's text area runs to the end of the cell, so the width is measured from the
        // text itself. With a focus margin of 2 the margin is 3, and a text 50 wide gives 56.
        const int width = QFontMetrics(option.font).horizontalAdvance(option.text) + 2 * margin;
        rect = QRect(text.left(), rect.top(), width, rect.height());
    }
    *lpRect = CRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    return TRUE;
}

// Measures the viewport, so header and scroll bars are left out. Without a view the rectangle is
// empty.
void CTreeCtrl::GetClientRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = CRect();
    if (m_view)
        *lpRect = CRect(0, 0, m_view->viewport()->width(), m_view->viewport()->height());
}

int CTreeCtrl::GetItemHeight() const
{
    if (!m_view)
        return 0;
    return m_view->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();
}

// Counts only whole rows: a viewport 105 high with rows of 20 gives 5.
UINT CTreeCtrl::GetVisibleCount() const
{
    const int height = GetItemHeight();
    if (!m_view || height <= 0)
        return 0;
    return static_cast<UINT>(m_view->viewport()->height() / height);
}

// Moves by rows, since the scroll bar counts items; setValue holds the result within the bar's
// range. Codes not listed, such as dragging the thumb, do nothing.
void CTreeCtrl::ScrollLines(int nCode)
{
    if (!m_view)
        return;
    QScrollBar* bar = m_view->verticalScrollBar();
    // At least one row, so that paging still moves when the viewport is lower than a single row.
    const int page = std::max(1, static_cast<int>(GetVisibleCount()));
    switch (nCode) {
    case SB_LINEUP:
        bar->setValue(bar->value() - 1);
        break;
    case SB_LINEDOWN:
        bar->setValue(bar->value() + 1);
        break;
    case SB_PAGEUP:
        bar->setValue(bar->value() - page);
        break;
    case SB_PAGEDOWN:
        bar->setValue(bar->value() + page);
        break;
    case SB_TOP:
        bar->setValue(bar->minimum());
        break;
    case SB_BOTTOM:
        bar->setValue(bar->maximum());
        break;
    default:
        break;
    }
}

int CTreeCtrl::GetScrollRow() const
{
    return m_view ? m_view->verticalScrollBar()->value() : 0;
}

// Any type other than TVSIL_STATE sets the normal list. The control does not own its lists: the
// old one goes back to the caller and must be kept alive while it is set.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    CImageList*& slot = nImageListType == TVSIL_STATE ? m_stateImages : m_images;
    CImageList* old = slot;
    slot = pImageList;
    if (m_view) {
        int cx = 16, cy = 16;
        if (m_images && m_images->GetIconSize(cx, cy))
            m_view->setIconSize(QSize(cx, cy));
        m_view->viewport()->update();
    }
    return old;
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const
{
    return nImageListType == TVSIL_STATE ? m_stateImages : m_images;
}

// Draws icon and label into a new one-picture list, which the caller has to delete. Null if the
// item is not alive.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    const TreeNode* node = NodeOf(hItem);
    if (!node)
        return nullptr;
    const QFont font = m_view ? m_view->font() : QApplication::font();
    const QFontMetrics metrics(font);
    int cx = 0, cy = 0;
    const QPixmap icon = m_images ? m_images->GetImage(node->image) : QPixmap();
    if (!icon.isNull())
        m_images->GetIconSize(cx, cy);
    const QString text = QString::fromStdWString(node->text);
    // Two pixels between icon and text, two at each side of the text: an icon of 16 and a text of
    // 50 give 72. Without an icon cx stays 0 and the gap goes too.
    const int width = cx + (cx ? 2 : 0) + metrics.horizontalAdvance(text) + 4;
    const int height = std::max(cy, metrics.height() + 2);
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    {
        // The painter has its own block because it must be finished before the pixmap is copied
        // into the list.
        QPainter painter(&picture);
        if (!icon.isNull())
            painter.drawPixmap(0, (height - cy) / 2, icon);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(cx + (cx ? 2 : 0) + 2, 0, width, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    auto* list = new CImageList;
    list->Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 0);
    list->Add(picture);
    return list;
}

// Passes on the styles the view has to know beforehand. TVS_EDITLABELS and TVS_CHECKBOXES are read
// from m_treeStyle when they are needed.
void CTreeCtrl::ApplyStyle()
{
    if (!m_view)
        return;
    m_view->setRootIsDecorated((m_treeStyle & TVS_LINESATROOT) != 0 || (m_treeStyle & TVS_HASBUTTONS) != 0);
    m_view->setHorizontalScrollBarPolicy((m_treeStyle & TVS_NOHSCROLL) ? Qt::ScrollBarAlwaysOff
                                                                       : Qt::ScrollBarAsNeeded);
    m_view->setVerticalScrollBarPolicy((m_treeStyle & TVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_view->viewport()->update();
}

BOOL CTreeCtrl::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    const DWORD before = m_treeStyle;
    // Removal comes first, so a bit named in both arguments ends up set.
    m_treeStyle = (m_treeStyle & ~dwRemove) | dwAdd;
    if (before == m_treeStyle)
        return FALSE;
    ApplyStyle();
    return TRUE;
}

DWORD CTreeCtrl::SetExtendedStyle(DWORD dwExMask, DWORD dwExStyle)
{
    const DWORD before = m_extendedStyle;
    // A mask of 0 stands for all bits. Otherwise only masked bits change: 0x5 with mask 0x4 and
    // style 0 becomes 0x1. The earlier value is returned.
    const DWORD mask = dwExMask ? dwExMask : 0xFFFFFFFFu;
    m_extendedStyle = (m_extendedStyle & ~mask) | (dwExStyle & mask);
    return before;
}

BOOL CTreeCtrl::SetWindowTheme(LPCWSTR pszSubAppName)
{
    m_theme = pszSubAppName ? pszSubAppName : L"";
    if (m_view)
        m_view->setAlternatingRowColors(false);
    return TRUE;
}

// Holds back painting during bulk changes; the nodes and the model still change. Qt repaints the
// view when updates are switched on again.
void CTreeCtrl::SetRedraw(BOOL bRedraw)
{
    m_redraw = bRedraw ? TRUE : FALSE;
    if (m_view)
        m_view->setUpdatesEnabled(m_redraw != FALSE);
}

// Only marks the viewport for a later paint from the event loop, so several calls can end in one
// repaint.
void CTreeCtrl::Invalidate(BOOL)
{
    if (m_view)
        m_view->viewport()->update();
}

// Paints before returning, for callers that keep the event loop waiting.
void CTreeCtrl::UpdateWindow()
{
    if (m_view)
        m_view->viewport()->repaint();
}
