/*
 * The constructors store the row UUID and pass the value to a base-class setter, which sets type,
 * null flag and value together; given a row alone, the base defaults leave a null field.
 */
#include "base/platform/kezdbi/VDBField.h"

#include <cstring>
#include <string>

CVDBField::CVDBField(const CUUID& row) noexcept : m_row(row) {}

CVDBField::CVDBField(const CUUID& row, std::int16_t value) noexcept : m_row(row)
{
    SetInteger(KezDbDB::eDataTypeShort, value);
}

CVDBField::CVDBField(const CUUID& row, std::int32_t value) noexcept : m_row(row)
{
    SetInteger(KezDbDB::eDataTypeLong, value);
}

// long is 64 bits here; a type-2 field holds 32.
CVDBField::CVDBField(const CUUID& row, long value) noexcept : m_row(row)
{
    // The cast keeps the low 32 bits: 4294967297 is stored as 1.
    SetInteger(KezDbDB::eDataTypeLong, static_cast<std::int32_t>(value));
}

CVDBField::CVDBField(const CUUID& row, const CTimeVQZA& value) noexcept : m_row(row)
{
    SetInteger(KezDbDB::eDataTypeTime, value.GetTime());
}

CVDBField::CVDBField(const CUUID& row, const char* text, int length) : m_row(row)
{
    if (text == nullptr) {
        SetNull(KezDbDB::eDataTypeText);
        return;
    }
    // A negative length measures up to the terminator; a length of 0 gives an empty text that is
    // not null.
    const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    SetText(KezDbDB::eDataTypeText, std::string(text, size));
}

CVDBField::CVDBField(const CUUID& row, const CUUID& value) noexcept : m_row(row)
{
    SetUUID(value);
}
