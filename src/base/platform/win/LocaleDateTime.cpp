/*
 * Turns date and time pictures into text and supplies the C runtime's 64-bit time calls. A picture
 * is split into tokens, a time picture then loses the elements its flags leave out, and the rest
 * is written from a SYSTEMTIME and copied out under the shared buffer rules. The locale record
 * supplies the default pictures and the AM/PM markers, while day and month names come from English
 * tables here. Whatever needs the present moment reads it through one helper over the process
 * clock, so a moved clock shifts formatters and time calls alike. Range checks come before
 * formatting because the helpers index their tables by month without checking it.
 */
#include "base/platform/win/Clock.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/LocaleBuffer.h"

#include <cerrno>
#include <chrono>
#include <cwchar>
#include <time.h>
#include <vector>

namespace kez::win {

namespace {

// Starts at Sunday, matching both wDayOfWeek and the result of DayOfWeek, so either can index it
// directly.
const wchar_t* const kDayNames[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                     L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kDayAbbreviations[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
// Index 0 is January while SYSTEMTIME months start at 1, so lookups subtract 1.
const wchar_t* const kMonthNames[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                        L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kMonthAbbreviations[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// The latest time the C runtime converts: 3000-12-31 23:59:59 UTC.
constexpr __time64_t kMaxTime64 = 32535215999LL;

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not, 2024 is.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1..12, since it indexes the table unchecked; IsValidDate tests the month first
// for that reason.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// 0 = Sunday, for the proleptic Gregorian calendar.
int DayOfWeek(int year, int month, int day)
{
    // Each offset is the shift, modulo 7, that the preceding months add. January and February are
    // counted with the previous year, so a leap day takes effect only from March on. For
    // 2024-02-29 the year becomes 2023 and the sum is 2023 + 505 - 20 + 5 + 3 + 29 = 2545, which
    // leaves 4, a Thursday.
    static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

// The range of dates the platform's date formatter takes.
bool IsValidDate(const SYSTEMTIME& value)
{
    // The order of the tests matters: && stops at a bad month before DaysInMonth can read outside
    // its table. wDayOfWeek is not examined, as the formatter works out the weekday itself.
    return value.wYear >= 1601 && value.wYear <= 30827 && value.wMonth >= 1 && value.wMonth <= 12 && value.wDay >= 1 &&
           value.wDay <= DaysInMonth(value.wYear, value.wMonth);
}

// Looks at the time fields only, so a caller formatting a time may leave the date fields at zero.
bool IsValidTime(const SYSTEMTIME& value)
{
    return value.wHour < 24 && value.wMinute < 60 && value.wSecond < 60 && value.wMilliseconds < 1000;
}

// Now, from the process clock so that tests can move it.
timespec ClockNow()
{
    const auto since = kez::win::CurrentClock().SystemNow().time_since_epoch();
    // Rounds down rather than toward zero, which keeps tv_nsec in 0..999999999 for moments before
    // 1970 too: -0.25 s becomes second -1 plus 750000000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    timespec now{};
    now.tv_sec = static_cast<time_t>(seconds.count());
    now.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return now;
}

SYSTEMTIME LocalNow()
{
    const timespec now = ClockNow();
    struct tm local = {};
    ::localtime_r(&now.tv_sec, &local);
    SYSTEMTIME result{};
    // struct tm counts years from 1900 and months from 0; SYSTEMTIME wants the full year and
    // months from 1.
    result.wYear = static_cast<WORD>(local.tm_year + 1900);
    result.wMonth = static_cast<WORD>(local.tm_mon + 1);
    result.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    result.wDay = static_cast<WORD>(local.tm_mday);
    result.wHour = static_cast<WORD>(local.tm_hour);
    result.wMinute = static_cast<WORD>(local.tm_min);
    result.wSecond = static_cast<WORD>(local.tm_sec);
    // Cuts off instead of rounding, so the result stays at 999 or below; a rounded 1000 would be
    // refused by IsValidTime.
    result.wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
    return result;
}

// One piece of a picture: either a run of the same letter with its length in count ("MMM" is M
// with 3), or literal characters in text with count left at 0.
struct Token
{
    wchar_t letter = 0; // 0 for literal text
    int count = 0;
    std::wstring text;
};

// Upper and lower case differ: M is the month in a date picture, m the minute in a time picture. A
// letter refused here ends up as literal text.
bool IsPictureLetter(wchar_t c, PictureKind kind)
{
    if (kind == PictureKind::Date)
        return c == L'd' || c == L'M' || c == L'y' || c == L'g';
    return c == L'h' || c == L'H' || c == L'm' || c == L's' || c == L't';
}

std::vector<Token> Tokenize(const std::wstring& picture, PictureKind kind)
{
    std::vector<Token> tokens;
    // Joins neighbouring literal characters, quoted or not, into one token, so two literal tokens
    // never stand side by side. RemoveTimeElements relies on this to drop a whole separator at
    // once.
    auto appendLiteral = [&tokens](wchar_t c) {
        if (tokens.empty() || tokens.back().letter != 0)
            tokens.push_back(Token{});
        tokens.back().text += c;
    };
    std::size_t i = 0;
    while (i < picture.size()) {
        const wchar_t c = picture[i];
        if (c == L'\'') {
            // '' outside a quoted run is a quote; inside one, too. An open run ends the picture.
            if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
                appendLiteral(L'\'');
                i += 2;
                continue;
            }
            ++i;
            // Inside quotes picture letters lose their meaning. "h 'o''clock'" gives the token h
            // and one literal " o'clock", the space before the quote included.
            while (i < picture.size()) {
                if (picture[i] == L'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
                        appendLiteral(L'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                appendLiteral(picture[i++]);
            }
            continue;
        }
        if (IsPictureLetter(c, kind)) {
            Token token;
            token.letter = c;
            // The run ends where the letter changes, so "Hmm" gives H with 1 and m with 2, with no
            // separator needed.
            while (i < picture.size() && picture[i] == c) {
                ++token.count;
                ++i;
            }
            tokens.push_back(token);
            continue;
        }
        appendLiteral(c);
        ++i;
    }
    return tokens;
}

// Drops the elements the flags leave out together with the separator that joins
// each to its neighbour ("h:mm:ss tt" without seconds is "h:mm tt").
void RemoveTimeElements(std::vector<Token>& tokens, DWORD flags)
{
    auto removed = [flags](const Token& token) {
        if (token.letter == 0)
            return false;
        if ((flags & TIME_NOMINUTESORSECONDS) && (token.letter == L'm' || token.letter == L's'))
            return true;
        if ((flags & TIME_NOSECONDS) && token.letter == L's')
            return true;
        return (flags & TIME_NOTIMEMARKER) && token.letter == L't';
    };
    for (std::size_t i = 0; i < tokens.size();) {
        if (!removed(tokens[i])) {
            ++i;
            continue;
        }
        // The separator before the element goes first; the one after it is taken only when nothing
        // literal precedes, as in "tt h:mm" without its marker, which leaves "h:mm". Stepping i
        // back puts it on the token that moved into the gap, so nothing is skipped: dropping
        // minutes and seconds from "h:mm:ss tt" removes ":mm", then ":ss", and leaves "h tt".
        if (i > 0 && tokens[i - 1].letter == 0) {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i - 1),
                         tokens.begin() + static_cast<std::ptrdiff_t>(i + 1));
            --i;
        } else if (i + 1 < tokens.size() && tokens[i + 1].letter == 0) {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                         tokens.begin() + static_cast<std::ptrdiff_t>(i + 2));
        } else {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// The width is a minimum: short values get leading zeros (5 at width 2 is "05"), longer ones are
// kept whole.
std::wstring Number(int value, int width)
{
    std::wstring text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), L'0');
    return text;
}

// Expects fields already checked by the caller. A weekday name is computed from year, month and
// day, so a wrong or unset wDayOfWeek has no effect on the text.
std::wstring FormatTokens(const std::vector<Token>& tokens, const SYSTEMTIME& value, const LocaleRecord& record,
                          bool force24Hours)
{
    std::wstring out;
    for (const Token& token : tokens) {
        const int n = token.count;
        switch (token.letter) {
        case 0:
            out += token.text;
            break;
        case L'd':
            if (n <= 2)
                out += Number(value.wDay, n);
            else
                out += EnglishDayName(DayOfWeek(value.wYear, value.wMonth, value.wDay), n == 3);
            break;
        case L'M':
            if (n <= 2)
                out += Number(value.wMonth, n);
            else
                out += EnglishMonthName(value.wMonth, n == 3);
            break;
        // For 2005, "y" gives "5", "yy" gives "05", and "yyy" or longer gives "2005".
        case L'y':
            // One or two letters: the year within its century; more: the whole year.
            if (n <= 2)
                out += Number(value.wYear % 100, n);
            else
                out += Number(value.wYear, 1);
            break;
        case L'g':
            out += L"A.D.";
            break;
        case L'h': {
            if (force24Hours) {
                out += Number(value.wHour, n >= 2 ? 2 : 1);
                break;
            }
            // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
            const int hour = value.wHour % 12 == 0 ? 12 : value.wHour % 12;
            out += Number(hour, n >= 2 ? 2 : 1);
            break;
        }
        case L'H':
            out += Number(value.wHour, n >= 2 ? 2 : 1);
            break;
        case L'm':
            out += Number(value.wMinute, n >= 2 ? 2 : 1);
            break;
        case L's':
            out += Number(value.wSecond, n >= 2 ? 2 : 1);
            break;
        case L't': {
            // Noon counts as PM and midnight as AM. The marker may be empty; substr(0, 1) of an
            // empty string is still valid and adds nothing.
            const std::wstring& marker = value.wHour < 12 ? record.am : record.pm;
            out += n == 1 ? marker.substr(0, 1) : marker;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// Shared by the local and UTC conversions. It accepts 0 up to kMaxTime64 and reports failure
// through the returned code; the last error is not touched.
errno_t ConvertTime(struct tm* out, const __time64_t* time, bool local)
{
    if (out == nullptr)
        return EINVAL;
    if (time == nullptr || *time < 0 || *time > kMaxTime64) {
        // The C runtime marks every field invalid.
        out->tm_sec = out->tm_min = out->tm_hour = out->tm_mday = out->tm_mon = out->tm_year = -1;
        out->tm_wday = out->tm_yday = out->tm_isdst = -1;
        return EINVAL;
    }
    const time_t value = static_cast<time_t>(*time);
    // The range was checked in UTC, so a local result can fall just outside it: time 0 in a zone
    // five hours west is 1969-12-31 19:00.
    const bool converted = local ? ::localtime_r(&value, out) != nullptr : ::gmtime_r(&value, out) != nullptr;
    return converted ? 0 : EINVAL;
}

} // namespace

// An index out of range gives an empty string, never null, so callers can append the result
// without a test.
const wchar_t* EnglishDayName(int dayOfWeek, bool abbreviated)
{
    if (dayOfWeek < 0 || dayOfWeek > 6)
        return L"";
    return abbreviated ? kDayAbbreviations[dayOfWeek] : kDayNames[dayOfWeek];
}

const wchar_t* EnglishMonthName(int month, bool abbreviated)
{
    if (month < 1 || month > 12)
        return L"";
    return abbreviated ? kMonthAbbreviations[month - 1] : kMonthNames[month - 1];
}

// Applies no time flags: h is always on the 12-hour clock and no element is dropped.
// GetTimeFormatW therefore runs the token steps itself. A date picture with day names needs a
// month in 1..12, which is not checked here.
std::wstring FormatPicture(const std::wstring& picture, const SYSTEMTIME& value, PictureKind kind,
                           const LocaleRecord& record)
{
    return FormatTokens(Tokenize(picture, kind), value, record, false);
}

} // namespace kez::win

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int size)
{
    // Checked before the flags, so a bad buffer is reported even when the flags are wrong as well.
    // A null buffer with size 0 passes, being the request for the length.
    if (!kez::win::IsSupportedLocale(locale) || size < 0 || (size > 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    constexpr DWORD known = LOCALE_NOUSEROVERRIDE | DATE_SHORTDATE | DATE_LONGDATE | DATE_USE_ALT_CALENDAR |
                            DATE_YEARMONTH | DATE_LTRREADING | DATE_RTLREADING;
    const DWORD kinds = flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH);
    // The three picture choices exclude each other; none of them means the short date.
    const bool oneKind = kinds == 0 || kinds == DATE_SHORTDATE || kinds == DATE_LONGDATE || kinds == DATE_YEARMONTH;
    // A caller's own picture allows no flag but DATE_USE_ALT_CALENDAR, because the others choose
    // or adjust a stored picture. DATE_SHORTDATE together with a format therefore fails with
    // ERROR_INVALID_FLAGS, as does asking for both reading directions.
    if ((flags & ~known) != 0 || !oneKind || (format != nullptr && (flags & ~DATE_USE_ALT_CALENDAR) != 0) ||
        (flags & (DATE_LTRREADING | DATE_RTLREADING)) == (DATE_LTRREADING | DATE_RTLREADING)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const SYSTEMTIME value = date != nullptr ? *date : kez::win::LocalNow();
    if (!kez::win::IsValidDate(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held by value, so the picture and the other conventions come from the same record throughout
    // the call.
    const kez::win::LocaleRecord record = kez::win::GetLocaleRecord();
    std::wstring picture;
    if (format != nullptr)
        picture = format;
    else if (kinds == DATE_LONGDATE)
        picture = record.longDate;
    else if (kinds == DATE_YEARMONTH)
        picture = record.yearMonth;
    else
        picture = record.shortDate;
    return kez::win::CopyToBuffer(kez::win::FormatPicture(picture, value, kez::win::PictureKind::Date, record), out,
                                  size);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size)
{
    if (!kez::win::IsSupportedLocale(locale) || size < 0 || (size > 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    constexpr DWORD known =
        LOCALE_NOUSEROVERRIDE | TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT;
    // Unlike the date flags, the element flags may accompany a caller's picture; only
    // LOCALE_NOUSEROVERRIDE conflicts with one.
    if ((flags & ~known) != 0 || (format != nullptr && (flags & LOCALE_NOUSEROVERRIDE) != 0)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const SYSTEMTIME value = time != nullptr ? *time : kez::win::LocalNow();
    if (!kez::win::IsValidTime(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const kez::win::LocaleRecord record = kez::win::GetLocaleRecord();
    const std::wstring picture = format != nullptr ? std::wstring(format) : record.timeFormat;
    std::vector<kez::win::Token> tokens = kez::win::Tokenize(picture, kez::win::PictureKind::Time);
    // Must run between splitting and writing: it needs tokens to tell an element from its
    // separator, and the writer prints every token it is given.
    kez::win::RemoveTimeElements(tokens, flags);
    // Makes h print 0..23 as H does. The AM/PM marker is a separate token, left out only through
    // TIME_NOTIMEMARKER.
    const bool force24 = (flags & TIME_FORCE24HOURFORMAT) != 0;
    return kez::win::CopyToBuffer(kez::win::FormatTokens(tokens, value, record, force24), out, size);
}

// The out pointer is optional; the same whole seconds, rounded down, are returned either way.
__time64_t _time64(__time64_t* out)
{
    const timespec now = kez::win::ClockNow();
    const __time64_t value = static_cast<__time64_t>(now.tv_sec);
    if (out != nullptr)
        *out = value;
    return value;
}

errno_t _localtime64_s(struct tm* out, const __time64_t* time)
{
    return kez::win::ConvertTime(out, time, true);
}

errno_t _gmtime64_s(struct tm* out, const __time64_t* time)
{
    return kez::win::ConvertTime(out, time, false);
}

errno_t _ftime64_s(__timeb64* out)
{
    if (out == nullptr)
        return EINVAL;
    const timespec now = kez::win::ClockNow();
    struct tm local = {};
    ::localtime_r(&now.tv_sec, &local);
    out->time = static_cast<__time64_t>(now.tv_sec);
    out->millitm = static_cast<unsigned short>(now.tv_nsec / 1000000);
    out->dstflag = static_cast<short>(local.tm_isdst > 0 ? 1 : 0);
    ::tzset();
    // The C library's global holds seconds west of UTC for standard time, so a zone one hour east
    // gives -3600 / 60 = -60. Summer time is reported apart, in dstflag.
    out->timezone = static_cast<short>(::timezone / 60);
    return 0;
}
