#pragma once

// One comparison of a WHERE clause: column, operator and a literal rendered as
// CUserTablesUtilities::ValueToRQLLiteral does, joined to the condition before it by AND or OR.

#include <cstdint>
#include <string>

enum EUserTableOperator : std::uint32_t
{
    eUserTableOperatorEqual = 0,
    eUserTableOperatorNotEqual = 1,
    eUserTableOperatorLess = 2,
    eUserTableOperatorGreater = 3,
    eUserTableOperatorLessOrEqual = 4,
    eUserTableOperatorGreaterOrEqual = 5,
    eUserTableOperatorLike = 6,
    eUserTableOperatorIsNull = 7,    // data type must be 0, the column must allow NULL
    eUserTableOperatorIsNotNull = 8, // as IS NULL
};

struct SUserTableCondition
{
    std::uint32_t m_uiDataType = 0; // KezDbDB::EDataType code; 0 for the two NULL tests
    std::uint32_t m_uiColumnId = 0;
    std::string m_strLiteral; // UTF-8; ignored by the NULL tests
    std::uint32_t m_uiOperator = eUserTableOperatorEqual;
    bool m_bConjunction = true; // true: AND, false: OR; ignored on the first condition
};
