/*
 * Checks the job that fetches stored icons from an archive and posts them in batches to a window.
 * The first test looks only at how the constructor packs the requests and at the clone; the
 * fixture's tests write an archive of 46 files to disk, run the job through a test owner and sort
 * the received messages into batches. A run ends with a finished message, also when no icon was
 * sent.
 */
#include "base/abstractdata/VJobArchiveGetIcon.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/ObjectIconBitmap.h"
#include "base/abstractdata/UUIDAndBitmap.h"
#include "base/abstractdata/VJobMessageArchiveGotIcon.h"
#include "base/abstractdata/VJobUserData.h"
#include "support/ArchiveJobs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

const std::vector<SRequestedIcon>& Requests()
{
    static const std::vector<SRequestedIcon> s_requests = {
        {CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89"), 7, false},
        {CUUID("59DEE533-C6FB-4837-9841B0BF403E0C89"), 0xFFFF, true},
        {CUUID("69DEE533-C6FB-4837-9841B0BF403E0C89"), 1, true},
    };
    return s_requests;
}

TEST(VJobArchiveGetIcon, OneUuidAndTypeWordPerRequestInOrder)
{
    const SFilePathParts archive(L"/data", L"pack.kza", true);
    CVJobArchiveGetIcon job(Requests(), archive, nullptr, nullptr);
    EXPECT_EQ(job.m_uiJobType, 19u);
    EXPECT_EQ(job.m_Archive.GetFullPath(), L"/data/pack.kza");
    ASSERT_EQ(job.m_vecUuids.size(), 3u);
    // The type fills the low 16 bits and the link flag is bit 16: 7 without the flag stays 7,
    // 0xFFFF with it becomes 0x1FFFF, and 1 with it becomes 0x10001.
    const std::vector<std::uint32_t> words = {7u, 0x1FFFFu, 0x10001u};
    EXPECT_EQ(job.m_vecTypeWords, words);
    for (std::size_t i = 0; i < Requests().size(); ++i)
        EXPECT_EQ(job.m_vecUuids[i], Requests()[i].uuid);

    std::unique_ptr<CVJob> clone(job.Clone());
    auto* copy = dynamic_cast<CVJobArchiveGetIcon*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_vecUuids, job.m_vecUuids);
    EXPECT_EQ(copy->m_vecTypeWords, job.m_vecTypeWords);
    EXPECT_EQ(copy->m_Archive.GetFullPath(), job.m_Archive.GetFullPath());
}

// Files with a stored 2 x 1 icon of colour index n, of the types asked for; one without.
class VJobArchiveGetIconTest : public ::testing::Test
{
protected:
    static CUUID FileUuid(int n)
    {
        char text[40];
        // The number goes into the first group only, so n = 44 gives 1000002C. The text has 35
        // characters and fits the buffer with its terminator.
        std::snprintf(text, sizeof text, "%08X-0000-0000-0000000000000001", 0x10000000 + n);
        return CUUID(text);
    }

    void SetUp() override
    {
        kez::test::ArchiveContent content;
        for (int n = 0; n < 45; ++n) {
            // Requests(int) picks the types by the same rule; change both together, or the job is
            // asked for types the files do not have.
            const std::uint16_t type = n == 0 ? 49 : n == 1 ? 256 : 5;
            auto file = kez::test::FileRecord(FileUuid(n), type, "f.png", 1, CUUID());
            // Two pixels of three bytes each, in the order red, green, blue. File 0 therefore
            // starts with 0xFF000203, and the second pixel is 0xFF040506 in each file.
            file.icon = {2, 1, 24, {static_cast<std::uint8_t>(n), 2, 3, 4, 5, 6}};
            content.model.files.push_back(file);
        }
        content.model.files.push_back(kez::test::FileRecord(m_noIcon, 49, "plain.png", 1, CUUID()));
        m_path = (kez::test::TestEnvironment::MakeTempDir("icons") / "icons.kza").string();
        ASSERT_TRUE(content.Write(m_path));
    }

    // The icons posted, batch by batch; the finished message comes last.
    std::vector<std::vector<SUUIDAndBitmap*>> Run(const std::vector<SRequestedIcon>& requests, bool load = true,
                                                  int stopAfter = -1)
    {
        kez::test::TestArchiveHandle handle(m_path);
        if (load) {
            EXPECT_TRUE(handle.LoadToLevel(3, false));
        }
        kez::test::TestJobOwner owner(&handle);
        // The default of -1 lets the job run to its end; 0 stops it at its first question.
        owner.m_stopAfter = stopAfter;
        CVJobArchiveGetIcon job(requests, SFilePathParts(L"/data", L"icons.kza", true), m_receiver.Hwnd(), nullptr);
        owner.Run(&job);
        EXPECT_FALSE(handle.GetArchive().IsOpen());
        // Kept in the member because the returned batches hold raw pointers taken from these
        // messages. Use a result before the next Run, which replaces them.
        m_messages = m_receiver.Take();
        std::vector<std::vector<SUUIDAndBitmap*>> batches;
        EXPECT_FALSE(m_messages.empty());
        for (std::size_t index = 0; index < m_messages.size(); ++index) {
            EXPECT_EQ(m_messages[index]->m_uiJobType, 19u);
            // Only the last message may be the finished one, of type 0; it adds no batch.
            if (index + 1 == m_messages.size()) {
                EXPECT_EQ(m_messages[index]->m_uiMessageType, 0u);
                break;
            }
            auto* icons = dynamic_cast<CVJobMessageArchiveGotIcon*>(m_messages[index].get());
            EXPECT_NE(icons, nullptr);
            if (icons != nullptr)
                batches.push_back(icons->m_vecIcons);
        }
        return batches;
    }

    static std::vector<SRequestedIcon> Requests(int count)
    {
        std::vector<SRequestedIcon> requests;
        for (int n = 0; n < count; ++n)
            requests.push_back({FileUuid(n), static_cast<std::uint16_t>(n == 0 ? 49 : n == 1 ? 256 : 5), n == 0});
        return requests;
    }

    static std::size_t Count(const std::vector<std::vector<SUUIDAndBitmap*>>& batches)
    {
        std::size_t count = 0;
        for (const auto& batch : batches)
            count += batch.size();
        return count;
    }

    CUUID m_noIcon{"AAAAAAAA-0000-0000-0000000000000002"};
    std::string m_path;
    kez::test::JobReceiver m_receiver;
    std::vector<std::unique_ptr<CVJobMessage>> m_messages;
};

TEST_F(VJobArchiveGetIconTest, IconsComeTwentyToAMessage)
{
    struct Case
    {
        int requested;
        std::vector<std::size_t> batches;
    };
    // A batch is posted when it has 20 icons and the rest at the end: 45 gives 20, 20 and 5.
    // Exactly 20 gives no empty batch after it, and no requests give no batch at all.
    for (const Case& c : {Case{45, {20, 20, 5}}, Case{20, {20}}, Case{3, {3}}, Case{0, {}}}) {
        SCOPED_TRACE(c.requested);
        const auto batches = Run(Requests(c.requested));
        std::vector<std::size_t> sizes;
        for (const auto& batch : batches)
            sizes.push_back(batch.size());
        EXPECT_EQ(sizes, c.batches);
        std::size_t n = 0;
        for (const auto& batch : batches)
            for (const SUUIDAndBitmap* icon : batch) {
                // The counter runs on across the batches, so this also checks that the icons keep
                // the order of the requests.
                EXPECT_EQ(icon->m_Uuid, FileUuid(static_cast<int>(n++)));
                EXPECT_EQ(icon->m_pBitmap, nullptr);
                EXPECT_EQ(icon->m_Image.GetWidth(), 64);
            }
    }
}

TEST_F(VJobArchiveGetIconTest, BadgesOfTypeAndLinkOverTheStoredIcon)
{
    std::vector<SRequestedIcon> requests = Requests(2);
    requests.push_back({m_noIcon, 49, false});
    requests.push_back({CUUID("BBBBBBBB-0000-0000-0000000000000003"), 49, false});
    const auto batches = Run(requests);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 2u); // neither the file without an icon nor the missing one

    CVBitmap32 typeBadge;
    CVBitmap32 linkedBadge;
    ASSERT_TRUE(KezAD::LoadBuiltInBadge(259, typeBadge));
    ASSERT_TRUE(KezAD::LoadBuiltInBadge(309, linkedBadge));
    const CVBitmap32& linked = batches[0][0]->m_Image;
    EXPECT_EQ(linked.GetPixel(0, 0), 0xFF000203u); // the stored icon's first pixel: red 0
    // The type badge starts at (48, 48) and the link badge at (0, 48), so pixel (4, 4) of each is
    // found at (52, 52) and (4, 52).
    EXPECT_EQ(linked.GetPixel(48 + 4, 48 + 4), typeBadge.GetPixel(4, 4));
    EXPECT_EQ(linked.GetPixel(4, 48 + 4), linkedBadge.GetPixel(4, 4));
    const CVBitmap32& plain = batches[0][1]->m_Image;
    EXPECT_EQ(plain.GetPixel(1, 0), 0xFF040506u);
    // File 1 was asked for without the link flag and its type brings no badge, so both places stay
    // opaque black.
    EXPECT_EQ(plain.GetPixel(48 + 4, 48 + 4), 0xFF000000u);
    EXPECT_EQ(plain.GetPixel(4, 48 + 4), 0xFF000000u);
}

TEST_F(VJobArchiveGetIconTest, NothingComesFromAnArchiveNotLoadedOrAStoppedJob)
{
    EXPECT_TRUE(Run(Requests(5), false).empty());
    // Asked first, then once per file and once per send: the stop comes after two files.
    EXPECT_TRUE(Run(Requests(5), true, 0).empty());
    // The two icons made before the stop do not fill a batch, and a stopped job does not post the
    // part it has.
    EXPECT_EQ(Count(Run(Requests(5), true, 3)), 0u);

    kez::test::TestArchiveHandle handle(m_path);
    ASSERT_TRUE(handle.LoadToLevel(3, false));
    kez::test::TestJobOwner owner(&handle);
    CVJobArchiveGetIcon job(Requests(3), SFilePathParts(L"/data", L"icons.kza", true), m_receiver.Hwnd(), nullptr);
    // Leaves three ids but two type words. The job then sends no icon for the pairs that still
    // match either, just the finished message.
    job.m_vecTypeWords.pop_back();
    owner.Run(&job);
    EXPECT_EQ(kez::test::JobReceiver::Types(m_receiver.Take()), std::vector<std::uint32_t>{0});
}

} // namespace
