#include "base/abstractdata/UserTableDescription.h"

#include <utility>

const SUserTableColumnDescription& SUserTableColumnDescription::GetDefault()
{
    static const SUserTableColumnDescription s_default;
    return s_default;
}

SUserTableDescription::SUserTableDescription(const CUUID& table, std::wstring name)
    : m_uuidTable(table), m_strName(std::move(name))
{
}

bool SUserTableDescription::SetColumns(const ColumnMap& columns)
{
    if (!m_mapColumns.empty())
        return false;
    m_mapColumns = columns;
    m_mapColumnIndex.clear();
    bool distinct = true;
    for (const auto& [id, column] : m_mapColumns) {
        if (!m_mapColumnIndex.emplace(column.m_uuidColumn, id).second)
            distinct = false;
    }
    return distinct;
}

const SUserTableColumnDescription& SUserTableDescription::GetColumn(std::uint32_t columnId) const
{
    const auto found = m_mapColumns.find(columnId);
    return found != m_mapColumns.end() ? found->second : SUserTableColumnDescription::GetDefault();
}

std::optional<std::uint32_t> SUserTableDescription::GetColumnId(const CUUID& column) const
{
    const auto found = m_mapColumnIndex.find(column);
    if (found == m_mapColumnIndex.end())
        return std::nullopt;
    return found->second;
}
