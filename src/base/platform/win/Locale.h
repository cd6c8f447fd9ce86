#pragma once

// The locale and time services of the platform: locale values, the date, time and
// number formatters with their picture language, and the C runtime's 64-bit time
// functions. No Qt: the window layer hands the user's conventions over through
// kez::win::SetLocaleRecord.

#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <ctime>
#include <string>

using LCID = DWORD;
using LCTYPE = DWORD;
using errno_t = int;
using __time64_t = std::int64_t;

// The C runtime's time with milliseconds.
struct __timeb64
{
    __time64_t time;
    unsigned short millitm;
    short timezone; // minutes west of UTC, without summer time
    short dstflag;
};

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr DWORD ERROR_INVALID_FLAGS = 1004;

// LCTYPE values and modifiers.
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;
constexpr LCTYPE LOCALE_SLIST = 0x0C;
constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;
constexpr LCTYPE LOCALE_SGROUPING = 0x10;
constexpr LCTYPE LOCALE_IDIGITS = 0x11;
constexpr LCTYPE LOCALE_ILZERO = 0x12;
constexpr LCTYPE LOCALE_SDATE = 0x1D;
constexpr LCTYPE LOCALE_STIME = 0x1E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x1F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x20;
constexpr LCTYPE LOCALE_S1159 = 0x28;
constexpr LCTYPE LOCALE_S2359 = 0x29;
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x2A; // Monday; 0x2B..0x30 follow up to Sunday
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x31;
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x38; // January; 0x39..0x43 follow
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x44;
constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x50;
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x51;
constexpr LCTYPE LOCALE_SSHORTTIME = 0x79;
constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_SYEARMONTH = 0x1006;

// Date and time formatting flags.
constexpr DWORD DATE_SHORTDATE = 0x01;
constexpr DWORD DATE_LONGDATE = 0x02;
constexpr DWORD DATE_USE_ALT_CALENDAR = 0x04;
constexpr DWORD DATE_YEARMONTH = 0x08;
constexpr DWORD DATE_LTRREADING = 0x10;
constexpr DWORD DATE_RTLREADING = 0x20;
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x01;
constexpr DWORD TIME_NOSECONDS = 0x02;
constexpr DWORD TIME_NOTIMEMARKER = 0x04;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x08;

struct NUMBERFMTW
{
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping; // group sizes as digits, nearest the separator first; the last repeats (3, 32)
    LPWSTR lpDecimalSep;
    LPWSTR lpThousandSep;
    UINT NegativeOrder; // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
};

// Each function follows the platform's buffer rules: a size of 0 returns the length
// needed including the terminator; a buffer that is too small fails with
// ERROR_INSUFFICIENT_BUFFER; failures return 0 with the last error set.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int size);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size);
int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out, int size);

// Digits of value rounded to decimals places after the point, without point or sign,
// leading zeros dropped; decimalPoint is the position of the point relative to the
// digits (negative: that many zeros come first). EINVAL or ERANGE on bad arguments.
errno_t _fcvt_s(char* buffer, std::size_t size, double value, int decimals, int* decimalPoint, int* sign);

__time64_t _time64(__time64_t* out);
errno_t _localtime64_s(struct tm* out, const __time64_t* time);
errno_t _gmtime64_s(struct tm* out, const __time64_t* time);
errno_t _ftime64_s(__timeb64* out);

namespace kez::win {

// The user's conventions, as GetLocaleInfoW reports them. Numbers are kept as their
// texts ("1"), the grouping in the platform's form ("3;0", "3;2;0").
struct LocaleRecord
{
    std::wstring decimalSeparator = L".";
    std::wstring thousandSeparator = L",";
    std::wstring grouping = L"3;0";
    std::wstring digits = L"2";
    std::wstring leadingZero = L"1";
    std::wstring negativeNumber = L"1";
    std::wstring negativeSign = L"-";
    std::wstring positiveSign;
    std::wstring listSeparator = L",";
    std::wstring shortDate = L"M/d/yyyy";
    std::wstring longDate = L"dddd, MMMM d, yyyy";
    std::wstring yearMonth = L"MMMM yyyy";
    std::wstring timeFormat = L"h:mm:ss tt";
    std::wstring shortTime = L"h:mm tt";
    std::wstring dateSeparator = L"/";
    std::wstring timeSeparator = L":";
    std::wstring am = L"AM";
    std::wstring pm = L"PM";
};

// The record in use: on first use the English defaults, with the separators, grouping
// and short date of the C library's user locale (LC_ALL, LC_NUMERIC, LC_TIME, LANG)
// when one other than C/POSIX is set.
LocaleRecord GetLocaleRecord();

// Replaces the record (the window layer at start-up, tests through the hook).
void SetLocaleRecord(const LocaleRecord& record);

// Forgets a record that was set, so the next use reads the C library again.
void ResetLocaleRecord();

// The record made from the C library's user locale, as GetLocaleRecord first reads it.
LocaleRecord ReadCLibraryLocaleRecord();

// A strftime pattern of the C library as a date or time picture ("%d.%m.%Y" ->
// "dd.MM.yyyy"); false for a conversion the pictures cannot express.
bool PictureFromStrftime(const std::wstring& pattern, std::wstring& picture);

// A C library grouping ("\3", "\3\2", "\3\x7f") in the platform's form ("3;0", "3;2;0", "3").
std::wstring GroupingFromC(const char* grouping);

// English names: dayOfWeek 0 = Sunday as in SYSTEMTIME, month 1..12.
const wchar_t* EnglishDayName(int dayOfWeek, bool abbreviated);
const wchar_t* EnglishMonthName(int month, bool abbreviated);

// The picture interpreter behind GetDateFormatW and GetTimeFormatW: d, dd, ddd, dddd,
// M, MM, MMM, MMMM, y, yy, yyyy, g, h, hh, H, HH, m, mm, s, ss, t, tt and quoted
// literals ('...', '' for a quote). Date letters are literal text in a time picture
// and time letters in a date picture, as on the platform.
enum class PictureKind
{
    Date,
    Time
};
std::wstring FormatPicture(const std::wstring& picture, const SYSTEMTIME& value, PictureKind kind,
                           const LocaleRecord& record);

} // namespace kez::win
