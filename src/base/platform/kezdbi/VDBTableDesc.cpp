/*
 * Takes over the name by move and stores the other values unchanged.
 */
#include "base/platform/kezdbi/VDBTableDesc.h"

#include <utility>

CVDBTableDesc::CVDBTableDesc(const CUUID& table, std::string name, int columns, int lockedBy)
    : m_table(table), m_name(std::move(name)), m_columns(columns), m_lockedBy(lockedBy)
{
}
