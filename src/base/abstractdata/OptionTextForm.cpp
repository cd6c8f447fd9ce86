#include "base/abstractdata/OptionTextForm.h"

#include "base/utilities/CaseFold.h"
#include "base/utilities/TextConversion.h"

#include <climits>
#include <cstdint>
#include <cwctype>

namespace KezOptions {

int ParseDecimal(const std::wstring& text)
{
    std::size_t pos = 0;
    while (pos < text.size() && std::iswspace(static_cast<wint_t>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
        negative = text[pos] == L'-';
        ++pos;
    }
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
        magnitude = magnitude * 10 + (text[pos] - L'0');
        if (magnitude > limit)
            magnitude = limit;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::wstring& GetValueText(std::wstring& out, const std::wstring& value)
{
    out = value;
    return out;
}
std::wstring& GetValueText(std::wstring& out, const bool& value)
{
    out = value ? L"Yes" : L"No";
    return out;
}
std::wstring& GetValueText(std::wstring& out, const unsigned char& value)
{
    out = std::to_wstring(static_cast<int>(value));
    return out;
}
std::wstring& GetValueText(std::wstring& out, const short& value)
{
    out = std::to_wstring(static_cast<int>(value));
    return out;
}
std::wstring& GetValueText(std::wstring& out, const unsigned short& value)
{
    out = std::to_wstring(static_cast<int>(value));
    return out;
}
std::wstring& GetValueText(std::wstring& out, const int& value)
{
    out = std::to_wstring(value);
    return out;
}
std::wstring& GetValueText(std::wstring& out, const unsigned int& value)
{
    out = std::to_wstring(static_cast<std::int32_t>(value));
    return out;
}
std::wstring& GetValueText(std::wstring& out, const long& value)
{
    out = std::to_wstring(value);
    return out;
}
std::wstring& GetValueText(std::wstring& out, const unsigned long& value)
{
    out = std::to_wstring(value);
    return out;
}
std::wstring& GetValueText(std::wstring& out, const CUUID& value)
{
    out = kez::utils::FromUtf8(value.ToString(CUUID::uuidFmt));
    return out;
}

bool ReadValueText(const std::wstring& text, std::wstring& value)
{
    value = text;
    return true;
}

bool ReadValueText(const std::wstring& text, bool& value)
{
    const std::wstring folded = kez::utils::CaseFold(text);
    if (folded == L"1" || folded == L"true" || folded == L"yes") {
        value = true;
        return true;
    }
    if (folded == L"0" || folded == L"false" || folded == L"no") {
        value = false;
        return true;
    }
    return false;
}

namespace {

template <class T> bool ReadNumber(const std::wstring& text, T& value)
{
    if (text.empty())
        return false;
    value = static_cast<T>(ParseDecimal(text));
    return true;
}

} // namespace

bool ReadValueText(const std::wstring& text, unsigned char& value)
{
    return ReadNumber(text, value);
}
bool ReadValueText(const std::wstring& text, short& value)
{
    return ReadNumber(text, value);
}
bool ReadValueText(const std::wstring& text, unsigned short& value)
{
    return ReadNumber(text, value);
}
bool ReadValueText(const std::wstring& text, int& value)
{
    return ReadNumber(text, value);
}
bool ReadValueText(const std::wstring& text, unsigned int& value)
{
    return ReadNumber(text, value);
}
bool ReadValueText(const std::wstring& text, long& value)
{
    return ReadNumber(text, value);
}
bool ReadValueText(const std::wstring& text, unsigned long& value)
{
    std::uint32_t bits = 0;
    if (!ReadNumber(text, bits))
        return false;
    value = bits;
    return true;
}

bool ReadValueText(const std::wstring& text, CUUID& value)
{
    CUUID parsed;
    if (!parsed.initFromString(kez::utils::ToUtf8(text)))
        return false;
    value = parsed;
    return true;
}

} // namespace KezOptions
