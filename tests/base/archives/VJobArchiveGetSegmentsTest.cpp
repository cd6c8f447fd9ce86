#include "support/ArchiveJobs.h"

#include "base/abstractdata/VJobMessageArchiveGotProperties.h"
#include "base/abstractdata/VJobMessageArchiveGotSegments.h"
#include "base/archives/VJobArchiveGetSegments.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::test;

const CUUID kFolder("A0000000-0000-0000-0000000000000001");
const CUUID kPicture("E0000000-0000-0000-0000000000000002");
const CUUID kReferrer("F0000000-0000-0000-0000000000000003");
const CUUID kGone("F1000000-0000-0000-0000000000000004");
const CUUID kMissing("99999999-0000-0000-0000000000000005");

class VJobArchiveGetSegmentsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_path = (TestEnvironment::MakeTempDir("segments") / "layout.kza").string(); }

    void Write(bool withMissing)
    {
        ArchiveContent content;
        auto& model = content.model;
        model.info.hasComment = true;
        model.info.comment = "about";
        model.users = {{2, "alice", 0}};
        model.keywords = {{1, "red", 0}, {2, "", 0}};
        model.paths = {FolderRecord(kFolder, 1, "Pictures", CUUID())};
        auto picture = FileRecord(kPicture, 49, "p.png", 3, kFolder);
        picture.units = {UnitRecord(1, "image", false)};
        content.units[{kPicture, 0}] = {1, 2, 3};
        auto referrer = FileRecord(kReferrer, 5, "r.txt", 1, kFolder);
        if (withMissing)
            referrer.references = {{kMissing, CCRC64(), 49, "m.png", 0, CUUID()}};
        auto gone = FileRecord(kGone, 5, "gone.txt", 1, kFolder);
        gone.units = {UnitRecord(1, "raw", false)};
        content.units[{kGone, 0}] = std::vector<std::uint8_t>(5000, 7);
        model.files = {picture, referrer, gone};
        model.entryPoints = {kFolder};
        model.addonTemplates = {{9, "<t/>", 0}};
        model.info.addonTemplates = true;
        ASSERT_TRUE(content.Write(m_path));
    }

    std::vector<std::unique_ptr<CVJobMessage>> Run(int stopAfter = -1, const std::string& path = {})
    {
        TestArchiveHandle handle(path.empty() ? m_path : path);
        TestJobOwner owner(&handle);
        owner.m_stopAfter = stopAfter;
        CVJobArchiveGetSegments job(SFilePathParts(L"/data", L"layout.kza", true), m_receiver.Hwnd(), nullptr);
        EXPECT_EQ(job.m_uiJobType, 20u);
        EXPECT_FALSE(job.m_bForceReload);
        owner.Run(&job);
        EXPECT_FALSE(handle.GetArchive().IsOpen());
        return m_receiver.Take();
    }

    std::string m_path;
    JobReceiver m_receiver;
};

TEST_F(VJobArchiveGetSegmentsTest, HeaderThenMissingReferencesThenEveryBlock)
{
    Write(true);
    {
        // A removed file leaves free blocks behind.
        CVDBArchive archive;
        ASSERT_TRUE(archive.Open(m_path.c_str(), CVDBArchive::eModeContent | CVDBArchive::eModeWritable));
        ASSERT_TRUE(archive.Remove(kGone.GetGUID()));
        ASSERT_TRUE(archive.Close());
    }
    const auto messages = Run();
    ASSERT_EQ(JobReceiver::Types(messages), (std::vector<std::uint32_t>{2, 11, 21, 0}));

    const auto& properties = static_cast<const CVJobMessageArchiveGotProperties&>(*messages[1]);
    EXPECT_EQ(properties.m_uiEntryPoints, 1u);
    ASSERT_EQ(properties.m_mapMissingReferences.size(), 1u);
    const auto& referrers = properties.m_mapMissingReferences.at(kMissing);
    ASSERT_EQ(referrers.size(), 1u);
    EXPECT_EQ(referrers[0].GetUuid(), kReferrer);
    EXPECT_EQ(referrers[0].GetArchive(), nullptr);

    const auto& segments = static_cast<const CVJobMessageArchiveGotSegments&>(*messages[2]).m_mapSegments;
    std::map<int, int> kinds;
    bool picture = false;
    bool emptyKeyword = false;
    bool unit = false;
    for (const auto& [position, segment] : segments) {
        EXPECT_EQ(position, segment.m_ui64Position);
        EXPECT_NE(segment.m_ui64SizeOnDisk, 0u);
        ++kinds[segment.m_sKind];
        switch (segment.m_sKind) {
        case 0:
        case 2:
            if (segment.m_sKind == 2 && segment.m_uiPresent == 0)
                emptyKeyword = true;
            if (segment.m_sKind == 0) {
                EXPECT_EQ(segment.m_uiPresent, 0u);
            }
            break;
        case 1:
            EXPECT_EQ(segment.m_Name, L"about");
            break;
        case 4:
            if (segment.m_Uuid == kPicture) {
                picture = true;
                EXPECT_EQ(segment.m_uiPresent, 7u);
                EXPECT_EQ(segment.m_Name, L"p.png");
                EXPECT_EQ(segment.m_Detail, L"Image");
            }
            break;
        case 7:
            unit = true;
            EXPECT_EQ(segment.m_uiPresent, 3u);
            EXPECT_EQ(segment.m_Uuid, kPicture);
            EXPECT_EQ(segment.m_Name, L"image");
            break;
        case 10:
            EXPECT_EQ(segment.m_Uuid, CUUID(9));
            EXPECT_EQ(segment.m_Name, L"<t/>");
            break;
        default:
            break;
        }
    }
    EXPECT_TRUE(picture);
    EXPECT_TRUE(emptyKeyword);
    EXPECT_TRUE(unit);
    EXPECT_EQ(kinds[4], 2);
    EXPECT_EQ(kinds[3], 1);
    EXPECT_EQ(kinds[6], 1);
    EXPECT_GE(kinds[0], 1);
}

TEST_F(VJobArchiveGetSegmentsTest, NoMissingReferencesAndTheStopsOnTheWay)
{
    Write(false);
    const auto messages = Run();
    ASSERT_EQ(JobReceiver::Types(messages), (std::vector<std::uint32_t>{2, 11, 21, 0}));
    EXPECT_TRUE(static_cast<const CVJobMessageArchiveGotProperties&>(*messages[1]).m_mapMissingReferences.empty());

    EXPECT_EQ(JobReceiver::Types(Run(1)), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(JobReceiver::Types(Run(2)), (std::vector<std::uint32_t>{2, 0}));
    EXPECT_EQ(JobReceiver::Types(Run(-1, m_path + ".none")), (std::vector<std::uint32_t>{0}));
}

TEST(ArchiveSegment, AFreeBlockHasNoNames)
{
    kez::kza::SegmentInfo info;
    info.position = 800;
    info.sizeOnDisk = 64;
    info.prev = 700;
    info.next = 900;
    const SArchiveSegment segment = CVJobArchiveGetSegments::MakeSegment(CAFreeBlock(info));
    EXPECT_EQ(segment.m_uiPresent, 0u);
    EXPECT_EQ(segment.m_ui64Position, 800u);
    EXPECT_EQ(segment.m_ui64PreviousPosition, 700u);
    EXPECT_EQ(segment.m_ui64NextPosition, 900u);
    EXPECT_EQ(segment.m_ui64SizeOnDisk, 64u);
    EXPECT_EQ(segment.m_sKind, 0);
}

} // namespace
