#include "base/platform/kezarchive/KzaFile.h"

#include "base/platform/kezarchive/KzaTestModel.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kez::test::kza;
using kez::test::SteppedChild;
namespace fs = std::filesystem;

class KzaLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model = FullModel();
        ASSERT_TRUE(WriteNew(Path(), m_model));
    }

    std::string Path() const { return (m_dir / "a.kza").string(); }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("kza-lock");
    ArchiveModel m_model;
};

TEST_F(KzaLockTest, WritersAreExclusiveAndReadersShared)
{
    using Access = KzaFile::Access;
    struct Case
    {
        Access first;
        Access second;
        bool opens;
        int probe;
    };
    const Case cases[] = {
        {Access::Read, Access::Read, true, kOk},
        {Access::Read, Access::Write, false, kOk},
        {Access::Write, Access::Read, false, kInUse},
        {Access::Write, Access::Write, false, kInUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.first) << " then " << int(c.second));
        KzaFile first;
        ASSERT_TRUE(first.Open(Path(), c.first));
        KzaFile second;
        EXPECT_EQ(second.Open(Path(), c.second), c.opens);
        if (!c.opens) {
            EXPECT_EQ(second.GetLastError(), kInUse);
        }
        EXPECT_EQ(KzaFile::Probe(Path()), c.probe);
        KzaWriter writer;
        EXPECT_FALSE(writer.BeginNew(Path(), {}));
        EXPECT_EQ(writer.GetLastError(), kInUse);
        first.Close();
        second.Close();
        EXPECT_TRUE(second.Open(Path(), c.second));
    }
}

TEST_F(KzaLockTest, AWriterInAnotherProcessKeepsOthersOutAcrossItsCommit)
{
    SteppedChild child(3, [this](int round) -> char {
        static KzaFile file;
        static ArchiveModel model;
        switch (round) {
        case 0:
            return file.Open(Path(), KzaFile::Access::Write) && file.ReadModel(model, true) ? 'w' : 'e';
        case 1: {
            KzaWriter writer;
            model.info.comment = "changed by the first writer";
            return writer.BeginChange(file) && writer.Commit(model, true) ? 'c' : 'e';
        }
        default:
            file.Close();
            return 'x';
        }
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Ask(), 'w');
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before the commit" : "after the commit");
        KzaFile other;
        EXPECT_FALSE(other.Open(Path(), KzaFile::Access::Write));
        EXPECT_EQ(other.GetLastError(), kInUse);
        EXPECT_FALSE(other.Open(Path(), KzaFile::Access::Read));
        EXPECT_EQ(other.GetLastError(), kInUse);
        EXPECT_EQ(KzaFile::Probe(Path()), kInUse);
        if (round == 0) {
            ASSERT_EQ(child.Ask(), 'c');
        }
    }
    ASSERT_EQ(child.Ask(), 'x');
    EXPECT_TRUE(child.Finish());

    // The writer that waited sees the change made meanwhile.
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write)) << file.GetLastErrorText();
    ArchiveModel model;
    ASSERT_TRUE(file.ReadModel(model, true));
    EXPECT_EQ(model.info.comment, "changed by the first writer");
}

TEST_F(KzaLockTest, AReaderInAnotherProcessKeepsWritersOutOnly)
{
    SteppedChild child(2, [this](int round) -> char {
        static KzaFile file;
        if (round == 0)
            return file.Open(Path(), KzaFile::Access::Read) ? 'r' : 'e';
        file.Close();
        return 'x';
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Ask(), 'r');
    KzaFile writer;
    EXPECT_FALSE(writer.Open(Path(), KzaFile::Access::Write));
    EXPECT_EQ(writer.GetLastError(), kInUse);
    KzaFile reader;
    EXPECT_TRUE(reader.Open(Path(), KzaFile::Access::Read));
    EXPECT_EQ(KzaFile::Probe(Path()), kOk);
    reader.Close();
    ASSERT_EQ(child.Ask(), 'x');
    EXPECT_TRUE(child.Finish());
    EXPECT_TRUE(writer.Open(Path(), KzaFile::Access::Write));
}

// Runs change in a child process that reports through a pipe when its new file is complete
// and is killed there, before the rename.
void KillBeforeRename(const std::function<bool(KzaWriter&)>& change)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(report[0]);
        ::alarm(60);
        KzaWriter writer;
        writer.SetBeforeRename([&report] {
            const char ready = 'r';
            if (::write(report[1], &ready, 1) != 1)
                ::_exit(3);
            for (;;)
                ::pause();
        });
        change(writer);
        ::_exit(2); // the rename was reached
    }
    ::close(report[1]);
    char ready = 0;
    EXPECT_EQ(::read(report[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'r');
    ::kill(pid, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    ::close(report[0]);
}

TEST_F(KzaLockTest, AProcessKilledBeforeTheRenameLeavesTheOldArchiveWhole)
{
    const std::string before = Dump(m_model);
    KillBeforeRename([this](KzaWriter& writer) {
        KzaFile file;
        ArchiveModel model;
        if (!file.Open(Path(), KzaFile::Access::Write) || !file.ReadModel(model, true))
            return false;
        model.files.erase(model.files.begin());
        return writer.BeginChange(file) && writer.Commit(model, true);
    });
    KillBeforeRename([this](KzaWriter& writer) {
        ArchiveModel model;
        return writer.BeginNew(Path(), {}) && writer.Commit(model, false);
    });

    int leftOver = 0; // the complete new files of the killed writers
    for (const auto& entry : fs::directory_iterator(m_dir))
        if (entry.path().filename().string().rfind("a.kza.", 0) == 0 && entry.path().extension() != ".lock")
            ++leftOver;
    EXPECT_EQ(leftOver, 2);
    EXPECT_EQ(KzaFile::Probe(Path()), kOk);
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write)) << file.GetLastErrorText();
    ArchiveModel model;
    ASSERT_TRUE(file.ReadModel(model, false));
    EXPECT_EQ(Dump(model), before);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadUnit(file, model.files[0].units[0], bytes));
    EXPECT_EQ(bytes, Compressible(150000));

    // The next change goes through beside the files the killed writers left.
    KzaWriter writer;
    model.info.comment = "after the crash";
    ASSERT_TRUE(writer.BeginChange(file));
    ASSERT_TRUE(writer.Commit(model, true));
    ASSERT_TRUE(file.ReadModel(model, true));
    EXPECT_EQ(model.info.comment, "after the crash");
}

TEST_F(KzaLockTest, AKilledFirstSaveLeavesNoArchive)
{
    const std::string path = (m_dir / "new.kza").string();
    KillBeforeRename([&path](KzaWriter& writer) {
        ArchiveModel model = FullModel();
        return writer.BeginNew(path, {}) && writer.Commit(model, false);
    });
    EXPECT_EQ(KzaFile::Probe(path), kNotFound);
}

} // namespace
