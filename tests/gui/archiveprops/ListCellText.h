#pragma once

// What a virtual list shows in a cell, read through the column's definition.

#include "base/abstractdata/RowForVListCtrl.h"
#include "gui/controls/VListCtrl.h"

#include <cstdint>
#include <string>

namespace kez::archiveprops::test {

// "<none>" without such a row or column.
inline std::wstring Cell(CVListCtrl& list, std::uint64_t row, std::int32_t column)
{
    const CRowForVListCtrl* entry = list.GetRowAt(row);
    const SVListCtrlColumn* definition = list.GetColumn(column);
    if (!entry || !definition)
        return L"<none>";
    const KezAD::ADBase* value = entry->FindValue(static_cast<unsigned>(column));
    std::wstring text;
    return definition->m_ValueText.GetText(text, value, value != nullptr);
}

} // namespace kez::archiveprops::test
