#pragma once

// One column of a user table as a row class declares it: the server's column UUID, the name
// written in statements, the data type (KezDbDB::EDataType code), whether NULL is allowed and
// which value class the column gets in a row.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

// The value class of a column beside its data type. A choice that does not belong to the
// column's type counts as eUserTableValueStorageDefault.
enum EUserTableValueStorage : std::uint32_t
{
    eUserTableValueStorageDefault = 0, // by data type: short, long, float, double, wstring, CUUID, CTimeVQZA, __int64
    eUserTableValueStorageNarrowString = 1, // text kept as its UTF-8 bytes (AD<std::string>)
    eUserTableValueStorageWideString = 2,   // text decoded (AD<std::wstring>)
    eUserTableValueStorageUShort = 3,       // type 1 as AD<unsigned short>
    eUserTableValueStorageULong = 4,        // type 2 as AD<unsigned long>
    eUserTableValueStorageUInt64 = 5,       // type 9 as AD<unsigned long> (the unsigned 64-bit type here)
};

struct SUserTableColumnDescription
{
    CUUID m_uuidColumn;
    std::wstring m_strName;
    std::uint32_t m_uiDataType = 0;
    bool m_bNullAllowed = true;
    std::uint32_t m_uiStorage = eUserTableValueStorageDefault;

    // The description of every column id a table does not hold: no UUID, no name, type 0,
    // NULL allowed. Its empty name makes the statement builders refuse the column.
    static const SUserTableColumnDescription& GetDefault();
};
