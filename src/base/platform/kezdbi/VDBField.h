#pragma once

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/kezdbi/VDBFieldBase.h"

#include <cstdint>

// A field of a result row together with the server row it belongs to. The value constructors
// are those a caller needs to hand rows back: short (type 1), 32-bit integer (type 2), time
// (type 7), UTF-8 text (type 5; a length of -1 takes the text up to its end), UUID, and a null
// field.
class CVDBField : public CVDBFieldBase
{
public:
    CVDBField() noexcept = default;
    // A null field (type 0).
    explicit CVDBField(const CUUID& row) noexcept;
    CVDBField(const CUUID& row, std::int16_t value) noexcept;
    CVDBField(const CUUID& row, std::int32_t value) noexcept;
    CVDBField(const CUUID& row, long value) noexcept;
    CVDBField(const CUUID& row, const CTimeVQZA& value) noexcept;
    // A null text pointer gives a null text field.
    CVDBField(const CUUID& row, const char* text, int length = -1);
    CVDBField(const CUUID& row, const CUUID& value) noexcept;

    const CUUID& GetUUIDRow() const noexcept { return m_row; }
    void SetUUIDRow(const CUUID& row) noexcept { m_row = row; }

    bool operator==(const CVDBField& other) const = default;

private:
    CUUID m_row;
};
