// The demo's data and `qzserver check`: a demo server holds the content it declares, and the check
// calls it sound; each damage the engine's rows can hold is reported by the check, by the path of
// the object it hurts; the second demo shares names with the first and differs in others.

#include "base/platform/engineapi/BytesUnit.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/ServerDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kez::roads {
namespace {

class CheckRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    RoadWorld world;
};

TEST_P(CheckRoadTest, ADemoHoldsTheContentItDeclaresAndIsSound)
{
    SRoadServer demo;
    std::string problem;
    ASSERT_TRUE(world.MakeDemo("Demo", false, GetParam(), demo, problem)) << problem;
    RoadSession session;
    ASSERT_TRUE(world.Open(session, demo, problem)) << problem;
    RoadTree tree;
    ASSERT_TRUE(Snapshot(session, "/", tree, problem)) << problem;
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    for (const auto& [path, object] : tree) {
        if (!engine::ObjectRecord::IsContainerType(object.type)) {
            ++files;
            bytes += object.contentBytes;
        }
    }
    EXPECT_GT(files, 100u);
    // Small: the demo is made at the first start and by every road.
    EXPECT_LT(bytes, 64u << 20);
    const std::vector<std::string> without = FilesWithoutTheirContent(tree);
    EXPECT_TRUE(without.empty()) << without.size() << " files without their content:\n" << Lines(without);
    const SToolRun check = world.Check(demo);
    EXPECT_TRUE(check.Ok()) << check.Text();
    EXPECT_NE(check.out.find("is sound"), std::string::npos) << check.Text();
}

TEST_P(CheckRoadTest, TheSecondDemoSharesNamesWithTheFirstAndDiffersInOthers)
{
    SRoadServer first;
    SRoadServer second;
    std::string problem;
    ASSERT_TRUE(world.MakeDemo("Demo", false, EWhere::embedded, first, problem)) << problem;
    ASSERT_TRUE(world.MakeDemo("Demo2", true, GetParam(), second, problem)) << problem;
    RoadSession a;
    RoadSession b;
    ASSERT_TRUE(world.Open(a, first, problem)) << problem;
    ASSERT_TRUE(world.Open(b, second, problem)) << problem;
    RoadTree one;
    RoadTree two;
    ASSERT_TRUE(Snapshot(a, "/", one, problem)) << problem;
    ASSERT_TRUE(Snapshot(b, "/", two, problem)) << problem;
    std::size_t sharedFiles = 0;
    std::size_t sharedWithOtherContent = 0;
    std::size_t onlyFirst = 0;
    for (const auto& [path, object] : one) {
        if (engine::ObjectRecord::IsContainerType(object.type))
            continue;
        const auto found = two.find(path);
        if (found == two.end()) {
            ++onlyFirst;
            continue;
        }
        ++sharedFiles;
        if (found->second.content != object.content)
            ++sharedWithOtherContent;
    }
    const std::size_t onlySecond = static_cast<std::size_t>(
        std::count_if(two.begin(), two.end(), [&](const auto& entry) { return !one.contains(entry.first); }));
    EXPECT_GT(sharedFiles, 0u);
    EXPECT_GT(sharedWithOtherContent, 0u);
    EXPECT_GT(onlyFirst, 0u);
    EXPECT_GT(onlySecond, 0u);
    const std::vector<std::string> without = FilesWithoutTheirContent(two);
    EXPECT_TRUE(without.empty()) << Lines(without);
    const SToolRun check = world.Check(second);
    EXPECT_TRUE(check.Ok()) << check.Text();
}

// Each damage on a file of a demo (a folder for the one that needs a container) is found by the
// check, which names the object, and a file whose content is hurt by its path.
TEST_P(CheckRoadTest, EachDamageIsReportedWithTheObjectItHurts)
{
    if (GetParam() == EWhere::served)
        GTEST_SKIP() << "the damages write the database of the console's own naming root";
    SRoadServer demo;
    std::string problem;
    ASSERT_TRUE(world.MakeDemo("Demo", false, GetParam(), demo, problem)) << problem;
    for (const kez::test::SServerDamageInfo& info : kez::test::ServerDamage::Table()) {
        SCOPED_TRACE(info.name);
        const std::string copy = "Damaged" + std::to_string(static_cast<int>(info.damage));
        ASSERT_TRUE(kez::test::TestServerRoot::CopyServer("Demo", copy, problem)) << problem;
        SRoadServer damaged = demo;
        damaged.server = copy;
        RoadSession session;
        ASSERT_TRUE(world.Open(session, damaged, problem)) << problem;
        const bool container = info.damage == kez::test::EServerDamage::containerAmongFiles;
        const std::string folderPath = "/Northwind Trailer/Fonts";
        const std::string targetPath = container ? "/Northwind Trailer/Audio" : folderPath;
        CVDBConstants::DBERROR error;
        CUUID folder;
        CUUID project;
        bool found = false;
        ASSERT_TRUE(session.Engine().ResolvePath(session.Id(), folderPath, 3, folder, found, error) && found);
        ASSERT_TRUE(session.Engine().ResolvePath(session.Id(), "/Northwind Trailer", 3, project, found, error) &&
                    found);
        CUUID target;
        std::string targetName;
        if (container) {
            ASSERT_TRUE(session.Engine().ResolvePath(session.Id(), targetPath, 3, target, found, error) && found);
        } else {
            engine::EnumTreeQuery query;
            query.parent = folder;
            query.selector = engine::EnumTreeQuery::kFiles;
            int count = 0;
            ASSERT_TRUE(session.Engine().EnumTree(
                session.Id(), query,
                [&](const engine::ObjectRecord& object) {
                    target = object.uuid;
                    targetName = object.linkName;
                    return false;
                },
                count, error));
            ASSERT_FALSE(target.IsNull());
            // The same bytes once more, so that an earlier content matches what the file declares:
            // the one a restore takes back.
            auto bytes = std::make_shared<std::vector<std::uint8_t>>();
            ASSERT_TRUE(session.Engine().ReadContent(
                session.Id(), target,
                [&](const void* data, std::size_t size) {
                    bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data),
                                  static_cast<const std::uint8_t*>(data) + size);
                    return true;
                },
                error))
                << error.GetText();
            ASSERT_TRUE(session.Engine().WriteContent(session.Id(), target, engine::MakeBytesReader(bytes), error))
                << error.GetText();
        }
        session.Close();
        kez::test::ServerDamage damage(copy);
        ASSERT_TRUE(damage.Apply(info.damage, target, container ? project : folder)) << damage.Failure();
        const SToolRun check = world.Check(damaged);
        EXPECT_FALSE(check.Ok()) << check.Text();
        EXPECT_NE(check.out.find(info.fault), std::string::npos) << check.Text();
        // A fault of content names the file by its path; every fault names the object.
        using kez::test::EServerDamage;
        const bool content = info.damage == EServerDamage::contentMissing ||
                             info.damage == EServerDamage::checksumDiffersFromContent ||
                             info.damage == EServerDamage::contentRemoved;
        const std::string path = container ? targetPath : folderPath + "/" + targetName;
        EXPECT_NE(check.out.find(content ? path : target.ToString()), std::string::npos)
            << "no line names " << (content ? path : target.ToString()) << "\n"
            << check.Text();
        // What the engine's restore mends, the check no longer finds.
        if (!info.restoreRepairs)
            continue;
        ASSERT_TRUE(world.Open(session, damaged, problem)) << problem;
        EXPECT_TRUE(session.Engine().RestoreFile(session.Id(), target, error)) << error.GetText();
        session.Close();
        const SToolRun again = world.Check(damaged);
        EXPECT_TRUE(again.Ok()) << again.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, CheckRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
