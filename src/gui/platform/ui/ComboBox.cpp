/*
 * Gives a Qt combo box, or an edit over a fixed list for the simple style, the platform combo
 * box's messages, notifications and owner drawing. Public members send a CB_ or WM_ message to the
 * window, and DefWindowProc passes it through a chain of handlers that work on the item model, the
 * edit part and the list. Qt's signals and events come back through ComboBoxLink, whose owner is
 * cleared when the window goes, and leave as CBN_ notifications to the parent. Changes made by the
 * program hold a Quiet, so that only the user's changes are reported.
 */
#include "gui/platform/ui/ComboBox.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/ControlColors.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/UiThread.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Model roles for the caller's item value and for the height measured for one item of a
// variable-height list.
constexpr int kDataRole = Qt::UserRole;
constexpr int kHeightRole = Qt::UserRole + 1;
// The selection field's frame around its content, top and bottom together.
constexpr int kFieldFrame = 6;
// The largest item height the platform accepts.
constexpr int kMaxItemHeight = 255;

// QRect's right and bottom are the last pixels inside, a RECT's are one past them. QRect(10, 5,
// 20, 10) has right 29 and bottom 14 and becomes {10, 5, 30, 15}.
RECT ToRect(const QRect& rect)
{
    return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// Packs x into the low and y into the high 16 bits: (3, 2) gives 0x00020003. The masks keep a
// negative x from spilling into y's half.
LPARAM PackPoint(const QPoint& point)
{
    return static_cast<LPARAM>((static_cast<DWORD>(point.y() & 0xFFFF) << 16) | static_cast<DWORD>(point.x() & 0xFFFF));
}

// buttons() is the state after the event, so a release no longer carries the flag of the button
// that was let go.
WPARAM MouseFlags(const QMouseEvent* event)
{
    WPARAM flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

} // namespace

namespace kez::ui {

// What the widgets know of their window object; cleared when the window goes, since the
// widgets are deleted later.
class ComboBoxLink : public QObject
{
public:
    // A child of the widget, so it dies with it and Qt drops the connections that use it as
    // context.
    ComboBoxLink(CComboBox* owner, QObject* parent) : QObject(parent), owner(owner) {}

    // Typing reaches the edit part as if it had the focus itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        return owner && event->type() == QEvent::KeyPress && owner->ForwardKey(event);
    }

    // Null once the window is gone; callbacks test it before they touch the combo.
    CComboBox* owner;
    // The focus filter, kept so that a line edit adopted later by a simple combo can get it too.
    QObject* focus = nullptr;
};

// Focus comes and goes for the whole control, not for its parts.
class ComboBoxFocusFilter : public QObject
{
public:
    explicit ComboBoxFocusFilter(ComboBoxLink* link) : QObject(link), m_link(link) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only watches: the event goes on to the widget whatever the owner does with it.
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_link->owner)
            m_link->owner->OnFocusEvent(event);
        return false;
    }

private:
    ComboBoxLink* m_link;
};

class ComboBoxWidget : public QComboBox
{
public:
    ComboBoxWidget(QWidget* parent) : QComboBox(parent) {}

    void showPopup() override
    {
        // The parent is told before Qt opens the list, so a CBN_DROPDOWN handler can still fill
        // it.
        if (CComboBox* owner = Owner())
            owner->OnPopupShown();
        QComboBox::showPopup();
        // The owner is looked up again because the notification may have ended the window. Qt
        // opens no list for a combo without items, so the flag follows what is really visible.
        if (CComboBox* owner = Owner())
            owner->m_dropped = view()->isVisible();
    }
    void hidePopup() override
    {
        // m_picking is read before the base call, and the owner is fetched anew after it, since
        // closing the list can run other code.
        CComboBox* owner = Owner();
        const bool picking = owner && owner->m_picking;
        QComboBox::hidePopup();
        if ((owner = Owner()))
            owner->OnPopupHidden(picking);
    }

    // Null both when the link is deleted and when its owner has been cleared.
    CComboBox* Owner() const { return link ? link->owner : nullptr; }
    QPointer<ComboBoxLink> link;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        CComboBox* owner = Owner();
        // An editable combo keeps Qt's painting, because its line edit covers the field.
        if (!owner || !owner->OwnerDraw() || isEditable()) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Emptied so that the style paints the frame and the arrow without text or icon; the
        // field's content comes from the owner.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // The area inside the frame and beside the arrow, which is what the owner gets to draw in.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // Marks the selection field, so the owner can tell it from a row of the list. While the
        // list is down the field is not shown as selected, even with the focus.
        UINT state = ODS_COMBOBOXEDIT;
        if (!isEnabled())
            state |= ODS_DISABLED;
        else if (hasFocus() && !owner->m_dropped)
            state |= ODS_SELECTED | ODS_FOCUS;
        // With nothing selected the index is -1 and is passed on as item -1, so the owner can draw
        // an empty field.
        owner->DrawOwnerItem(&painter, field, currentIndex(), state, ODA_DRAWENTIRE);
    }
};

// An edit part over a list that is always shown.
class ComboBoxSimpleWidget : public QWidget
{
public:
    ComboBoxSimpleWidget(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new QLineEdit(this);
        list = new QListView(this);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        layout->addWidget(edit);
        // The stretch of 1 gives the list the height left over by the edit.
        layout->addWidget(list, 1);
        // Giving the focus to the whole control puts the caret in the edit. AdoptLineEdit must
        // renew this when it replaces the edit.
        setFocusProxy(edit);
    }

    QLineEdit* edit;
    QListView* list;
    QPointer<ComboBoxLink> link;
};

class ComboBoxDelegate : public QStyledItemDelegate
{
public:
    ComboBoxDelegate(ComboBoxLink* link, QObject* parent) : QStyledItemDelegate(parent), m_link(link) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The link can outlive the window, so both pointers are tested; without an owner Qt draws
        // the row.
        CComboBox* owner = m_link ? m_link->owner : nullptr;
        if (!owner || !owner->OwnerDraw()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        // A row drawn before in another state changes only there, as the platform tells.
        UINT action = ODA_DRAWENTIRE;
        auto it = m_lastState.find(index.row());
        if (it != m_lastState.end() && it->second != state) {
            // The exclusive or leaves the bits that differ. From 0 to ODS_SELECTED gives
            // ODA_SELECT; if selection and focus both changed, selection wins. An unchanged state
            // is a full draw.
            const UINT changed = it->second ^ state;
            action = (changed & ODS_SELECTED) ? ODA_SELECT : (changed & ODS_FOCUS) ? ODA_FOCUS : ODA_DRAWENTIRE;
        }
        m_lastState[index.row()] = state;
        owner->DrawOwnerItem(painter, option.rect, index.row(), state, action);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (CComboBox* owner = m_link ? m_link->owner : nullptr) {
            // A negative height means that none is set, and Qt's own hint stands.
            const int height = owner->ItemHeight(index.row());
            if (height >= 0)
                size.setHeight(height);
        }
        return size;
    }

    // Must run when rows are inserted or removed, since the states are kept by row number and
    // would be compared with another item's. Closing the list also clears them, so the next
    // opening draws in full.
    void Forget() { m_lastState.clear(); }

protected:
    // Extended items: indented by steps, the selected image in place of the image.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int indent = index.data(kez::ui::kComboItemIndentRole).toInt();
        // The step count is capped at 1000 before the multiplication, so a huge value cannot
        // overflow. An indent of 2 moves the left edge by 2 * CBE_INDENT_PIXELS.
        if (indent > 0)
            option->rect.setLeft(option->rect.left() + std::min(indent, 1000) * CBE_INDENT_PIXELS);
        if (option->state & QStyle::State_Selected) {
            // An item without an image for the selected state keeps its normal icon.
            const QVariant selected = index.data(kez::ui::kComboItemSelectedImageRole);
            if (selected.isValid())
                option->icon = QIcon(selected.value<QPixmap>());
        }
    }

private:
    QPointer<ComboBoxLink> m_link;
    // The state each row was last drawn in. Mutable because paint is const.
    mutable std::map<int, UINT> m_lastState;
};

// The list part's input, offered to the window first; a release or Enter on an item is
// the user's pick.
class ComboBoxListFilter : public QObject
{
public:
    ComboBoxListFilter(ComboBoxLink* link, QAbstractItemView* view, QObject* parent)
        : QObject(parent), m_link(link), m_view(view)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Without an owner or a view the events pass to Qt untouched.
        CComboBox* owner = m_link ? m_link->owner : nullptr;
        if (!owner || !m_view)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint point = mouse->position().toPoint();
            // TRUE from OnListMessage means that the window has used the event, and the filter
            // then keeps it from Qt.
            if (mouse->button() == Qt::LeftButton)
                return owner->OnListMessage(WM_LBUTTONDOWN, MouseFlags(mouse), PackPoint(point)) != FALSE;
            if (mouse->button() == Qt::RightButton)
                return owner->OnListMessage(WM_RBUTTONDOWN, MouseFlags(mouse), PackPoint(point)) != FALSE;
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the left button picks, as on the platform.
            if (mouse->button() != Qt::LeftButton)
                return true;
            const QPoint point = mouse->position().toPoint();
            // Asked before m_picking is set: a release the window used for itself is no pick and
            // leaves the list open.
            if (owner->OnListMessage(WM_LBUTTONUP, MouseFlags(mouse), PackPoint(point)))
                return true;
            // Set before Qt sees the release, because Qt closes the list while handling it and
            // hidePopup reads the flag. A release beside the items does not count.
            if (m_view->indexAt(point).isValid())
                owner->m_picking = true;
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter is not offered to the window; it is marked as a pick and left to Qt.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                owner->m_picking = true;
                return false;
            }
            const QString text = key->text();
            // Only a single printable character becomes WM_CHAR. Arrows and other keys without
            // such a text go straight to Qt.
            if (text.size() == 1 && text.at(0).isPrint())
                return owner->OnListMessage(WM_CHAR, static_cast<WPARAM>(text.at(0).unicode()), 0) != FALSE;
            return false;
        }
        default:
            return false;
        }
    }

private:
    QPointer<ComboBoxLink> m_link;
    QPointer<QAbstractItemView> m_view;
};

} // namespace kez::ui

using kez::ui::ComboBoxDelegate;
using kez::ui::ComboBoxLink;
using kez::ui::ComboBoxListFilter;
using kez::ui::ComboBoxSimpleWidget;
using kez::ui::ComboBoxWidget;

// Changes made by members and by Qt on their behalf notify nobody.
struct CComboBox::Quiet
{
    // A counter and not a flag, because these nest: Insert holds one while it calls
    // SetCurrentIndex, which makes its own. Notifications resume when the outermost one ends.
    explicit Quiet(const CComboBox* combo) : m_combo(const_cast<CComboBox*>(combo)) { ++m_combo->m_quiet; }
    ~Quiet() { --m_combo->m_quiet; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    CComboBox* m_combo;
};

BEGIN_MESSAGE_MAP(CComboBox, CWnd)
ON_WM_DRAWITEM_REFLECT()
ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

CComboBox::CComboBox() = default;

CComboBox::~CComboBox()
{
    // While this is still a combo: the edit part's object must outlive its window.
    if (m_hWnd)
        DestroyWindow();
    // Widgets that still exist lose their way back to this object, so events that reach them later
    // do nothing.
    if (m_combo && m_combo->link)
        m_combo->link->owner = nullptr;
    if (m_simple && m_simple->link)
        m_simple->link->owner = nullptr;
}

// Builds the Qt side for one of the three kinds and leaves m_model, m_edit, m_link and m_delegate
// set for the rest of the class. The edit part's window object is not made here but at WM_CREATE,
// when this window can be its parent.
QWidget* CComboBox::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    const auto style = static_cast<DWORD>(cs.style);
    const DWORD kind = style & CBS_TYPEMASK;
    QWidget* top = nullptr;
    ComboBoxLink* link = nullptr;
    QAbstractItemView* view = nullptr;
    if (kind == CBS_SIMPLE) {
        auto* simple = new ComboBoxSimpleWidget(parentWidget);
        link = new ComboBoxLink(this, simple);
        simple->link = link;
        m_simple = simple;
        m_model = new QStandardItemModel(simple);
        simple->list->setModel(m_model);
        m_edit = simple->edit;
        view = simple->list;
        // The simple list has no combo behind it, so choosing a row copies its text into the edit
        // before the parent hears of the change.
        QObject::connect(simple->list->selectionModel(), &QItemSelectionModel::currentChanged, link,
                         [link](const QModelIndex& current) {
                             if (CComboBox* owner = link->owner) {
                                 if (!owner->m_quiet) {
                                     owner->m_edit->setText(owner->ItemText(current.row()));
                                     owner->OnCurrentIndexChanged();
                                 }
                             }
                         });
        QObject::connect(simple->list, &QAbstractItemView::doubleClicked, link, [link] {
            if (CComboBox* owner = link->owner)
                owner->NotifyParent(CBN_DBLCLK);
        });
        top = simple;
    } else {
        auto* combo = new ComboBoxWidget(parentWidget);
        link = new ComboBoxLink(this, combo);
        combo->link = link;
        m_combo = combo;
        // Enter in the edit must not add the typed text as an item; items come from the program
        // only.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (kind == CBS_DROPDOWN) {
            combo->setEditable(true);
            // Without this Qt would complete the typed text from the items.
            combo->setCompleter(nullptr);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Null for a drop-down list, which has no edit. Much of the code below uses m_edit to
            // tell the two apart.
            m_edit = combo->lineEdit();
        }
        // A QComboBox starts with a QStandardItemModel, so the cast finds the model that the item
        // functions need.
        m_model = qobject_cast<QStandardItemModel*>(combo->model());
        view = combo->view();
        QObject::connect(combo, &QComboBox::currentIndexChanged, link, [link] {
            if (CComboBox* owner = link->owner; owner && !owner->m_quiet)
                owner->OnCurrentIndexChanged();
        });
        // activated follows a user's choice even when the same item is chosen again, while
        // currentIndexChanged needs a different one.
        QObject::connect(combo, &QComboBox::activated, link, [link] {
            if (CComboBox* owner = link->owner; owner && !owner->m_quiet)
                owner->OnActivated();
        });
        combo->installEventFilter(link);
        top = combo;
    }
    m_link = link;
    m_delegate = new ComboBoxDelegate(link, top);
    if (m_combo)
        m_combo->setItemDelegate(m_delegate);
    else
        view->setItemDelegate(m_delegate);
    // Installed on two objects: mouse events arrive at the viewport, key events at the view.
    auto* listFilter = new ComboBoxListFilter(link, view, link);
    view->viewport()->installEventFilter(listFilter);
    view->installEventFilter(listFilter);

    // Installed after the key filter and therefore called first; it returns false, so keys still
    // reach the link.
    link->focus = new kez::ui::ComboBoxFocusFilter(link);
    top->installEventFilter(link->focus);
    // A simple combo's list can hold the focus itself, so it is watched too.
    if (m_simple)
        m_simple->list->installEventFilter(link->focus);
    m_editStyle = style;
    if (m_edit) {
        QLineEdit* made = m_edit;
        // Cleared so that AdoptLineEdit sees no previous line edit: it then connects the signals
        // without copying a text or replacing a widget.
        m_edit = nullptr;
        made->setMaxLength(32767);
        AdoptLineEdit(made);
    }

    if (cs.lpszName && *cs.lpszName && m_edit)
        m_edit->setText(QString::fromWCharArray(cs.lpszName));

    // Kept for MeasureAtCreation, which turns it into a number of visible rows.
    m_droppedHeight = cs.cy;
    if (m_combo)
        m_combo->setFixedHeight(m_combo->sizeHint().height());
    return top;
}

// ----- the edit part

void CComboBox::AdoptLineEdit(QLineEdit* line)
{
    if (!line || !m_link)
        return;
    // The text and the placeholder are saved before m_edit changes, so the user sees no difference
    // after an exchange.
    const QString text = m_edit ? m_edit->text() : QString();
    const QString cue = m_edit ? m_edit->placeholderText() : QString();
    QLineEdit* previous = m_edit;
    m_edit = line;
    if (previous && previous != line) {
        line->setText(text);
        line->setPlaceholderText(cue);
        if (m_combo) {
            // The combo deletes the line edit it had.
            m_combo->setLineEdit(line);
            // The completer belongs to the line edit, so it has to be switched off again for the
            // new one.
            m_combo->setCompleter(nullptr);
            m_combo->setInsertPolicy(QComboBox::NoInsert);
        } else if (m_simple) {
            // The layout hands back the item that held the old line edit.
            delete m_simple->layout()->replaceWidget(previous, line);
            m_simple->edit = line;
            m_simple->setFocusProxy(line);
            // Deleted later, since events for the old edit may still be under way.
            previous->deleteLater();
        }
    }
    ComboBoxLink* link = m_link;
    // textEdited reports typing but not setText, so texts set by the program send no
    // CBN_EDITCHANGE.
    QObject::connect(line, &QLineEdit::textEdited, link, [link] {
        if (CComboBox* owner = link->owner)
            owner->OnTextEdited();
    });
    if (m_editStyle & (CBS_UPPERCASE | CBS_LOWERCASE)) {
        const bool upper = (m_editStyle & CBS_UPPERCASE) != 0;
        QObject::connect(line, &QLineEdit::textEdited, line, [line, upper](const QString& edited) {
            const QString cased = upper ? edited.toUpper() : edited.toLower();
            if (cased != edited) {
                // setText moves the cursor to the end, which would disturb typing in the middle of
                // a word. It raises no textEdited, so this does not call itself again.
                const int position = line->cursorPosition();
                line->setText(cased);
                line->setCursorPosition(position);
            }
        });
    }
    // The simple combo's edit takes the focus itself. In a drop-down the combo widget is watched
    // instead.
    if (m_simple && link->focus)
        line->installEventFilter(link->focus);
}

// Makes the object on the first call and keeps it until WM_NCDESTROY. The caller gets a pointer
// without ownership.
CEdit* CComboBox::GetEditPartObject()
{
    if (!m_ownEditPart)
        m_ownEditPart = std::make_unique<CEdit>();
    return m_ownEditPart.get();
}

// Replaces Qt's line edit by that of a real CEdit child window, so that the edit has a window
// handle and messages of its own. If that fails, Qt's line edit stays in use and the combo still
// works.
void CComboBox::MakeEditPart()
{
    if (m_editPart || !m_edit || Kind() == CBS_DROPDOWNLIST)
        return;
    CEdit* edit = GetEditPartObject();
    // An object that already has a window is in use and cannot be created again.
    if (!edit || edit->GetSafeHwnd())
        return;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (GetStyle() & CBS_AUTOHSCROLL)
        style |= ES_AUTOHSCROLL;
    const std::wstring text = m_edit->text().toStdWString();
    // The new edit starts with the old one's text and place. The far edges are computed from width
    // and height because QRect's right is one less.
    const QRect place = m_edit->geometry();
    const RECT rect{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
    if (!edit->Create(L"Edit", text.c_str(), style, rect, this, kEditPartId))
        return;
    QLineEdit* line = edit->LineEdit();
    // Without a line edit there is nothing to put into the combo, so the new window is taken down
    // again.
    if (!line) {
        edit->DestroyWindow();
        return;
    }
    // Set before the exchange; from here on CB_LIMITTEXT goes to the CEdit.
    m_editPart = edit;
    AdoptLineEdit(line);
}

bool CComboBox::ForwardKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys without text, such as the arrows, stay with the combo. m_forwarding stops a loop: a key
    // the edit ignores travels up to its parent, the combo, and would come back here.
    if (m_forwarding || !m_combo || !m_edit || !m_combo->isEditable() || key->text().isEmpty())
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    // Alt combinations are shortcuts and not typing.
    if (key->modifiers() & Qt::AltModifier)
        return false;
    m_forwarding = true;
    QCoreApplication::sendEvent(m_edit, event);
    m_forwarding = false;
    return true;
}

void CComboBox::MeasureAtCreation()
{
    // The selection field, then the items of a fixed owner-drawn list once.
    if (OwnerDraw()) {
        MEASUREITEMSTRUCT field;
        field.CtlType = ODT_COMBOBOX;
        field.CtlID = static_cast<UINT>(GetDlgCtrlID());
        // Item -1 stands for the selection field.
        field.itemID = static_cast<UINT>(-1);
        // Filled in beforehand, so an owner that does not answer leaves a usable height of one
        // text line.
        field.itemHeight = static_cast<UINT>(DefaultItemHeight());
        SendMeasureItem(field);
        m_fieldHeight = std::clamp(static_cast<int>(field.itemHeight), 1, kMaxItemHeight);
        // Items of variable height are measured one by one in Insert instead.
        if (!(GetStyle() & CBS_OWNERDRAWVARIABLE)) {
            MEASUREITEMSTRUCT items;
            items.CtlType = ODT_COMBOBOX;
            items.CtlID = static_cast<UINT>(GetDlgCtrlID());
            items.itemHeight = static_cast<UINT>(DefaultItemHeight());
            SendMeasureItem(items);
            m_itemHeight = std::clamp(static_cast<int>(items.itemHeight), 1, kMaxItemHeight);
        }
    }
    if (m_combo) {
        // The creation rectangle's height is the dropped list's; the control is as high
        // as its selection field.
        const int fieldHeight = m_fieldHeight > 0 ? m_fieldHeight + kFieldFrame : m_combo->sizeHint().height();
        m_combo->setFixedHeight(fieldHeight);
        const int itemHeight = std::max(1, m_itemHeight > 0 ? m_itemHeight : DefaultItemHeight());
        // A creation height of 200 with a 26 pixel control and 16 pixel rows leaves 174 / 16 = 10
        // rows. At least one is shown, even if the rectangle was no higher than the control.
        m_combo->setMaxVisibleItems(std::max(1, (m_droppedHeight - fieldHeight) / itemHeight));
    }
}

void CComboBox::SendMeasureItem(MEASUREITEMSTRUCT& measure)
{
    // The owner is asked; it hands the request back to MeasureItem unless it answers.
    if (CWnd* parent = GetParent(); parent && parent->GetSafeHwnd() && m_hWnd)
        parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&measure));
    else
        MeasureItem(&measure);
}

void CComboBox::SendDrawItem(DRAWITEMSTRUCT& draw)
{
    // The parent is asked first; without a parent window, or before this window exists, the
    // combo's own DrawItem is called.
    if (CWnd* parent = GetParent(); parent && parent->GetSafeHwnd() && m_hWnd)
        parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&draw));
    else
        DrawItem(&draw);
}

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The edit part exists and the items are measured before the message map sees
    // WM_CREATE, as the platform does both while it makes the window.
    if (message == WM_CREATE) {
        MakeEditPart();
        MeasureAtCreation();
    }
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The edit part's window went with the combo's; its object goes now.
        m_editPart = nullptr;
        // Only after the base class has dealt with the message. The pointers to the parts are
        // cleared with it, as the line edit belongs to a widget that is going away.
        m_ownEditPart.reset();
        m_edit = nullptr;
        // The widgets are deleted later and may still raise events; with the owner cleared these
        // find nobody to call.
        if (m_link)
            m_link->owner = nullptr;
        m_link = nullptr;
    }
    return result;
}

// ----- widget access

QComboBox* CComboBox::Combo() const
{
    // Null once the window has no widget, even if the Qt object still exists.
    return GetWidget() ? m_combo.data() : nullptr;
}

QLineEdit* CComboBox::EditPart() const
{
    return GetWidget() ? m_edit : nullptr;
}

QAbstractItemView* CComboBox::ListView() const
{
    if (!GetWidget())
        return nullptr;
    // For a drop-down this is the view inside the pop-up, which exists while the list is closed
    // too.
    if (m_combo)
        return m_combo->view();
    return m_simple ? m_simple->list : nullptr;
}

// ----- model helpers (GUI thread)

int CComboBox::Count() const
{
    return m_model ? m_model->rowCount() : 0;
}

bool CComboBox::Valid(int nIndex) const
{
    return nIndex >= 0 && nIndex < Count();
}

int CComboBox::CurrentIndex() const
{
    if (m_combo)
        return m_combo->currentIndex();
    if (m_simple) {
        const QModelIndex current = m_simple->list->currentIndex();
        // In Qt a row can be current without being selected. The platform knows only the
        // selection, so such a row counts as none.
        return current.isValid() && m_simple->list->selectionModel()->isSelected(current) ? current.row() : -1;
    }
    return -1;
}

// Expects -1 or a valid index; the callers check it. The Quiet keeps the parent from getting
// CBN_SELCHANGE for a selection the program made.
void CComboBox::SetCurrentIndex(int nIndex)
{
    Quiet quiet(this);
    if (m_combo) {
        m_combo->setCurrentIndex(nIndex);
        // An owner-drawn field is repainted even when the index stays the same.
        m_combo->update();
    } else if (m_simple) {
        if (nIndex < 0) {
            m_simple->list->selectionModel()->clear();
            m_edit->clear();
        } else {
            const QModelIndex index = m_model->index(nIndex, 0);
            m_simple->list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            m_simple->list->scrollTo(index);
            // The signal that normally copies the text is muted here, so the edit is set by hand.
            // In a drop-down the QComboBox does this itself.
            m_edit->setText(ItemText(nIndex));
        }
    }
}

QString CComboBox::ItemText(int nIndex) const
{
    if (!Valid(nIndex))
        return QString();
    return m_model->item(nIndex)->text();
}

DWORD_PTR CComboBox::ItemData(int nIndex) const
{
    if (!Valid(nIndex))
        return 0;
    // Items are stored with a 64-bit unsigned value, wide enough for a pointer; 0 is the answer
    // for an invalid index as well.
    return static_cast<DWORD_PTR>(m_model->item(nIndex)->data(kDataRole).toULongLong());
}

int CComboBox::DefaultItemHeight() const
{
    const QWidget* widget = m_combo ? static_cast<QWidget*>(m_combo.data()) : m_simple.data();
    // Before the widget exists the application's font gives the measure.
    const QFontMetrics metrics = widget ? widget->fontMetrics() : QFontMetrics(QApplication::font());
    return metrics.height();
}

// For variable heights the item's own measured value, or -1 if it has none. Otherwise one height
// serves the whole list and the index is not looked at.
int CComboBox::ItemHeight(int nIndex) const
{
    if (GetStyle() & CBS_OWNERDRAWVARIABLE) {
        if (!Valid(nIndex))
            return -1;
        const QVariant height = m_model->item(nIndex)->data(kHeightRole);
        return height.isValid() ? height.toInt() : -1;
    }
    return m_itemHeight;
}

// Called before the item is in the model, so the value is passed in rather than read with
// ItemData. The owner's answer is held between 1 and kMaxItemHeight.
int CComboBox::MeasuredHeight(int nIndex, DWORD_PTR data)
{
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_COMBOBOX;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID());
    measure.itemID = static_cast<UINT>(nIndex);
    measure.itemHeight = static_cast<UINT>(DefaultItemHeight());
    measure.itemData = data;
    SendMeasureItem(measure);
    return std::clamp(static_cast<int>(measure.itemHeight), 1, kMaxItemHeight);
}

void CComboBox::ApplyFieldHeight()
{
    if (m_combo && m_fieldHeight > 0)
        m_combo->setFixedHeight(m_fieldHeight + kFieldFrame);
}

// A binary search that needs the list to be in order already. Inserting "b" into a, b, b, c tests
// position 2 (equal, low becomes 3), then c at 3 (smaller, high becomes 3), and returns 3, behind
// both.
int CComboBox::SortedPosition(const QString& text, DWORD_PTR data) const
{
    // Upper bound: an item equal to others goes after them.
    int low = 0;
    int high = Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        int order = 0;
        if (HasStrings()) {
            order = QString::compare(text, ItemText(middle), Qt::CaseInsensitive);
        } else {
            // Owner-drawn items without strings have no text to compare, so CompareItem decides
            // from the two item values. The new one has no index yet and goes as -1.
            COMPAREITEMSTRUCT compare;
            compare.CtlType = ODT_COMBOBOX;
            compare.CtlID = static_cast<UINT>(GetDlgCtrlID());
            compare.hwndItem = m_hWnd;
            compare.itemID1 = static_cast<UINT>(-1);
            compare.itemData1 = data;
            compare.itemID2 = static_cast<UINT>(middle);
            compare.itemData2 = ItemData(middle);
            order = const_cast<CComboBox*>(this)->CompareItem(&compare);
        }
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Common to CB_ADDSTRING and CB_INSERTSTRING. lParam is a string or, in a list without strings,
// the item's value itself. Returns the index the item got, which in a sorted list may differ from
// the one asked for.
int CComboBox::Insert(int nIndex, LPARAM lParam, bool sorted)
{
    if (!m_model)
        return CB_ERR;
    const int count = Count();
    // -1 appends, and an index equal to the count does the same. Anything beyond fails and leaves
    // the list as it was.
    if (nIndex < -1 || nIndex > count)
        return CB_ERR;
    QString text;
    DWORD_PTR data = 0;
    if (HasStrings()) {
        if (!lParam)
            return CB_ERR;
        text = QString::fromWCharArray(reinterpret_cast<LPCWSTR>(lParam));
    } else {
        data = static_cast<DWORD_PTR>(lParam);
    }
    int position = nIndex < 0 ? count : nIndex;
    // Only adding sorts. Inserting at an index puts the item there even in a combo with CBS_SORT.
    if (sorted && (GetStyle() & CBS_SORT))
        position = SortedPosition(text, data);

    auto* item = new QStandardItem(text);
    item->setData(QVariant::fromValue<qulonglong>(data), kDataRole);
    item->setEditable(false);
    // Measured before the insertion, because the view asks for row heights as soon as the row
    // exists.
    if (GetStyle() & CBS_OWNERDRAWVARIABLE)
        item->setData(MeasuredHeight(position, data), kHeightRole);

    Quiet quiet(this);
    const int before = CurrentIndex();
    // Saved because clearing Qt's unwanted selection below also empties the edit.
    const QString editText = m_edit ? m_edit->text() : QString();
    m_model->insertRow(position, item);
    // Qt selects the first item put into an empty combo; the platform selects nothing.
    if (before < 0 && CurrentIndex() >= 0) {
        // What the user has typed so far must survive, so the text is put back after the selection
        // is cleared.
        SetCurrentIndex(-1);
        if (m_edit)
            m_edit->setText(editText);
    }
    if (m_delegate)
        m_delegate->Forget();
    return position;
}

void CComboBox::SendDeleteItem(int nIndex)
{
    // Owner-drawn combos report each deleted item, others just those with a value other than 0, so
    // plain text lists cause no calls.
    const DWORD_PTR data = ItemData(nIndex);
    if (!OwnerDraw() && data == 0)
        return;
    DELETEITEMSTRUCT deleted;
    deleted.CtlType = ODT_COMBOBOX;
    deleted.CtlID = static_cast<UINT>(GetDlgCtrlID());
    deleted.itemID = static_cast<UINT>(nIndex);
    deleted.hwndItem = m_hWnd;
    deleted.itemData = data;
    DeleteItem(&deleted);
}

int CComboBox::Delete(int nIndex)
{
    if (!Valid(nIndex))
        return CB_ERR;
    // Before the row is removed, while its value can still be read.
    SendDeleteItem(nIndex);
    Quiet quiet(this);
    const int before = CurrentIndex();
    const QString editText = m_edit ? m_edit->text() : QString();
    // Qt moves its selection to a neighbour when the selected row goes. That is undone below, and
    // only if the deleted row was the selected one.
    m_model->removeRow(nIndex);
    if (before == nIndex) {
        // The selected item is gone: nothing is selected, the edit part keeps its text.
        SetCurrentIndex(-1);
        if (m_edit)
            m_edit->setText(editText);
    }
    if (m_delegate)
        m_delegate->Forget();
    // The answer is the number of items left, so 0 means that the last one was deleted and not
    // that the call failed.
    return Count();
}

int CComboBox::FindItem(int nStartAfter, LPCWSTR lpszText, bool bExact, bool bCaseSensitive) const
{
    return Find(nStartAfter, reinterpret_cast<LPARAM>(lpszText), bExact, bCaseSensitive);
}

QFont CComboBox::ControlFont() const
{
    if (m_combo)
        return m_combo->font();
    if (m_simple)
        return m_simple->font();
    return QApplication::font();
}

// Searches in a circle, beginning after nStartAfter. With 3 items and a start of 1 the order is 2,
// 0, 1, so the start item itself comes last; -1 begins at 0. A start out of range counts as -1.
int CComboBox::Find(int nStartAfter, LPARAM lParam, bool exact, bool caseSensitive) const
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int count = Count();
    if (count == 0)
        return CB_ERR;
    if (nStartAfter < -1 || nStartAfter >= count)
        nStartAfter = -1;
    const bool strings = HasStrings();
    if (strings && !lParam)
        return CB_ERR;
    const QString wanted = strings ? QString::fromWCharArray(reinterpret_cast<LPCWSTR>(lParam)) : QString();
    for (int step = 1; step <= count; ++step) {
        const int i = (nStartAfter + step) % count;
        if (!strings) {
            // Without strings lParam is compared with the item values, and the exact and case
            // settings have no effect.
            if (ItemData(i) == static_cast<DWORD_PTR>(lParam))
                return i;
            continue;
        }
        const QString text = ItemText(i);
        // The inexact search matches the beginning of the text: "Re" finds "Red" but not "Dark
        // Red". An empty string therefore matches the first item tried.
        const bool match =
            exact ? QString::compare(text, wanted, sensitivity) == 0 : text.startsWith(wanted, sensitivity);
        if (match)
            return i;
    }
    return CB_ERR;
}

// ----- owner draw

void CComboBox::DrawOwnerItem(QPainter* painter, const QRect& rect, int nIndex, UINT state, UINT action)
{
    // Wraps Qt's painter for this one call; its handle must not be kept by the code that draws.
    CDC dc(painter);
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID());
    // An invalid index is sent as -1 with value 0, as for a field with nothing selected.
    draw.itemID = static_cast<UINT>(Valid(nIndex) ? nIndex : -1);
    draw.itemAction = action;
    draw.itemState = state;
    draw.hwndItem = m_hWnd;
    draw.hDC = dc.GetSafeHdc();
    draw.rcItem = ToRect(rect);
    draw.itemData = Valid(nIndex) ? ItemData(nIndex) : 0;
    // Pen, font, clipping and the like that the owner changes are undone, so they do not leak into
    // the next row.
    painter->save();
    SendDrawItem(draw);
    painter->restore();
}

// Leaves the area as it is. SendDrawItem calls this directly when there is no parent window.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

// Changes nothing, so the default height the caller filled in stands.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    // 0 counts as equal, so with this answer SortedPosition ends behind the last item and items
    // keep the order they were added in.
    return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

// ----- Qt events

void CComboBox::OnCurrentIndexChanged()
{
    NotifyParent(CBN_SELCHANGE);
}

// For a pick from the open list the parent gets CBN_SELCHANGE if the item changed, then
// CBN_SELENDOK, then CBN_CLOSEUP. The last was held back by OnPopupHidden.
void CComboBox::OnActivated()
{
    NotifyParent(CBN_SELENDOK);
    if (m_closePending) {
        // Cleared before the notification, since the handler may open the list again. It also
        // stops the timer in OnPopupHidden from reporting a second end.
        m_closePending = false;
        NotifyParent(CBN_CLOSEUP);
    }
}

void CComboBox::OnTextEdited()
{
    // As on the platform, a drop-down whose text the user edits has no item selected any more
    // (its text stays as typed).
    if (m_combo && m_combo->isEditable() && m_combo->currentIndex() >= 0) {
        if (QLineEdit* line = m_combo->lineEdit()) {
            const QString text = line->text();
            const int cursor = line->cursorPosition();
            // Blocked so that dropping the selection does not count as CBN_SELCHANGE. Qt empties
            // the edit with it, hence the text and cursor are put back.
            const QSignalBlocker blocker(m_combo);
            m_combo->setCurrentIndex(-1);
            line->setText(text);
            line->setCursorPosition(cursor);
        }
    }
    // Both are sent for one edit, first the update and then the change.
    NotifyParent(CBN_EDITUPDATE);
    NotifyParent(CBN_EDITCHANGE);
}

void CComboBox::OnPopupShown()
{
    // Leftovers from an earlier opening would make this one end as a pick.
    m_picking = false;
    m_closePending = false;
    NotifyParent(CBN_DROPDOWN);
}

void CComboBox::OnPopupHidden(bool picking)
{
    // hidePopup can be called with no list open; then there is nothing to report.
    if (!m_dropped)
        return;
    // Already false when the parent is told, so a handler that asks for the dropped state sees a
    // closed list.
    m_dropped = false;
    m_picking = false;
    if (m_delegate)
        m_delegate->Forget();
    if (!picking) {
        NotifyParent(CBN_SELENDCANCEL);
        NotifyParent(CBN_CLOSEUP);
        return;
    }
    // Qt closes the list before it takes the pick over; the pick tells the end.
    m_closePending = true;
    if (m_combo && m_combo->link) {
        QPointer<ComboBoxLink> link = m_combo->link;
        // Runs when control is back in the event loop. If Qt has raised activated by then,
        // m_closePending is false and nothing happens; otherwise the pick came to nothing and is
        // reported as cancelled. The link as context drops the call if the widget is deleted
        // first.
        QTimer::singleShot(0, link, [link] {
            CComboBox* owner = link ? link->owner : nullptr;
            if (owner && owner->m_closePending) {
                owner->m_closePending = false;
                owner->NotifyParent(CBN_SELENDCANCEL);
                owner->NotifyParent(CBN_CLOSEUP);
            }
        });
    }
}

void CComboBox::OnFocusEvent(QEvent* event)
{
    const auto* focus = static_cast<QFocusEvent*>(event);
    // Opening the list moves the focus to the pop-up, which to the parent is still the same
    // control.
    if (focus->reason() == Qt::PopupFocusReason)
        return;
    if (event->type() == QEvent::FocusIn) {
        // m_hasFocus keeps the two notifications in pairs: a second FocusIn from another part
        // sends nothing.
        if (m_hasFocus)
            return;
        m_hasFocus = true;
        NotifyParent(CBN_SETFOCUS);
        return;
    }
    if (!m_hasFocus)
        return;
    // Moving between a simple combo's parts keeps the focus inside the control.
    if (QWidget* now = QApplication::focusWidget(); now && GetWidget() && GetWidget()->isAncestorOf(now))
        return;
    // Set before the call, as the handler may move the focus again.
    m_hasFocus = false;
    NotifyParent(CBN_KILLFOCUS);
}

BOOL CComboBox::OnListMessage(UINT, WPARAM, LPARAM)
{
    // FALSE leaves the event to Qt's list. TRUE would end it in ComboBoxListFilter.
    return FALSE;
}

// Sends WM_COMMAND with the control id in the low word and the code in the high word. The parent's
// handler has run when this returns, so callers bring their own state up to date first. Without a
// window or a parent window nothing is sent.
void CComboBox::NotifyParent(WORD nCode)
{
    const CWnd* parent = GetParent();
    if (!m_hWnd || !parent || !parent->GetSafeHwnd())
        return;
    ::SendMessageW(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), nCode),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

void CComboBox::RepaintItems()
{
    auto repaint = [this] {
        if (QWidget* widget = GetWidget())
            widget->update();
        if (QAbstractItemView* view = ListView(); view && view->isVisible())
            view->viewport()->update();
    };
    // Widgets may be touched on the GUI thread only, so a call from another thread is passed over
    // to it.
    if (kez::ui::IsUiThread())
        repaint();
    else
        kez::ui::RunOnUiThread(repaint);
}

// ----- list part

int CComboBox::GetListTopIndex() const
{
    int top = LB_ERR;
    auto ask = [&] {
        // An empty list answers 0. The point (1, 1) lies in the first visible row; if no row is
        // found there, indexAt gives row -1 and max makes it 0.
        if (QAbstractItemView* view = ListView())
            top = Count() == 0 ? 0 : std::max(0, view->indexAt(QPoint(1, 1)).row());
    };
    // The lambda writes to a local by reference and the result is read next, so RunOnUiThread has
    // to have finished the work when it returns.
    kez::ui::IsUiThread() ? ask() : void(kez::ui::RunOnUiThread(ask));
    return top;
}

BOOL CComboBox::GetListItemRect(int nIndex, LPRECT lpRect) const
{
    BOOL found = FALSE;
    auto ask = [&] {
        QAbstractItemView* view = ListView();
        if (!view || !lpRect || !Valid(nIndex))
            return;
        // In the coordinates of the list's viewport. Without an area for the item the answer is
        // FALSE and lpRect stays untouched.
        const QRect rect = view->visualRect(m_model->index(nIndex, 0));
        if (rect.isEmpty())
            return;
        *lpRect = ToRect(rect);
        found = TRUE;
    };
    kez::ui::IsUiThread() ? ask() : void(kez::ui::RunOnUiThread(ask));
    return found;
}

int CComboBox::GetListItemHeight(int nIndex) const
{
    int height = LB_ERR;
    auto ask = [&] {
        QAbstractItemView* view = ListView();
        if (!view)
            return;
        if (Valid(nIndex)) {
            const QRect rect = view->visualRect(m_model->index(nIndex, 0));
            if (!rect.isEmpty()) {
                height = rect.height();
                return;
            }
        }
        // An item without a visible rectangle gets its set height, then Qt's hint for the first
        // row, then the height of a text line.
        const int own = ItemHeight(std::max(nIndex, 0));
        height = own >= 0 ? own : (Count() > 0 ? view->sizeHintForRow(0) : DefaultItemHeight());
    };
    kez::ui::IsUiThread() ? ask() : void(kez::ui::RunOnUiThread(ask));
    return height;
}

int CComboBox::GetListCurSel() const
{
    int current = LB_ERR;
    auto ask = [&] {
        if (QAbstractItemView* view = ListView()) {
            // This is the row that is current in the list view, which in an open drop-down can
            // differ from the combo's own selection.
            const QModelIndex index = view->currentIndex();
            current = index.isValid() ? index.row() : LB_ERR;
        }
    };
    kez::ui::IsUiThread() ? ask() : void(kez::ui::RunOnUiThread(ask));
    return current;
}

// ----- members: each is its message

int CComboBox::GetCount() const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETCOUNT)) : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETCURSEL)) : CB_ERR;
}

// -1 clears the selection. That too returns CB_ERR, so the result is no sign of failure in that
// case.
int CComboBox::SetCurSel(int nSelect)
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))) : CB_ERR;
}

int CComboBox::AddString(LPCWSTR lpszString)
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))) : CB_ERR;
}

// An nIndex of -1 survives the cast to WPARAM, because the receiver casts it back to a signed int.
int CComboBox::InsertString(int nIndex, LPCWSTR lpszString)
{
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)))
                  : CB_ERR;
}

int CComboBox::DeleteString(UINT nIndex)
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)) : CB_ERR;
}

void CComboBox::ResetContent()
{
    if (m_hWnd)
        SendMessage(CB_RESETCONTENT);
}

// The caller's buffer must hold GetLBTextLen(nIndex) characters and the closing null; its size is
// not passed and cannot be checked.
int CComboBox::GetLBText(int nIndex, LPWSTR lpszText) const
{
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)))
                  : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, std::wstring& rString) const
{
    rString.clear();
    const int length = GetLBTextLen(nIndex);
    if (length == CB_ERR)
        return;
    // One more than the length, for the closing null that the message writes. An invalid index
    // leaves rString empty.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetLBText(nIndex, buffer.data());
    if (copied == CB_ERR)
        return;
    // Cuts the null off again and holds the count within the buffer.
    buffer.resize(static_cast<std::size_t>(std::clamp(copied, 0, length)));
    rString = std::move(buffer);
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))) : CB_ERR;
}

int CComboBox::FindString(int nStartAfter, LPCWSTR lpszString) const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter),
                                                 reinterpret_cast<LPARAM>(lpszString)))
                  : CB_ERR;
}

int CComboBox::FindStringExact(int nIndexStart, LPCWSTR lpszFind) const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                                 reinterpret_cast<LPARAM>(lpszFind)))
                  : CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, LPCWSTR lpszString)
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                                                 reinterpret_cast<LPARAM>(lpszString)))
                  : CB_ERR;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)))
                  : CB_ERR;
}

// An invalid index gives CB_ERR, which an item can also hold as its value.
DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    return m_hWnd ? static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)))
                  : static_cast<DWORD_PTR>(CB_ERR);
}

int CComboBox::SetItemDataPtr(int nIndex, void* pData)
{
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

void* CComboBox::GetItemDataPtr(int nIndex) const
{
    // On failure this is CB_ERR as a pointer and not null, so a test for null does not catch it.
    return reinterpret_cast<void*>(GetItemData(nIndex));
}

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar)
{
    // The start goes into the low and the end into the high 16 bits. (0, -1) becomes 0xFFFF0000,
    // which selects the whole text.
    const auto packed =
        static_cast<LPARAM>((static_cast<DWORD>(nEndChar & 0xFFFF) << 16) | static_cast<DWORD>(nStartChar & 0xFFFF));
    return m_hWnd ? static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, packed)) : CB_ERR;
}

DWORD CComboBox::GetEditSel() const
{
    return m_hWnd ? static_cast<DWORD>(SendMessage(CB_GETEDITSEL)) : static_cast<DWORD>(CB_ERR);
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    return m_hWnd ? static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars))) : FALSE;
}

int CComboBox::InitStorage(int nItems, UINT nBytes)
{
    // Failure is CB_ERRSPACE here, unlike most members around it.
    return m_hWnd ? static_cast<int>(SendMessage(CB_INITSTORAGE, static_cast<WPARAM>(nItems), nBytes)) : CB_ERRSPACE;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    if (m_hWnd)
        SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt));
}

BOOL CComboBox::GetDroppedState() const
{
    return m_hWnd ? static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)) : FALSE;
}

int CComboBox::SetDroppedWidth(UINT nWidth)
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)) : CB_ERR;
}

int CComboBox::GetDroppedWidth() const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)) : CB_ERR;
}

int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(cyItemHeight)))
                  : CB_ERR;
}

int CComboBox::GetItemHeight(int nIndex) const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))) : CB_ERR;
}

int CComboBox::GetTopIndex() const
{
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETTOPINDEX)) : CB_ERR;
}

BOOL CComboBox::GetComboBoxInfo(PCOMBOBOXINFO pcbi) const
{
    return m_hWnd && pcbi ? static_cast<BOOL>(SendMessage(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)))
                          : FALSE;
}

BOOL CComboBox::SetCueBanner(LPCWSTR lpszText)
{
    return m_hWnd ? static_cast<BOOL>(SendMessage(CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(lpszText))) : FALSE;
}

void CComboBox::SetWindowTextW(LPCWSTR lpszString)
{
    // Before the window exists the base class takes the text.
    if (m_hWnd)
        SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
    else
        CWnd::SetWindowTextW(lpszString);
}

void CComboBox::GetWindowText(std::wstring& text) const
{
    text.clear();
    if (!m_hWnd)
        return;
    const auto length = static_cast<int>(SendMessage(WM_GETTEXTLENGTH));
    // Covers both an empty text and a failed call; text has been cleared already.
    if (length <= 0)
        return;
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    // The size given includes the closing null, the returned count does not.
    const auto copied =
        static_cast<int>(SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())));
    buffer.resize(static_cast<std::size_t>(std::clamp(copied, 0, length)));
    text = std::move(buffer);
}

int CComboBox::GetWindowTextLength() const
{
    return m_hWnd ? static_cast<int>(SendMessage(WM_GETTEXTLENGTH)) : 0;
}

// ----- the messages' own handling

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a model there are no items yet, and the groups would reach for widgets that are not
    // made.
    if (!m_model)
        return CWnd::DefWindowProc(message, wParam, lParam);
    if (const std::optional<LRESULT> result = DefItemMessage(message, wParam, lParam))
        return *result;
    if (const std::optional<LRESULT> result = DefItemTextMessage(message, wParam, lParam))
        return *result;
    if (const std::optional<LRESULT> result = DefEditMessage(message, wParam, lParam))
        return *result;
    if (const std::optional<LRESULT> result = DefDropDownMessage(message, wParam, lParam))
        return *result;
    if (const std::optional<LRESULT> result = DefGeometryMessage(message, wParam, lParam))
        return *result;
    if (const std::optional<LRESULT> result = DefTextMessage(message, wParam, lParam))
        return *result;
    if (message == WM_DESTROY) {
        // Owners free what item data points at.
        for (int i = 0; i < Count(); ++i)
            SendDeleteItem(i);
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    // The parts' colour requests go on to the combo's parent, as the platform's do.
    if (kez::ui::IsControlColorMessage(message)) {
        const CWnd* parent = GetParent();
        return parent && parent->GetSafeHwnd() ? parent->SendMessage(message, wParam, lParam) : 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

std::optional<LRESULT> CComboBox::DefItemMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // By way of the signed type of pointer width, so that a WPARAM made from -1 becomes -1 again.
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_GETCOUNT:
        return Count();
    case CB_GETCURSEL:
        return CurrentIndex();
    case CB_SETCURSEL:
        // An index out of range clears the selection rather than leaving it, and reports CB_ERR.
        if (!Valid(index)) {
            SetCurrentIndex(-1);
            return CB_ERR;
        }
        SetCurrentIndex(index);
        return index;
    case CB_ADDSTRING:
        return Insert(-1, lParam, true);
    case CB_INSERTSTRING:
        return Insert(index, lParam, false);
    case CB_DELETESTRING:
        return Delete(index);
    case CB_RESETCONTENT: {
        // The items are reported first, as removeRows takes their values with it.
        for (int i = 0; i < Count(); ++i)
            SendDeleteItem(i);
        Quiet quiet(this);
        m_model->removeRows(0, Count());
        SetCurrentIndex(-1);
        // Unlike Delete, a reset also empties the edit.
        if (m_edit)
            m_edit->clear();
        if (m_delegate)
            m_delegate->Forget();
        return CB_OKAY;
    }
    case CB_SETITEMDATA:
        if (!Valid(index))
            return CB_ERR;
        m_model->item(index)->setData(QVariant::fromValue<qulonglong>(static_cast<DWORD_PTR>(lParam)), kDataRole);
        return TRUE;
    case CB_GETITEMDATA:
        return Valid(index) ? static_cast<LRESULT>(ItemData(index)) : CB_ERR;
    case CB_INITSTORAGE:
        // Items are stored one by one; only a count the list could never hold is refused.
        if (index < 0 || index > INT_MAX - Count())
            return CB_ERRSPACE;
        // Nothing is reserved. The answer is a capacity: with 10 items and room asked for 100
        // more, 110.
        return Count() + index;
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> CComboBox::DefItemTextMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_GETLBTEXT: {
        if (!Valid(index) || !lParam)
            return CB_ERR;
        // A list without strings copies the value itself, so the buffer must hold
        // sizeof(DWORD_PTR) bytes, and no null is added.
        if (!HasStrings()) {
            const DWORD_PTR data = ItemData(index);
            std::memcpy(reinterpret_cast<void*>(lParam), &data, sizeof(data));
            return sizeof(data);
        }
        const std::wstring text = ItemText(index).toStdWString();
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = L'\0';
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
        if (!Valid(index))
            return CB_ERR;
        // Counted after the conversion to wchar_t, since QString counts UTF-16 units and the two
        // can differ. CB_GETLBTEXT returns the same number.
        return HasStrings() ? static_cast<LRESULT>(ItemText(index).toStdWString().size())
                            : static_cast<LRESULT>(sizeof(DWORD_PTR));
    case CB_FINDSTRING:
        return Find(index, lParam, false);
    case CB_FINDSTRINGEXACT:
        return Find(index, lParam, true);
    case CB_SELECTSTRING: {
        // Matches beginnings, like CB_FINDSTRING. If nothing is found the old selection stays.
        const int found = Find(index, lParam, false);
        if (found != CB_ERR)
            SetCurrentIndex(found);
        return found;
    }
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> CComboBox::DefEditMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_SETEDITSEL: {
        if (!m_edit)
            return CB_ERR;
        const int size = static_cast<int>(m_edit->text().size());
        // Read as signed 16-bit values, so 0xFFFF is -1. A start of -1 removes the selection, an
        // end of -1 reaches to the end of the text.
        int start = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        int end = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        if (start < 0) {
            m_edit->deselect();
            return TRUE;
        }
        if (end < 0 || end > size)
            end = size;
        start = std::min(start, size);
        m_edit->setSelection(start, end - start);
        return TRUE;
    }
    case CB_GETEDITSEL: {
        if (!m_edit)
            return CB_ERR;
        // Without a selection both ends are the cursor position.
        int start = m_edit->cursorPosition();
        int end = start;
        if (m_edit->hasSelectedText()) {
            start = m_edit->selectionStart();
            end = m_edit->selectionEnd();
        }
        // The two pointers are optional and receive full values, while the packed result holds
        // each end at 0xFFFF at most.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return static_cast<LRESULT>(static_cast<DWORD>(std::min(start, 0xFFFF)) |
                                    (static_cast<DWORD>(std::min(end, 0xFFFF)) << 16));
    }
    case CB_LIMITTEXT:
        // The window object, if there is one, sets its own limit. Otherwise a count of 0 or less
        // means 32767 characters.
        if (m_editPart)
            m_editPart->LimitText(std::max(index, 0));
        else if (m_edit)
            m_edit->setMaxLength(index > 0 ? index : 32767);
        return TRUE;
    case CB_SETCUEBANNER: {
        const QString text = lParam ? QString::fromWCharArray(reinterpret_cast<LPCWSTR>(lParam)) : QString();
        // With an edit the cue belongs to it; a drop-down list shows it in the field while nothing
        // is selected.
        if (m_edit)
            m_edit->setPlaceholderText(text);
        else if (m_combo)
            m_combo->setPlaceholderText(text);
        return TRUE;
    }
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> CComboBox::DefDropDownMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_SHOWDROPDOWN:
        if (m_combo) {
            // Acts only on a change, so asking for an open list twice sends one CBN_DROPDOWN. A
            // simple combo's list cannot be dropped, and the call does nothing.
            if (wParam && !m_dropped)
                m_combo->showPopup();
            else if (!wParam && m_dropped)
                m_combo->hidePopup();
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return m_dropped ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH: {
        if (index < 0)
            return CB_ERR;
        m_droppedWidth = index;
        if (m_combo)
            m_combo->view()->setMinimumWidth(index);
        // The list is never reported narrower than the control: 80 set on a control 120 wide
        // answers 120.
        return std::max(index, GetWidget()->width());
    }
    case CB_GETDROPPEDWIDTH:
        return std::max(m_droppedWidth, GetWidget()->width());
    case CB_GETTOPINDEX:
        return GetListTopIndex();
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> CComboBox::DefGeometryMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_SETITEMHEIGHT: {
        const auto height = static_cast<int>(lParam);
        if (height <= 0 || height > kMaxItemHeight)
            return CB_ERR;
        // -1 addresses the selection field, other indexes the items.
        if (index == -1) {
            m_fieldHeight = height;
            ApplyFieldHeight();
            return CB_OKAY;
        }
        if (GetStyle() & CBS_OWNERDRAWVARIABLE) {
            if (!Valid(index))
                return CB_ERR;
            m_model->item(index)->setData(height, kHeightRole);
        } else {
            // Without variable heights one value holds for the whole list, whatever the index.
            // layoutChanged makes the view measure its rows again.
            m_itemHeight = height;
            m_model->layoutChanged();
        }
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT: {
        if (index == -1) {
            if (m_fieldHeight > 0)
                return m_fieldHeight;
            // With no height set, it is worked out from the widget: 26 high less the frame of 6
            // gives 20.
            return m_combo ? std::max(1, m_combo->height() - kFieldFrame) : DefaultItemHeight();
        }
        if ((GetStyle() & CBS_OWNERDRAWVARIABLE) && !Valid(index))
            return CB_ERR;
        const int own = ItemHeight(index);
        return own > 0 ? own : DefaultItemHeight();
    }
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<PCOMBOBOXINFO>(lParam);
        if (!info)
            return FALSE;
        info->hwndCombo = m_hWnd;
        // Null for a drop-down list and where Qt's own line edit is still in use. The list has no
        // window handle in any of the kinds.
        info->hwndItem = m_editPart ? m_editPart->GetSafeHwnd() : nullptr;
        info->hwndList = nullptr;
        if (m_combo) {
            QStyleOptionComboBox option;
            option.initFrom(m_combo);
            option.editable = m_combo->isEditable();
            const QStyle* style = m_combo->style();
            info->rcItem =
                ToRect(style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_combo));
            info->rcButton =
                ToRect(style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, m_combo));
        } else if (m_simple) {
            info->rcItem = ToRect(m_simple->edit->geometry());
            // The simple kind has no arrow, hence an empty rectangle.
            info->rcButton = RECT{};
        }
        return TRUE;
    }
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> CComboBox::DefTextMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        const QString text = lParam ? QString::fromWCharArray(reinterpret_cast<LPCWSTR>(lParam)) : QString();
        // With an edit any text is accepted, and the selected item is not changed to match.
        if (m_edit) {
            m_edit->setText(text);
            return TRUE;
        }
        // A drop-down list shows only its items: the text selects the item that has it.
        const int found = Find(-1, lParam, true);
        if (found == CB_ERR)
            return CB_ERR;
        SetCurrentIndex(found);
        return TRUE;
    }
    case WM_GETTEXTLENGTH: {
        const QString text = m_edit ? m_edit->text() : ItemText(CurrentIndex());
        // In wchar_t units like the count of WM_GETTEXT, so a buffer of this length plus one takes
        // the whole text.
        return static_cast<LRESULT>(text.toStdWString().size());
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        const auto size = static_cast<std::size_t>(wParam);
        if (!buffer || size == 0)
            return 0;
        const std::wstring text = (m_edit ? m_edit->text() : ItemText(CurrentIndex())).toStdWString();
        // One place is kept for the null: a size of 5 takes 4 characters of a longer text and
        // returns 4.
        const std::size_t count = std::min(text.size(), size - 1);
        std::copy_n(text.begin(), count, buffer);
        buffer[count] = L'\0';
        return static_cast<LRESULT>(count);
    }
    default:
        return std::nullopt;
    }
}

// ----- data exchange

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    CWnd* control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(control->SendMessage(CB_GETCURSEL));
    else
        control->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

namespace {

// Works through messages and the window text, so the control need not be a CComboBox object. The
// two public functions differ only in the find message.
void ExchangeComboString(CDataExchange* pDX, int nIDC, std::wstring& value, UINT findMessage)
{
    CWnd* control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Saving takes the text shown, which in an editable combo need not be one of the items.
        control->GetWindowText(value);
        return;
    }
    // -1 starts the search at the first item. A text that matches no item goes to WM_SETTEXT,
    // which puts it into the edit if there is one.
    const auto found = static_cast<int>(
        control->SendMessage(findMessage, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())));
    if (found != CB_ERR)
        control->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(found));
    else
        control->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

} // namespace

void DDX_CBString(CDataExchange* pDX, int nIDC, std::wstring& value)
{
    // The beginning of an item is enough, so "Re" selects "Red" and the edit then shows "Red".
    ExchangeComboString(pDX, nIDC, value, CB_FINDSTRING);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::wstring& value)
{
    // The whole text must match, though upper and lower case count as equal.
    ExchangeComboString(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}
