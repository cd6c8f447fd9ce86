#include "gui/controls/TypedEditText.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/utilities/TextConversion.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <limits>
#include <string>

namespace KezControls::TypedEditText {

namespace {

// A decimal number: an optional '-', digits with at most one '.', at least one digit,
// and an optional exponent of 'e' or 'E', an optional sign and digits.
bool IsDecimalNumber(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-')
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            ++i;
        bool exponentDigits = false;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            exponentDigits = true;
        if (!exponentDigits)
            return false;
    }
    return i == n;
}

bool OnlyZeroCharacters(const std::wstring& text)
{
    return text.find_first_not_of(L"0.,-") == std::wstring::npos;
}

// The value of a decimal text, ',' read as '.'; none for another text or one out of the
// double range.
bool ReadDecimal(const std::wstring& text, double& value)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t ch : text) {
        if (ch > 0x7F)
            return false;
        narrow += ch == L',' ? '.' : static_cast<char>(ch);
    }
    if (!IsDecimalNumber(narrow))
        return false;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return error == std::errc() && end == narrow.data() + narrow.size();
}

template <class T> bool ReadFloating(const std::wstring& text, bool emptyIsValid, T* value)
{
    if (value)
        *value = 0;
    if (text.empty())
        return emptyIsValid;
    double parsed = 0;
    if (!ReadDecimal(text, parsed))
        return false;
    const T converted = static_cast<T>(parsed);
    if (!std::isfinite(converted))
        return false;
    if (converted == 0 && !OnlyZeroCharacters(text))
        return false;
    if (value)
        *value = converted;
    return true;
}

} // namespace

long LeadingInteger(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - L'0');
        if (magnitude > kMax + 1)
            magnitude = kMax + 1;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    return static_cast<long>(signedValue > kMax ? kMax : (signedValue < kMin ? kMin : signedValue));
}

bool ReadShort(const std::wstring& text, bool emptyIsValid, short* value)
{
    if (value)
        *value = 0;
    if (text.empty())
        return emptyIsValid;
    // The low 16 bits of the integer, as a conversion to short keeps them.
    const auto parsed = static_cast<short>(static_cast<std::uint16_t>(LeadingInteger(text) & 0xFFFF));
    std::wstring plain;
    ADTexterDataUnformatted().GetText(plain, parsed);
    if (plain != text)
        return false;
    if (value)
        *value = parsed;
    return true;
}

bool ReadLong(const std::wstring& text, bool emptyIsValid, long* value)
{
    if (value)
        *value = 0;
    if (text.empty())
        return emptyIsValid;
    const long parsed = LeadingInteger(text);
    std::wstring plain;
    ADTexterDataUnformatted().GetText(plain, parsed);
    if (plain != text)
        return false;
    if (value)
        *value = parsed;
    return true;
}

bool ReadFloat(const std::wstring& text, bool emptyIsValid, float* value)
{
    return ReadFloating(text, emptyIsValid, value);
}

bool ReadDouble(const std::wstring& text, bool emptyIsValid, double* value)
{
    return ReadFloating(text, emptyIsValid, value);
}

bool ReadUUID(const std::wstring& text, bool emptyIsValid, CUUID* value)
{
    if (value)
        *value = CUUID();
    if (text.empty())
        return emptyIsValid;
    if (text.size() != 35 && text.size() != 36)
        return false;
    if (text[8] != L'-' || text[13] != L'-' || text[18] != L'-' || (text.size() == 36 && text[23] != L'-'))
        return false;
    CUUID parsed;
    if (!parsed.initFromString(kez::utils::WideToNarrow(text)))
        return false;
    if (value)
        *value = parsed;
    return true;
}

} // namespace KezControls::TypedEditText
