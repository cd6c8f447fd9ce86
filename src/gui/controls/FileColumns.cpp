/*
 * Turns short column descriptions into the list control's definitions, keeping their order. Each
 * id serves both as the key of the entry and as the id inside the definition.
 */
#include "gui/controls/FileColumns.h"

#include "base/abstractdata/RowFiles.h"

CVListCtrl::ColumnDefinitions FileColumnDefinitions(std::initializer_list<SFileColumn> columns)
{
    CVListCtrl::ColumnDefinitions definitions;
    for (const SFileColumn& column : columns)
        definitions.emplace_back(
            column.id,
            SVListCtrlColumn::Plain(column.id, column.title, column.width,
                                    column.right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft,
                                    /*removable=*/column.id != CRowFiles::eColName, column.texter, column.lesser));
    return definitions;
}
