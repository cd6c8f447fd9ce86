#pragma once

// The column values and conditions of row statements, each built from a typed value into its
// literal exactly as it goes into the statement. The row-statement builders check every
// literal again against its column's type.
//
//   type (KezDbDB::EDataType)  built from                 literal
//   0 none                     the column only            empty; the builders write "NULL"
//   1 short                    a signed 16-bit number     signed decimal
//   2 long                     a signed 32-bit number     signed decimal
//   5 text                     UTF-8 or a wide text       "'" + the text, each "'" doubled, + "'"
//   6 UUID                     a CUUID                    "{" + its 8-4-4-16 text + "}"
//   7 time                     seconds since 1970         "#" + the seconds in decimal + "#"
//   9 64-bit number            a signed 64-bit number     signed decimal
//
// A text holding a NUL, which would end the statement, gets an empty literal that every
// builder refuses; so does a 64-bit value given with a type other than 7 or 9.

#include "base/abstractdata/UserTableColumnValue.h"
#include "base/abstractdata/UserTableCondition.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

struct SDBFieldValue : SUserTableColumnValue
{
    explicit SDBFieldValue(std::uint32_t column);
    SDBFieldValue(std::uint32_t column, std::int16_t number);
    SDBFieldValue(std::uint32_t column, std::int32_t number);
    SDBFieldValue(std::uint32_t column, const std::string& utf8);
    SDBFieldValue(std::uint32_t column, const char* utf8) : SDBFieldValue(column, std::string(utf8)) {}
    SDBFieldValue(std::uint32_t column, const std::wstring& text);
    SDBFieldValue(std::uint32_t column, const CUUID& uuid);
    SDBFieldValue(std::uint32_t column, std::int64_t value, std::uint32_t type);

    // The statement literal of a text: quoted, each "'" doubled; empty for a text with a NUL.
    static std::string QuoteText(const std::string& utf8);
};

// One condition of a WHERE clause: the value's column compared by the operator with its
// literal, joined to the condition before it by AND (conjunction set) or OR.
struct SDBFieldCondition : SUserTableCondition
{
    explicit SDBFieldCondition(const SDBFieldValue& value, std::uint32_t op = eUserTableOperatorEqual,
                               bool conjunction = true);
};
