#include "base/utilities/ValueConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {

using kez::utils::ToString;
using kez::utils::ToWString;

struct SFloatCase
{
    double value;
    int precision;
    bool scientific;
    const char* text;
};

TEST(ValueConversionTest, FloatingPointTexts)
{
    const std::vector<SFloatCase> cases = {
        {1.5, 8, false, "1.50000000"}, {1.5, 8, true, "1.50000000e+00"}, {0.1, 8, false, "0.10000000"},
        {2.0, 0, false, "2."},         {-0.5, 1, false, "-0.5"},         {1234567.125, 2, false, "1234567.12"},
        {0.0, 3, false, "0.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(c.value, c.precision, c.scientific), c.text) << c.value;
        EXPECT_EQ(kez::utils::DoubleToString(c.value, c.precision, c.scientific), c.text) << c.value;
        EXPECT_EQ(ToWString(c.value, c.precision, c.scientific), std::wstring(c.text, c.text + std::strlen(c.text)));
    }
    EXPECT_EQ(ToString(0.1f, 8, false), "0.10000000");
    EXPECT_EQ(kez::utils::FloatToString(0.1f, 8, false), "0.10000000");
    EXPECT_EQ(ToString(1.5L, 2, false), "1.50");
}

TEST(ValueConversionTest, TextsIgnoreTheGlobalLocale)
{
    // A user locale with a decimal comma must not leak into statement literals.
    struct SCommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new SCommaPunct));
    EXPECT_EQ(ToString(1234.5, 2, false), "1234.50");
    EXPECT_EQ(ToString(1234567), "1234567");
    EXPECT_DOUBLE_EQ(kez::utils::FromString<double>(std::string("2.5")), 2.5);
    std::locale::global(previous);
}

TEST(ValueConversionTest, IntegerTexts)
{
    EXPECT_EQ(ToString(std::numeric_limits<std::uint32_t>::max()), "4294967295");
    EXPECT_EQ(ToString(-1), "-1");
    EXPECT_EQ(ToString(static_cast<short>(-32768)), "-32768");
    EXPECT_EQ(ToString(static_cast<unsigned short>(65535)), "65535");
    EXPECT_EQ(ToString(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ToString(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(ToString(0LL), "0");
    EXPECT_EQ(ToString(12ULL), "12");
    EXPECT_EQ(ToWString(42), L"42");
    EXPECT_EQ(ToWString(-7L), L"-7");
    EXPECT_EQ(ToWString(7UL), L"7");
}

TEST(ValueConversionTest, FromStringReadsTheLeadingNumber)
{
    EXPECT_EQ(kez::utils::FromString<int>(std::string("  42 rest")), 42);
    EXPECT_EQ(kez::utils::FromString<int>(std::wstring(L"-17")), -17);
    EXPECT_EQ(kez::utils::FromString<unsigned long long>(std::string("18446744073709551615")),
              std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(kez::utils::FromString<short>(std::string("12")), 12);
    EXPECT_FLOAT_EQ(kez::utils::FromString<float>(std::wstring(L"0.25")), 0.25f);
    EXPECT_DOUBLE_EQ(kez::utils::FromString<long double>(std::string("1e3")), 1000.0L);
    EXPECT_EQ(kez::utils::FromString<int>(std::string("abc")), 0);
    EXPECT_EQ(kez::utils::FromString<int>(std::string("")), 0);
    EXPECT_EQ(kez::utils::FromString<short>(std::string("99999")), 0);
}

TEST(ValueConversionTest, BinaryDigits)
{
    const std::vector<std::pair<std::int32_t, const char*>> cases = {
        {5, "101"},
        {255, "11111111"},
        {14, "1110"},
        {15, "1111"},
        {256, "100000000"},
        {1, "1"},
        {0, "0"},
        {-1, "11111111111111111111111111111111"},
        {0x7FFFFFFF, "1111111111111111111111111111111"},
    };
    for (const auto& [value, digits] : cases) {
        EXPECT_EQ(kez::utils::ToBinaryString(value), digits) << value;
        EXPECT_EQ(kez::utils::ToBinaryWString(value), std::wstring(digits, digits + std::strlen(digits)));
    }
}

} // namespace
