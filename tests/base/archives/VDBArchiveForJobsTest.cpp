#include "ArchiveJobTestSupport.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/VDBArchiveForJobs.h"
#include "base/platform/kezarchive/KzaTestModel.h"
#include "support/FakeClock.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::CArchiveMessageWindow;
using kez::test::CVJobArchiveHeld;

// A job thread's side without a thread: the test sets the running job and whether it is to
// stop.
class CTestOwner : public CVThreadJobsBase
{
public:
    UINT GetMessageId() const override { return KezAD::GetArchiveJobMessage(); }
    bool ShouldStopJob() override { return m_bStop; }
    CVJobArchive* GetCurrentJob() const override { return m_pJob; }
    IArchiveJobHandle* GetArchiveHandle() const override { return nullptr; }

    bool m_bStop = false;
    CVJobArchive* m_pJob = nullptr;
};

constexpr std::uint32_t kJobType = 42;

class VDBArchiveForJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kez::test::WriteTestArchive(Path()));
        m_owner.m_pJob = &m_job;
        m_handle.SetFileName(Path());
        m_handle.SetJobThread(&m_owner);
    }

    std::string Path(const char* name = "a.kza") const { return (m_dir / name).string(); }

    // The types received since the last call, without the library's progress (type 5).
    std::vector<std::uint32_t> Types()
    {
        std::vector<std::uint32_t> types;
        for (const auto& r : Received())
            types.push_back(r.messageType);
        return types;
    }
    std::vector<kez::test::SReceived> Received()
    {
        std::vector<kez::test::SReceived> received;
        for (const auto& r : m_window.Deliver())
            if (r.messageType != 5)
                received.push_back(r);
        m_window.Forget();
        return received;
    }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("jobhandle");
    CArchiveMessageWindow m_window;
    CVJobArchiveHeld m_job{
        kez::test::PartsOf(m_dir / "a.kza"), kJobType, m_window.Handle(), nullptr, false, "job", nullptr, nullptr};
    CTestOwner m_owner;
    CVDBArchiveForJobs m_handle;
};

TEST_F(VDBArchiveForJobsTest, LoadToLevelLoadsAndReportsAsTheLevelAsks)
{
    {
        std::FILE* other = std::fopen(Path("other.kza").c_str(), "w");
        ASSERT_NE(other, nullptr);
        std::fputs("not an archive", other);
        std::fclose(other);
    }
    struct Case
    {
        const char* what;
        std::string file;
        int level;
        bool stop;
        bool heldByWriter;
        bool loads;
        std::vector<std::uint32_t> types;
        std::uint32_t result; // of the load-finished message
    };
    const std::vector<Case> cases = {
        {"header", Path(), 1, false, false, true, {}, 0},
        {"tables", Path(), 2, false, false, true, {}, 0},
        {"content", Path(), 3, false, false, true, {4, 6}, 0},
        {"no such level", Path(), 4, false, false, false, {}, 0},
        {"level 0", Path(), 0, false, false, false, {}, 0},
        {"no file name", "", 1, false, false, false, {}, 0},
        {"missing, header", Path("missing.kza"), 1, false, false, false, {6}, 4},
        {"missing, content", Path("missing.kza"), 3, false, false, false, {4, 6}, 4},
        {"held by a writer", Path(), 1, false, true, false, {6}, 3},
        {"held by a writer, content", Path(), 3, false, true, false, {4, 6}, 3},
        {"not an archive", Path("other.kza"), 2, false, false, false, {6}, 1},
        {"the job is to stop", Path(), 2, true, false, false, {6}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBArchive writer;
        if (c.heldByWriter) {
            ASSERT_TRUE(writer.Open(Path().c_str(), 0x10000C02)) << writer.GetLastErrorStr();
        }
        CVDBArchiveForJobs handle;
        handle.SetFileName(c.file);
        handle.SetJobThread(&m_owner);
        m_owner.m_bStop = c.stop;
        EXPECT_EQ(handle.LoadToLevel(c.level, false), c.loads);
        EXPECT_EQ(handle.GetLoadLevel(), c.loads ? c.level : 0);
        EXPECT_EQ(handle.GetFileName(), c.file);
        EXPECT_EQ(handle.IsOpen(), false);
        const auto received = Received();
        std::vector<std::uint32_t> types;
        for (const auto& r : received)
            types.push_back(r.messageType);
        EXPECT_EQ(types, c.types);
        for (const auto& r : received) {
            EXPECT_EQ(r.jobType, kJobType);
            EXPECT_EQ(r.archiveName, L"a");
        }
        if (!received.empty() && received.back().messageType == 6) {
            EXPECT_EQ(received.back().result, c.result);
            // A failed load carries the library's reason.
            EXPECT_EQ(received.back().error.empty(), c.loads);
        }
    }
}

TEST_F(VDBArchiveForJobsTest, ALoadedLevelIsKeptUntilForced)
{
    ASSERT_TRUE(m_handle.LoadToLevel(3, false));
    EXPECT_EQ(Types(), (std::vector<std::uint32_t>{4, 6}));

    // The level is reached: nothing is read, so a vanished file does not matter.
    fs::rename(Path(), Path("moved.kza"));
    EXPECT_TRUE(m_handle.LoadToLevel(2, false));
    EXPECT_EQ(m_handle.GetLoadLevel(), 3);
    EXPECT_TRUE(Types().empty());

    fs::rename(Path("moved.kza"), Path());
    EXPECT_TRUE(m_handle.LoadToLevel(2, true));
    EXPECT_EQ(m_handle.GetLoadLevel(), 2);
    EXPECT_TRUE(Types().empty());

    EXPECT_TRUE(m_handle.Unload());
    EXPECT_EQ(m_handle.GetLoadLevel(), 0);
    EXPECT_EQ(m_handle.GetFileName(), Path());
    EXPECT_FALSE(m_handle.IsLoaded());
}

TEST_F(VDBArchiveForJobsTest, AFullLoadWritesTheMissingQuickInfo)
{
    kez::test::kza::ArchiveModel model = kez::test::kza::FullModel();
    ASSERT_TRUE(kez::test::kza::WriteNew(Path(), model, {}, false));
    {
        CVDBArchive plain;
        ASSERT_TRUE(plain.Load(Path().c_str(), 0x10000200));
        ASSERT_FALSE(plain.HasQuickInfo());
    }
    ASSERT_TRUE(m_handle.LoadToLevel(2, false));
    {
        CVDBArchive plain;
        ASSERT_TRUE(plain.Load(Path().c_str(), 0x10000200));
        EXPECT_FALSE(plain.HasQuickInfo());
    }
    ASSERT_TRUE(m_handle.LoadToLevel(3, false));
    CVDBArchive reread;
    ASSERT_TRUE(reread.Load(Path().c_str(), 0x10000200));
    EXPECT_TRUE(reread.HasQuickInfo());
    EXPECT_EQ(Types(), (std::vector<std::uint32_t>{4, 6}));
}

TEST_F(VDBArchiveForJobsTest, WithoutAJobThreadNothingIsPosted)
{
    m_handle.SetJobThread(nullptr);
    EXPECT_TRUE(m_handle.LoadToLevel(3, false));
    m_handle.SetFileName(Path("missing.kza"));
    EXPECT_FALSE(m_handle.LoadToLevel(1, true));
    EXPECT_TRUE(m_handle.OnNotify(nullptr, 1));
    m_handle.PostLoadAllFinished(true, false, false, false);
    EXPECT_TRUE(Types().empty());

    // A thread between jobs has no job to post with.
    m_handle.SetJobThread(&m_owner);
    m_owner.m_pJob = nullptr;
    EXPECT_FALSE(m_handle.LoadToLevel(3, true));
    EXPECT_TRUE(Types().empty());
}

TEST_F(VDBArchiveForJobsTest, PostLoadAllFinishedNamesTheFirstReason)
{
    struct Case
    {
        bool loaded, inUse, notFound, cancelled;
        std::uint32_t result;
    };
    const Case cases[] = {
        {true, true, true, true, 0},    {false, true, true, true, 3},    {false, false, true, true, 4},
        {false, false, false, true, 2}, {false, false, false, false, 1},
    };
    for (const Case& c : cases) {
        m_handle.PostLoadAllFinished(c.loaded, c.inUse, c.notFound, c.cancelled);
        const auto received = m_window.Deliver();
        m_window.Forget();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].messageType, 6u);
        EXPECT_EQ(received[0].result, c.result);
    }
}

TEST_F(VDBArchiveForJobsTest, ProgressIsPostedAtMostOnceASecond)
{
    kez::test::FakeClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
    CVDBArchive names;
    ASSERT_TRUE(names.Load(Path().c_str(), 0x10003C00));
    CAFileNameBase* entry = names.GetContent().front()->GetPathNameEntry(0);
    ASSERT_NE(entry, nullptr);

    EXPECT_TRUE(m_handle.OnNotify(entry, 0x4000000));
    EXPECT_TRUE(m_handle.OnNotify(entry, 0x2000000));
    clock.Advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(m_handle.OnNotify(entry, 0x2000000));
    clock.Advance(std::chrono::seconds(1));
    EXPECT_TRUE(m_handle.OnNotify(entry, 0x1000000));

    const auto received = m_window.Deliver();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].messageType, 5u);
    EXPECT_EQ(received[0].flags, 0x4000000u);
    EXPECT_EQ(received[0].entryName, entry->Name());
    EXPECT_EQ(received[1].flags, 0x1000000u);

    // A job to stop aborts the library's work and hears nothing more.
    m_window.Forget();
    clock.Advance(std::chrono::seconds(5));
    m_owner.m_bStop = true;
    EXPECT_FALSE(m_handle.OnNotify(entry, 0x1000000));
    EXPECT_TRUE(Types().empty());
}

TEST_F(VDBArchiveForJobsTest, ReOpenArchiveOpensForAChange)
{
    EXPECT_TRUE(m_handle.ReOpenArchive(0x10000C02));
    EXPECT_TRUE(m_handle.IsOpen());
    CVDBArchive reader;
    EXPECT_FALSE(reader.Load(Path().c_str(), 0x10000200));
    EXPECT_EQ(reader.GetLastError(), 13);
    EXPECT_TRUE(m_handle.ReOpenArchive(0x10000C02));
    EXPECT_TRUE(m_handle.CloseFile());
    EXPECT_TRUE(reader.Load(Path().c_str(), 0x10000200));

    CVDBArchiveForJobs unnamed;
    EXPECT_FALSE(unnamed.ReOpenArchive(0x10000C02));
    m_handle.SetFileName(Path("missing.kza"));
    m_handle.Unload();
    EXPECT_FALSE(m_handle.ReOpenArchive(0x10000C02));
}

// Another console process writing the archive: the load is answered "in use" and reads
// nothing of it; once that process has let go, the same handle loads.
TEST_F(VDBArchiveForJobsTest, AnotherProcessWritingTheArchiveGivesInUse)
{
    const std::string path = Path();
    kez::test::SteppedChild child(2, [path](int round) -> char {
        static CVDBArchive writer;
        if (round == 0)
            return writer.Open(path.c_str(), 0x10000C02) ? 'w' : 'e';
        writer.Close(true);
        return 'x';
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Ask(), 'w');
    EXPECT_FALSE(m_handle.LoadToLevel(3, false));
    EXPECT_EQ(m_handle.GetLoadLevel(), 0);
    auto received = Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().messageType, 6u);
    EXPECT_EQ(received.back().result, 3u);
    EXPECT_EQ(m_handle.GetNumberEntries(), 0u);

    ASSERT_EQ(child.Ask(), 'x');
    EXPECT_TRUE(child.Finish());
    EXPECT_TRUE(m_handle.LoadToLevel(3, false));
    EXPECT_EQ(m_handle.GetLoadLevel(), 3);
    received = Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().result, 0u);
}

} // namespace
