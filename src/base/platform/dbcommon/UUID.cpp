#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/HexDigits.h"

#include <cstring>

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Reads 2 * count hex digits at text into bytes; false on any non-digit.
bool ReadHexBytes(const char* text, std::uint8_t* bytes, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        const int high = kez::win::HexDigitValue(text[2 * i]);
        const int low = kez::win::HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

void AppendHexBytes(std::string& out, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(kHexDigits[bytes[i] >> 4]);
        out.push_back(kHexDigits[bytes[i] & 0xF]);
    }
}

// The 16 bytes of a GUID in text order (Data1, Data2, Data3 big-endian, then Data4).
void ToTextOrder(const GUID& guid, std::uint8_t (&bytes)[16]) noexcept
{
    bytes[0] = static_cast<std::uint8_t>(guid.Data1 >> 24);
    bytes[1] = static_cast<std::uint8_t>(guid.Data1 >> 16);
    bytes[2] = static_cast<std::uint8_t>(guid.Data1 >> 8);
    bytes[3] = static_cast<std::uint8_t>(guid.Data1);
    bytes[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
    bytes[5] = static_cast<std::uint8_t>(guid.Data2);
    bytes[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
    bytes[7] = static_cast<std::uint8_t>(guid.Data3);
    std::memcpy(bytes + 8, guid.Data4, 8);
}

GUID FromTextOrder(const std::uint8_t (&bytes)[16]) noexcept
{
    GUID guid{};
    guid.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

// Parses "8-4-4-16" or "8-4-4-4-12", bare or in braces.
bool ParseUuidText(const char* text, GUID& out) noexcept
{
    if (text == nullptr)
        return false;
    std::size_t length = strnlen(text, CUUID::maxTextLength + 1);
    if (length > CUUID::maxTextLength)
        return false;
    if (length >= 2 && text[0] == '{' && text[length - 1] == '}') {
        ++text;
        length -= 2;
    }
    // Byte counts of the groups between dashes.
    static constexpr std::size_t kShortForm[] = {4, 2, 2, 8};
    static constexpr std::size_t kLongForm[] = {4, 2, 2, 2, 6};
    const std::size_t* groups = nullptr;
    std::size_t groupCount = 0;
    if (length == 35) {
        groups = kShortForm;
        groupCount = 4;
    } else if (length == 36) {
        groups = kLongForm;
        groupCount = 5;
    } else {
        return false;
    }

    std::uint8_t bytes[16];
    std::size_t byteIndex = 0;
    for (std::size_t group = 0; group < groupCount; ++group) {
        if (group > 0) {
            if (*text != '-')
                return false;
            ++text;
        }
        if (!ReadHexBytes(text, bytes + byteIndex, groups[group]))
            return false;
        text += 2 * groups[group];
        byteIndex += groups[group];
    }
    out = FromTextOrder(bytes);
    return true;
}
} // namespace

CUUID::CUUID() noexcept : m_guid{} {}

CUUID::CUUID(const GUID& guid) noexcept : m_guid(guid) {}

CUUID::CUUID(const char* text) noexcept : CUUID()
{
    initFromString(text);
}

CUUID::CUUID(const std::string& text) noexcept : CUUID()
{
    initFromString(text);
}

CUUID::CUUID(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, const std::uint8_t (&data4)[8]) noexcept
    : CUUID()
{
    m_guid.Data1 = data1;
    m_guid.Data2 = data2;
    m_guid.Data3 = data3;
    std::memcpy(m_guid.Data4, data4, 8);
}

bool CUUID::IsNull() const noexcept
{
    return *this == CUUID();
}

void CUUID::Clear() noexcept
{
    m_guid = GUID{};
}

bool CUUID::initFromString(const char* text) noexcept
{
    GUID parsed;
    if (!ParseUuidText(text, parsed))
        return false;
    m_guid = parsed;
    return true;
}

bool CUUID::initFromString(const std::string& text) noexcept
{
    // An embedded NUL would otherwise cut the text short and let a longer text pass.
    if (text.find('\0') != std::string::npos)
        return false;
    return initFromString(text.c_str());
}

std::string CUUID::ToString(int /*format*/) const
{
    return ToString_8_4_4_16();
}

std::string CUUID::ToFullString(int format) const
{
    return "{" + ToString(format) + "}";
}

std::string CUUID::ToString_8_4_4_16() const
{
    std::uint8_t bytes[16];
    ToTextOrder(m_guid, bytes);
    std::string out;
    out.reserve(35);
    AppendHexBytes(out, bytes, 4);
    out.push_back('-');
    AppendHexBytes(out, bytes + 4, 2);
    out.push_back('-');
    AppendHexBytes(out, bytes + 6, 2);
    out.push_back('-');
    AppendHexBytes(out, bytes + 8, 8);
    return out;
}

std::string CUUID::ToString_8_4_4_4_12() const
{
    std::string out = ToString_8_4_4_16();
    out.insert(23, 1, '-');
    return out;
}

static_assert(sizeof(GUID) == 16, "a GUID's fields fill its 16 bytes");

bool CUUID::operator==(const CUUID& other) const noexcept
{
    // The same fields are the same text: no need to put them in text order first.
    return std::memcmp(&m_guid, &other.m_guid, sizeof m_guid) == 0;
}

std::strong_ordering CUUID::operator<=>(const CUUID& other) const noexcept
{
    std::uint8_t mine[16];
    std::uint8_t theirs[16];
    ToTextOrder(m_guid, mine);
    ToTextOrder(other.m_guid, theirs);
    const int result = std::memcmp(mine, theirs, sizeof mine);
    return result < 0 ? std::strong_ordering::less
                      : (result > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::size_t std::hash<CUUID>::operator()(const CUUID& uuid) const noexcept
{
    // The two halves of the fields as stored, mixed (equal UUIDs have equal fields).
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, &uuid.GetGUID(), sizeof low);
    std::memcpy(&high, reinterpret_cast<const unsigned char*>(&uuid.GetGUID()) + sizeof low, sizeof high);
    std::uint64_t value = (low * 0x9E3779B97F4A7C15ull) ^ high;
    value ^= value >> 32;
    value *= 0xD6E8FEB86659FD93ull;
    value ^= value >> 32;
    return static_cast<std::size_t>(value);
}

std::array<std::uint8_t, 16> CUUID::ToBytes() const noexcept
{
    std::uint8_t raw[16];
    ToTextOrder(m_guid, raw);
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), raw, 16);
    return bytes;
}

CUUID CUUID::FromBytes(const std::array<std::uint8_t, 16>& bytes) noexcept
{
    std::uint8_t raw[16];
    std::memcpy(raw, bytes.data(), 16);
    return CUUID(FromTextOrder(raw));
}
