#include "base/utilities/FormatUtilities.h"

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/win/Clock.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Text.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/LocaleInfo.h"
#include "base/utilities/StringUtilities.h"
#include "base/utilities/TextConversion.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace KezUtilities {

namespace {

constexpr int kDateBufferSize = 512;
constexpr int kNumberBufferSize = 256;
constexpr int kIntegerBufferSize = 97;
constexpr std::size_t kFcvtBufferSize = 349;

// The debugger's output stream of the platform: standard error, as UTF-8 bytes, so the
// stream never switches to wide orientation under other writers.
void DebugOutput(const wchar_t* text)
{
    std::fprintf(stderr, "%s\n", kez::utils::ToUtf8(text).c_str());
}

__int64 Now()
{
    const auto since = kez::win::CurrentClock().SystemNow().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

void ReportFormatterFailure(const wchar_t* function)
{
    const DWORD error = GetLastError();
    const wchar_t* reason = nullptr;
    if (error == ERROR_INVALID_PARAMETER)
        reason = L"Invalid parameter";
    else if (error == ERROR_INSUFFICIENT_BUFFER)
        reason = L"Insufficient buffer";
    else if (error == ERROR_INVALID_FLAGS)
        reason = L"Invalid flags";
    if (reason != nullptr)
        DebugOutput((std::wstring(L"::") + function + L" failed because of '" + reason + L"'!").c_str());
}

std::wstring Wcsftime(const wchar_t* pattern, const struct tm& value)
{
    wchar_t buffer[kDateBufferSize] = {};
    const std::size_t length = std::wcsftime(buffer, kDateBufferSize, pattern, &value);
    return std::wstring(buffer, length);
}

// The fallback when the locale formatter fails: a C library text of the same time.
std::wstring FallbackText(const __int64& time, const wchar_t* pattern, const wchar_t* invalidText)
{
    struct tm local = {};
    const __int64 value = time == 0 ? Now() : time;
    if (!LocalTime(&local, value, false))
        return invalidText;
    std::wstring text = Wcsftime(pattern, local);
    if (text.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return invalidText;
    }
    return text;
}

// The local calendar time as the formatters take it; false when the time is beyond
// what the C runtime converts.
bool ToSystemTime(const __int64& time, SYSTEMTIME& out)
{
    const std::optional<SYSTEMTIME> local = LocalSystemTime(time);
    if (!local)
        return false;
    out = *local;
    return true;
}

// The NUMBERFMT fields take writable separator buffers.
struct SNumberFormat
{
    SNumberFormat(unsigned int decimals, bool leadingZero)
    {
        const CLocaleInfo* info = CLocaleInfo::Instance();
        decimalSeparator = info->GetDecimalSeparator();
        thousandSeparator = info->GetThousandSeparator();
        format.NumDigits = decimals;
        format.LeadingZero = leadingZero && info->GetLeadingZero() ? 1 : 0;
        format.Grouping = static_cast<UINT>(info->GetGrouping());
        format.lpDecimalSep = decimalSeparator.data();
        format.lpThousandSep = thousandSeparator.data();
        format.NegativeOrder = static_cast<UINT>(info->GetNegativeNumberOrder());
    }

    std::wstring decimalSeparator;
    std::wstring thousandSeparator;
    NUMBERFMTW format{};
};

std::wstring FormatNumberText(const std::wstring& plain, unsigned int decimals, bool leadingZero, int bufferSize)
{
    SNumberFormat number(decimals, leadingZero);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(bufferSize), L'\0');
    if (GetNumberFormatW(LOCALE_USER_DEFAULT, 0, plain.c_str(), &number.format, buffer.data(), bufferSize) == 0)
        return plain;
    return buffer.data();
}

std::wstring DurationPart(std::uint64_t value, bool pad)
{
    wchar_t buffer[32] = {};
    std::swprintf(buffer, 32, pad ? L"%02lu" : L"%lu", static_cast<unsigned long>(value));
    return buffer;
}

} // namespace

std::wstring FormatDate(const __int64& time, const wchar_t* format, bool shortDate, const std::wstring& zeroText)
{
    std::wstring out;
    return FormatDate(out, time, format, shortDate, zeroText);
}

std::wstring& FormatDate(std::wstring& out, const __int64& time, const wchar_t* format, bool shortDate,
                         const std::wstring& zeroText)
{
    if (time < 0)
        return out = L"unavailable!";
    if (time == 0 && !zeroText.empty())
        return out = zeroText;
    SYSTEMTIME date{};
    if (!ToSystemTime(time == 0 ? Now() : time, date))
        return out = L"Invalid date";
    wchar_t buffer[kDateBufferSize] = {};
    const DWORD flags = format != nullptr ? 0 : (shortDate ? DATE_SHORTDATE : DATE_LONGDATE);
    if (GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, format, buffer, kDateBufferSize) != 0)
        return out = buffer;
    ReportFormatterFailure(L"GetDateFormatW");
    return out = FallbackText(time, L"%d. %b. %Y", L"Invalid date");
}

std::wstring FormatTime(const __int64& time, const wchar_t* format, bool withSeconds, const std::wstring& zeroText,
                        bool withMinutes)
{
    std::wstring out;
    return FormatTime(out, time, format, withSeconds, zeroText, withMinutes);
}

std::wstring& FormatTime(std::wstring& out, const __int64& time, const wchar_t* format, bool withSeconds,
                         const std::wstring& zeroText, bool withMinutes)
{
    if (time < 0)
        return out = L"unavailable!";
    if (time == 0 && !zeroText.empty())
        return out = zeroText;
    SYSTEMTIME value{};
    if (!ToSystemTime(time == 0 ? Now() : time, value))
        return out = L"Invalid time";
    DWORD flags = 0;
    if (format == nullptr) {
        if (!withMinutes)
            flags = TIME_NOMINUTESORSECONDS;
        else if (!withSeconds)
            flags = TIME_NOSECONDS;
    }
    wchar_t buffer[kDateBufferSize] = {};
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &value, format, buffer, kDateBufferSize) != 0)
        return out = buffer;
    ReportFormatterFailure(L"GetTimeFormatW");
    return out = FallbackText(time, L"%H:%M:%S", L"Invalid time");
}

std::wstring FormatDateTime(const __int64& time, const wchar_t* dateFormat, const wchar_t* timeFormat, bool withSeconds,
                            bool shortDate, bool timeFirst, const std::wstring& separator, const std::wstring& suffix,
                            const std::wstring& zeroText, bool withMinutes)
{
    std::wstring out;
    return FormatDateTime(out, time, dateFormat, timeFormat, withSeconds, shortDate, timeFirst, separator, suffix,
                          zeroText, withMinutes);
}

std::wstring& FormatDateTime(std::wstring& out, const __int64& time, const wchar_t* dateFormat,
                             const wchar_t* timeFormat, bool withSeconds, bool shortDate, bool timeFirst,
                             const std::wstring& separator, const std::wstring& suffix, const std::wstring& zeroText,
                             bool withMinutes)
{
    const std::wstring date = FormatDate(time, dateFormat, shortDate, zeroText);
    if (date.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    const std::wstring timeText = FormatTime(time, timeFormat, withSeconds, zeroText, withMinutes);
    if (timeText.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    out = timeFirst ? timeText : date;
    if (time == 0 && !zeroText.empty())
        return out;
    out += separator;
    out += timeFirst ? date : timeText;
    out += suffix;
    return out;
}

std::wstring FormatDateTime(const __int64& time, bool withSeconds, bool shortDate, bool timeFirst,
                            const std::wstring& separator, const std::wstring& suffix, const std::wstring& zeroText,
                            bool withMinutes)
{
    return FormatDateTime(time, nullptr, nullptr, withSeconds, shortDate, timeFirst, separator, suffix, zeroText,
                          withMinutes);
}

std::wstring& FormatDateTime(std::wstring& out, const __int64& time, bool withSeconds, bool shortDate, bool timeFirst,
                             const std::wstring& separator, const std::wstring& suffix, const std::wstring& zeroText,
                             bool withMinutes)
{
    return FormatDateTime(out, time, nullptr, nullptr, withSeconds, shortDate, timeFirst, separator, suffix, zeroText,
                          withMinutes);
}

void GetCurrentTimeB(__timeb64* now)
{
    if (now == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return;
    }
    if (_ftime64_s(now) != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
}

bool LocalTime(struct tm* out, const __int64& time, bool report)
{
    if (out == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    if (_localtime64_s(out, &time) == EINVAL) {
        if (report)
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    return true;
}

std::wstring FormatDuration(std::uint64_t seconds, bool pad, bool alwaysSeconds)
{
    std::wstring text;
    if (seconds >= 86400) {
        text += DurationPart(seconds / 86400, false) + L"d, ";
        seconds %= 86400;
    }
    if (seconds >= 3600) {
        text += DurationPart(seconds / 3600, pad) + L"h, ";
        seconds %= 3600;
    } else if (!text.empty()) {
        text += pad ? L"00h, " : L"0h, ";
    }
    if (seconds >= 60) {
        text += DurationPart(seconds / 60, pad) + L"m, ";
        seconds %= 60;
    } else if (!text.empty()) {
        text += pad ? L"00m, " : L"0m, ";
    }
    if (seconds > 0 || !text.empty() || alwaysSeconds)
        text += DurationPart(seconds, pad) + L"s";
    return text;
}

std::wstring FormatDurationMs(std::uint64_t milliseconds, bool pad)
{
    std::wstring text = FormatDuration(milliseconds / 1000, pad, false);
    if (!text.empty())
        text += L", ";
    wchar_t buffer[16] = {};
    std::swprintf(buffer, 16, pad ? L"%03lu" : L"%lu", static_cast<unsigned long>(milliseconds % 1000));
    return text + buffer + L"ms";
}

std::wstring FormatMinutes(std::uint32_t minutes)
{
    struct SUnit
    {
        std::uint32_t size;
        const wchar_t* name;
    };
    static constexpr SUnit kUnits[] = {{10080, L" week"}, {1440, L" day"}, {60, L" hour"}};
    std::wstring text;
    for (const SUnit& unit : kUnits) {
        if (minutes < unit.size)
            continue;
        const std::uint32_t count = minutes / unit.size;
        minutes %= unit.size;
        text += std::to_wstring(count) + unit.name + (count > 1 ? L"s" : L"");
        if (minutes == 0)
            return text;
        text += L" + ";
    }
    return text + std::to_wstring(minutes) + L" minute" + (minutes == 1 ? L"" : L"s");
}

void FcvtToWide(std::wstring& digits, double value, unsigned int decimals, int& decimalPosition, int& sign)
{
    char buffer[kFcvtBufferSize] = {};
    decimalPosition = 0;
    sign = 0;
    if (_fcvt_s(buffer, kFcvtBufferSize, value, static_cast<int>(decimals), &decimalPosition, &sign) != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        buffer[0] = '\0';
    }
    digits = kez::utils::LocaleToWide(buffer);
}

std::wstring FormatNumber(double value, unsigned int decimals)
{
    std::wstring digits;
    int decimalPosition = 0;
    int sign = 0;
    FcvtToWide(digits, value, decimals, decimalPosition, sign);
    if (decimalPosition < 0) {
        digits.insert(0, static_cast<std::size_t>(-decimalPosition), L'0');
        decimalPosition = 0;
    }
    if (static_cast<std::size_t>(decimalPosition) <= digits.size())
        digits.insert(static_cast<std::size_t>(decimalPosition), 1, L'.');
    if (sign != 0)
        digits.insert(0, 1, L'-');
    return FormatNumberText(digits, decimals, true, kNumberBufferSize);
}

std::wstring FormatNumber(std::int64_t value)
{
    return FormatNumberText(std::to_wstring(value), 0, false, kIntegerBufferSize);
}

std::wstring FormatNumber(std::uint64_t value)
{
    return FormatNumberText(std::to_wstring(value), 0, false, kIntegerBufferSize);
}

std::wstring FormatNumberEx(double value, bool useMax, unsigned int maxDecimals, unsigned int minDecimals, bool round,
                            bool grouping)
{
    unsigned int decimals = useMax ? maxDecimals : minDecimals;
    if (!round)
        ++decimals;
    std::wstring text = FormatNumber(value, decimals);
    const CLocaleInfo* info = CLocaleInfo::Instance();
    if (!grouping)
        kez::utils::ReplaceAll(text, info->GetThousandSeparator(), std::wstring());
    const std::wstring& separator = info->GetDecimalSeparator();
    const std::size_t pos = separator.empty() ? std::wstring::npos : text.find(separator);
    if (pos == std::wstring::npos)
        return text;
    // Work on the decimals alone: a negative form such as "(1.25)" or "1.25-" keeps
    // what follows them.
    const std::size_t first = pos + separator.size();
    std::size_t end = first;
    while (end < text.size() && std::iswdigit(static_cast<wint_t>(text[end])) != 0)
        ++end;
    std::wstring fraction = text.substr(first, end - first);
    if (!round && !fraction.empty())
        fraction.pop_back();
    if (useMax) {
        kez::utils::TrimRightChar(fraction, L'0');
        kez::utils::PadRight(fraction, minDecimals, L'0');
    }
    return text.substr(0, first) + fraction + text.substr(end);
}

std::wstring FormatByteSize(std::int64_t bytes)
{
    const auto count = static_cast<std::uint64_t>(bytes);
    const auto size = static_cast<double>(count);
    if (bytes >= 0 && count < 0x100000ULL)
        return FormatNumber(size / 1024.0, 2) + L" KB";
    if (bytes >= 0 && count < 0x40000000ULL)
        return FormatNumber(size / 1048576.0, 2) + L" MB";
    if (bytes >= 0 && count <= 0xFFFFFFFFFFULL)
        return FormatNumber(size / 1073741824.0, 2) + L" GB";
    return FormatNumber(size / 1099511627776.0, 2) + L" TB";
}

std::wstring CRC64ToString(const CCRC64& crc)
{
    wchar_t buffer[24] = {};
    std::swprintf(buffer, 24, L"%x%x", static_cast<unsigned int>(crc[0]), static_cast<unsigned int>(crc[1]));
    std::wstring text = buffer;
    ToUpper(text);
    return text;
}

std::wstring ServerRoleToString(unsigned char role)
{
    switch (role) {
    case 0:
        return L"N/A";
    case 1:
        return L"Standard";
    case 2:
        return L"Main";
    case 3:
        return L"Replication";
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return L"Unknown";
    }
}

void ToUpper(std::wstring& text)
{
    text = kez::win::UpperCase(text);
}

std::wstring GetWriteAccessChar(unsigned char access)
{
    return (access & 0x2) != 0 ? L"W" : L"-";
}

std::optional<SYSTEMTIME> LocalSystemTime(std::int64_t time)
{
    struct tm local = {};
    if (!LocalTime(&local, time, false))
        return std::nullopt;
    SYSTEMTIME out{};
    out.wYear = static_cast<WORD>(local.tm_year + 1900);
    out.wMonth = static_cast<WORD>(local.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out.wDay = static_cast<WORD>(local.tm_mday);
    out.wHour = static_cast<WORD>(local.tm_hour);
    out.wMinute = static_cast<WORD>(local.tm_min);
    out.wSecond = static_cast<WORD>(local.tm_sec);
    return out;
}

std::optional<std::int64_t> TimeOfLocalSystemTime(const SYSTEMTIME& local)
{
    struct tm parts = {};
    parts.tm_year = local.wYear - 1900;
    parts.tm_mon = local.wMonth - 1;
    parts.tm_mday = local.wDay;
    parts.tm_hour = local.wHour;
    parts.tm_min = local.wMinute;
    parts.tm_sec = local.wSecond;
    parts.tm_isdst = -1;
    const std::time_t time = std::mktime(&parts);
    if (time == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<std::int64_t>(time);
}

} // namespace KezUtilities

SNamedNumbers::SNamedNumbers(const SNamedNumbersText& text)
    : m_strText(text.m_strText), m_bFlag(text.m_strFlag == L"yes")
{
    for (int i = 0; i < 5; ++i)
        m_aiNumbers[i] = static_cast<std::int32_t>(std::wcstol(text.m_astrNumbers[i].c_str(), nullptr, 10));
}

SNamedNumbersText::SNamedNumbersText(const SNamedNumbers& numbers)
    : m_strText(numbers.m_strText), m_strFlag(numbers.m_bFlag ? L"yes" : L"no")
{
    for (int i = 0; i < 5; ++i)
        m_astrNumbers[i] = std::to_wstring(numbers.m_aiNumbers[i]);
}
