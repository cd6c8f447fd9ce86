#include "base/abstractdata/TextWithUShort.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTextWithUShort.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using TextHolder = AD<CTextWithUShort>;

TEST(TextWithUShort, CopiesTagAndText)
{
    const CTextWithUShort original(7, L"Scene");
    CTextWithUShort copy(original);
    EXPECT_EQ(copy.GetUShort(), 7);
    EXPECT_EQ(copy.GetText(), L"Scene");
    CTextWithUShort assigned;
    assigned = original;
    EXPECT_EQ(assigned.GetUShort(), 7);
    EXPECT_EQ(assigned.GetText(), L"Scene");
}

TEST(TextWithUShort, ComparesByTextAlone)
{
    struct Case
    {
        CTextWithUShort a, b;
        bool equal, less;
    };
    const std::vector<Case> cases = {
        {{7, L"Scene"}, {9, L"Scene"}, true, false}, {{9, L"B"}, {1, L"a"}, false, true}, // ordinal: capitals first
        {{1, L"ab"}, {1, L"abc"}, false, true},      {{1, L"abc"}, {1, L"ab"}, false, false},
        {{0, L""}, {0, L"a"}, false, true},
    };
    for (const Case& c : cases) {
        const TextHolder a(c.a), b(c.b);
        EXPECT_EQ(KezAD::IsEqual(&a, &b), c.equal) << std::string(c.a.GetText().begin(), c.a.GetText().end());
        EXPECT_EQ(KezAD::IsLess(&a, &b), c.less) << std::string(c.a.GetText().begin(), c.a.GetText().end());
    }
}

TEST(TextWithUShort, OtherValueTypes)
{
    const TextHolder text(CTextWithUShort(2, L"x"));
    const AD<int> number(5);
    EXPECT_TRUE(text.IsLess(number));
    EXPECT_FALSE(text.IsEqual(number));
    EXPECT_FALSE(text.IsSameType(number));
}

TEST(TextWithUShort, TextIsTheTextAlone)
{
    const TextHolder holder(CTextWithUShort(2, L"Project A"));
    std::wstring text;
    EXPECT_EQ(KezAD::GetText(&holder, text), L"Project A");

    const ADTexter<CTextWithUShort, KezAD::ADTexterDataDefault> texter;
    EXPECT_EQ(KezAD::GetText(&holder, text, texter, KezAD::GetGlobalDefaultNullTexter()), L"Project A");
    const AD<int> other(3);
    EXPECT_EQ(texter.GetText(text, &other), L"");
    const TextHolder null{};
    EXPECT_EQ(KezAD::GetText(&null, text, texter, KezAD::ADTexterNull(L"N/A")), L"N/A");
}

TEST(TextWithUShort, WritesTagSlashText)
{
    const TextHolder holder(CTextWithUShort(12, L"a"));
    std::wostringstream out;
    KezAD::WriteValue(&holder, out);
    EXPECT_EQ(out.str(), L"12/a");

    // The target's width applies to the whole text, not to the tag.
    std::wostringstream padded;
    padded.width(6);
    holder.Write(padded);
    EXPECT_EQ(padded.str(), L"  12/a");
}

TEST(TextWithUShort, Reads)
{
    struct Case
    {
        std::wstring input;
        bool assigned;
        std::uint16_t tag;
        std::wstring text;
        std::wstring rest;
    };
    const std::vector<Case> cases = {
        {L"12/a", true, 12, L"a", L""},   {L"7/Scene name\nnext", true, 7, L"Scene name", L"\nnext"},
        {L"3/", true, 3, L"", L""},       {L"12a", false, 99, L"old", L""},
        {L"x/a", false, 99, L"old", L""}, {L"70000/a", false, 99, L"old", L""},
        {L"", false, 99, L"old", L""},
    };
    for (const Case& c : cases) {
        TextHolder holder(CTextWithUShort(99, L"old"));
        std::wistringstream in(c.input);
        KezAD::ReadValue(&holder, in);
        EXPECT_EQ(!in.fail(), c.assigned) << std::string(c.input.begin(), c.input.end());
        ASSERT_NE(holder.Get(), nullptr);
        EXPECT_EQ(holder.Get()->GetUShort(), c.tag) << std::string(c.input.begin(), c.input.end());
        EXPECT_EQ(holder.Get()->GetText(), c.text) << std::string(c.input.begin(), c.input.end());
        if (c.assigned) {
            std::wstring rest;
            std::getline(in, rest, L'\0');
            EXPECT_EQ(rest, c.rest);
        }
    }
}

TEST(TextWithUShort, RoundTripKeepsBlanksAndSlashes)
{
    const TextHolder written(CTextWithUShort(65535, L"a b/c  d"));
    std::wostringstream out;
    KezAD::WriteValue(&written, out);
    TextHolder read;
    std::wistringstream in(out.str());
    KezAD::ReadValue(&read, in);
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_EQ(read.Get()->GetUShort(), 65535);
    EXPECT_EQ(read.Get()->GetText(), L"a b/c  d");
}

} // namespace
