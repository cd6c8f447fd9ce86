#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

namespace kez::ui {

// The model of an owner-data list: it holds no cell texts. Its row count is the item
// count the owner last set, and each displayed cell is asked of the owner when a view
// wants it, so a million rows cost nothing until they are painted.
class ListCtrlModel : public QAbstractTableModel
{
public:
    // Answers the text of one cell: row and list column index.
    using CellText = std::function<QString(int row, int column)>;

    // The header item fields beyond text and alignment, as header data of these roles.
    static constexpr int HeaderFormatRole = Qt::UserRole + 1;
    static constexpr int HeaderParamRole = Qt::UserRole + 2;
    static constexpr int HeaderBitmapRole = Qt::UserRole + 3;

    struct Column
    {
        QString text;
        int format = 0;
        int subItem = 0;
        // HDF_ bits other than the alignment (sort marks, bitmap placement).
        int headerFormat = 0;
        qint64 headerParam = 0;
        // A CBitmap's handle, or 0.
        quintptr headerBitmap = 0;
    };

    explicit ListCtrlModel(QObject* parent = nullptr);

    // Null stops the requests (the owner is gone); cells then read empty.
    void SetCellText(CellText cellText) { m_cellText = std::move(cellText); }

    int ItemCount() const { return m_itemCount; }
    // Grows or shrinks at the end, so selection and scroll position stay by index.
    void SetItemCount(int count);
    // Removes the rows first to last; the views move the selection of the rows behind them.
    // ownerRemoves, when given, takes the rows out of the owner's store while the views
    // expect them to go.
    void RemoveItems(int first, int last, const std::function<void()>& ownerRemoves = {});
    // Inserts count rows before first; the views move the selection of the rows behind them.
    // ownerInserts, when given, puts the rows into the owner's store while the views expect
    // them to come.
    void InsertItems(int first, int count, const std::function<void()>& ownerInserts = {});

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Clamps the index to the end; answers the index used.
    int InsertColumn(int index, Column column);
    bool RemoveColumn(int index);
    const Column* GetColumn(int index) const;
    bool SetColumn(int index, const Column& column);
    // Tells the views that the rows' cells changed, so visible ones are asked again.
    void RowsChanged(int first, int last);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CellText m_cellText;
    int m_itemCount = 0;
    std::vector<Column> m_columns;
};

} // namespace kez::ui
