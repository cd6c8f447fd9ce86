#include "base/platform/kezdbi/VDBColumnInfo.h"

CVDBColumnInfo::CVDBColumnInfo(const CUUID& column, KezDbDB::EDataType type, const char* name, const CUUID& table,
                               const char* tableName)
    : m_column(column), m_type(type), m_name(name ? name : ""), m_hasName(name != nullptr), m_table(table),
      m_tableName(tableName ? tableName : ""), m_hasTableName(tableName != nullptr)
{
}
