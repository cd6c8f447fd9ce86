#include "gui/import/RowHistory.h"

#include <cwctype>

CRowHistory::CRowHistory(const std::vector<std::wstring>& entry)
{
    unsigned int column = 0;
    for (const std::wstring& text : entry)
        AddColumn<std::wstring>(column++, text);
}

CRowHistory::~CRowHistory() = default;

long long ADTexterString2Status::ReadNumber(const std::wstring& value)
{
    std::size_t i = 0;
    while (i < value.size() && std::iswspace(static_cast<wint_t>(value[i])))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-')) {
        negative = value[i] == L'-';
        ++i;
    }
    // Saturates instead of overflowing; any such number is "Unknown" anyway.
    constexpr long long kLimit = 1000000000000LL;
    long long number = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
        if (number < kLimit)
            number = number * 10 + (value[i] - L'0');
    }
    return negative ? -number : number;
}

const wchar_t* ADTexterString2Status::StatusText(long long status)
{
    switch (status) {
    case 0:
        return L"Running";
    case 1:
        return L"Done";
    case 2:
        return L"Canceled";
    case 3:
        return L"Failed";
    case 4:
        return L"Overruled";
    default:
        return L"Unknown";
    }
}

std::wstring& ADTexterString2Status::GetText(std::wstring& out, const std::wstring& value) const
{
    out = StatusText(ReadNumber(value));
    return out;
}
