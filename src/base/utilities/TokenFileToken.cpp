#include "base/utilities/TokenFileToken.h"

#include <climits>
#include <cstdint>

bool STokenFileTokenNumeric::IsValidValue(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int STokenFileTokenNumeric::GetNumericValue(const std::string& value)
{
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    std::int64_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        if (number > INT_MAX)
            return negative ? -1 : INT_MAX;
    }
    if (negative && number != 0)
        return -1;
    return static_cast<int>(number);
}

void STokenFileTokenNumeric::SetNumericValue(const unsigned int& number, std::string& value)
{
    const std::string text = std::to_string(static_cast<std::int32_t>(number));
    if (IsValidValue(text))
        value = text;
    else
        value.clear();
}

bool STokenFileTokenStringEmptyIsValid::IsValidValue(const std::string& text)
{
    return text.find_first_of(std::string("\r\n=\0", 4)) == std::string::npos;
}
