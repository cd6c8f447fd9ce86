#pragma once

#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/dbcommon/UUID.h"

#include <string>

// A column of a user table as the server's catalogue describes it.
class CVDBColumnDesc
{
public:
    CVDBColumnDesc() = default;
    CVDBColumnDesc(const CUUID& column, const CUUID& table, std::string name, KezDbDB::EDataType type, int position,
                   bool nullable);

    const CUUID& GetUUID() const noexcept { return m_column; }
    const CUUID& GetUUIDTable() const noexcept { return m_table; }
    const char* GetName() const noexcept { return m_name.c_str(); }
    KezDbDB::EDataType GetDataType() const noexcept { return m_type; }
    // 1 for the first column.
    int GetPosition() const noexcept { return m_position; }
    bool GetIsNullAllowed() const noexcept { return m_nullable; }

private:
    CUUID m_column;
    CUUID m_table;
    std::string m_name;
    KezDbDB::EDataType m_type = KezDbDB::eDataTypeNull;
    int m_position = 0;
    bool m_nullable = true;
};
