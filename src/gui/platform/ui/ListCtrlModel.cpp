/*
 * Gives table views a row count, column descriptions and cell texts fetched on request, and
 * reports each change of them through Qt's model signals. Rows exist only as a number, while
 * columns are stored here and supply both the header data and the alignment of the cells below.
 * Row and column changes run between Qt's begin and end calls, and the stored count or vector must
 * change only there, or attached views lose track of their indexes. Changes of content alone emit
 * dataChanged or headerDataChanged instead.
 */
#include "gui/platform/ui/ListCtrlModel.h"

#include "gui/platform/ui/ListViewDefs.h"

#include <algorithm>

namespace kez::ui {

namespace {

// Every format other than right or centre counts as left, and all are centred vertically.
Qt::Alignment AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

ListCtrlModel::ListCtrlModel(QObject* parent) : QAbstractTableModel(parent) {}

// A negative count becomes 0, and an unchanged count emits nothing. Going from 5 to 8 inserts rows
// 5 to 7; going back removes the same rows.
void ListCtrlModel::SetItemCount(int count)
{
    count = std::max(count, 0);
    if (count > m_itemCount) {
        beginInsertRows(QModelIndex(), m_itemCount, count - 1);
        m_itemCount = count;
        endInsertRows();
    } else if (count < m_itemCount) {
        beginRemoveRows(QModelIndex(), count, m_itemCount - 1);
        m_itemCount = count;
        endRemoveRows();
    }
}

// The range is cut to the existing rows: with 10 items, 8 to 20 removes rows 8 and 9 and leaves 8.
// If nothing remains of the range, ownerRemoves is not called.
void ListCtrlModel::RemoveItems(int first, int last, const std::function<void()>& ownerRemoves)
{
    first = std::max(first, 0);
    last = std::min(last, m_itemCount - 1);
    if (first > last)
        return;
    beginRemoveRows(QModelIndex(), first, last);
    if (ownerRemoves)
        ownerRemoves();
    // The count drops only after the owner's store did, and both before endRemoveRows, when views
    // may ask for rows again.
    m_itemCount -= last - first + 1;
    endRemoveRows();
}

// A position past the end appends. With a count of zero or less nothing happens and ownerInserts
// is not called.
void ListCtrlModel::InsertItems(int first, int count, const std::function<void()>& ownerInserts)
{
    first = std::clamp(first, 0, m_itemCount);
    if (count <= 0)
        return;
    beginInsertRows(QModelIndex(), first, first + count - 1);
    if (ownerInserts)
        ownerInserts();
    m_itemCount += count;
    endInsertRows();
}

int ListCtrlModel::InsertColumn(int index, Column column)
{
    index = std::clamp(index, 0, ColumnCount());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.insert(m_columns.begin() + index, std::move(column));
    endInsertColumns();
    return index;
}

bool ListCtrlModel::RemoveColumn(int index)
{
    if (index < 0 || index >= ColumnCount())
        return false;
    beginRemoveColumns(QModelIndex(), index, index);
    m_columns.erase(m_columns.begin() + index);
    endRemoveColumns();
    return true;
}

// Returns null for an index out of range. The pointer leads into the vector, so inserting or
// removing columns can invalidate it.
const ListCtrlModel::Column* ListCtrlModel::GetColumn(int index) const
{
    if (index < 0 || index >= ColumnCount())
        return nullptr;
    return &m_columns[static_cast<std::size_t>(index)];
}

bool ListCtrlModel::SetColumn(int index, const Column& column)
{
    if (index < 0 || index >= ColumnCount())
        return false;
    m_columns[static_cast<std::size_t>(index)] = column;
    emit headerDataChanged(Qt::Horizontal, index, index);
    // The cells take their alignment from the column, so the whole column is reported as changed
    // along with its header. Without rows there is no valid index to report.
    if (m_itemCount > 0)
        emit dataChanged(this->index(0, index), this->index(m_itemCount - 1, index));
    return true;
}

void ListCtrlModel::RowsChanged(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, m_itemCount - 1);
    if (first > last || m_columns.empty())
        return;
    emit dataChanged(index(first, 0), index(last, ColumnCount() - 1));
}

// Rows have no children, so a valid parent has a count of 0, as Qt expects of a flat table.
int ListCtrlModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_itemCount;
}

int ListCtrlModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListCtrlModel::data(const QModelIndex& index, int role) const
{
    // checkIndex also refuses an index whose row or column has since gone, which keeps the column
    // lookup below within the vector.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_cellText ? m_cellText(index.row(), index.column()) : QString();
    case Qt::TextAlignmentRole:
        return static_cast<int>(AlignmentOf(m_columns[static_cast<std::size_t>(index.column())].format));
    default:
        return QVariant();
    }
}

QVariant ListCtrlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and unknown sections get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = m_columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.text;
    case Qt::TextAlignmentRole:
        return static_cast<int>(AlignmentOf(column.format));
    case HeaderFormatRole:
        return column.headerFormat;
    case HeaderParamRole:
        return column.headerParam;
    case HeaderBitmapRole:
        return column.headerBitmap;
    default:
        return QVariant();
    }
}

// Stores one header field and tells the views. A role not listed here returns false and emits
// nothing; the alignment is among these, as it changes through SetColumn.
bool ListCtrlModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return false;
    Column& column = m_columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        column.text = value.toString();
        break;
    case HeaderFormatRole:
        column.headerFormat = value.toInt();
        break;
    case HeaderParamRole:
        column.headerParam = value.toLongLong();
        break;
    case HeaderBitmapRole:
        column.headerBitmap = value.value<quintptr>();
        break;
    default:
        return false;
    }
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

// Items are not marked editable, so the views do not open an editor of their own through the
// model.
Qt::ItemFlags ListCtrlModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace kez::ui
