#include "base/utilities/VBase64.h"

#include "base/utilities/KezDebug.h"

#include <array>

namespace {

// Both tables are constant-initialised, so other start-up code may already encode.
constexpr char g_strAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 for every byte outside the alphabet, "=" included.
constexpr std::array<signed char, 256> g_arrValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < sizeof(g_strAlphabet) - 1; ++i)
        values[static_cast<unsigned char>(g_strAlphabet[i])] = static_cast<signed char>(i);
    return values;
}();

} // namespace

void CVBase64::Encode(const unsigned char* bytes, std::uint32_t length, std::string& text)
{
    KEZ_FUNCTION_TRACE(L"CVBase64::Encode");
    text.clear();
    if (bytes == nullptr || length == 0)
        return;
    text.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);
    std::uint32_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += g_strAlphabet[(group >> 18) & 0x3F];
        text += g_strAlphabet[(group >> 12) & 0x3F];
        text += g_strAlphabet[(group >> 6) & 0x3F];
        text += g_strAlphabet[group & 0x3F];
    }
    const std::uint32_t rest = length - i;
    if (rest == 0)
        return;
    std::uint32_t group = bytes[i] << 16;
    if (rest == 2)
        group |= bytes[i + 1] << 8;
    text += g_strAlphabet[(group >> 18) & 0x3F];
    text += g_strAlphabet[(group >> 12) & 0x3F];
    if (rest == 2) {
        text += g_strAlphabet[(group >> 6) & 0x3F];
        text += '=';
    } else {
        text += "==";
    }
}

void CVBase64::Decode(const std::string& text, std::string& bytes)
{
    KEZ_FUNCTION_TRACE(L"CVBase64::Decode");
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        const int value = g_arrValues[static_cast<unsigned char>(c)];
        if (value < 0)
            break;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        bytes += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
    }
}

bool CVBase64::IsBase64Encoded(const std::string& text)
{
    KEZ_FUNCTION_TRACE(L"CVBase64::IsBase64Encoded");
    for (const char c : text) {
        if (c != '=' && g_arrValues[static_cast<unsigned char>(c)] < 0)
            return false;
    }
    return true;
}

bool CVBase64::Test(const std::string& bytes)
{
    KEZ_FUNCTION_TRACE(L"CVBase64::Test");
    std::string text;
    Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), text);
    if (!IsBase64Encoded(text))
        return false;
    std::string decoded;
    Decode(text, decoded);
    return decoded == bytes;
}
