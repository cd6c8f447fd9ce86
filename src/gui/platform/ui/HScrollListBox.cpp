/*
 * Shows text lines in a QListView over a model that holds the strings and the width of the widest
 * one. Added lines go to the model, which measures them and tells whether that width grew; only
 * then is the view laid out anew. View and model are made together in CreateWidget, and queries
 * made earlier answer LB_ERR or a zero extent. The caret index is kept apart from the view's
 * current row, so setting one does not move the other.
 */
#include "gui/platform/ui/HScrollListBox.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace kez::ui {

// The lines and the widest one's width; every row reports that width, so that the view's
// uniform row size spans the widest line and its horizontal scroll reaches the end of it.
class HScrollListModel : public QAbstractListModel
{
public:
    explicit HScrollListModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Lines hang only off the invalid root index; a line itself has no children.
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(m_lines.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_lines[static_cast<std::size_t>(index.row())];
        if (role == Qt::SizeHintRole)
            return QSize(m_extent, m_rowHeight);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? (m_selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled)
                               : Qt::NoItemFlags;
    }

    // Has to run before lines are added: Append measures with these metrics, and widths already
    // taken are not measured again.
    void SetMetrics(const QFontMetrics& metrics, int margin)
    {
        m_metrics = metrics;
        m_margin = margin;
        m_rowHeight = metrics.height() + 2;
    }
    void SetSelectable(bool selectable) { m_selectable = selectable; }

    // True when the extent grew.
    bool Append(const std::vector<std::wstring>& lines)
    {
        // With no lines the last row below would come before the first, which beginInsertRows does
        // not accept.
        if (lines.empty())
            return false;
        const int first = static_cast<int>(m_lines.size());
        const int widest = m_extent;
        // The last row is inclusive: two lines added to three give rows 3 to 4.
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
        for (const std::wstring& line : lines) {
            QString text = QString::fromStdWString(line);
            // The margin counts on both sides: a text of 100 pixels with a margin of 4 needs 108.
            // The extent never shrinks here; only Clear resets it.
            m_extent = std::max(m_extent, m_metrics.horizontalAdvance(text) + 2 * m_margin);
            m_lines.push_back(std::move(text));
        }
        endInsertRows();
        return m_extent > widest;
    }

    void Clear()
    {
        beginResetModel();
        m_lines.clear();
        m_extent = 0;
        endResetModel();
    }

    // Does not check the index; the caller must, as GetText does.
    const QString& Line(int index) const { return m_lines[static_cast<std::size_t>(index)]; }
    int Extent() const { return m_extent; }

private:
    std::vector<QString> m_lines;
    QFontMetrics m_metrics{QFont()};
    int m_margin = 0;
    int m_rowHeight = 16;
    int m_extent = 0;
    bool m_selectable = true;
};

} // namespace kez::ui

CHScrollListBox::CHScrollListBox() = default;

CHScrollListBox::~CHScrollListBox() = default;

QWidget* CHScrollListBox::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* view = new QListView(parentWidget);
    // The view is the model's parent, so deleting the view deletes the model with it.
    auto* model = new kez::ui::HScrollListModel(view);
    model->SetMetrics(view->fontMetrics(), view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 2);
    model->SetSelectable((cs.style & LBS_NOSEL) == 0);
    view->setModel(model);
    // Lets the view use one row's size for all of them, which holds because the model gives each
    // row the same size hint.
    view->setUniformItemSizes(true);
    view->setWrapping(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode((cs.style & LBS_NOSEL) ? QAbstractItemView::NoSelection
                                                  : QAbstractItemView::SingleSelection);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollBarPolicy((cs.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy((cs.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Long lines must stay whole to be scrolled through, not be shortened with dots.
    view->setTextElideMode(Qt::ElideNone);
    m_view = view;
    m_model = model;
    return view;
}

int CHScrollListBox::AddString(LPCWSTR lpszItem)
{
    return AddStrings({lpszItem ? std::wstring(lpszItem) : std::wstring()});
}

int CHScrollListBox::AddStrings(const std::vector<std::wstring>& lines)
{
    if (!m_model || !m_hWnd || lines.empty())
        return LB_ERR;
    // A wider line changes the uniform row size the view keeps: it lays its rows out anew.
    if (m_model->Append(lines))
        m_view->doItemsLayout();
    return m_model->rowCount() - 1;
}

int CHScrollListBox::GetCount() const
{
    return m_model && m_hWnd ? m_model->rowCount() : LB_ERR;
}

int CHScrollListBox::GetText(int nIndex, std::wstring& text) const
{
    if (!m_model || nIndex < 0 || nIndex >= m_model->rowCount())
        return LB_ERR;
    // The length answered counts wchar_t units, without a terminator.
    text = m_model->Line(nIndex).toStdWString();
    return static_cast<int>(text.size());
}

void CHScrollListBox::ResetContent()
{
    if (m_model)
        m_model->Clear();
    // The old caret line is gone, so its index must not outlive the lines.
    m_caret = LB_ERR;
}

int CHScrollListBox::SetCurSel(int nSelect)
{
    if (!m_model || nSelect < -1 || nSelect >= m_model->rowCount())
        return LB_ERR;
    // -1 passes the range check and becomes an invalid index, which leaves the view without a
    // current row.
    m_view->setCurrentIndex(nSelect < 0 ? QModelIndex() : m_model->index(nSelect));
    return nSelect;
}

int CHScrollListBox::GetCurSel() const
{
    if (!m_view)
        return LB_ERR;
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : LB_ERR;
}

// Leaves the current row and the selection as they are. Success answers 0, not the index.
int CHScrollListBox::SetCaretIndex(int nIndex, BOOL bScroll)
{
    if (!m_model || nIndex < 0 || nIndex >= m_model->rowCount())
        return LB_ERR;
    m_caret = nIndex;
    if (bScroll)
        m_view->scrollTo(m_model->index(nIndex), QAbstractItemView::EnsureVisible);
    return 0;
}

int CHScrollListBox::GetCaretIndex() const
{
    return m_caret;
}

int CHScrollListBox::GetHorizontalExtent() const
{
    return m_model ? m_model->Extent() : 0;
}
