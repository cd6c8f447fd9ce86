#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "gui/serverdiff/ServerDiffDefs.h"

#include <cstdint>

namespace kez::serverdiff {

// Paints the cell's background in the colour of a difference.
inline void HighlightDifference(CRowForVListCtrl& row, std::uint32_t columnId)
{
    constexpr int kBackground = 2;
    row.SetColor(CVListCtrlColor(kDifferenceColor, true), columnId, kBackground);
}

} // namespace kez::serverdiff
