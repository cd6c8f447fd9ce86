/*
 * Converts bytes to hex text, the high half of a byte first, and back; DigitValue maps one
 * character to its value, and its -1 is how IsHex finds a character to refuse.
 */
#include "base/platform/engine/core/HexCodec.h"

namespace kez::engine {

namespace {
int DigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string HexCodec::Encode(const std::uint8_t* data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

bool HexCodec::Decode(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    if (text.size() % 2 != 0 || !IsHex(text))
        return false;
    // The whole text has been checked by now, so a refused text leaves bytes untouched and
    // DigitValue cannot give -1 below: "4f" becomes 4 << 4 | 15, which is 79.
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(DigitValue(text[i]) << 4 | DigitValue(text[i + 1])));
    return true;
}

bool HexCodec::IsHex(std::string_view text) noexcept
{
    for (const char c : text) {
        if (DigitValue(c) < 0)
            return false;
    }
    return true;
}

} // namespace kez::engine
