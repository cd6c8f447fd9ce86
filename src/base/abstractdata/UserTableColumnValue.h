#pragma once

// One value of a SET or VALUES clause: the value already rendered as an RQL literal
// (CUserTablesUtilities::ValueToRQLLiteral), or NULL when the data type is 0.

#include <cstdint>
#include <string>

struct SUserTableColumnValue
{
    std::uint32_t m_uiDataType = 0; // KezDbDB::EDataType code; 0 writes NULL and ignores the literal
    std::uint32_t m_uiColumnId = 0;
    std::string m_strLiteral; // UTF-8; "''" only for a text column
};
