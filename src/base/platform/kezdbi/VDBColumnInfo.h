#pragma once

#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/dbcommon/UUID.h"

#include <string>

// The description of one result column. The names are UTF-8 and read as null when not given.
class CVDBColumnInfo
{
public:
    CVDBColumnInfo() = default;
    CVDBColumnInfo(const CUUID& column, KezDbDB::EDataType type, const char* name, const CUUID& table,
                   const char* tableName);

    KezDbDB::EDataType GetDataType() const noexcept { return m_type; }
    const CUUID& GetUUID() const noexcept { return m_column; }
    const char* GetName() const noexcept { return m_hasName ? m_name.c_str() : nullptr; }
    const CUUID& GetUUIDTable() const noexcept { return m_table; }
    const char* GetNameTable() const noexcept { return m_hasTableName ? m_tableName.c_str() : nullptr; }

private:
    CUUID m_column;
    KezDbDB::EDataType m_type = KezDbDB::eDataTypeNull;
    std::string m_name;
    bool m_hasName = false;
    CUUID m_table;
    std::string m_tableName;
    bool m_hasTableName = false;
};
