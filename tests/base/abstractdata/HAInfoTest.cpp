#include "base/abstractdata/HAInfo.h"

#include "base/abstractdata/ADTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HAInfoTest, TextTellsModePartnerAndStatus)
{
    struct Case
    {
        CHAInfo info;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {CHAInfo(0, 2, L"B"), L""},
        {CHAInfo(1, 0, L"B"), L"Has 'B' as HA Partner (status: none!)"},
        {CHAInfo(1, 1, L"B"), L"Has 'B' as HA Partner (status: unknown!)"},
        {CHAInfo(1, 2, L"B"), L"Has 'B' as HA Partner (connected)"},
        {CHAInfo(1, 3, L"B"), L"Has 'B' as HA Partner (disconnected)"},
        {CHAInfo(1, 4, L"B"), L"Has 'B' as HA Partner (status: undefined!)"},
        {CHAInfo(2, 2, L"AGENT-A"), L"Is HA Partner of 'AGENT-A' (connected)"},
        {CHAInfo(2, 99, L""), L"Is HA Partner of '' (status: undefined!)"},
        {CHAInfo(3, 2, L"B"), L"Invalid Mode!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.info.m_uiMode << "/" << c.info.m_uiStatus);
        EXPECT_EQ(kez::test::TextOf(AD<CHAInfo>(c.info)), c.text);
    }
}

TEST(HAInfoTest, SharedDefaultAndNullHolderShowNothing)
{
    EXPECT_EQ(KezAD::GetSharedDefault<CHAInfo>(), CHAInfo());
    EXPECT_TRUE(KezAD::GetSharedNull<CHAInfo>().IsNull());
    EXPECT_EQ(kez::test::TextOf(KezAD::GetSharedNull<CHAInfo>()), L"");
}

TEST(HAInfoTest, AssignReportsAChangeOfAnyMember)
{
    AD<CHAInfo> holder(CHAInfo(1, 2, L"B"));
    bool changed = true;
    holder.Set(CHAInfo(1, 2, L"B"), &changed);
    EXPECT_FALSE(changed);
    for (const CHAInfo& other : {CHAInfo(2, 2, L"B"), CHAInfo(2, 3, L"B"), CHAInfo(2, 3, L"C")}) {
        holder.Set(other, &changed);
        EXPECT_TRUE(changed);
    }
}

} // namespace
