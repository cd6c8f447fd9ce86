#pragma once

#include "base/abstractdata/RowSortColumn.h"
#include "base/abstractdata/VListCtrlColumn.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One sort key of a list: the column sorted by, the direction and the column
// definition's ordering, which lives in the list's definitions.
struct SVListCtrlSortKey
{
    std::int32_t m_iColumnId = 0;
    bool m_bAscending = true;
    const SVListCtrlColumnNullInfo* m_pValueOrder = nullptr;
};
