#pragma once

#include "base/platform/win/WinTypes.h"

#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A 128-bit object identifier, laid out as a GUID.
//
// Text forms (hexadecimal digits, Data1 first, then Data2, Data3 and the eight bytes of Data4):
//   ToString(uuidFmt)        "49DEE533-C6FB-4837-9841B0BF403E0C89"    8-4-4-16, 35 characters
//   ToString_8_4_4_16()      the same text
//   ToString_8_4_4_4_12()    "49DEE533-C6FB-4837-9841-B0BF403E0C89"   8-4-4-4-12, 36 characters
//   ToFullString(uuidFmt)    "{49DEE533-C6FB-4837-9841B0BF403E0C89}"  ToString in braces
// Every form is upper case. The parser accepts 8-4-4-16 and 8-4-4-4-12, in either letter case,
// bare or enclosed in one pair of braces; nothing else (no blanks, no other separators).
//
// Ordering compares Data1, Data2, Data3 and then the bytes of Data4 as unsigned numbers, which is
// the same order as the ordinal order of the upper-case texts.
class CUUID
{
public:
    // The format value that every caller passes to ToString and ToFullString.
    static constexpr int uuidFmt = 15;
    // Longest text the parser accepts: the 8-4-4-4-12 form in braces.
    static constexpr std::size_t maxTextLength = 38;

    CUUID() noexcept;
    CUUID(const GUID& guid) noexcept;
    // The parsed text; the null UUID when the text is null or does not parse.
    explicit CUUID(const char* text) noexcept;
    explicit CUUID(const std::string& text) noexcept;
    CUUID(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, const std::uint8_t (&data4)[8]) noexcept;
    // A UUID made of a numeric id (Data1 = id, everything else 0); the caches key users, groups,
    // keywords and types this way. A template so that CUUID(0) is not taken for a null text.
    template <std::integral T> explicit CUUID(T id) noexcept : CUUID()
    {
        m_guid.Data1 = static_cast<std::uint32_t>(id);
    }

    bool IsNull() const noexcept;
    void Clear() noexcept;

    // Parses text in one of the accepted forms; on failure returns false and keeps the value.
    bool initFromString(const char* text) noexcept;
    bool initFromString(const std::string& text) noexcept;

    // Every format value gives the 8-4-4-16 form; uuidFmt is the one in use.
    std::string ToString(int format = uuidFmt) const;
    std::string ToFullString(int format = uuidFmt) const;
    std::string ToString_8_4_4_16() const;
    std::string ToString_8_4_4_4_12() const;

    const GUID& GetGUID() const noexcept { return m_guid; }
    // The 16 bytes in text order (Data1, Data2, Data3 big-endian, then Data4), so byte
    // order equals text order; FromBytes is the inverse.
    std::array<std::uint8_t, 16> ToBytes() const noexcept;
    static CUUID FromBytes(const std::array<std::uint8_t, 16>& bytes) noexcept;
    operator const GUID&() const noexcept { return m_guid; }

    bool operator==(const CUUID& other) const noexcept;
    std::strong_ordering operator<=>(const CUUID& other) const noexcept;

private:
    GUID m_guid;
};

template <> struct std::hash<CUUID>
{
    std::size_t operator()(const CUUID& uuid) const noexcept;
};
