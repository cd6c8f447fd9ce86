/*
 * Keeps one typed value in separate integer, real, text and UUID members; the type and the null
 * flag decide which of them a getter reads. The setters go through SetNull first, so members of
 * other kinds fall back to their defaults. The defaulted operator== compares all members and
 * relies on that.
 */
#include "base/platform/kezdbi/VDBFieldBase.h"

#include <utility>

const char* CVDBFieldBase::GetString() const noexcept
{
    const bool text = m_type == KezDbDB::eDataTypeText || m_type == KezDbDB::eDataTypeText2;
    return !m_null && text ? m_text.c_str() : nullptr;
}

GUID CVDBFieldBase::GetUUID() const noexcept
{
    return !m_null && m_type == KezDbDB::eDataTypeUUID ? m_uuid.GetGUID() : CUUID().GetGUID();
}

void CVDBFieldBase::SetNull(KezDbDB::EDataType type) noexcept
{
    *this = CVDBFieldBase();
    // The fresh object is already null, so a setter that stores a value must clear m_null
    // afterwards.
    m_type = type;
}

void CVDBFieldBase::SetInteger(KezDbDB::EDataType type, std::int64_t value) noexcept
{
    SetNull(type);
    m_null = false;
    m_integer = value;
}

void CVDBFieldBase::SetReal(KezDbDB::EDataType type, double value) noexcept
{
    SetNull(type);
    m_null = false;
    m_real = value;
}

void CVDBFieldBase::SetText(KezDbDB::EDataType type, std::string value)
{
    SetNull(type);
    m_null = false;
    m_text = std::move(value);
}

void CVDBFieldBase::SetUUID(const CUUID& value) noexcept
{
    SetNull(KezDbDB::eDataTypeUUID);
    m_null = false;
    m_uuid = value;
}

bool CVDBFieldBase::IsInteger() const noexcept
{
    // Judges the type alone; IntegerValue and RealValue test m_null before they ask.
    switch (m_type) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeTime:
    case KezDbDB::eDataTypeInt64:
        return true;
    default:
        return false;
    }
}

std::int64_t CVDBFieldBase::IntegerValue() const noexcept
{
    if (m_null)
        return 0;
    if (IsInteger())
        return m_integer;
    // The cast cuts toward zero: 2.9 reads as 2, -2.9 as -2.
    if (m_type == KezDbDB::eDataTypeFloat || m_type == KezDbDB::eDataTypeDouble)
        return static_cast<std::int64_t>(m_real);
    return 0;
}

double CVDBFieldBase::RealValue() const noexcept
{
    if (m_null)
        return 0.0;
    if (m_type == KezDbDB::eDataTypeFloat || m_type == KezDbDB::eDataTypeDouble)
        return m_real;
    // Integers beyond 2^53 may be rounded here.
    if (IsInteger())
        return static_cast<double>(m_integer);
    return 0.0;
}
