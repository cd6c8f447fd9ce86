#pragma once

namespace KezDbDB {
// Data type codes of result fields and user-table columns.
enum EDataType : unsigned int
{
    eDataTypeNull = 0,
    eDataTypeShort = 1, // signed 16-bit
    eDataTypeLong = 2,  // signed 32-bit
    eDataTypeFloat = 3,
    eDataTypeDouble = 4,
    eDataTypeText = 5, // UTF-8
    eDataTypeUUID = 6,
    eDataTypeTime = 7,  // seconds since 1970 (CTimeVQZA)
    eDataTypeText2 = 8, // a second text type; literal writers quote it as text, rows do not hold it
    eDataTypeInt64 = 9,
};
} // namespace KezDbDB
