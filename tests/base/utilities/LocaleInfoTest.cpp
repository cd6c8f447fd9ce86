#include "base/utilities/LocaleInfo.h"
#include "base/utilities/ProcessorFrequency.h"

#include "base/platform/win/Locale.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

class LocaleInfoTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        kez::win::ResetLocaleRecord();
        CLocaleInfo::Instance(1);
    }
};

} // namespace

TEST_F(LocaleInfoTest, ReadsTheUserConventions)
{
    kez::win::LocaleRecord record;
    record.decimalSeparator = L",";
    record.thousandSeparator = L"\u00a0";
    record.negativeNumber = L"3";
    record.leadingZero = L"0";
    record.grouping = L"3;2;0";
    record.shortDate = L"dd.MM.yyyy";
    record.longDate = L"dddd, d. MMMM yyyy";
    record.timeFormat = L"HH:mm:ss";
    kez::win::SetLocaleRecord(record);

    const CLocaleInfo info;
    EXPECT_EQ(info.GetDecimalSeparator(), L",");
    EXPECT_EQ(info.GetThousandSeparator(), L"\u00a0");
    EXPECT_EQ(info.GetNegativeNumberOrder(), 3);
    EXPECT_FALSE(info.GetLeadingZero());
    EXPECT_EQ(info.GetGrouping(), 32);
    // Date patterns are kept as given; the time pattern has its literals quoted.
    EXPECT_EQ(info.GetShortDatePattern(), L"dd.MM.yyyy");
    EXPECT_EQ(info.GetLongDatePattern(), L"dddd, d. MMMM yyyy");
    EXPECT_EQ(info.GetTimePattern(), L"HH':'mm':'ss");
}

TEST_F(LocaleInfoTest, UsDefaultsOfThePlatform)
{
    kez::win::SetLocaleRecord(kez::win::LocaleRecord{});
    EXPECT_EQ(CLocaleInfo::GetTimeFormat(), L"h':'mm':'ss tt");
    const CLocaleInfo* info = CLocaleInfo::GetInstance();
    EXPECT_EQ(info->GetDecimalSeparator(), L".");
    EXPECT_EQ(info->GetThousandSeparator(), L",");
    EXPECT_EQ(info->GetGrouping(), 3);
    EXPECT_TRUE(info->GetLeadingZero());
    EXPECT_EQ(info->GetNegativeNumberOrder(), 1);
    EXPECT_EQ(info->GetShortDatePattern(), L"M/d/yyyy");
}

TEST(LocaleInfoGroupingTest, OnlyTheTwoShapesAreRead)
{
    struct Case
    {
        std::wstring text;
        bool read;
        int grouping;
    };
    const std::vector<Case> cases = {
        {L"3;0", true, 3},      {L"3;2;0", true, 32}, {L"0;0", true, 0}, {L"3", false, 7},
        {L"3;2;1;0", false, 7}, {L"3,0", false, 7},   {L"", false, 7},   {L"3;2,0", false, 7},
    };
    for (const Case& c : cases) {
        int grouping = 7;
        EXPECT_EQ(CLocaleInfo::ConvertGrouping(c.text, grouping), c.read) << c.text.c_str();
        EXPECT_EQ(grouping, c.grouping) << c.text.c_str();
    }
}

TEST(LocaleInfoTimePatternTest, QuotesLiteralRuns)
{
    struct Case
    {
        std::wstring pattern, expected;
    };
    const std::vector<Case> cases = {
        {L"H:mm:ss", L"H':'mm':'ss"},
        {L"h:mm:ss tt", L"h':'mm':'ss tt"},
        {L"HH mm ss", L"HH mm ss"}, // only format characters: unchanged
        {L"'h'", L"'h'"},           // already quoted stays as it is
        {L"HH.mm", L"HH'.'mm"},
        {L"H:mm.", L"H':'mm'.'"}, // a literal at the end is closed at the end
        {L"", L""},
        {L"..H", L"'..'H"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLocaleInfo::QuoteTimeLiterals(c.pattern), c.expected) << c.pattern.c_str();
}

TEST(ProcessorFrequencyTest, FrequencyAndPinnedCounter)
{
    const LONGLONG frequency = CProcessorFrequency::GetFrequency();
    EXPECT_GT(frequency, 1);
    EXPECT_EQ(CProcessorFrequency::GetFrequencyValue(), frequency);

    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    LONGLONG first = 0, second = 0;
    ASSERT_TRUE(CProcessorFrequency::ReadCounter(first));
    ASSERT_TRUE(CProcessorFrequency::ReadCounter(second));
    EXPECT_GE(second, first);
    cpu_set_t after;
    ASSERT_EQ(::sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));

    // The value stays readable once the singleton is gone.
    CProcessorFrequency::Instance(1);
    EXPECT_EQ(CProcessorFrequency::GetFrequencyValue(), frequency);
}
