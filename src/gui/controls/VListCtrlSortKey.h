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

// One sort key resolved against a list's column definitions: the column, the ordering of
// its definition and the direction.
struct SVListCtrlResolvedSortKey
{
    unsigned int columnId = 0;
    const KezAD::ADLesserBase* lesser = nullptr;
    const KezAD::ADLesserNullBase* nullLesser = nullptr;
    bool ascending = true;
};
