#pragma once

#include "base/abstractdata/Row.h"

// Whether the row holds a value that is not null in the column.
inline bool HasValue(const CRow& row, unsigned int column)
{
    bool isNull = true;
    return row.GetValue(column, &isNull) != nullptr && !isNull;
}
