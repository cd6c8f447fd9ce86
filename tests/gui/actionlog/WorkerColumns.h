#pragma once

#include "gui/actionlog/ActionLogWorkerBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace kez::actionlog::test {

// A worker's columns as (id, title, width), in order.
using ColumnTable = std::vector<std::tuple<std::int32_t, std::wstring, std::uint32_t>>;

// The columns the worker defines; each must show "N/A" for a missing value.
inline ColumnTable ColumnsOf(CActionLogWorkerBase& worker)
{
    CVListCtrl::ColumnDefinitions columns;
    worker.DefineColumns(columns);
    ColumnTable seen;
    for (const auto& [id, column] : columns) {
        seen.emplace_back(id, column.m_strName, column.m_uiWidth);
        EXPECT_EQ(column.m_ValueText.m_strMissingText, L"N/A") << id;
    }
    return seen;
}

} // namespace kez::actionlog::test
