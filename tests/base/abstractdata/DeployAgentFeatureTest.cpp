/*
 * Checks which agent versions IsDeployAgentFeatureSupported accepts for a feature number and what
 * it leaves in the optional SDeployAgentFeatureCheck. That object carries data both ways: a caller
 * may put an upper bound in m_versionMax before the call, and the call fills in m_versionMin and,
 * on refusal, a reason in m_uiResult. The tests therefore compare the return value and the object
 * together, over tables of versions that sit on and next to a limit.
 */
#include "base/abstractdata/DeployAgentFeature.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Build defaults to 0, so V(1, 4, 1) is still below a minimum of 1.4.1 build 30352.
DBVERSION V(std::uint32_t major, std::uint32_t minor, std::uint32_t revision, std::uint32_t build = 0)
{
    return DBVERSION(major, minor, revision, build, false);
}

TEST(DeployAgentFeatureTest, EachFeatureStartsAtItsMinimumVersion)
{
    struct Case
    {
        unsigned feature;
        DBVERSION minimum;
        DBVERSION justBelow;
    };
    // The build counts last: 1.0.0 build 99999 is still below 1.0.1. Feature 12 is the one row
    // whose minimum names a build, so 30351 is refused and 30352 accepted.
    const std::vector<Case> cases = {
        {0, V(1, 0, 1), V(1, 0, 0, 99999)},
        {1, V(1, 1, 0), V(1, 0, 9)},
        {2, V(1, 3, 0), V(1, 2, 99)},
        {3, V(1, 3, 0), V(1, 2, 99)},
        {4, V(1, 3, 1), V(1, 3, 0, 99999)},
        {5, V(1, 3, 1), V(1, 3, 0)},
        {6, V(1, 3, 1), V(1, 3, 0)},
        {7, V(1, 3, 1), V(1, 3, 0)},
        {8, V(1, 3, 1), V(1, 3, 0, 5)},
        {9, V(1, 4, 0), V(1, 3, 65535)},
        {10, V(1, 4, 0), V(1, 3, 1)},
        {11, V(1, 4, 1), V(1, 4, 0)},
        {12, V(1, 4, 1, 30352), V(1, 4, 1, 30351)},
        {13, V(1, 4, 1), V(1, 4, 0, 30352)},
        {14, V(2, 2, 0), V(2, 1, 9)},
        {15, V(2, 3, 0), V(2, 2, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        SDeployAgentFeatureCheck atMinimum;
        EXPECT_TRUE(IsDeployAgentFeatureSupported(c.minimum, c.feature, &atMinimum));
        EXPECT_EQ(atMinimum.m_versionMin, c.minimum);
        // Success writes no code, so this is the value a fresh check object starts with.
        EXPECT_EQ(atMinimum.m_uiResult, SDeployAgentFeatureCheck::eSupported);
        EXPECT_TRUE(IsDeployAgentFeatureSupported(V(9, 0, 0), c.feature));

        SDeployAgentFeatureCheck below;
        EXPECT_FALSE(IsDeployAgentFeatureSupported(c.justBelow, c.feature, &below));
        EXPECT_EQ(below.m_uiResult, SDeployAgentFeatureCheck::eAgentOlderThanMinimum);
        EXPECT_EQ(below.m_versionMin, c.minimum);
        // A default-constructed version lies below all the minimums, even the 1.0.1 of feature 0.
        EXPECT_FALSE(IsDeployAgentFeatureSupported(DBVERSION(), c.feature));
    }
}

TEST(DeployAgentFeatureTest, UnknownFeatureIsRefusedWithoutTouchingTheMinimum)
{
    // 16 is the first number past the known features, and ~0u is the largest unsigned value.
    for (unsigned feature : {16u, 17u, 1000u, ~0u}) {
        SCOPED_TRACE(feature);
        SDeployAgentFeatureCheck check;
        check.m_versionMin = V(7, 7, 7);
        EXPECT_FALSE(IsDeployAgentFeatureSupported(V(99, 0, 0), feature, &check));
        EXPECT_EQ(check.m_uiResult, SDeployAgentFeatureCheck::eFeatureUnknown);
        EXPECT_EQ(check.m_versionMin, V(7, 7, 7));
        EXPECT_FALSE(IsDeployAgentFeatureSupported(V(99, 0, 0), feature));
    }
}

TEST(DeployAgentFeatureTest, CallersMaximumBoundsTheRange)
{
    struct Case
    {
        const char* name;
        DBVERSION maximum;
        DBVERSION agent;
        bool supported;
        std::uint32_t result;
    };
    // The loop asks for feature 9, whose minimum is 1.4.0. With a maximum of 2.0.0 the range
    // includes both ends: 2.0.0 passes and 2.0.0 build 1 is already too new. A default-constructed
    // maximum means no upper bound.
    const std::vector<Case> cases = {
        {"no maximum", DBVERSION(), V(50, 0, 0), true, SDeployAgentFeatureCheck::eSupported},
        {"at the maximum", V(2, 0, 0), V(2, 0, 0), true, SDeployAgentFeatureCheck::eSupported},
        {"above the maximum", V(2, 0, 0), V(2, 0, 0, 1), false, SDeployAgentFeatureCheck::eAgentNewerThanMaximum},
        {"below the minimum wins", V(2, 0, 0), V(1, 3, 0), false, SDeployAgentFeatureCheck::eAgentOlderThanMinimum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDeployAgentFeatureCheck check;
        check.m_versionMax = c.maximum;
        EXPECT_EQ(IsDeployAgentFeatureSupported(c.agent, 9, &check), c.supported);
        EXPECT_EQ(check.m_uiResult, c.result);
        EXPECT_EQ(check.m_versionMax, c.maximum);
    }
}

TEST(DeployAgentFeatureTest, SupportedLeavesTheCallersCodeAsItWas)
{
    SDeployAgentFeatureCheck check;
    // 77 is a marker that must survive, so a caller who reuses a check object has to reset the
    // code or go by the return value.
    check.m_uiResult = 77;
    EXPECT_TRUE(IsDeployAgentFeatureSupported(V(1, 4, 0), 9, &check));
    EXPECT_EQ(check.m_uiResult, 77u);
}

} // namespace
