#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A 64-bit checksum of object content (CRC-64 with the ECMA-182 polynomial, reflected, initial
// value and final xor all ones: the CRC-64/XZ variant), kept as two 32-bit halves.
// Index 0 is the low half, index 1 the high half. The two-part constructor takes the high half
// first, so that a checksum written as "half0 half1" and read back as
// CCRC64(second number, first number) is the same checksum. The zero checksum (0, 0) means none.
class CCRC64
{
public:
    CCRC64() noexcept = default;
    CCRC64(std::uint32_t high, std::uint32_t low) noexcept;
    explicit CCRC64(std::uint64_t value) noexcept;

    // Half 0 (low) or half 1 (high); any other index answers 0.
    std::uint32_t operator[](std::size_t index) const noexcept;

    bool IsNull() const noexcept { return m_low == 0 && m_high == 0; }
    void clear() noexcept;

    // Folds data into the checksum; a checksum of several calls equals that of the joined data,
    // and starting from zero gives the standard CRC-64/XZ value.
    CCRC64& calc(const void* data, std::size_t size) noexcept;

    std::uint64_t ToUInt64() const noexcept;

    bool operator==(const CCRC64& other) const noexcept = default;

private:
    std::uint32_t m_low = 0;
    std::uint32_t m_high = 0;
};
