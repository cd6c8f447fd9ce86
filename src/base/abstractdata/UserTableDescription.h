#pragma once

// The static description of one user table: its UUID and name and its columns by column id,
// with an index from column UUID to column id. Each row class builds one at start-up and only
// reads it afterwards, from any thread and without a lock.

#include "base/abstractdata/UserTableColumnDescription.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct SUserTableDescription
{
    using ColumnMap = std::map<std::uint32_t, SUserTableColumnDescription>;
    using ColumnIndex = std::map<CUUID, std::uint32_t>;

    SUserTableDescription(const CUUID& table, std::wstring name);
    SUserTableDescription(const SUserTableDescription&) = default;
    SUserTableDescription& operator=(const SUserTableDescription&) = default;
    ~SUserTableDescription() = default;

    // Refused (false, nothing changed) once the description has columns. Otherwise installs the
    // columns and indexes their UUIDs in ascending column id; false when a UUID repeats (the
    // columns stay installed and the lowest id of the repeated UUID is indexed).
    bool SetColumns(const ColumnMap& columns);

    // The column's entry, or SUserTableColumnDescription::GetDefault().
    const SUserTableColumnDescription& GetColumn(std::uint32_t columnId) const;
    std::optional<std::uint32_t> GetColumnId(const CUUID& column) const;

    CUUID m_uuidTable;
    std::wstring m_strName;
    ColumnMap m_mapColumns;
    ColumnIndex m_mapColumnIndex;
};
