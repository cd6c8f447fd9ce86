/*
 * Answers the platform's locale queries and formats numbers from one record of conventions, kept
 * for the process behind a mutex. The record starts with built-in defaults, is overlaid with what
 * the C library knows for the locale named in the environment, and is then cached until it is set
 * or reset. C library patterns and grouping bytes are translated into the platform's notation on
 * the way in. GetLocaleInfoW and GetNumberFormatW work on a copy of the record and return their
 * text through CopyToBuffer. The digit conversion at the end stands apart and uses no record.
 */
#include "base/platform/win/Locale.h"

#include "base/platform/win/LocaleBuffer.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>
#include <vector>

namespace kez::win {

namespace {

// Guards g_record. The mutex is not recursive, so nothing that runs under it may call
// GetLocaleRecord.
std::mutex g_recordLock;
std::optional<LocaleRecord> g_record;

// The locale name the C library would use for a category, by the POSIX order.
std::string LocaleNameFor(const char* category)
{
    // An empty variable counts as unset: with LC_ALL empty and LC_NUMERIC set to de_DE.UTF-8, the
    // latter wins over LANG.
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

// For these names the readers return at once and the record keeps its defaults. The prefix test
// also catches forms such as C.UTF-8.
bool IsPlainCLocale(const std::string& name)
{
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Widens a text of the locale's own code set.
std::wstring WidenIn(locale_t loc, const char* text)
{
    if (text == nullptr)
        return {};
    // mbsrtowcs decodes by the current locale, so loc is made current for this thread only and the
    // previous one is put back before returning.
    const locale_t previous = ::uselocale(loc);
    std::wstring result;
    std::mbstate_t state{};
    const char* src = text;
    // The first pass only counts, without the terminator. A byte sequence that is invalid in the
    // code set gives -1, and the result stays empty.
    const std::size_t length = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (length != static_cast<std::size_t>(-1)) {
        result.resize(length);
        src = text;
        state = {};
        std::mbsrtowcs(result.data(), &src, length, &state);
    }
    ::uselocale(previous);
    return result;
}

void ReadNumberConventions(LocaleRecord& record)
{
    const std::string name = LocaleNameFor("LC_NUMERIC");
    if (IsPlainCLocale(name))
        return;
    // LC_CTYPE is loaded along with the numbers because WidenIn needs the code set of the same
    // locale.
    const locale_t loc = ::newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return;
    const std::wstring decimal = WidenIn(loc, ::nl_langinfo_l(RADIXCHAR, loc));
    // Separators and grouping are replaced together or not at all, so that a default decimal
    // separator is never paired with a thousand separator from the locale. The strings belong to
    // loc and must be converted before freelocale.
    if (!decimal.empty()) {
        record.decimalSeparator = decimal;
        record.thousandSeparator = WidenIn(loc, ::nl_langinfo_l(THOUSEP, loc));
        record.grouping = GroupingFromC(::nl_langinfo_l(GROUPING, loc));
    }
    ::freelocale(loc);
}

void ReadTimeConventions(LocaleRecord& record)
{
    const std::string name = LocaleNameFor("LC_TIME");
    if (IsPlainCLocale(name))
        return;
    const locale_t loc = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return;
    std::wstring picture;
    // A pattern that cannot be translated, or comes out empty, leaves the default in place. The
    // same variable can be used again below because PictureFromStrftime clears it first.
    if (PictureFromStrftime(WidenIn(loc, ::nl_langinfo_l(D_FMT, loc)), picture) && !picture.empty())
        record.shortDate = picture;
    if (PictureFromStrftime(WidenIn(loc, ::nl_langinfo_l(T_FMT, loc)), picture) && !picture.empty()) {
        record.timeFormat = picture;
        // The short time is one of two fixed forms, set only along with the long one: %H:%M:%S
        // gives HH:mm:ss and so HH:mm, while %r gives hh:mm:ss tt and so h:mm tt.
        const bool twelveHours = picture.find(L'h') != std::wstring::npos;
        record.shortTime = twelveHours ? L"h:mm tt" : L"HH:mm";
    }
    const std::wstring am = WidenIn(loc, ::nl_langinfo_l(AM_STR, loc));
    const std::wstring pm = WidenIn(loc, ::nl_langinfo_l(PM_STR, loc));
    // Replaced only as a pair, because a locale with a 24-hour clock may leave these names empty.
    if (!am.empty() && !pm.empty()) {
        record.am = am;
        record.pm = pm;
    }
    ::freelocale(loc);
}

// Returns a pointer into record, valid only as long as the record is, or null for a type it does
// not hold.
const std::wstring* FieldFor(const LocaleRecord& record, LCTYPE type)
{
    switch (type) {
    case LOCALE_SLIST:
        return &record.listSeparator;
    case LOCALE_SDECIMAL:
        return &record.decimalSeparator;
    case LOCALE_STHOUSAND:
        return &record.thousandSeparator;
    case LOCALE_SGROUPING:
        return &record.grouping;
    case LOCALE_IDIGITS:
        return &record.digits;
    case LOCALE_ILZERO:
        return &record.leadingZero;
    case LOCALE_INEGNUMBER:
        return &record.negativeNumber;
    case LOCALE_SNEGATIVESIGN:
        return &record.negativeSign;
    case LOCALE_SPOSITIVESIGN:
        return &record.positiveSign;
    case LOCALE_SDATE:
        return &record.dateSeparator;
    case LOCALE_STIME:
        return &record.timeSeparator;
    case LOCALE_SSHORTDATE:
        return &record.shortDate;
    case LOCALE_SLONGDATE:
        return &record.longDate;
    case LOCALE_SYEARMONTH:
        return &record.yearMonth;
    case LOCALE_STIMEFORMAT:
        return &record.timeFormat;
    case LOCALE_SSHORTTIME:
        return &record.shortTime;
    case LOCALE_S1159:
        return &record.am;
    case LOCALE_S2359:
        return &record.pm;
    default:
        return nullptr;
    }
}

// Group sizes nearest the decimal separator first; with repeat the last size
// applies to every further group.
struct Grouping
{
    std::vector<int> sizes;
    bool repeat = false;
};

// Reads the decimal digits from left to right as group sizes, the last one repeating: 3 gives
// groups of 3, and 32 gives one of 3 and then 2s. For 0 the only digit is dropped, and the empty
// list means no grouping.
Grouping GroupingFromNumber(UINT value)
{
    Grouping result;
    const std::wstring digits = std::to_wstring(value);
    for (wchar_t c : digits)
        result.sizes.push_back(c - L'0');
    while (!result.sizes.empty() && result.sizes.back() == 0)
        result.sizes.pop_back();
    result.repeat = true;
    return result;
}

// "3;0" repeats groups of 3, "3;2;0" gives 3 then 2s, "3" one group of 3 only.
Grouping GroupingFromText(const std::wstring& text)
{
    Grouping result;
    std::size_t pos = 0;
    // Position text.size() is still read, as an empty last item, so "3;" acts like "3;0". For "3"
    // the position moves to 2, past the end, and the loop stops without repeat.
    while (pos <= text.size()) {
        std::size_t end = text.find(L';', pos);
        if (end == std::wstring::npos)
            end = text.size();
        const int size = static_cast<int>(std::wcstol(text.c_str() + pos, nullptr, 10));
        // A 0 ends the list and turns repeat on only if a size came before it, so "0;0" and an
        // empty text give no grouping.
        if (size <= 0) {
            result.repeat = !result.sizes.empty();
            break;
        }
        result.sizes.push_back(size);
        pos = end + 1;
    }
    return result;
}

// Cuts groups from the right and joins them in reverse. With sizes 3 and 2 repeating, 1234567
// gives 567, 34 and 12, so 12,34,567; with a single 3 that does not repeat it gives 1234,567.
std::wstring Group(const std::wstring& digits, const Grouping& grouping, const std::wstring& separator)
{
    if (grouping.sizes.empty() || separator.empty())
        return digits;
    std::vector<std::wstring> groups;
    std::size_t end = digits.size();
    std::size_t index = 0;
    while (end > 0) {
        int size = 0;
        if (index < grouping.sizes.size())
            size = grouping.sizes[index];
        else if (grouping.repeat)
            size = grouping.sizes.back();
        // Size 0 means the sizes have run out. Taking the rest also when it just fits a group
        // prevents a separator before the first digit.
        if (size <= 0 || static_cast<std::size_t>(size) >= end) {
            groups.push_back(digits.substr(0, end));
            break;
        }
        groups.push_back(digits.substr(end - size, size));
        end -= size;
        ++index;
    }
    std::wstring result;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (!result.empty())
            result += separator;
        result += *it;
    }
    return result;
}

struct NumberText
{
    bool negative = false;
    std::wstring integer;
    std::wstring fraction;
};

// Accepts an optional minus, digits and at most one point, which is a full stop whatever the
// locale. ".5" and "5." pass, while an empty text, a lone minus, a plus sign or a space fails.
bool ParseNumber(const wchar_t* value, NumberText& number)
{
    const wchar_t* p = value;
    if (*p == L'-') {
        number.negative = true;
        ++p;
    }
    bool point = false;
    bool any = false;
    for (; *p != L'\0'; ++p) {
        if (*p >= L'0' && *p <= L'9') {
            (point ? number.fraction : number.integer) += *p;
            any = true;
        } else if (*p == L'.' && !point) {
            point = true;
            any = true;
        } else {
            return false;
        }
    }
    return any;
}

// Rounds half away from zero on the decimal digits, as the platform's formatter does.
void RoundTo(NumberText& number, std::size_t decimals)
{
    if (number.fraction.size() <= decimals) {
        number.fraction.append(decimals - number.fraction.size(), L'0');
        return;
    }
    // The first dropped digit alone decides. For 9.995 to 2 places it is 5, the carry turns 99
    // into 00 and 9 into 0, and the 1 put in front gives 10.00.
    const bool up = number.fraction[decimals] >= L'5';
    number.fraction.resize(decimals);
    if (!up)
        return;
    for (std::size_t i = number.fraction.size(); i-- > 0;) {
        if (number.fraction[i] != L'9') {
            ++number.fraction[i];
            return;
        }
        number.fraction[i] = L'0';
    }
    for (std::size_t i = number.integer.size(); i-- > 0;) {
        if (number.integer[i] != L'9') {
            ++number.integer[i];
            return;
        }
        number.integer[i] = L'0';
    }
    // Reached when each remaining digit was a 9, or when there was no integer part: .99 to one
    // place becomes 1.0.
    number.integer.insert(number.integer.begin(), L'1');
}

// For 1.5 and a minus sign, orders 0 to 4 give (1.5), -1.5, - 1.5, 1.5- and 1.5 - in turn. Order 0
// does not use the sign text.
std::wstring ApplyNegativeOrder(const std::wstring& text, UINT order, const std::wstring& sign)
{
    switch (order) {
    case 0:
        return L"(" + text + L")";
    case 1:
        return sign + text;
    case 2:
        return sign + L" " + text;
    case 3:
        return text + sign;
    default:
        return text + L" " + sign;
    }
}

} // namespace

// Reads the environment on each call and does not touch the cached record.
LocaleRecord ReadCLibraryLocaleRecord()
{
    LocaleRecord record;
    ReadNumberConventions(record);
    ReadTimeConventions(record);
    return record;
}

LocaleRecord GetLocaleRecord()
{
    std::lock_guard guard(g_recordLock);
    // The first call fixes the record; later changes to the environment show only after
    // ResetLocaleRecord. The copy is made under the lock, so a caller's record does not change
    // beneath it.
    if (!g_record)
        g_record = ReadCLibraryLocaleRecord();
    return *g_record;
}

void SetLocaleRecord(const LocaleRecord& record)
{
    std::lock_guard guard(g_recordLock);
    g_record = record;
}

void ResetLocaleRecord()
{
    std::lock_guard guard(g_recordLock);
    g_record.reset();
}

// Turns the C library's bytes of group sizes into the platform's text. A lone byte 3 gives "3;0",
// 3 and 2 give "3;2;0", and 3 followed by CHAR_MAX gives "3", a single group.
std::wstring GroupingFromC(const char* grouping)
{
    if (grouping == nullptr || *grouping == '\0' || *grouping == CHAR_MAX || *grouping <= 0)
        return L"0;0";
    std::wstring result;
    const char* p = grouping;
    for (; *p != '\0'; ++p) {
        if (*p == CHAR_MAX || *p < 0)
            return result;
        if (!result.empty())
            result += L';';
        result += std::to_wstring(static_cast<int>(*p));
    }
    // The C library repeats the last size when the list ends without CHAR_MAX.
    return result + L";0";
}

// Translates a strftime pattern into a platform picture, so %d.%m.%Y becomes dd.MM.yyyy. On false
// the picture may hold the part done so far and must not be used.
bool PictureFromStrftime(const std::wstring& pattern, std::wstring& picture)
{
    picture.clear();
    std::wstring literal;
    auto flushLiteral = [&] {
        if (literal.empty())
            return;
        bool needsQuotes = false;
        // Letters would be read as picture elements, so a literal holding one is quoted, and a
        // quote inside it is doubled: "%d de %B" becomes dd' de 'MMMM.
        for (wchar_t c : literal)
            needsQuotes = needsQuotes || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'\'';
        if (!needsQuotes) {
            picture += literal;
        } else {
            picture += L'\'';
            for (wchar_t c : literal) {
                picture += c;
                if (c == L'\'')
                    picture += L'\'';
            }
            picture += L'\'';
        }
        literal.clear();
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c != L'%') {
            literal += c;
            continue;
        }
        if (++i >= pattern.size())
            return false;
        bool noPadding = false;
        // Skips flags and the E and O modifiers. Only the minus has an effect, choosing the short
        // element: %-d gives d where %d gives dd.
        while (i < pattern.size() && std::wcschr(L"-_0^#EO", pattern[i]) != nullptr) {
            noPadding = noPadding || pattern[i] == L'-';
            ++i;
        }
        if (i >= pattern.size())
            return false;
        const wchar_t* element = nullptr;
        switch (pattern[i]) {
        case L'd':
            element = noPadding ? L"d" : L"dd";
            break;
        case L'e':
            element = L"d";
            break;
        case L'm':
            element = noPadding ? L"M" : L"MM";
            break;
        case L'y':
            element = L"yy";
            break;
        case L'Y':
            element = L"yyyy";
            break;
        case L'b':
        case L'h':
            element = L"MMM";
            break;
        case L'B':
            element = L"MMMM";
            break;
        case L'a':
            element = L"ddd";
            break;
        case L'A':
            element = L"dddd";
            break;
        case L'H':
            element = noPadding ? L"H" : L"HH";
            break;
        case L'k':
            element = L"H";
            break;
        case L'I':
            element = noPadding ? L"h" : L"hh";
            break;
        case L'l':
            element = L"h";
            break;
        case L'M':
            element = L"mm";
            break;
        case L'S':
            element = L"ss";
            break;
        case L'p':
        case L'P':
            element = L"tt";
            break;
        case L'D':
            element = L"MM/dd/yy";
            break;
        case L'F':
            element = L"yyyy-MM-dd";
            break;
        case L'T':
            element = L"HH:mm:ss";
            break;
        case L'R':
            element = L"HH:mm";
            break;
        case L'r':
            element = L"hh:mm:ss tt";
            break;
        case L'%':
            literal += L'%';
            // Continues the outer loop without flushing, so the character joins the literal text
            // around it.
            continue;
        case L'n':
        case L't':
            literal += L' ';
            continue;
        default:
            return false;
        }
        // The text before an element must be written first to keep the order of the pattern.
        flushLiteral();
        picture += element;
    }
    flushLiteral();
    return true;
}

} // namespace kez::win

using kez::win::CopyToBuffer;

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    if (!kez::win::IsSupportedLocale(locale) || size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LCTYPE base = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
    const kez::win::LocaleRecord record = kez::win::GetLocaleRecord();
    std::wstring value;
    if (base >= LOCALE_SDAYNAME1 && base < LOCALE_SDAYNAME1 + 7) {
        // The platform's day names start with Monday, while the index passed on has Sunday as 0:
        // offset 0 becomes 1 and offset 6 becomes 0.
        value = kez::win::EnglishDayName(static_cast<int>((base - LOCALE_SDAYNAME1 + 1) % 7), false);
    } else if (base >= LOCALE_SABBREVDAYNAME1 && base < LOCALE_SABBREVDAYNAME1 + 7) {
        value = kez::win::EnglishDayName(static_cast<int>((base - LOCALE_SABBREVDAYNAME1 + 1) % 7), true);
    } else if (base >= LOCALE_SMONTHNAME1 && base < LOCALE_SMONTHNAME1 + 12) {
        value = kez::win::EnglishMonthName(static_cast<int>(base - LOCALE_SMONTHNAME1 + 1), false);
    } else if (base >= LOCALE_SABBREVMONTHNAME1 && base < LOCALE_SABBREVMONTHNAME1 + 12) {
        value = kez::win::EnglishMonthName(static_cast<int>(base - LOCALE_SABBREVMONTHNAME1 + 1), true);
    } else if (const std::wstring* field = kez::win::FieldFor(record, base)) {
        value = *field;
    } else {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return CopyToBuffer(value, data, size);
}

namespace kez::win {

bool IsSupportedLocale(LCID locale)
{
    return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_NEUTRAL;
}

// Returns the length with the terminator. A size of 0 only asks for that length, and since it is
// at least 1, a result of 0 always means failure. A buffer that is too small is left untouched.
int CopyToBuffer(const std::wstring& text, LPWSTR out, int size)
{
    if (size < 0 || (size > 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Checked before the cast, so that adding 1 for the terminator cannot overflow an int.
    if (text.size() >= static_cast<std::size_t>(INT_MAX)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(out, text.data(), text.size());
    out[text.size()] = L'\0';
    return needed;
}

} // namespace kez::win

// Parses the text, rounds it, strips leading zeros, groups the integer part and adds the sign
// last. With 2 decimals, groups of 3 and order 1, "-1234.567" becomes -1,234.57 if comma and point
// are the separators.
int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out, int size)
{
    if (!kez::win::IsSupportedLocale(locale) || value == nullptr || size < 0 || (size > 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((format != nullptr && flags != 0) || (flags & ~LOCALE_NOUSEROVERRIDE) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Needed even when a format is given, because the format has no field for the negative sign.
    const kez::win::LocaleRecord record = kez::win::GetLocaleRecord();
    std::size_t decimals = 0;
    bool leadingZero = true;
    kez::win::Grouping grouping;
    std::wstring decimalSeparator;
    std::wstring thousandSeparator;
    UINT negativeOrder = 1;
    if (format != nullptr) {
        if (format->lpDecimalSep == nullptr || format->lpThousandSep == nullptr || format->LeadingZero > 1 ||
            format->NegativeOrder > 4) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        decimals = format->NumDigits;
        leadingZero = format->LeadingZero == 1;
        grouping = kez::win::GroupingFromNumber(format->Grouping);
        decimalSeparator = format->lpDecimalSep;
        thousandSeparator = format->lpThousandSep;
        negativeOrder = format->NegativeOrder;
    } else {
        decimals = static_cast<std::size_t>(std::max(0L, std::wcstol(record.digits.c_str(), nullptr, 10)));
        leadingZero = std::wcstol(record.leadingZero.c_str(), nullptr, 10) == 1;
        grouping = kez::win::GroupingFromText(record.grouping);
        decimalSeparator = record.decimalSeparator;
        thousandSeparator = record.thousandSeparator;
        negativeOrder = static_cast<UINT>(std::wcstol(record.negativeNumber.c_str(), nullptr, 10));
        // An order out of range is an error in a caller's format, but in the record it falls back
        // to 1. A negative number there becomes a large UINT in the cast and is caught as well.
        if (negativeOrder > 4)
            negativeOrder = 1;
    }

    kez::win::NumberText number;
    if (!kez::win::ParseNumber(value, number)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    kez::win::RoundTo(number, decimals);
    // Done after rounding, which can add a digit, and before grouping, so that 0001234 is grouped
    // as 1,234.
    const std::size_t firstDigit = number.integer.find_first_not_of(L'0');
    number.integer.erase(0, firstDigit == std::wstring::npos ? number.integer.size() : firstDigit);
    // A value that rounds to zero is shown without a sign.
    const bool zero = number.integer.empty() && number.fraction.find_first_not_of(L'0') == std::wstring::npos;
    std::wstring text;
    // With no decimals a 0 is shown even if leading zeros are off, as the text would otherwise be
    // empty. With decimals, 0.5 becomes .5 in that case.
    if (number.integer.empty())
        text = leadingZero || decimals == 0 ? L"0" : L"";
    else
        text = kez::win::Group(number.integer, grouping, thousandSeparator);
    if (decimals > 0)
        text += decimalSeparator + number.fraction;
    // The sign goes around the finished text, so parentheses or a trailing sign also enclose or
    // follow the decimals. -0.004 to 2 places counts as zero and gives 0.00.
    if (number.negative && !zero)
        text = kez::win::ApplyNegativeOrder(text, negativeOrder, record.negativeSign);
    return CopyToBuffer(text, out, size);
}

errno_t _fcvt_s(char* buffer, std::size_t size, double value, int decimals, int* decimalPoint, int* sign)
{
    if (buffer == nullptr || size == 0 || decimalPoint == nullptr || sign == nullptr)
        return EINVAL;
    // Emptied first, so that each later failure leaves a valid empty string; decimalPoint is
    // written only on success.
    buffer[0] = '\0';
    if (decimals < 0 || !std::isfinite(value))
        return EINVAL;
    *sign = std::signbit(value) ? 1 : 0;
    // Rounding is half away from zero on the decimal digits, as the platform's runtime
    // rounds. The C library's own rounding goes to even on exact ties, so the digits are
    // printed 30 places further (no double lies that close to a tie without being one)
    // and rounded here; beyond 1100 places every digit of a double is exact and 0.
    constexpr int kExactDigits = 1100;
    const int precision = std::min(decimals + 30, kExactDigits);
    const double magnitude = std::fabs(value);
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, magnitude);
    if (length <= 0)
        return EINVAL;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", precision, magnitude);
    text.resize(static_cast<std::size_t>(length));
    const std::size_t point = text.find('.');
    int integerDigits = static_cast<int>(point == std::string::npos ? text.size() : point);
    if (point != std::string::npos)
        text.erase(point, 1);
    // The digits now stand without their point, so this counts the integer digits plus the wanted
    // decimals. For 0.125 to 2 places it is 3: 012 stays, the next digit 5 rounds it to 013, and
    // the result is "13" with the point at 0.
    const std::size_t keep = static_cast<std::size_t>(integerDigits) + static_cast<std::size_t>(decimals);
    if (text.size() > keep) {
        const bool up = text[keep] >= '5';
        text.resize(keep);
        std::size_t i = keep;
        while (up && i > 0 && text[i - 1] == '9')
            text[--i] = '0';
        if (up && i > 0)
            ++text[i - 1];
        else if (up) {
            // Each kept digit was a 9 and is now 0, so the number grows by one place: 9.5 to 0
            // decimals gives "10" with the point at 2.
            text.insert(text.begin(), '1');
            ++integerDigits;
        }
    } else {
        // Reached when the wanted decimals are not fewer than the printed ones, at 1100 places or
        // more; the missing places are filled with zeros.
        text.append(keep - text.size(), '0');
    }
    const std::size_t firstDigit = text.find_first_not_of('0');
    // Each zero removed in front moves the point one place left, below 0 if need be: 0.05 to 2
    // places leaves "5" with the point at 1 - 2 = -1.
    const std::size_t zeros = firstDigit == std::string::npos ? text.size() : firstDigit;
    text.erase(0, zeros);
    if (text.size() + 1 > size)
        return ERANGE;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *decimalPoint = integerDigits - static_cast<int>(zeros);
    return 0;
}
