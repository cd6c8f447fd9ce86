/*
 * Checks how AD holders of bool, unsigned char, unsigned long and CCRC64 turn into display text,
 * how they order, and how they pass through a stream. TextOf gives the text meant for reading,
 * while Written and ReadInto give the stream form, and the two differ for these types. The read
 * cases start from a holder with a known value, so a refused read shows as that value still being
 * there. CCRC64 behaves differently here: a word that is no number sets it to zero.
 */
#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "support/TimeZoneFixture.h"

#include "ADTestHelpers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using kez::test::ReadInto;
using kez::test::TextOf;
using kez::test::Written;

// Halves given as (index 0, index 1); the constructor takes index 1 first.
CCRC64 Halves(std::uint32_t half0, std::uint32_t half1)
{
    // With the swap, Halves(12, 34) has 12 at index 0 and 34 at index 1, the order in which text
    // and stream show them.
    return CCRC64(half1, half0);
}

class ByteChecksumValuesTest : public kez::test::TimeZoneFixture
{
};

// ---- bool ----

TEST_F(ByteChecksumValuesTest, FlagTextsOrderAndNull)
{
    EXPECT_EQ(TextOf(AD<bool>(true)), L"Yes");
    EXPECT_EQ(TextOf(AD<bool>(false)), L"No");

    // A null holder has two texts: the free GetText replaces the stale text with an empty one,
    // while the default texter gives "No", as for false.
    const AD<bool> null{};
    std::wstring text = L"stale";
    EXPECT_EQ(KezAD::GetText(&null, text), L"");
    EXPECT_EQ(TextOf(null), L"No");
    EXPECT_EQ((ADTexter<bool, KezAD::ADTexterDataDefault>().GetText(text, &null)), L"No");

    EXPECT_TRUE(AD<bool>(false).IsLess(AD<bool>(true)));
    EXPECT_FALSE(AD<bool>(true).IsLess(AD<bool>(false)));
    EXPECT_FALSE(AD<bool>(true).IsLess(AD<bool>(true)));
}

TEST_F(ByteChecksumValuesTest, FlagStreamsInTheStreamsForm)
{
    // The stream form is 1 or 0, not the "Yes" and "No" of the display text, and it follows the
    // stream's own boolalpha flag.
    EXPECT_EQ(Written(AD<bool>(true)), L"1");
    EXPECT_EQ(Written(AD<bool>(false)), L"0");
    const AD<bool> yes(true);
    std::wostringstream words;
    words << std::boolalpha;
    KezAD::WriteValue(&yes, words);
    EXPECT_EQ(words.str(), L"true");

    struct Case
    {
        std::wstring text;
        bool assigned;
        bool value;
    };
    // Blanks before the digit are skipped, and the display word "yes" does not read back.
    const std::vector<Case> cases = {
        {L"1", true, true}, // ends the stream: still read
        {L" 0 ", true, false},
        {L"yes", false, true},
        {L"", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        // Starting at true lets " 0 " show a change and the two refused texts show that the old
        // value stays.
        AD<bool> holder(true);
        EXPECT_EQ(ReadInto(holder, c.text), c.assigned);
        EXPECT_EQ(*holder.Get(), c.value);
    }
}

// ---- unsigned char ----

TEST_F(ByteChecksumValuesTest, ByteTextOrderAndStream)
{
    EXPECT_EQ(TextOf(AD<unsigned char>(7)), L"7");
    EXPECT_EQ(TextOf(AD<unsigned char>(255)), L"255");
    // As a signed char 200 would be -56 and so less than 100; this pair holds only when the bytes
    // compare as unsigned.
    EXPECT_FALSE(AD<unsigned char>(200).IsLess(AD<unsigned char>(100)));
    EXPECT_TRUE(AD<unsigned char>(100).IsLess(AD<unsigned char>(200)));
    // A wide stream would put out an unsigned char as a character, so the value has to go out as a
    // number for 200 to give "200".
    EXPECT_EQ(Written(AD<unsigned char>(200)), L"200");

    struct Case
    {
        std::wstring text;
        bool assigned;
        unsigned char value;
    };
    // 256 is one above the largest byte and is refused rather than wrapped to 0. "A" is refused
    // too, not taken as a character code. Both leave the 9.
    const std::vector<Case> cases = {
        {L"200", true, 200}, // what Write gives reads back as itself
        {L"  0", true, 0},
        {L"256", false, 9},
        {L"A", false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        AD<unsigned char> holder(9);
        EXPECT_EQ(ReadInto(holder, c.text), c.assigned);
        EXPECT_EQ(*holder.Get(), c.value);
    }
}

// ---- unsigned 64-bit ----

TEST_F(ByteChecksumValuesTest, LargeNumberTextOrderAndStream)
{
    // Only the display text groups the digits by thousands; the stream form below has none, since
    // a comma would end the number on reading. The largest value needs an unsigned long of 64
    // bits.
    EXPECT_EQ(TextOf(AD<unsigned long>(1234567ul)), L"1,234,567");
    EXPECT_EQ(TextOf(AD<unsigned long>(18446744073709551615ul)), L"18,446,744,073,709,551,615");
    EXPECT_TRUE(AD<unsigned long>(1ul).IsLess(AD<unsigned long>(18446744073709551615ul)));
    EXPECT_EQ(Written(AD<unsigned long>(18446744073709551615ul)), L"18446744073709551615");

    struct Case
    {
        std::wstring text;
        bool assigned;
        unsigned long value;
    };
    // Reading stops at the first blank, so "12 34" gives 12 and still counts as read.
    const std::vector<Case> cases = {
        {L"18446744073709551615", true, 18446744073709551615ul},
        {L"12 34", true, 12},
        {L"twelve", false, 5},
    };
    for (const Case& c : cases) {
        AD<unsigned long> holder(5ul);
        EXPECT_EQ(ReadInto(holder, c.text), c.assigned);
        EXPECT_EQ(*holder.Get(), c.value);
    }
}

// ---- CCRC64 ----

TEST_F(ByteChecksumValuesTest, ChecksumTextIsHexOfBothHalves)
{
    struct Case
    {
        CCRC64 value;
        const wchar_t* text;
    };
    // Each half is put out in upper-case hex without leading zeros, index 0 first: 0x1 and 0xABC
    // give "1" and "ABC". The text is therefore not unique, as 0x1A and 0xBC would join to the
    // same "1ABC".
    const std::vector<Case> cases = {
        {Halves(0x1, 0xABC), L"1ABC"},
        {Halves(0, 0), L"00"},
        {Halves(0x2, 0x0), L"20"},
        {Halves(0x10, 0x0), L"100"},
        {Halves(0xFFFFFFFF, 0xDEADBEEF), L"FFFFFFFFDEADBEEF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(AD<CCRC64>(c.value)), c.text);
    EXPECT_EQ(TextOf(AD<CCRC64>()), L"00");
}

TEST_F(ByteChecksumValuesTest, ChecksumsOrderByTextAndCompareByValue)
{
    // "20" sorts after "100" although 0x2 is the smaller half.
    const AD<CCRC64> two(Halves(0x2, 0x0));
    const AD<CCRC64> sixteen(Halves(0x10, 0x0));
    EXPECT_FALSE(two.IsLess(sixteen));
    EXPECT_TRUE(sixteen.IsLess(two));
    EXPECT_TRUE(two.IsEqual(AD<CCRC64>(Halves(0x2, 0x0))));
    EXPECT_FALSE(two.IsEqual(sixteen));
    // The text of Halves(1, 0) is "10", which does not sort before "1", so the order between
    // different types does not come from the texts.
    EXPECT_TRUE(AD<CCRC64>(Halves(1, 0)).IsLess(AD<std::wstring>(L"1"))); // another type
}

TEST_F(ByteChecksumValuesTest, ChecksumStreamsBothHalvesAndReadsThemBack)
{
    // The stream form is decimal with a blank between the halves. Without the blank the reader
    // could not tell where the first half ends.
    EXPECT_EQ(Written(AD<CCRC64>(Halves(12, 34))), L"12 34");
    for (const CCRC64& value : {Halves(12, 34), Halves(0, 0), Halves(0xFFFFFFFF, 1), Halves(1, 0xFFFFFFFF)}) {
        const AD<CCRC64> written(value);
        // None of the written values has a half of 5, so a half that was not read would show.
        AD<CCRC64> read(Halves(5, 5));
        ReadInto(read, Written(written));
        EXPECT_TRUE(*read.Get() == value) << std::string(Written(written).begin(), Written(written).end());
    }

    // Whatever the reads left: a word that is no number gives the zero checksum.
    AD<CCRC64> holder(Halves(5, 5));
    // Unlike the number holders above, the old value is not kept: "abc" clears both halves, and
    // "7" fills index 0 and leaves index 1 at zero.
    ReadInto(holder, L"abc");
    EXPECT_TRUE(holder.Get()->IsNull());
    ReadInto(holder, L"7");
    EXPECT_EQ((*holder.Get())[0], 7u);
    EXPECT_EQ((*holder.Get())[1], 0u);
}

} // namespace
