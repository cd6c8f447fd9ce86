#include "base/abstractdata/ADDBVersion.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUInt64Reference.h"
#include "base/platform/win/Locale.h"
#include "support/TimeZoneFixture.h"

#include "ADTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kez::test::ReadInto;
using kez::test::TextOf;
using kez::test::Written;

constexpr __int64 kNov14 = 1700000000;     // 2023-11-14 22:13:20 UTC
constexpr __int64 kJul22 = 1690000000;     // 2023-07-22 04:26:40 UTC
constexpr __int64 kBeforeDst = 1679792399; // 2023-03-26 00:59:59 UTC, the last second of CET

class TimeVersionValuesTest : public kez::test::TimeZoneFixture
{
};

// ---- unsigned int ----

TEST_F(TimeVersionValuesTest, UnsignedIntPrintsGroupedAndStreamsPlain)
{
    AD<unsigned int> value(1234567u);
    EXPECT_EQ(TextOf(value), L"1,234,567");
    EXPECT_EQ(Written(value), L"1234567");
    UseLocale(German());
    EXPECT_EQ(TextOf(value), L"1.234.567");
    EXPECT_EQ(Written(value), L"1234567");

    EXPECT_TRUE(AD<unsigned int>(1u).IsLess(AD<unsigned int>(0xFFFFFFFFu)));
    EXPECT_FALSE(AD<unsigned int>(0xFFFFFFFFu).IsLess(AD<unsigned int>(1u)));
    EXPECT_TRUE(AD<unsigned int>(0u).IsEqual(AD<unsigned int>()));
}

TEST_F(TimeVersionValuesTest, UnsignedIntReads)
{
    struct Case
    {
        std::wstring text;
        bool assigned;
        unsigned int value;
    };
    const std::vector<Case> cases = {
        {L"42", true, 42}, // the number ends the stream: still assigned
        {L"  4294967295 x", true, 0xFFFFFFFFu},
        {L"abc", false, 7},
        {L"", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << std::string(c.text.begin(), c.text.end()) << "'");
        AD<unsigned int> holder(7u);
        EXPECT_EQ(ReadInto(holder, c.text), c.assigned);
        EXPECT_EQ(*holder.Get(), c.value);
    }
}

// ---- CTimeVQZA ----

TEST_F(TimeVersionValuesTest, TimeTextIsShortDateAndTimeWithoutSeconds)
{
    struct Case
    {
        const char* zone;
        __int64 time;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {"UTC0", kNov14, L"11/14/2023 10:13 PM"},
        {kCentralEurope, kNov14, L"11/14/2023 11:13 PM"},
        {kCentralEurope, kJul22, L"7/22/2023 6:26 AM"},
        {kCentralEurope, kBeforeDst, L"3/26/2023 1:59 AM"},
        {kCentralEurope, kBeforeDst + 1, L"3/26/2023 3:00 AM"},
        {"UTC0", 0, L"N/A"},
        {"UTC0", -1, L"unavailable! unavailable!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.time);
        SetTimeZone(c.zone);
        EXPECT_EQ(TextOf(AD<CTimeVQZA>(CTimeVQZA(c.time))), c.text);
    }
    UseLocale(German());
    EXPECT_EQ(TextOf(AD<CTimeVQZA>(CTimeVQZA(kNov14))), L"14.11.2023 22:13");
}

TEST_F(TimeVersionValuesTest, TimeDefaultsAreNowAndTheProgramStart)
{
    const __int64 before = _time64(nullptr);
    AD<CTimeVQZA> holder(CTimeVQZA(0));
    holder.SetDefault();
    std::unique_ptr<KezAD::ADBase> created(holder.CreateDefault());
    const __int64 after = _time64(nullptr);
    EXPECT_GE(holder.Get()->GetTime(), before);
    EXPECT_LE(holder.Get()->GetTime(), after);
    const AD<CTimeVQZA>* createdTime = KezAD::ADCast<CTimeVQZA>(created.get());
    ASSERT_NE(createdTime, nullptr);
    EXPECT_GE(createdTime->Get()->GetTime(), before);

    const CTimeVQZA start = KezAD::GetProgramStartTime();
    EXPECT_NE(start.GetTime(), 0);
    EXPECT_LE(start.GetTime(), before);
    EXPECT_EQ(KezAD::GetSharedDefault<CTimeVQZA>().GetTime(), start.GetTime());

    // A holder without value prints the start time through its own text and the default
    // texter, and the null texter's text through the free function.
    const AD<CTimeVQZA> null{};
    const std::wstring startText = TextOf(AD<CTimeVQZA>(start));
    EXPECT_EQ(TextOf(null), startText);
    std::wstring text;
    EXPECT_EQ((ADTexter<CTimeVQZA, KezAD::ADTexterDataDefault>().GetText(text, &null)), startText);
    EXPECT_EQ(KezAD::GetText(&null, text), L"");
}

TEST_F(TimeVersionValuesTest, TimeOrdersSignedAndStreamsSeconds)
{
    EXPECT_TRUE(AD<CTimeVQZA>(CTimeVQZA(-5)).IsLess(AD<CTimeVQZA>(CTimeVQZA(3))));
    EXPECT_FALSE(AD<CTimeVQZA>(CTimeVQZA(3)).IsLess(AD<CTimeVQZA>(CTimeVQZA(-5))));
    EXPECT_TRUE(AD<CTimeVQZA>(CTimeVQZA(kNov14)).IsEqual(AD<CTimeVQZA>(CTimeVQZA(kNov14))));
    EXPECT_EQ(Written(AD<CTimeVQZA>(CTimeVQZA(kNov14))), L"1700000000");
    EXPECT_EQ(Written(AD<CTimeVQZA>(CTimeVQZA(-5))), L"-5");

    struct Case
    {
        std::wstring text;
        bool assigned;
        __int64 value;
    };
    const std::vector<Case> cases = {
        {L"1700000000", true, kNov14},
        {L"  -5 more", true, -5},
        {L"soon", false, 99},
    };
    for (const Case& c : cases) {
        AD<CTimeVQZA> holder(CTimeVQZA(99));
        EXPECT_EQ(ReadInto(holder, c.text), c.assigned);
        EXPECT_EQ(holder.Get()->GetTime(), c.value);
    }
}

// ---- DBVERSION ----

TEST_F(TimeVersionValuesTest, VersionTextOrderAndStream)
{
    EXPECT_EQ(TextOf(AD<DBVERSION>(DBVERSION(0, 0, 0, 0, false))), L"N/A");
    EXPECT_EQ(TextOf(AD<DBVERSION>(DBVERSION())), L"N/A");
    EXPECT_EQ(TextOf(AD<DBVERSION>()), L"N/A");
    const AD<DBVERSION> v2210(DBVERSION(2, 2, 1, 0, false));
    EXPECT_EQ(TextOf(v2210), L"2.2.1.0");
    EXPECT_EQ(Written(v2210), L"2.2.1.0");
    EXPECT_EQ(Written(AD<DBVERSION>(DBVERSION())), L"N/A");

    const AD<DBVERSION> v2200(DBVERSION(2, 2, 0, 0, false));
    EXPECT_TRUE(v2200.IsLess(v2210));
    EXPECT_FALSE(v2210.IsLess(v2200));
    EXPECT_FALSE(v2210.IsEqual(v2200));
    EXPECT_TRUE(v2210.IsEqual(AD<DBVERSION>(DBVERSION(2, 2, 1, 0, false))));
}

TEST_F(TimeVersionValuesTest, VersionReadTakesWhateverTheParserMakes)
{
    struct Case
    {
        std::wstring text;
        DBVERSION value;
    };
    const std::vector<Case> cases = {
        {L"2.4.1.0", DBVERSION(2, 4, 1, 0, false)},
        {L"  2.3.1.0 trailing", DBVERSION(2, 3, 1, 0, false)},
        {L"N/A", DBVERSION()},
        {L"garbage", DBVERSION()},
        {L"", DBVERSION()}, // an empty word is parsed too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        AD<DBVERSION> holder(DBVERSION(9, 9, 9, 9, false));
        ReadInto(holder, c.text);
        ASSERT_NE(holder.Get(), nullptr);
        EXPECT_TRUE(*holder.Get() == c.value);
    }
}

// ---- wchar_t ----

TEST_F(TimeVersionValuesTest, CharacterPrintsItsCodeAndStreamsItself)
{
    const AD<wchar_t> a(L'A');
    EXPECT_EQ(TextOf(a), L"65");
    EXPECT_EQ(TextOf(AD<wchar_t>(static_cast<wchar_t>(0x1F600))), L"128,512");
    EXPECT_EQ(Written(a), L"A");

    AD<wchar_t> read(L'x');
    EXPECT_TRUE(ReadInto(read, L"   A"));
    EXPECT_EQ(*read.Get(), L'A');
    EXPECT_FALSE(ReadInto(read, L"   "));
    EXPECT_EQ(*read.Get(), L'A');

    EXPECT_TRUE(AD<wchar_t>(L'B').IsLess(AD<wchar_t>(L'a')));
    EXPECT_TRUE(AD<wchar_t>(L'a').IsLess(AD<wchar_t>(L'\uFFFF')));
    EXPECT_FALSE(AD<wchar_t>(L'\uFFFF').IsLess(AD<wchar_t>(L'a')));
}

// ---- AD<ADpMT<unsigned long>> ----

TEST_F(TimeVersionValuesTest, CounterReferenceFollowsTheCounter)
{
    unsigned long counter = 1234567;
    AD<ADpMT<unsigned long>> holder{ADpMT<unsigned long>(&counter)};
    EXPECT_EQ(TextOf(holder), L"1,234,567");
    counter = 42;
    EXPECT_EQ(TextOf(holder), L"42");

    // A clone has a reference of its own to the same counter.
    std::unique_ptr<KezAD::ADBase> clone(holder.Clone());
    auto* cloned = KezAD::ADCast<ADpMT<unsigned long>>(clone.get());
    ASSERT_NE(cloned, nullptr);
    ASSERT_NE(cloned->Get(), nullptr);
    EXPECT_NE(cloned->Get(), holder.Get());
    EXPECT_EQ(cloned->Get()->Get(), &counter);
    counter = 7;
    EXPECT_EQ(TextOf(*cloned), L"7");

    // The plain 64-bit texter reaches the counter through the reference.
    std::wstring text;
    EXPECT_EQ((ADTexter<unsigned long, KezAD::ADTexterDataDefault>().GetText(text, &holder)), L"7");
    EXPECT_EQ(KezAD::ADCast<unsigned long>(&holder), holder.Get());

    // A reference to no counter prints 0 and sorts first.
    const AD<ADpMT<unsigned long>> toNothing{ADpMT<unsigned long>()};
    EXPECT_EQ(TextOf(toNothing), L"0");
    EXPECT_TRUE(toNothing.IsLess(holder));
    EXPECT_FALSE(holder.IsLess(toNothing));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(TimeVersionValuesTest, CounterReferenceAssignRepointsAndComparesCounters)
{
    unsigned long first = 5;
    unsigned long second = 5;
    unsigned long third = 9;
    AD<ADpMT<unsigned long>> holder{ADpMT<unsigned long>(&first)};
    ADpMT<unsigned long>* reference = holder.Get();

    // Equal counters: no change and the reference keeps its target.
    bool changed = true;
    holder.Assign(AD<ADpMT<unsigned long>>{ADpMT<unsigned long>(&second)}, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(holder.Get()->Get(), &first);

    holder.Assign(AD<ADpMT<unsigned long>>{ADpMT<unsigned long>(&third)}, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(holder.Get(), reference); // re-pointed in place
    EXPECT_EQ(holder.Get()->Get(), &third);

    holder.Assign(AD<ADpMT<unsigned long>>(), &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(holder.IsNull());

    holder.Assign(AD<ADpMT<unsigned long>>{ADpMT<unsigned long>(&second)}, &changed);
    EXPECT_TRUE(changed);
    ASSERT_NE(holder.Get(), nullptr);
    EXPECT_EQ(holder.Get()->Get(), &second);
}

TEST_F(TimeVersionValuesTest, CounterReferenceStreamsNothing)
{
    unsigned long counter = 3;
    AD<ADpMT<unsigned long>> holder{ADpMT<unsigned long>(&counter)};
    std::wostringstream os;
    holder.Write(os);
    EXPECT_EQ(os.str(), L"");

    std::wistringstream is(L"17 rest");
    holder.Read(is);
    EXPECT_EQ(is.tellg(), 0);
    EXPECT_EQ(holder.Get()->Get(), &counter);
}

TEST_F(TimeVersionValuesTest, CounterReferenceWithoutReferenceIsReported)
{
    const AD<ADpMT<unsigned long>> holder{};
    TextOf(holder);
    ASSERT_EQ(ReportCount(), 1u);
    const KezDebug::SErrorReport report = LastReport();
    EXPECT_EQ(report.kind, KezDebug::eFailedAssertion);
    EXPECT_EQ(std::wstring(report.location.m_pszFile), L"ADTypesMT");
    EXPECT_EQ(report.location.m_iLine, 79);
    EXPECT_TRUE(report.continuable);
}

} // namespace
