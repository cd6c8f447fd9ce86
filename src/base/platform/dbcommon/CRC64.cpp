#include "base/platform/dbcommon/CRC64.h"

#include <array>

namespace {
// ECMA-182 polynomial, bit-reversed.
constexpr std::uint64_t kPolynomial = 0xC96C5795D7870F42ull;

constexpr std::array<std::uint64_t, 256> MakeTable() noexcept
{
    std::array<std::uint64_t, 256> table{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ kPolynomial : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint64_t, 256> kTable = MakeTable();
} // namespace

CCRC64::CCRC64(std::uint32_t high, std::uint32_t low) noexcept : m_low(low), m_high(high) {}

CCRC64::CCRC64(std::uint64_t value) noexcept
    : m_low(static_cast<std::uint32_t>(value)), m_high(static_cast<std::uint32_t>(value >> 32))
{
}

std::uint32_t CCRC64::operator[](std::size_t index) const noexcept
{
    if (index == 0)
        return m_low;
    if (index == 1)
        return m_high;
    return 0;
}

void CCRC64::clear() noexcept
{
    m_low = 0;
    m_high = 0;
}

CCRC64& CCRC64::calc(const void* data, std::size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return *this;
    std::uint64_t crc = ~ToUInt64();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    *this = CCRC64(~crc);
    return *this;
}

std::uint64_t CCRC64::ToUInt64() const noexcept
{
    return static_cast<std::uint64_t>(m_high) << 32 | m_low;
}
