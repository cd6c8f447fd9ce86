#include "base/utilities/LocaleInfo.h"

#include "base/platform/win/Locale.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/StringUtilities.h"

#include <cwchar>
#include <cwctype>

namespace {

// Guards the reading of the regional settings; a function-local static so that it
// exists before any static object of another library asks for the locale.
CVLightLock& LocaleLock()
{
    static CVLightLock lock;
    return lock;
}

bool QueryLocale(LCTYPE type, int bufferSize, std::wstring& out)
{
    std::wstring buffer(static_cast<std::size_t>(bufferSize), L'\0');
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer.data(), bufferSize);
    if (length <= 0)
        return false;
    buffer.resize(static_cast<std::size_t>(length - 1));
    out = std::move(buffer);
    return true;
}

constexpr int kFieldBuffer = 256;
constexpr int kPatternBuffer = 512;
constexpr const wchar_t* kTimeFormatChars = L" 'tsmhH";

} // namespace

CLocaleInfo::CLocaleInfo()
{
    Read();
}

void CLocaleInfo::Read()
{
    CVLightLockGuard guard(LocaleLock());
    std::wstring text;
    if (QueryLocale(LOCALE_SDECIMAL, kFieldBuffer, text))
        m_strDecimalSeparator = text;
    if (QueryLocale(LOCALE_STHOUSAND, kFieldBuffer, text))
        m_strThousandSeparator = text;
    if (QueryLocale(LOCALE_INEGNUMBER, kFieldBuffer, text))
        m_iNegativeNumberOrder = kez::utils::WToI(text);
    if (QueryLocale(LOCALE_ILZERO, kFieldBuffer, text))
        m_bLeadingZero = kez::utils::WToI(text) == 1;
    if (QueryLocale(LOCALE_SGROUPING, kFieldBuffer, text))
        ConvertGrouping(text, m_iGrouping);
    if (QueryLocale(LOCALE_SSHORTDATE, kPatternBuffer, text))
        m_strShortDatePattern = text;
    if (QueryLocale(LOCALE_SLONGDATE, kPatternBuffer, text))
        m_strLongDatePattern = text;
    if (QueryLocale(LOCALE_STIMEFORMAT, kPatternBuffer, text))
        m_strTimePattern = QuoteTimeLiterals(text);
}

const std::wstring& CLocaleInfo::GetTimeFormat()
{
    return GetInstance()->m_strTimePattern;
}

bool CLocaleInfo::ConvertGrouping(const std::wstring& text, int& grouping)
{
    std::wstring digits = text;
    if (digits.size() == 5 && digits[1] == L';' && digits[3] == L';')
        digits.erase(3, 1);
    else if (!(digits.size() == 3 && digits[1] == L';'))
        return false;
    digits.erase(1, 1);
    grouping = kez::utils::WToI(digits) / 10;
    return true;
}

std::wstring CLocaleInfo::QuoteTimeLiterals(const std::wstring& pattern)
{
    std::wstring result = pattern;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = result.find_first_not_of(kTimeFormatChars, pos);
        if (open == std::wstring::npos)
            break;
        result.insert(open, 1, L'\'');
        const std::size_t close = result.find_first_of(kTimeFormatChars, open + 1);
        if (close == std::wstring::npos) {
            result.push_back(L'\'');
            break;
        }
        result.insert(close, 1, L'\'');
        pos = close + 1;
    }
    return result;
}
