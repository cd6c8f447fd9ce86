#pragma once

#include "base/utilities/Singleton.h"

#include <string>

// The user's number, date and time conventions, read once from the regional settings
// (GetLocaleInfoW, user default locale). A value that cannot be read keeps its default;
// the defaults pair the decimal comma and thousands point with US date and time patterns.
// The fields never change after construction, so readers take no lock.
class CLocaleInfo : public kez::utils::TSingleton<CLocaleInfo, 5, CLocaleInfo>
{
public:
    CLocaleInfo();
    ~CLocaleInfo() override = default;

    const std::wstring& GetDecimalSeparator() const { return m_strDecimalSeparator; }
    const std::wstring& GetThousandSeparator() const { return m_strThousandSeparator; }
    // NUMBERFMT meanings: 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -".
    int GetNegativeNumberOrder() const { return m_iNegativeNumberOrder; }
    bool GetLeadingZero() const { return m_bLeadingZero; }
    // Group sizes as digits, nearest the separator first ("3;2;0" gives 32).
    int GetGrouping() const { return m_iGrouping; }
    const std::wstring& GetShortDatePattern() const { return m_strShortDatePattern; }
    const std::wstring& GetLongDatePattern() const { return m_strLongDatePattern; }
    // Literal runs are quoted ("H:mm:ss" is kept as "H':'mm':'ss").
    const std::wstring& GetTimePattern() const { return m_strTimePattern; }

    // The time pattern of the instance, created first when needed.
    static const std::wstring& GetTimeFormat();

    // "3;0" -> 3, "3;2;0" -> 32; false (value untouched) for a text of another shape.
    static bool ConvertGrouping(const std::wstring& text, int& grouping);
    // Encloses every run of characters other than space, quote, t, s, m, h and H in quotes.
    static std::wstring QuoteTimeLiterals(const std::wstring& pattern);

private:
    void Read();

    std::wstring m_strDecimalSeparator = L",";
    std::wstring m_strThousandSeparator = L".";
    int m_iNegativeNumberOrder = 1;
    bool m_bLeadingZero = true;
    int m_iGrouping = 3;
    std::wstring m_strShortDatePattern = L"M'/'d'/'yyyy";
    std::wstring m_strLongDatePattern = L"dddd',' MMMM dd',' yyyy";
    std::wstring m_strTimePattern = L"h':'mm':'ss tt";
};
