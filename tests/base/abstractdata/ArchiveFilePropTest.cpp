/*
 * Checks that a copied SArchiveFileProp has its own user objects and that Clear empties the
 * record. Both tests start from the filled record of FilledProp, so a member that is left out has
 * a value that gives it away.
 */
#include "base/abstractdata/ArchiveFileProp.h"

#include <gtest/gtest.h>

namespace {

SArchiveFileProp FilledProp()
{
    SArchiveFileProp prop;
    prop.m_bComplete = true;
    prop.m_Uuid = CUUID(std::string("49DEE533-C6FB-4837-9841B0BF403E0C89"));
    prop.m_Name = L"scene.dat";
    prop.m_usType = 48;
    prop.m_mapFileTypes[48] = "SCENE";
    prop.m_vecPaths.push_back({CUUID(5), 1, L"/data/scenes/scene.dat"});
    prop.m_Crc = CCRC64(1, 2);
    // Set can refuse its input, so the result is checked here before the tests rely on a filled
    // icon.
    EXPECT_TRUE(prop.m_Icon.Set(2, 1, 8, {1, 2}));
    prop.m_vecKeywords.emplace_back(3, "Forest");
    prop.m_vecReferences.push_back({CUUID(9), CCRC64(3, 4), 49, {"/data/tex.png"}, 0, CUUID(), 100});
    prop.m_Users.Add({7, "editor", 0}, nullptr);
    prop.m_vecUnits.push_back({1, 0, 16, 1, 0, 0, 0, 0, L"N/A", {L"a=b"}});
    prop.m_mapTypeStatistics[48] = {48, L"SCENE", 1, 16};
    return prop;
}

TEST(ArchiveFileProp, CopyHoldsItsOwnUsersAndEqualValues)
{
    const SArchiveFileProp source = FilledProp();
    SArchiveFileProp copy = source;
    EXPECT_EQ(copy.m_Uuid, source.m_Uuid);
    EXPECT_EQ(copy.m_Name, L"scene.dat");
    EXPECT_EQ(copy.m_Icon, source.m_Icon);
    ASSERT_EQ(copy.m_vecReferences.size(), 1u);
    EXPECT_EQ(copy.m_vecReferences[0].m_ui64Size, 100u);
    ASSERT_NE(copy.m_Users.GetUser(7), nullptr);
    // Equal addresses would mean that both records share one user object.
    EXPECT_NE(copy.m_Users.GetUser(7), source.m_Users.GetUser(7));
    EXPECT_EQ(copy.m_Users.GetUser(7)->Name(), "editor");
    EXPECT_EQ(copy.m_Users.GetUser(7)->GetArchive(), nullptr);

    // Going through a reference makes this a self-assignment. An operator that emptied the target
    // before reading the source would lose the user and the file types.
    const SArchiveFileProp& self = copy;
    copy = self;
    EXPECT_EQ(copy.m_Users.size(), 1u);
    EXPECT_EQ(copy.m_mapFileTypes.at(48), "SCENE");
}

TEST(ArchiveFileProp, ClearEmptiesEveryMember)
{
    // Not const like the source above, since Clear works in place on the filled record.
    SArchiveFileProp prop = FilledProp();
    prop.Clear();
    EXPECT_FALSE(prop.m_bComplete);
    EXPECT_TRUE(prop.m_Uuid.IsNull());
    EXPECT_TRUE(prop.m_Name.empty());
    EXPECT_TRUE(prop.m_Icon.IsEmpty());
    EXPECT_TRUE(prop.m_Crc.IsNull());
    EXPECT_TRUE(prop.m_mapFileTypes.empty());
    EXPECT_TRUE(prop.m_vecPaths.empty());
    EXPECT_TRUE(prop.m_vecKeywords.empty());
    EXPECT_TRUE(prop.m_vecReferences.empty());
    EXPECT_EQ(prop.m_Users.size(), 0u);
    EXPECT_TRUE(prop.m_vecUnits.empty());
    EXPECT_TRUE(prop.m_mapTypeStatistics.empty());
}

} // namespace
