#include "base/abstractdata/ADLongWithText.h"
#include "base/abstractdata/ADPolicies.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(LongWithTextTest, ShowsTheTextAndComparesTheNumber)
{
    const AD<CLongWithText> abc(CLongWithText(12, L"abc"));
    const AD<CLongWithText> xyz(CLongWithText(12, L"xyz"));
    const AD<CLongWithText> minus(CLongWithText(-3, L"zzz"));
    std::wstring text;
    EXPECT_EQ(abc.GetText(text), L"abc");
    EXPECT_EQ((ADTexter<CLongWithText, KezAD::ADTexterDataDefault>().GetText(text, &xyz)), L"xyz");

    EXPECT_TRUE(abc.IsEqual(xyz));
    EXPECT_FALSE(abc.IsLess(xyz));
    EXPECT_FALSE(xyz.IsLess(abc));
    EXPECT_TRUE(minus.IsLess(abc)); // signed numbers; the texts play no part
    EXPECT_FALSE(abc.IsLess(minus));

    EXPECT_EQ(KezAD::GetSharedDefault<CLongWithText>().GetNumber(), 0);
    EXPECT_EQ(KezAD::GetSharedDefault<CLongWithText>().GetText(), L"");
}

TEST(LongWithTextTest, AssignWithChangedFlagKeepsAnEqualNumbersText)
{
    AD<CLongWithText> holder(CLongWithText(12, L"abc"));
    const AD<CLongWithText> other(CLongWithText(12, L"xyz"));
    bool changed = true;
    holder.Assign(other, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(holder.Get()->GetText(), L"abc");

    holder.Assign(other);
    EXPECT_EQ(holder.Get()->GetText(), L"xyz");
}

TEST(LongWithTextTest, WritesNumberSlashText)
{
    struct Case
    {
        CLongWithText value;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {CLongWithText(12, L"abc"), L"12/abc"},
        {CLongWithText(-7, L"two words"), L"-7/two words"},
        {CLongWithText(0, L""), L"0/"},
    };
    for (const Case& c : cases) {
        const AD<CLongWithText> holder(c.value);
        std::wostringstream os;
        KezAD::WriteValue(&holder, os);
        EXPECT_EQ(os.str(), c.text);
    }

    // A field width pads the whole text, not only the number.
    std::wostringstream padded;
    padded.width(8);
    AD<CLongWithText>(CLongWithText(12, L"abc")).Write(padded);
    EXPECT_EQ(padded.str(), L"  12/abc");
}

TEST(LongWithTextTest, ReadsNumberSlashWord)
{
    struct Case
    {
        std::wstring text;
        bool assigned;
        LONG number;
        std::wstring word;
    };
    const std::vector<Case> cases = {
        {L"12/abc", true, 12, L"abc"}, {L"12/abc def", true, 12, L"abc"},
        {L"  -7/x", true, -7, L"x"},   {L"12 abc", false, 1, L"old"}, // no "/"
        {L"12", false, 1, L"old"},     {L"12/", false, 1, L"old"},    // an empty text cannot be read back
        {L"abc", false, 1, L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        AD<CLongWithText> holder(CLongWithText(1, L"old"));
        std::wistringstream is(c.text);
        KezAD::ReadValue(&holder, is);
        EXPECT_EQ(!is.fail(), c.assigned);
        EXPECT_EQ(holder.Get()->GetNumber(), c.number);
        EXPECT_EQ(holder.Get()->GetText(), c.word);
    }
}

} // namespace
