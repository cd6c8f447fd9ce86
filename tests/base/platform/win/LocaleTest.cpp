/*
 * Checks locale queries, number formatting and floating-point digit conversion under their Win32
 * and C runtime names, mostly with tables of inputs and expected results. The calls that take a
 * locale id answer from a process-wide locale record, so the fixture installs a known one before a
 * test and resets it afterwards. A test that needs other conventions installs its own record first
 * and then calls the same API. The conversion and _fcvt_s tests get everything from their
 * arguments and use no fixture. Failing calls are judged by both return value and error code.
 */
#include "base/platform/win/Locale.h"
#include "base/platform/win/Kernel.h"
#include "support/LocaleRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each test starts from the English record and leaves no record behind.
class LocaleTest : public ::testing::Test
{
protected:
    // The expected English values rest on the default member values of LocaleRecord, so changing a
    // default there makes tests here fail.
    void SetUp() override { kez::win::SetLocaleRecord(kez::win::LocaleRecord{}); }
    void TearDown() override { kez::win::ResetLocaleRecord(); }

    // Returns by value, so a test can alter fields of its own copy before installing it, as
    // NumberFormatFromTheRecord does.
    static kez::win::LocaleRecord German() { return kez::test::GermanLocale(); }
};

// Reads one locale value as a string. The zeroed buffer makes a failed query return an empty
// string, and the caller goes on because EXPECT does not end the test.
std::wstring Info(LCTYPE type)
{
    wchar_t buffer[128] = {};
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    // The message is built only when the check fails, so GetLastError is read right after the
    // failed call.
    EXPECT_GT(n, 0) << "type " << type << " error " << GetLastError();
    return buffer;
}

// Formats a number with the given format, or with the installed record's conventions when format
// is null. Flags stay 0 because a nonzero flag together with a format is refused.
std::wstring Number(const wchar_t* value, const NUMBERFMTW* format)
{
    wchar_t buffer[256] = {};
    const int n = GetNumberFormatW(LOCALE_USER_DEFAULT, 0, value, format, buffer, 256);
    EXPECT_GT(n, 0) << "error " << GetLastError();
    return buffer;
}

} // namespace

TEST_F(LocaleTest, ValuesOfTheRecordAndEnglishNames)
{
    struct Case
    {
        LCTYPE type;
        const wchar_t* expected;
    };
    // Names are numbered from Monday and January, so an offset of 6 reaches Sunday and one of 11
    // reaches December. In the grouping "3;0" the closing 0 means the group of three repeats. The
    // last row adds an option bit to the type, which must not change which value is found.
    const std::vector<Case> cases = {
        {LOCALE_SDECIMAL, L"."},
        {LOCALE_STHOUSAND, L","},
        {LOCALE_INEGNUMBER, L"1"},
        {LOCALE_ILZERO, L"1"},
        {LOCALE_SGROUPING, L"3;0"},
        {LOCALE_IDIGITS, L"2"},
        {LOCALE_SSHORTDATE, L"M/d/yyyy"},
        {LOCALE_SLONGDATE, L"dddd, MMMM d, yyyy"},
        {LOCALE_STIMEFORMAT, L"h:mm:ss tt"},
        {LOCALE_SSHORTTIME, L"h:mm tt"},
        {LOCALE_SYEARMONTH, L"MMMM yyyy"},
        {LOCALE_S1159, L"AM"},
        {LOCALE_S2359, L"PM"},
        {LOCALE_SNEGATIVESIGN, L"-"},
        {LOCALE_SDATE, L"/"},
        {LOCALE_STIME, L":"},
        {LOCALE_SLIST, L","},
        {LOCALE_SDAYNAME1, L"Monday"},
        {LOCALE_SDAYNAME1 + 6, L"Sunday"},
        {LOCALE_SABBREVDAYNAME1 + 6, L"Sun"},
        {LOCALE_SMONTHNAME1, L"January"},
        {LOCALE_SMONTHNAME1 + 11, L"December"},
        {LOCALE_SABBREVMONTHNAME1 + 8, L"Sep"},
        {LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, L"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Info(c.type), c.expected);
    }
}

TEST_F(LocaleTest, BufferRules)
{
    struct Case
    {
        const char* name;
        LCID locale;
        LCTYPE type;
        bool nullBuffer;
        int size;
        int expectedResult;
        // Sizes and results count the terminator, so the same text needs 9 characters of room.
        DWORD expectedError; // checked when the result is 0
    };
    // LOCALE_SSHORTDATE is "M/d/yyyy": 8 characters and the terminator.
    const std::vector<Case> cases = {
        {"size 0 asks for the length", LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, true, 0, 9, 0},
        {"exact size", LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, false, 9, 9, 0},
        {"one too small", LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, false, 8, 0, ERROR_INSUFFICIENT_BUFFER},
        {"null buffer with a size", LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, true, 9, 0, ERROR_INVALID_PARAMETER},
        {"negative size", LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, false, -1, 0, ERROR_INVALID_PARAMETER},
        {"unknown type", LOCALE_USER_DEFAULT, 0x7777, false, 64, 0, ERROR_INVALID_FLAGS},
        {"unknown locale", 0x0409, LOCALE_SDECIMAL, false, 64, 0, ERROR_INVALID_PARAMETER},
        {"system default", LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, false, 64, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t buffer[64];
        // The fill character tells an untouched buffer from one that received an empty string.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        // Clears the error first, so a value left by an earlier row cannot satisfy the check
        // below.
        SetLastError(0);
        const int n = GetLocaleInfoW(c.locale, c.type, c.nullBuffer ? nullptr : buffer, c.size);
        EXPECT_EQ(n, c.expectedResult);
        if (n == 0) {
            EXPECT_EQ(GetLastError(), c.expectedError);
            EXPECT_EQ(buffer[0], L'#') << "a failed call writes nothing";
        } else if (!c.nullBuffer && c.size > 0) {
            // On success n includes the terminator: the short date gives 9, and buffer[8] holds
            // the null.
            EXPECT_EQ(buffer[n - 1], L'\0');
        }
    }
}

TEST_F(LocaleTest, HookReplacesTheRecordAndResetReadsTheCLibrary)
{
    kez::win::SetLocaleRecord(German());
    EXPECT_EQ(Info(LOCALE_SDECIMAL), L",");
    EXPECT_EQ(Info(LOCALE_STHOUSAND), L".");
    EXPECT_EQ(Info(LOCALE_SSHORTDATE), L"dd.MM.yyyy");

    // The plain C locale gives the English defaults.
    const char* saved = std::getenv("LC_ALL");
    // The text is copied because a later setenv may invalidate the pointer from getenv. From here
    // on the pointer only tells whether the variable was set.
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("LC_ALL", "C", 1);
    // LC_ALL must already be "C" here, because after the reset the values come from the C
    // library's locale. LC_ALL is used since it overrides LANG and the single LC_ variables.
    kez::win::ResetLocaleRecord();
    EXPECT_EQ(Info(LOCALE_SDECIMAL), L".");
    EXPECT_EQ(Info(LOCALE_SSHORTDATE), L"M/d/yyyy");
    // An unset variable is removed again rather than set to an empty string. The checks above use
    // EXPECT, so a failing one still reaches this restore.
    if (saved != nullptr)
        ::setenv("LC_ALL", savedValue.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

// In C each byte is a group size, the end of the string repeats the last group, and CHAR_MAX stops
// grouping. The Windows form is the reverse: ";0" asks for repetition and its absence stops it. So
// "\3" becomes "3;0", while 3 followed by CHAR_MAX becomes "3".
TEST(LocaleConversionTest, GroupingFromTheCLibrary)
{
    // Built as an array because CHAR_MAX depends on whether char is signed, so no fixed escape in
    // a literal would fit every platform.
    const char noFurther[] = {3, CHAR_MAX, 0};
    struct Case
    {
        const char* grouping;
        const wchar_t* expected;
    };
    const std::vector<Case> cases = {
        {"\3", L"3;0"}, {"\3\3", L"3;3;0"}, {"\3\2", L"3;2;0"}, {noFurther, L"3"}, {"", L"0;0"}, {nullptr, L"0;0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kez::win::GroupingFromC(c.grouping), c.expected);
}

TEST(LocaleConversionTest, PicturesFromStrftimePatterns)
{
    struct Case
    {
        const wchar_t* pattern;
        bool ok;
        const wchar_t* picture;
    };
    // Literal letters must be quoted, as an h in a picture is itself a field: "%Hh%M" becomes
    // HH'h'mm. Punctuation and the two non-ASCII letters stay bare. The E and O modifiers are
    // dropped, and composite patterns such as %T are expanded. A pattern with no fixed picture
    // (%x) or a lone % is refused.
    const std::vector<Case> cases = {
        {L"%m/%d/%y", true, L"MM/dd/yy"},
        {L"%d.%m.%Y", true, L"dd.MM.yyyy"},
        {L"%Y-%m-%d", true, L"yyyy-MM-dd"},
        {L"%F", true, L"yyyy-MM-dd"},
        {L"%e. %B %Y", true, L"d. MMMM yyyy"},
        {L"%a %b %-d", true, L"ddd MMM d"},
        {L"%H:%M:%S", true, L"HH:mm:ss"},
        {L"%T", true, L"HH:mm:ss"},
        {L"%r", true, L"hh:mm:ss tt"},
        {L"%I:%M:%S %p", true, L"hh:mm:ss tt"},
        {L"%Hh%M", true, L"HH'h'mm"},
        {L"%H Uhr", true, L"HH' Uhr'"},
        {L"%OH:%EM", true, L"HH:mm"},
        {L"100%%", true, L"100%"},
        {L"%x", false, L""},
        {L"%", false, L""},
        {L"%Y\uB144 %m\uC6D4", true, L"yyyy\uB144 MM\uC6D4"},
    };
    for (const Case& c : cases) {
        // Narrows each character by itself, which is enough for a label even though non-ASCII
        // letters do not survive it.
        SCOPED_TRACE(std::string(c.pattern, c.pattern + std::wcslen(c.pattern)));
        std::wstring picture;
        EXPECT_EQ(kez::win::PictureFromStrftime(c.pattern, picture), c.ok);
        // The content of picture after a refused pattern is deliberately left open.
        if (c.ok) {
            EXPECT_EQ(picture, c.picture);
        }
    }
}

TEST_F(LocaleTest, NumberFormats)
{
    struct Case
    {
        const wchar_t* value;
        UINT digits;
        UINT leadingZero;
        // Written as decimal digits, one group each from the right, with the last one repeating.
        // 32 means one group of three and then groups of two, so 1234567890 becomes
        // 1,23,45,67,890. 0 turns grouping off.
        UINT grouping;
        const wchar_t* decimal;
        const wchar_t* thousand;
        // Ranges from 0 to 4: parentheses, leading sign, leading sign with a blank, trailing sign,
        // trailing sign with a blank.
        UINT negativeOrder;
        const wchar_t* expected;
    };
    // Rounding comes before grouping and before the sign is placed. 999.9 without decimals carries
    // to 1000 and so gains a separator, and -0.001 with two decimals becomes zero and loses its
    // sign. Needless leading zeros go, and a lone point counts as zero. Separators may be empty or
    // longer than one character.
    const std::vector<Case> cases = {
        {L"1234.5", 2, 1, 3, L".", L",", 1, L"1,234.50"},
        {L"-1234.5", 2, 1, 3, L".", L",", 1, L"-1,234.50"},
        {L"-1234.5", 2, 1, 3, L".", L",", 0, L"(1,234.50)"},
        {L"-1234.5", 2, 1, 3, L".", L",", 2, L"- 1,234.50"},
        {L"-1234.5", 2, 1, 3, L".", L",", 3, L"1,234.50-"},
        {L"-1234.5", 2, 1, 3, L".", L",", 4, L"1,234.50 -"},
        {L"1234567890", 0, 0, 32, L".", L",", 1, L"1,23,45,67,890"},
        {L"1234567890", 0, 0, 3, L".", L",", 1, L"1,234,567,890"},
        {L"1234567890", 0, 0, 0, L".", L",", 1, L"1234567890"},
        {L"123", 0, 0, 3, L".", L",", 1, L"123"},
        {L"1234567.891", 2, 1, 3, L",", L".", 1, L"1.234.567,89"},
        {L".00123", 5, 1, 3, L".", L",", 1, L"0.00123"},
        {L".00123", 5, 0, 3, L".", L",", 1, L".00123"},
        {L"0.125", 2, 1, 3, L".", L",", 1, L"0.13"},
        {L"0.994", 2, 1, 3, L".", L",", 1, L"0.99"},
        {L"9.995", 2, 1, 3, L".", L",", 1, L"10.00"},
        {L"999.9", 0, 1, 3, L".", L",", 1, L"1,000"},
        {L"-0.001", 2, 1, 3, L".", L",", 1, L"0.00"},
        {L"0042", 1, 1, 3, L".", L",", 1, L"42.0"},
        {L"5.", 0, 1, 3, L".", L",", 1, L"5"},
        {L".", 0, 1, 3, L".", L",", 1, L"0"},
        {L"1234", 0, 1, 3, L".", L"", 1, L"1234"},
        {L"1234.5", 1, 1, 3, L" dec ", L" k ", 1, L"1 k 234 dec 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + std::wcslen(c.value)) << " order "
                                        << c.negativeOrder);
        // NUMBERFMTW has non-const string members, hence the casts. They point at literals, so the
        // formatter may only read them.
        NUMBERFMTW format{
            c.digits,       c.leadingZero, c.grouping, const_cast<LPWSTR>(c.decimal), const_cast<LPWSTR>(c.thousand),
            c.negativeOrder};
        EXPECT_EQ(Number(c.value, &format), c.expected);
    }
}

TEST_F(LocaleTest, NumberFormatFromTheRecord)
{
    EXPECT_EQ(Number(L"-1234567.5", nullptr), L"-1,234,567.50");
    kez::win::LocaleRecord record = German();
    record.grouping = L"3;2;0";
    record.negativeNumber = L"3";
    record.digits = L"1";
    kez::win::SetLocaleRecord(record);
    // The groups are 567, then 34, then 12. One decimal turns .25 into 3, with the tie rounded
    // away from zero, and order 3 puts the sign last.
    EXPECT_EQ(Number(L"-1234567.25", nullptr), L"12.34.567,3-");
    record.grouping = L"3";
    kez::win::SetLocaleRecord(record);
    // The record still asks for one decimal, hence ",0". The single group of three is split off
    // once and 1234 stays whole.
    EXPECT_EQ(Number(L"1234567", nullptr), L"1234.567,0") << "a grouping without ;0 does not repeat";
}

TEST_F(LocaleTest, NumberFormatErrors)
{
    // Arrays rather than literals, because the format's separator members are pointers to
    // non-const characters.
    wchar_t dot[] = L".";
    wchar_t comma[] = L",";
    const NUMBERFMTW good{2, 1, 3, dot, comma, 1};
    struct Case
    {
        const char* name;
        DWORD flags;
        const wchar_t* value;
        NUMBERFMTW format;
        // False passes a null format. The unknown-flag row needs this, since any flag beside a
        // format is already refused and would hide the check it is meant for.
        bool withFormat;
        DWORD expectedError;
    };
    const std::vector<Case> cases = {
        {"letter in the value", 0, L"12a", good, true, ERROR_INVALID_PARAMETER},
        {"empty value", 0, L"", good, true, ERROR_INVALID_PARAMETER},
        {"two signs", 0, L"--1", good, true, ERROR_INVALID_PARAMETER},
        {"two points", 0, L"1.2.3", good, true, ERROR_INVALID_PARAMETER},
        {"blank", 0, L" 1", good, true, ERROR_INVALID_PARAMETER},
        {"null value", 0, nullptr, good, true, ERROR_INVALID_PARAMETER},
        {"negative order 5", 0, L"1", {2, 1, 3, dot, comma, 5}, true, ERROR_INVALID_PARAMETER},
        {"no decimal separator", 0, L"1", {2, 1, 3, nullptr, comma, 1}, true, ERROR_INVALID_PARAMETER},
        {"flags with a format", LOCALE_NOUSEROVERRIDE, L"1", good, true, ERROR_INVALID_FLAGS},
        {"unknown flag", 0x10, L"1", good, false, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t buffer[64] = {};
        SetLastError(0);
        EXPECT_EQ(
            GetNumberFormatW(LOCALE_USER_DEFAULT, c.flags, c.value, c.withFormat ? &c.format : nullptr, buffer, 64), 0);
        EXPECT_EQ(GetLastError(), c.expectedError);
    }
    // "1,234.50" is 8 characters.
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, L"1234.5", &good, nullptr, 0), 9);
    // Room for the text but not for its terminator, so the call must fail instead of cutting the
    // text short.
    wchar_t small[8];
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, L"1234.5", &good, small, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// The digits come without a point, and decimalPoint tells where it belongs, counted from the first
// digit. 0.001234 with 5 decimals rounds to 0.00123, giving "123" and -2 for the two zeros after
// the point. 9.999 with 2 decimals carries to 10.00, giving "1000" and 2. A zero value gives no
// digits and minus the number of decimals, and negative zero still reports its sign.
TEST(FcvtTest, DigitsDecimalPositionAndSign)
{
    struct Case
    {
        double value;
        int decimals;
        const char* digits;
        int decimalPoint;
        int sign;
    };
    const std::vector<Case> cases = {
        {3.1415926535, 7, "31415927", 1, 0},
        {-1234.5, 2, "123450", 4, 1},
        {0.001234, 5, "123", -2, 0},
        {1e15, 0, "1000000000000000", 16, 0},
        {0.5, 0, "1", 1, 0},     // ties round away from zero
        {2.5, 0, "3", 1, 0},     // not to even
        {0.125, 2, "13", 0, 0},  // exact tie in binary
        {1.005, 2, "100", 1, 0}, // 1.00499999999999989... in binary
        {9.999, 2, "1000", 2, 0},
        {0.0, 2, "", -2, 0},
        {-0.0, 0, "", 0, 1},
        {123.0, 0, "123", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        char buffer[349] = {};
        // No row expects 99, so a call that leaves an output unset is noticed.
        int decimalPoint = 99;
        int sign = 99;
        ASSERT_EQ(_fcvt_s(buffer, sizeof buffer, c.value, c.decimals, &decimalPoint, &sign), 0);
        EXPECT_STREQ(buffer, c.digits);
        EXPECT_EQ(decimalPoint, c.decimalPoint);
        EXPECT_EQ(sign, c.sign);
    }
}

TEST(FcvtTest, Errors)
{
    // Starts non-empty, so the later comparison with an empty string shows that a failed call
    // cleared it.
    char buffer[8] = "x";
    int decimalPoint = 0;
    int sign = 0;
    EXPECT_EQ(_fcvt_s(nullptr, 8, 1.0, 2, &decimalPoint, &sign), EINVAL);
    EXPECT_EQ(_fcvt_s(buffer, 0, 1.0, 2, &decimalPoint, &sign), EINVAL);
    EXPECT_EQ(_fcvt_s(buffer, 8, 1.0, 2, nullptr, &sign), EINVAL);
    EXPECT_EQ(_fcvt_s(buffer, 8, 1.0, -1, &decimalPoint, &sign), EINVAL);
    EXPECT_EQ(_fcvt_s(buffer, 8, std::numeric_limits<double>::quiet_NaN(), 2, &decimalPoint, &sign), EINVAL);
    // 123456 with two decimals gives the digits 12345600.
    EXPECT_EQ(_fcvt_s(buffer, 8, 123456.0, 2, &decimalPoint, &sign), ERANGE) << "8 digits and the terminator";
    EXPECT_STREQ(buffer, "");
    // One digit fewer gives seven digits, which fill the eight bytes exactly together with the
    // terminator.
    EXPECT_EQ(_fcvt_s(buffer, 8, 12345.0, 2, &decimalPoint, &sign), 0);
    EXPECT_STREQ(buffer, "1234500");
}
