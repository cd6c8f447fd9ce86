// The icon, small-icon and list views of CListCtrl, the view switch, and the list's own
// answer to the wheel and the scroll messages.

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListCtrl.h"
#include "gui/platform/ui/ListCtrlModel.h"
#include "gui/platform/ui/ListIconView.h"
#include "gui/platform/ui/ScrollDefs.h"
#include "gui/platform/ui/SystemParameters.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTableView>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT kWmMouseHWheel = 0x020E;
// The large images' size when the control has none.
constexpr int kDefaultIconSize = 32;
constexpr int kDefaultSmallIconSize = 16;
// Room beside the icon, and above and below the label, in the default icon spacing.
constexpr int kIconSpacingExtraWidth = 43;
constexpr int kIconSpacingExtraHeight = 14;
constexpr int kIconTop = 2;
constexpr int kLabelGap = 2;
// Cell height, label layout and text wrapping all use this count; they must agree, or wrapped text
// would be cut off or leave a gap.
constexpr int kLabelLines = 2;
// The width of a label in the small-icon and list views.
constexpr int kSmallLabelWidth = 120;
constexpr int kSmallMargin = 2;

} // namespace

// Breaks the text into at most maxLines lines of the given width and joins them with line feeds.
// The last permitted line takes the whole remaining text and elides it, so a long name shows an
// ellipsis instead of losing its end silently. With maxLines 1 the whole text is elided on one
// line.
QString kez::ui::IconLabelText(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    // Without a positive width and line count there is nothing to lay out, and the last-line test
    // in the loop would never match for a count of zero.
    if (width <= 0 || maxLines <= 0)
        return QString();
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible, and inside a word that is wider than the line, such as
    // a long file name without spaces.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // True while the last permitted line is being made: with maxLines 2 it holds once one line
        // is stored. The text is taken from this line's start to the end of the string, not just
        // the part that fits, so that elidedText sees what has to be dropped.
        if (lines.size() + 1 == maxLines) {
            lines << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        // Trimming removes the space at which the line broke; it would otherwise shift a centred
        // label.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
}

namespace {

// Both CLR_DEFAULT and CLR_NONE stand for "no colour of its own" here, so the caller's fallback
// replaces either of them.
COLORREF Resolve(COLORREF color, COLORREF fallback)
{
    return color == CLR_DEFAULT || color == CLR_NONE ? fallback : color;
}

// A missing list, a failed query or an empty size gives a square of the fallback, so layouts have
// a usable size even without images.
QSize IconSizeOf(const CImageList* images, int fallback)
{
    int cx = 0;
    int cy = 0;
    if (images && images->GetIconSize(cx, cy) && cx > 0 && cy > 0)
        return QSize(cx, cy);
    return QSize(fallback, fallback);
}

// Draws the pixmap unscaled at the top left of place. A negative index means no image, and an
// empty place means that the layout left no room for one.
void DrawImage(QPainter* painter, const CImageList* list, int image, const QRect& place)
{
    if (!list || image < 0 || place.isEmpty())
        return;
    const QPixmap pixmap = list->GetImage(image);
    if (!pixmap.isNull())
        painter->drawPixmap(place.topLeft(), pixmap);
}

} // namespace

// Picks the widget that the user sees. Without an icon view the table answers in every mode, and
// the result is null when neither view exists, so callers check it.
QAbstractItemView* CListCtrl::ActiveView() const
{
    if (!IsReportView() && m_iconView)
        return m_iconView;
    return m_view;
}

QWidget* CListCtrl::ActiveViewport() const
{
    QAbstractItemView* view = ActiveView();
    return view ? view->viewport() : nullptr;
}

kez::ui::ListIconView* CListCtrl::IconView() const
{
    return m_iconView;
}

// Takes a position in the active view's viewport and returns the row there, or -1. In the report
// view both a row and a column must lie under the point, so the space right of the last column
// belongs to no item.
int CListCtrl::ItemAtViewport(const QPoint& pos) const
{
    if (!m_view)
        return -1;
    if (!IsReportView()) {
        const QModelIndex index = m_iconView->indexAt(pos);
        return index.isValid() ? index.row() : -1;
    }
    return m_view->rowAt(pos.y()) >= 0 && m_view->columnAt(pos.x()) >= 0 ? m_view->rowAt(pos.y()) : -1;
}

// Derived from the style bits alone; there is no separate view field that could disagree with
// them.
DWORD CListCtrl::GetView() const
{
    switch (m_listStyle & LVS_TYPEMASK) {
    case LVS_REPORT:
        return LV_VIEW_DETAILS;
    case LVS_SMALLICON:
        return LV_VIEW_SMALLICON;
    case LVS_LIST:
        return LV_VIEW_LIST;
    default:
        return LV_VIEW_ICON;
    }
}

// Returns 1 when the view was accepted and -1 for an unknown value, which leaves the style as it
// was.
int CListCtrl::SetView(DWORD iView)
{
    DWORD type = LVS_ICON;
    switch (iView) {
    case LV_VIEW_ICON:
        type = LVS_ICON;
        break;
    case LV_VIEW_DETAILS:
        type = LVS_REPORT;
        break;
    case LV_VIEW_SMALLICON:
        type = LVS_SMALLICON;
        break;
    case LV_VIEW_LIST:
        type = LVS_LIST;
        break;
    default:
        return -1;
    }
    // The window's style says the view, and its change reaches the views.
    if (m_hWnd)
        ModifyStyle(LVS_TYPEMASK, type);
    else
        ApplyListStyle((m_listStyle & ~LVS_TYPEMASK) | type);
    return 1;
}

// The cell size of the icon view: the distance set by SetIconSpacing on each axis where it is
// positive, otherwise a default made from the icon and font.
QSize CListCtrl::EffectiveIconSpacing() const
{
    const QSize icon = IconSizeOf(m_normalImages, kDefaultIconSize);
    const int lineHeight = m_view ? m_view->fontMetrics().height() : 13;
    // Images smaller than 32 pixels still get the room of a 32 pixel icon. With 32 pixel icons and
    // a line height of 13 the default is 32 + 43 = 75 wide and 32 + 2 * 13 + 14 = 72 high.
    const QSize fallback(std::max(icon.width(), kDefaultIconSize) + kIconSpacingExtraWidth,
                         std::max(icon.height(), kDefaultIconSize) + kLabelLines * lineHeight +
                             kIconSpacingExtraHeight);
    return QSize(m_iconSpacing.width() > 0 ? m_iconSpacing.width() : fallback.width(),
                 m_iconSpacing.height() > 0 ? m_iconSpacing.height() : fallback.height());
}

// Returns the previous effective spacing, width in the low word and height in the high word. It is
// read before the field changes, and it holds the computed default where no distance had been set.
DWORD CListCtrl::SetIconSpacing(int cx, int cy)
{
    const QSize previous = EffectiveIconSpacing();
    // Anything but a positive distance means the default on that axis.
    m_iconSpacing = QSize(cx > 0 ? cx : -1, cy > 0 ? cy : -1);
    // Only the large icon view uses this spacing. In other views the value is just kept, and
    // ApplyListStyle hands it over when the icon view is chosen.
    if (m_view && GetView() == LV_VIEW_ICON)
        m_iconView->SetCellSize(EffectiveIconSpacing());
    return static_cast<DWORD>(previous.width() & 0xFFFF) | (static_cast<DWORD>(previous.height() & 0xFFFF) << 16);
}

CSize CListCtrl::SetIconSpacing(CSize size)
{
    const DWORD previous = SetIconSpacing(size.cx, size.cy);
    return CSize(static_cast<int>(LOWORD(previous)), static_cast<int>(HIWORD(previous)));
}

// Brings both views in line with the style bits: selection mode, scroll bars, header, and which
// view is shown. The two views must show the same selection, current item and focus row afterwards
// as before.
void CListCtrl::ApplyListStyle(DWORD style)
{
    // Read from the widget rather than from the style, so it tells which view was really showing.
    // isHidden is true only for an explicit hide, so a hidden parent does not disturb the answer.
    const bool wasReport = !m_iconView || m_iconView->isHidden();
    m_listStyle = style;
    // Before the views exist the style is only recorded.
    if (!m_view || !m_iconView)
        return;
    const bool report = IsReportView();
    // The edit field was placed over a cell of the view that is about to go, so a switch between
    // report and icon modes ends the edit first.
    if (report != wasReport && m_editor)
        CancelEditLabel();
    const QAbstractItemView::SelectionMode selection =
        (style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
    m_view->setSelectionMode(selection);
    m_iconView->setSelectionMode(selection);
    const Qt::ScrollBarPolicy policy = (style & LVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    QHeaderView* header = m_view->horizontalHeader();
    // Must be asked before anything is hidden, because hiding a focused widget makes Qt pass the
    // focus on.
    const bool hadFocus = m_view->hasFocus() || m_iconView->hasFocus();
    // The views may move the selection while the focus passes between them; the items keep
    // theirs, and nobody is told of a change that did not happen.
    QItemSelectionModel* selectionModel = m_view->selectionModel();
    const QItemSelection kept = selectionModel->selection();
    const QModelIndex keptCurrent = selectionModel->currentIndex();
    const int keptFocus = m_focusRow;
    m_bulkChange = true;
    if (report) {
        m_iconView->hide();
        // The proxy has to go before setFocus below; otherwise the focus would be forwarded to the
        // icon view just hidden.
        m_view->setFocusProxy(nullptr);
        m_view->viewport()->show();
        header->setVisible(!(style & LVS_NOCOLUMNHEADER));
        m_view->setHorizontalScrollBarPolicy(policy);
        m_view->setVerticalScrollBarPolicy(policy);
        if (hadFocus)
            m_view->setFocus(Qt::OtherFocusReason);
    } else {
        header->hide();
        // Only the table's viewport is hidden. The table itself stays, since the icon view lies
        // within its contents rectangle and takes its focus through the proxy.
        m_view->viewport()->hide();
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const DWORD view = GetView();
        if (view == LV_VIEW_ICON) {
            m_iconView->SetCellSize(EffectiveIconSpacing());
        } else {
            const QSize small = IconSizeOf(m_smallImages, kDefaultSmallIconSize);
            const int lineHeight = m_view->fontMetrics().height() + 4;
            // With 16 pixel images the cell is 16 + 120 + 3 * 2 = 142 wide. The height fits the
            // taller of image and text line.
            m_iconView->SetCellSize(QSize(small.width() + kSmallLabelWidth + 3 * kSmallMargin,
                                          std::max(small.height() + kSmallMargin, lineHeight)));
        }
        // Left-aligned icons and the list view fill columns from the left edge.
        m_iconView->SetColumnsFirst((style & LVS_ALIGNLEFT) != 0 || view == LV_VIEW_LIST);
        m_iconView->SetNoScroll((style & LVS_NOSCROLL) != 0);
        PlaceIconView();
        m_iconView->show();
        m_iconView->raise();
        m_view->setFocusProxy(m_iconView);
        if (hadFocus)
            m_iconView->setFocus(Qt::OtherFocusReason);
    }
    // Compared first, so that an unchanged selection sends no signals.
    if (selectionModel->selection() != kept)
        selectionModel->select(kept, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without touching the selection restored just above.
    if (selectionModel->currentIndex() != keptCurrent)
        selectionModel->setCurrentIndex(keptCurrent, QItemSelectionModel::NoUpdate);
    // Restored after the selection model's calls, since moving the current index can lead to a new
    // focus row, and before the flag is cleared.
    m_focusRow = keptFocus;
    m_bulkChange = false;
    // The two views scroll separately, so the focused row may be out of sight in the one that has
    // just appeared.
    if (report != wasReport && m_focusRow >= 0 && m_focusRow < GetItemCount())
        EnsureVisible(m_focusRow, FALSE);
    ActiveViewport()->update();
}

// Fits the icon view to the table's area inside its frame, then lets it recompute its own
// geometry. It has to run again whenever the table's size changes.
void CListCtrl::PlaceIconView()
{
    if (!m_view || !m_iconView)
        return;
    m_iconView->setGeometry(m_view->contentsRect());
    m_iconView->RefreshGeometry();
}

// A row out of range, or no icon view, gives an empty layout, whose null rectangles hit and paint
// nothing.
CListCtrl::CellLayout CListCtrl::LayoutIcon(int row) const
{
    if (!m_iconView || row < 0 || row >= GetItemCount())
        return CellLayout();
    return LayoutIcon(m_iconView->visualRect(m_model->index(row, 0)));
}

// Splits one cell into icon, label and state image. Painting uses this same function, so whatever
// else asks for these rectangles agrees with what is on screen.
CListCtrl::CellLayout CListCtrl::LayoutIcon(const QRect& cell) const
{
    CellLayout layout;
    layout.cell = cell;
    const CImageList* state = GetImageList(LVSIL_STATE);
    const QSize stateSize = state ? IconSizeOf(state, kDefaultSmallIconSize) : QSize(0, 0);
    const int lineHeight = m_view ? m_view->fontMetrics().height() : 13;
    if (GetView() == LV_VIEW_ICON) {
        const QSize icon = IconSizeOf(m_normalImages, kDefaultIconSize);
        // A 75 by 72 cell at the origin with a 32 pixel icon puts the icon at x = (75 - 32) / 2 =
        // 21, y = 2. QRect's bottom is the last row inside, here 33, so the label starts at 33 + 1
        // + 2 = 36.
        layout.icon =
            QRect(cell.left() + (cell.width() - icon.width()) / 2, cell.top() + kIconTop, icon.width(), icon.height());
        layout.label = QRect(cell.left() + 1, layout.icon.bottom() + 1 + kLabelGap, cell.width() - 2,
                             kLabelLines * lineHeight + 2);
        // The state image stands to the left of the icon with their lower edges level.
        if (state)
            layout.stateIcon =
                QRect(layout.icon.left() - stateSize.width(), layout.icon.bottom() + 1 - stateSize.height(),
                      stateSize.width(), stateSize.height());
    } else {
        const QSize icon = IconSizeOf(m_smallImages, kDefaultSmallIconSize);
        // x runs from left to right over state image, icon and label. In a 142 wide cell with 16
        // pixel images the label starts at 20 and is 122 wide; a state image of the same size
        // moves it to 38 and leaves 104.
        int x = cell.left() + kSmallMargin;
        if (state) {
            layout.stateIcon =
                QRect(x, cell.top() + (cell.height() - stateSize.height()) / 2, stateSize.width(), stateSize.height());
            x += stateSize.width() + kSmallMargin;
        }
        layout.icon = QRect(x, cell.top() + (cell.height() - icon.height()) / 2, icon.width(), icon.height());
        x += icon.width() + kSmallMargin;
        layout.label = QRect(x, cell.top(), std::max(cell.right() + 1 - x, 0), cell.height());
    }
    // Keeps oversized images and labels within the cell, so that no part reaches into a neighbour.
    layout.icon = layout.icon.intersected(cell);
    layout.label = layout.label.intersected(cell);
    layout.stateIcon = layout.stateIcon.intersected(cell);
    return layout;
}

// Paints one item in the order state image, icon, overlay, label background, text and focus frame;
// the overlay must follow the icon it lies on.
void CListCtrl::PaintIconItem(QPainter* painter, const QRect& cell, int row, bool selected, bool current)
{
    if (!m_iconView || !m_view)
        return;
    const CellLayout layout = LayoutIcon(cell);
    const kez::ui::ListCellDisplay display = RequestCell(row, 0);
    // RequestCell asks the owner, whose code may take the view away meanwhile, so the pointer is
    // checked again before use.
    if (!m_iconView)
        return;
    const bool large = GetView() == LV_VIEW_ICON;
    const QPalette& palette = m_iconView->palette();
    const QPalette::ColorGroup group = m_iconView->hasFocus() ? QPalette::Active : QPalette::Inactive;
    // A drop target is painted like a selected item, though its selection does not change.
    const bool lit = selected || m_dropHilited.count(row) != 0;

    painter->save();
    painter->setClipRect(cell);
    // State images count from 1 and 0 means none, so state image 2 draws image 1 of the list.
    const UINT stateImage = STATEIMAGEMASKTOINDEX(display.state);
    if (stateImage > 0)
        DrawImage(painter, GetImageList(LVSIL_STATE), static_cast<int>(stateImage) - 1, layout.stateIcon);
    const CImageList* images = large ? m_normalImages : m_smallImages;
    DrawImage(painter, images, display.image, layout.icon);
    // The overlay's number sits in bits 8 to 11 of the state; 0 means no overlay.
    const int overlay = static_cast<int>((display.state & LVIS_OVERLAYMASK) >> 8);
    if (images && overlay > 0)
        DrawImage(painter, images, images->GetOverlayImage(overlay), layout.icon);

    const QFont font = m_view->font();
    const QFontMetrics metrics(font);
    const int flags = large ? static_cast<int>(Qt::AlignHCenter | Qt::AlignTop)
                            : static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    // The two pixels left out here are the ones backRect adds, one on each side of the text.
    const int textWidth = std::max(layout.label.width() - 2, 0);
    const QString text = large ? kez::ui::IconLabelText(display.text, font, textWidth, kLabelLines)
                               : metrics.elidedText(display.text, Qt::ElideRight, textWidth);
    // Large labels get a background only as big as their wrapped text. The small views below
    // stretch it to the full row height, while the width still follows the text.
    QRect textRect = metrics.boundingRect(layout.label, flags, text).intersected(layout.label);
    if (!large) {
        textRect.setTop(layout.label.top());
        textRect.setHeight(layout.label.height());
    }
    const QRect backRect = textRect.adjusted(-1, 0, 1, 0).intersected(layout.label);
    COLORREF textColor = Resolve(m_textColor, FromQColor(palette.color(QPalette::Normal, QPalette::Text)));
    // The highlight takes precedence over the list's own text and background colours.
    if (lit) {
        painter->fillRect(backRect, palette.color(group, QPalette::Highlight));
        textColor = FromQColor(palette.color(group, QPalette::HighlightedText));
    } else if (m_textBkColor != CLR_NONE && m_textBkColor != CLR_DEFAULT) {
        painter->fillRect(backRect, ToQColor(m_textBkColor));
    }
    painter->setFont(font);
    painter->setPen(ToQColor(textColor));
    painter->drawText(layout.label, flags, text);
    if (current && m_iconView->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(m_iconView->viewport());
        focus.rect = backRect;
        focus.backgroundColor = palette.color(group, lit ? QPalette::Highlight : QPalette::Base);
        m_iconView->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_iconView->viewport());
    }
    painter->restore();
}

// Turns a view's wheel event into a window message, so handlers of the control's window see it
// first; if it reaches DefWindowProc, the list scrolls there.
void CListCtrl::OnViewWheel(int delta, bool tilt, DWORD keys, const QPoint& globalPos)
{
    if (!m_hWnd || delta == 0)
        return;
    // The delta must fit the signed high word. Going through WORD keeps the sign bits from
    // spilling: -120 becomes 0xFF88, and 120 with keys 8 gives 0x00780008.
    const auto clamped = static_cast<short>(std::clamp(delta, -32768, 32767));
    const WPARAM wParam =
        static_cast<WPARAM>((static_cast<DWORD>(static_cast<WORD>(clamped)) << 16) | (keys & 0xFFFFu));
    // x goes in the low word and y in the high word. The masks keep negative screen coordinates,
    // which occur on monitors left of or above the primary one, as 16-bit two's complement.
    const LPARAM lParam = static_cast<LPARAM>((static_cast<DWORD>(globalPos.y() & 0xFFFF) << 16) |
                                              static_cast<DWORD>(globalPos.x() & 0xFFFF));
    ::SendMessageW(m_hWnd, tilt ? kWmMouseHWheel : WM_MOUSEWHEEL, wParam, lParam);
}

// Horizontal scrolling shares the codes, since SB_LINELEFT equals SB_LINEUP and so on. setValue
// clamps to the bar's range, so steps past either end stop there. position counts only for
// SB_THUMBPOSITION.
void CListCtrl::ScrollByCode(bool horizontal, int code, int position)
{
    QAbstractItemView* view = ActiveView();
    if (!view)
        return;
    // The table may still have a layout pending after its rows changed. Doing it now brings the
    // bar's range up to date before values are clamped to it.
    if (view == m_view)
        m_view->doItemsLayout();
    QScrollBar* bar = horizontal ? view->horizontalScrollBar() : view->verticalScrollBar();
    switch (code) {
    case SB_LINEUP:
        bar->setValue(bar->value() - bar->singleStep());
        break;
    case SB_LINEDOWN:
        bar->setValue(bar->value() + bar->singleStep());
        break;
    case SB_PAGEUP:
        bar->setValue(bar->value() - bar->pageStep());
        break;
    case SB_PAGEDOWN:
        bar->setValue(bar->value() + bar->pageStep());
        break;
    case SB_TOP:
        bar->setValue(bar->minimum());
        break;
    case SB_BOTTOM:
        bar->setValue(bar->maximum());
        break;
    case SB_THUMBPOSITION:
        bar->setValue(position);
        break;
    default:
        break;
    }
}

// Handles wheel and scroll messages itself and passes the rest to CWnd. It uses m_wheelRemainder
// to carry partial turns from one message to the next.
LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEWHEEL:
    case kWmMouseHWheel: {
        QAbstractItemView* view = ActiveView();
        if (!view)
            return 0;
        const auto delta = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(wParam)));
        bool horizontal = message == kWmMouseHWheel;
        // A view that does not scroll down scrolls across (icons in columns).
        const QScrollBar* vertical = view->verticalScrollBar();
        if (!horizontal && vertical->maximum() == vertical->minimum())
            horizontal = true;
        // The wheel turned away from the user moves up (or left); a tilt to the right moves right.
        const bool back = message == kWmMouseHWheel ? delta < 0 : delta > 0;
        const int lines = kez::ui::WheelScrollLines();
        // A negative line count means a page per message, whatever the size of the delta.
        if (lines < 0) {
            ScrollByCode(horizontal, back ? SB_PAGEUP : SB_PAGEDOWN);
            return 0;
        }
        // What a turn leaves below one line counts towards the next turn the same way.
        const long long turned = (back ? 1 : -1) * static_cast<long long>(std::abs(static_cast<int>(delta))) * lines;
        // With 3 lines per notch of 120, a delta of 30 yields 90, which moves nothing and is kept;
        // the next 30 makes 180, so one line moves and 60 remain. A turn the other way drops the
        // remainder.
        const long long total = (m_wheelRemainder > 0) == (turned > 0) ? m_wheelRemainder + turned : turned;
        m_wheelRemainder = static_cast<int>(total % WHEEL_DELTA);
        // More lines than items scroll no further.
        const long long steps = std::min<long long>(std::llabs(total / WHEEL_DELTA), GetItemCount() + 1LL);
        for (long long i = 0; i < steps; ++i)
            ScrollByCode(horizontal, back ? SB_LINEUP : SB_LINEDOWN);
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollByCode(message == WM_HSCROLL, static_cast<int>(LOWORD(static_cast<DWORD_PTR>(wParam))),
                     static_cast<int>(static_cast<short>(HIWORD(static_cast<DWORD_PTR>(wParam)))));
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
