#include "base/platform/kezdbi/VDBColumnDesc.h"

#include <utility>

CVDBColumnDesc::CVDBColumnDesc(const CUUID& column, const CUUID& table, std::string name, KezDbDB::EDataType type,
                               int position, bool nullable)
    : m_column(column), m_table(table), m_name(std::move(name)), m_type(type), m_position(position),
      m_nullable(nullable)
{
}
