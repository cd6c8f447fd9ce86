#include "base/options/CurrentLoginProfile.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class CurrentLoginProfileTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetCurrentLoginProfileName(std::wstring());
        SetCurrentLoginProfileChanged(false);
    }
};

TEST_F(CurrentLoginProfileTest, NameIsCopiedAndEmptyMeansNone)
{
    std::wstring name = L"stale";
    EXPECT_FALSE(GetCurrentLoginProfileName(name));
    EXPECT_TRUE(name.empty());

    SetCurrentLoginProfileName(L"Night shift");
    EXPECT_TRUE(GetCurrentLoginProfileName(name));
    EXPECT_EQ(name, L"Night shift");

    SetCurrentLoginProfileName(std::wstring());
    EXPECT_FALSE(GetCurrentLoginProfileName(name));
    EXPECT_TRUE(name.empty());
}

TEST_F(CurrentLoginProfileTest, ChangedFlagSetsAndClears)
{
    EXPECT_FALSE(IsCurrentLoginProfileChanged());
    SetCurrentLoginProfileChanged(true);
    EXPECT_TRUE(IsCurrentLoginProfileChanged());
    SetCurrentLoginProfileChanged(false);
    EXPECT_FALSE(IsCurrentLoginProfileChanged());
}

TEST_F(CurrentLoginProfileTest, ReadersNeverSeeTornNames)
{
    const std::wstring first(64, L'a');
    const std::wstring second(200, L'b');
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            SetCurrentLoginProfileName(i % 2 ? first : second);
    });
    std::vector<std::wstring> seen;
    for (int i = 0; i < 2000; ++i) {
        std::wstring name;
        GetCurrentLoginProfileName(name);
        if (!name.empty() && name != first && name != second)
            seen.push_back(name);
    }
    writer.join();
    EXPECT_TRUE(seen.empty());
}

} // namespace
