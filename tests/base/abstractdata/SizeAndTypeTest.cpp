#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADSizeAndType.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Holder = AD<SSizeAndType>;

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(SizeAndType, Text)
{
    struct Case
    {
        SSizeAndType value;
        std::wstring unit; // empty: no text at all
    };
    const std::vector<Case> cases = {
        {{4096, SSizeAndType::kTypeFolder}, L""},
        {{4096, SSizeAndType::kTypeProject}, L""},
        {{0, 7}, L" KB"},
        {{1048575, 7}, L" KB"},
        {{1048576, 7}, L" MB"},
        {{1ull << 30, 7}, L" GB"},
        {{1ull << 40, 7}, L" TB"},
    };
    for (const Case& c : cases) {
        const Holder holder(c.value);
        std::wstring text;
        KezAD::GetText(&holder, text);
        if (c.unit.empty())
            EXPECT_TRUE(text.empty()) << c.value.m_ui64Size;
        else
            EXPECT_TRUE(EndsWith(text, c.unit)) << c.value.m_ui64Size;
    }
}

TEST(SizeAndType, ContainersFirstThenFilesBySize)
{
    struct Case
    {
        SSizeAndType a, b;
        bool less;
    };
    const SSizeAndType project{0, 2}, folder{100, 1}, otherFolder{5, 1}, small{5, 7}, big{9, 4}, zero{0, 7};
    const std::vector<Case> cases = {
        {project, zero, true},        {folder, small, true},        {small, folder, false},
        {folder, otherFolder, false}, {otherFolder, folder, false}, {folder, project, false},
        {small, big, true},           {big, small, false},          {small, small, false},
    };
    for (const Case& c : cases) {
        const Holder a(c.a), b(c.b);
        EXPECT_EQ(KezAD::IsLess(&a, &b), c.less)
            << c.a.m_ui64Size << "/" << c.a.m_usTypeId << " < " << c.b.m_ui64Size << "/" << c.b.m_usTypeId;
    }
    // A holder without value reads as size 0 of type 0: a file.
    const Holder folderHolder(folder);
    const Holder null{};
    EXPECT_TRUE(folderHolder.IsLess(null));
    EXPECT_TRUE(folderHolder.IsLess(AD<int>(1)));
}

TEST(SizeAndType, EqualityNeedsTypeAndSize)
{
    const Holder a(SSizeAndType{10, 7}), same(SSizeAndType{10, 7}), otherType(SSizeAndType{10, 8}),
        otherSize(SSizeAndType{11, 7});
    EXPECT_TRUE(KezAD::IsEqual(&a, &same));
    EXPECT_FALSE(KezAD::IsEqual(&a, &otherType));
    EXPECT_FALSE(KezAD::IsEqual(&a, &otherSize));
    EXPECT_FALSE(a.IsEqual(AD<int>(10)));
}

TEST(SizeAndType, StreamRoundTrip)
{
    const Holder written(SSizeAndType{18446744073709551615ull, 65535});
    std::wostringstream out;
    KezAD::WriteValue(&written, out);
    Holder read;
    std::wistringstream in(out.str());
    KezAD::ReadValue(&read, in);
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_EQ(*read.Get(), (SSizeAndType{18446744073709551615ull, 65535}));

    struct Case
    {
        std::wstring input;
    };
    for (const Case& c : std::vector<Case>{{L"12"}, {L"12 x"}, {L"12 70000"}, {L""}}) {
        Holder holder(SSizeAndType{1, 2});
        std::wistringstream bad(c.input);
        KezAD::ReadValue(&holder, bad);
        EXPECT_TRUE(bad.fail()) << std::string(c.input.begin(), c.input.end());
        EXPECT_EQ(*holder.Get(), (SSizeAndType{1, 2})) << std::string(c.input.begin(), c.input.end());
    }
}

TEST(SizeAndType, FileSizeTexter)
{
    const ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes> texter;
    const AD<unsigned long> bytes(1048576ul);
    std::wstring text;
    EXPECT_TRUE(EndsWith(texter.GetText(text, &bytes), L" MB"));
    const AD<int> other(5);
    EXPECT_TRUE(texter.GetText(text, &other).empty());
    // Same text as the size column of a file of that size.
    const Holder size(SSizeAndType{1048576, 7});
    std::wstring columnText;
    KezAD::GetText(&size, columnText);
    EXPECT_EQ(texter.GetText(text, &bytes), columnText);
}

} // namespace
