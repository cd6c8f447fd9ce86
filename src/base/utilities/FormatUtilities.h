#pragma once

// Display texts of dates, times, durations, numbers, byte sizes, checksums and server
// roles. Dates and times use the user's default locale, numbers the separators and
// grouping of CLocaleInfo. Times are seconds since 1970-01-01 00:00 UTC: 0 means no
// time, a negative value that it is not available.

#include "base/platform/win/Locale.h"

#include <concepts>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <type_traits>

class CCRC64;
class CWnd;

namespace KezUtilities {

// A null format uses the user's short (shortDate) or long date pattern. Time 0 gives
// zeroText, or today when zeroText is empty; a negative time "unavailable!".
std::wstring FormatDate(const __int64& time, const wchar_t* format, bool shortDate, const std::wstring& zeroText);
std::wstring& FormatDate(std::wstring& out, const __int64& time, const wchar_t* format, bool shortDate,
                         const std::wstring& zeroText);

// A null format uses the user's time pattern: only the hour without withMinutes, hour
// and minutes with withMinutes alone, everything with both.
std::wstring FormatTime(const __int64& time, const wchar_t* format, bool withSeconds, const std::wstring& zeroText,
                        bool withMinutes);
std::wstring& FormatTime(std::wstring& out, const __int64& time, const wchar_t* format, bool withSeconds,
                         const std::wstring& zeroText, bool withMinutes);

// Date and time (time first with timeFirst) joined by separator and followed by suffix;
// time 0 with a non-empty zeroText gives zeroText alone.
std::wstring FormatDateTime(const __int64& time, const wchar_t* dateFormat, const wchar_t* timeFormat, bool withSeconds,
                            bool shortDate, bool timeFirst, const std::wstring& separator, const std::wstring& suffix,
                            const std::wstring& zeroText, bool withMinutes);
std::wstring& FormatDateTime(std::wstring& out, const __int64& time, const wchar_t* dateFormat,
                             const wchar_t* timeFormat, bool withSeconds, bool shortDate, bool timeFirst,
                             const std::wstring& separator, const std::wstring& suffix, const std::wstring& zeroText,
                             bool withMinutes);
// The same in the user's own date and time patterns.
std::wstring FormatDateTime(const __int64& time, bool withSeconds, bool shortDate, bool timeFirst,
                            const std::wstring& separator, const std::wstring& suffix, const std::wstring& zeroText,
                            bool withMinutes);
std::wstring& FormatDateTime(std::wstring& out, const __int64& time, bool withSeconds, bool shortDate, bool timeFirst,
                             const std::wstring& separator, const std::wstring& suffix, const std::wstring& zeroText,
                             bool withMinutes);

void GetCurrentTimeB(__timeb64* now);
// False when the time cannot be converted (reported as an invalid case value with report).
bool LocalTime(struct tm* out, const __int64& time, bool report);
// The local calendar time of a time, as date pickers take it; none beyond what the C runtime
// converts.
std::optional<SYSTEMTIME> LocalSystemTime(std::int64_t time);
// The time of a local calendar time (milliseconds and day of week ignored); none when the C
// runtime cannot form it.
std::optional<std::int64_t> TimeOfLocalSystemTime(const SYSTEMTIME& local);

// "1d, 1h, 1m, 1s"; with pad the hours, minutes and seconds have two digits. Parts
// before the first non-zero one are left out; 0 gives "" (or "0s" with alwaysSeconds).
std::wstring FormatDuration(std::uint64_t seconds, bool pad, bool alwaysSeconds);
// The duration of the whole seconds, then the milliseconds: "1s, 500ms".
std::wstring FormatDurationMs(std::uint64_t milliseconds, bool pad);
// "1 week + 2 days + 1 hour + 1 minute".
std::wstring FormatMinutes(std::uint32_t minutes);
inline std::wstring FormatMinutesAsWeeksDaysHoursMinutes(std::uint32_t minutes)
{
    return FormatMinutes(minutes);
}

// The user's number format with grouping and the given decimals.
std::wstring FormatNumber(double value, unsigned int decimals);
std::wstring FormatNumber(std::int64_t value);
std::wstring FormatNumber(std::uint64_t value);
// Any other integer type, without the ambiguity between the two 64-bit forms.
template <std::integral T> std::wstring FormatNumber(T value)
{
    if constexpr (std::is_signed_v<T>)
        return FormatNumber(static_cast<std::int64_t>(value));
    else
        return FormatNumber(static_cast<std::uint64_t>(value));
}

// maxDecimals (useMax) or minDecimals; without round the last decimal is cut, not
// rounded; with useMax trailing zeros go down to minDecimals; without grouping no
// thousands separators.
std::wstring FormatNumberEx(double value, bool useMax, unsigned int maxDecimals, unsigned int minDecimals, bool round,
                            bool grouping);

// 1024-based with two decimals: " KB" below 1 MiB, " MB" below 1 GiB, " GB" up to
// 1 TiB - 1, else " TB" (a negative count read as unsigned).
std::wstring FormatByteSize(std::int64_t bytes);

// The digits of value rounded to decimals places, the point position and the sign.
void FcvtToWide(std::wstring& digits, double value, unsigned int decimals, int& decimalPosition, int& sign);

// Half 0 then half 1, each in upper-case hex without leading zeros.
std::wstring CRC64ToString(const CCRC64& crc);
// 0 "N/A", 1 "Standard", 2 "Main", 3 "Replication", any other "Unknown".
std::wstring ServerRoleToString(unsigned char role);
void ToUpper(std::wstring& text);
// "W" when the write bit 0x2 is set, else "-".
std::wstring GetWriteAccessChar(unsigned char access);

// The FormatNumber (FormatNumberEx) text between prefix and suffix becomes the window's
// text; a null window is left alone. Defined with the window layer's users.
void SetWindowTextNumber(double value, CWnd* window, const std::wstring& suffix, unsigned int decimals,
                         const std::wstring& prefix = std::wstring());
void SetWindowTextNumber(std::int64_t value, CWnd* window, const std::wstring& suffix = std::wstring(),
                         const std::wstring& prefix = std::wstring());
void SetWindowTextNumber(std::uint64_t value, CWnd* window, const std::wstring& suffix = std::wstring(),
                         const std::wstring& prefix = std::wstring());
// Any other integer type, as FormatNumber.
template <std::integral T>
void SetWindowTextNumber(T value, CWnd* window, const std::wstring& suffix = std::wstring(),
                         const std::wstring& prefix = std::wstring())
{
    if constexpr (std::is_signed_v<T>)
        SetWindowTextNumber(static_cast<std::int64_t>(value), window, suffix, prefix);
    else
        SetWindowTextNumber(static_cast<std::uint64_t>(value), window, suffix, prefix);
}
void SetWindowTextNumberEx(double value, CWnd* window, const std::wstring& suffix, bool useMax,
                           unsigned int maxDecimals, unsigned int minDecimals,
                           const std::wstring& prefix = std::wstring(), bool round = true, bool grouping = true);

} // namespace KezUtilities

struct SNamedNumbersText;

struct SNamedNumbers
{
    SNamedNumbers() = default;
    // Numbers read as _wtoi does; the flag is set exactly when the text is "yes".
    explicit SNamedNumbers(const SNamedNumbersText& text);

    std::wstring m_strText;
    std::int32_t m_aiNumbers[5] = {0, 0, 0, 0, 0};
    bool m_bFlag = false;
};

struct SNamedNumbersText
{
    SNamedNumbersText() = default;
    // Numbers in decimal, the flag as "yes" or "no".
    explicit SNamedNumbersText(const SNamedNumbers& numbers);

    std::wstring m_strText;
    std::wstring m_astrNumbers[5];
    std::wstring m_strFlag;
};
