#pragma once

#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

// One value of a result row: its data type and the value, or null. The getters read the
// value as the type asked for; a null field or one of another kind answers 0, null text or the
// nil UUID, so a caller that checks neither IsNull nor GetType reads a harmless value.
class CVDBFieldBase
{
public:
    CVDBFieldBase() noexcept = default;

    bool IsNull() const noexcept { return m_null; }
    KezDbDB::EDataType GetType() const noexcept { return m_type; }

    std::int16_t GetShort() const noexcept { return static_cast<std::int16_t>(IntegerValue()); }
    std::int32_t GetLong() const noexcept { return static_cast<std::int32_t>(IntegerValue()); }
    float GetFloat() const noexcept { return static_cast<float>(RealValue()); }
    double GetDouble() const noexcept { return RealValue(); }
    // UTF-8; null for a null field or one that is not text.
    const char* GetString() const noexcept;
    GUID GetUUID() const noexcept;
    std::int64_t GetTime() const noexcept { return m_type == KezDbDB::eDataTypeTime ? IntegerValue() : 0; }
    std::int64_t GetBigInt() const noexcept { return IntegerValue(); }

    // A null field of that type.
    void SetNull(KezDbDB::EDataType type) noexcept;
    // Types 1, 2, 7 and 9.
    void SetInteger(KezDbDB::EDataType type, std::int64_t value) noexcept;
    // Types 3 and 4.
    void SetReal(KezDbDB::EDataType type, double value) noexcept;
    // Types 5 and 8.
    void SetText(KezDbDB::EDataType type, std::string value);
    void SetUUID(const CUUID& value) noexcept;

    bool operator==(const CVDBFieldBase& other) const = default;

private:
    bool IsInteger() const noexcept;
    std::int64_t IntegerValue() const noexcept;
    double RealValue() const noexcept;

    KezDbDB::EDataType m_type = KezDbDB::eDataTypeNull;
    bool m_null = true;
    std::int64_t m_integer = 0;
    double m_real = 0.0;
    std::string m_text;
    CUUID m_uuid;
};
