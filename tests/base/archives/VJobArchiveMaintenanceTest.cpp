/*
 * Checks the jobs that pack an archive and set its comment against a file on disk. Each test
 * starts from an archive with four files, runs jobs through a handle and an owner, and compares
 * the types of the posted messages. The file is then loaded by a separate CVDBArchive, so the
 * outcome is read from disk and not from the job's handle. A writer left open makes these jobs
 * fail, so a test must close its own before a job that should succeed.
 */
#include "support/ArchiveJobs.h"

#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageCommentSet.h"
#include "base/abstractdata/VJobMessageCompressed.h"
#include "base/archives/VJobArchiveCompress.h"
#include "base/archives/VJobArchiveSetComment.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::test;
namespace fs = std::filesystem;

CUUID FileUuid(int n)
{
    return CUUID(static_cast<std::uint32_t>(0x10000000 + n));
}

class VJobArchiveMaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = TestEnvironment::MakeTempDir("maintenance");
        m_path = (m_dir / "store.kza").string();
        ArchiveContent content;
        for (int n = 0; n < 4; ++n) {
            auto file = FileRecord(FileUuid(n), 5, "f.bin", 1, CUUID());
            file.units = {UnitRecord(1, "raw", false)};
            content.model.files.push_back(file);
            std::vector<std::uint8_t> bytes(50000);
            // Keeping bits 13 to 20 of the product gives scattered byte values that are the same
            // in each run.
            for (std::size_t index = 0; index < bytes.size(); ++index)
                bytes[index] = static_cast<std::uint8_t>((index * 2654435761u + n) >> 13);
            content.units[{FileUuid(n), 0}] = bytes;
        }
        ASSERT_TRUE(content.Write(m_path));
    }

    // Removes two files; their space stays in the file until it is packed.
    void RemoveFiles()
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.Open(m_path.c_str(), CVDBArchive::eModeContent | CVDBArchive::eModeWritable));
        ASSERT_TRUE(archive.Remove(FileUuid(1).GetGUID()));
        ASSERT_TRUE(archive.Remove(FileUuid(2).GetGUID()));
        // Releases the archive for the job that follows. A failed ASSERT leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(archive.Close());
    }

    SFilePathParts Parts() const { return SFilePathParts(kez::utils::FromUtf8(m_dir.string()), L"store.kza", true); }

    std::vector<std::unique_ptr<CVJobMessage>> Run(CVJobArchive& job, int stopAfter = -1)
    {
        TestArchiveHandle handle(m_path);
        EXPECT_TRUE(handle.LoadToLevel(3, false));
        return Run(job, handle, stopAfter);
    }

    // The job stays with the caller and is only lent to the owner. Whether it finished, was
    // stopped or was refused, the archive must be closed and the handle still at level 3. Several
    // runs share m_receiver, so the expected lists rely on Take leaving nothing over.
    std::vector<std::unique_ptr<CVJobMessage>> Run(CVJobArchive& job, TestArchiveHandle& handle, int stopAfter = -1)
    {
        TestJobOwner owner(&handle);
        owner.m_stopAfter = stopAfter;
        owner.Run(&job);
        EXPECT_FALSE(handle.GetArchive().IsOpen());
        EXPECT_EQ(handle.GetLoadLevel(), 3);
        return m_receiver.Take();
    }

    fs::path m_dir;
    std::string m_path;
    JobReceiver m_receiver;
};

TEST_F(VJobArchiveMaintenanceTest, CompressShrinksAChangedArchive)
{
    RemoveFiles();
    const auto before = fs::file_size(m_path);
    CVJobArchiveCompress job(Parts(), 40, m_receiver.Hwnd());
    const auto messages = Run(job);
    // Type 2 carries the header, 12 the result of packing, and 0 comes last. The casts below
    // depend on this order, hence the ASSERT.
    ASSERT_EQ(JobReceiver::Types(messages), (std::vector<std::uint32_t>{2, 12, 0}));
    EXPECT_TRUE(static_cast<const CVJobMessageCompressed&>(*messages[1]).m_bPacked);
    EXPECT_EQ(messages[1]->m_uiJobType, 40u);
    const auto& header = static_cast<const CVJobMessageArchiveGotHeader&>(*messages[0]);
    EXPECT_FALSE(header.m_Properties.m_bHasFreeSpace);
    // Two files of 50000 bytes were removed, so about 100000 bytes can go; 90000 leaves some room
    // for other changes in size.
    EXPECT_LT(fs::file_size(m_path), before - 90000);

    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(m_path.c_str(), CVDBArchive::eModeContent));
    EXPECT_EQ(archive.GetFileTable().size(), 2u);
    EXPECT_FALSE(archive.HasFreeSpace());
}

TEST_F(VJobArchiveMaintenanceTest, CommentIsSetAndReadBack)
{
    struct Case
    {
        std::wstring comment;
        std::string stored;
    };
    // The first comment is stored as UTF-8, where U+00E4 becomes the bytes C3 A4. The second is
    // stored as N/A, which the stop test also reads from an archive whose comment was never set.
    for (const Case& c : {Case{L"Sp\u00e4t am Abend", "Sp\xc3\xa4t am Abend"}, Case{L"", "N/A"}}) {
        SCOPED_TRACE(c.stored);
        CVJobArchiveSetComment job(Parts(), 41, m_receiver.Hwnd(), nullptr, c.comment);
        const auto messages = Run(job);
        ASSERT_EQ(JobReceiver::Types(messages), (std::vector<std::uint32_t>{2, 13, 0}));
        EXPECT_TRUE(static_cast<const CVJobMessageCommentSet&>(*messages[1]).m_bSet);
        EXPECT_EQ(static_cast<const CVJobMessageArchiveGotHeader&>(*messages[0]).m_Properties.m_Comment,
                  kez::utils::FromUtf8(c.stored));
        CVDBArchive archive;
        ASSERT_TRUE(archive.Load(m_path.c_str(), CVDBArchive::eModeContent));
        EXPECT_EQ(archive.GetComment(), c.stored);
    }
}

TEST_F(VJobArchiveMaintenanceTest, AStopOrALockPostsNothingAndChangesNothing)
{
    // Gives packing something to remove, so that an unchanged size shows it did not happen.
    RemoveFiles();
    const auto before = fs::file_size(m_path);
    for (const int stopAfter : {0, 1}) {
        SCOPED_TRACE(stopAfter);
        CVJobArchiveCompress compress(Parts(), 40, m_receiver.Hwnd());
        EXPECT_EQ(JobReceiver::Types(Run(compress, stopAfter)), (std::vector<std::uint32_t>{0}));
        CVJobArchiveSetComment comment(Parts(), 41, m_receiver.Hwnd(), nullptr, L"x");
        EXPECT_EQ(JobReceiver::Types(Run(comment, stopAfter)), (std::vector<std::uint32_t>{0}));
    }
    {
        // Another writer holds the archive (the locks are per open file description).
        TestArchiveHandle handle(m_path);
        // This overload of Run does not load the handle, yet expects level 3 afterwards. The
        // writer stays open to the end of the block, so both jobs meet its lock.
        ASSERT_TRUE(handle.LoadToLevel(3, false));
        CVDBArchive writer;
        ASSERT_TRUE(writer.Open(m_path.c_str(), CVDBArchive::eModeContent | CVDBArchive::eModeWritable));
        CVJobArchiveCompress compress(Parts(), 40, m_receiver.Hwnd());
        EXPECT_EQ(JobReceiver::Types(Run(compress, handle)), (std::vector<std::uint32_t>{0}));
        EXPECT_EQ(handle.GetArchive().GetLastError(), CVDBArchive::eErrInUse);
        CVJobArchiveSetComment comment(Parts(), 41, m_receiver.Hwnd(), nullptr, L"x");
        EXPECT_EQ(JobReceiver::Types(Run(comment, handle)), (std::vector<std::uint32_t>{0}));
    }
    EXPECT_EQ(fs::file_size(m_path), before);
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(m_path.c_str(), CVDBArchive::eModeContent));
    EXPECT_EQ(archive.GetComment(), "N/A");
}

TEST_F(VJobArchiveMaintenanceTest, AnArchiveNotLoadedYetIsOpenedForTheChange)
{
    CVJobArchiveSetComment job(Parts(), 41, m_receiver.Hwnd(), nullptr, L"fresh");
    // Not loaded in advance, so the fixture's Run with its check for level 3 is bypassed. The job
    // still posts the full series and changes the file named by Parts.
    TestArchiveHandle handle("");
    TestJobOwner owner(&handle);
    owner.Run(&job);
    EXPECT_EQ(JobReceiver::Types(m_receiver.Take()), (std::vector<std::uint32_t>{2, 13, 0}));
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(m_path.c_str(), CVDBArchive::eModeContent));
    EXPECT_EQ(archive.GetComment(), "fresh");
}

} // namespace
