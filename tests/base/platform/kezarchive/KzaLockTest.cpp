/*
 * Opens, changes and rewrites one archive from several handles and processes to pin down who may
 * hold it at the same time and what a killed writer leaves behind. The fixture writes a full
 * archive. SteppedChild then runs a lambda in another process, one round for each Ask, and a
 * one-letter answer tells how the round went. KillWhenReady and KillBeforeRename fork a child, let
 * its KzaWriter get to a chosen point and end it with SIGKILL. The parent then looks at the folder
 * and the archive with KzaFile, Probe and Beside.
 */
#include "base/platform/kezarchive/KzaFile.h"

#include "base/platform/kezarchive/KzaTestModel.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kez::test::kza;
using kez::test::SteppedChild;
namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so every test starts from its own freshly
// written archive.
class KzaLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // WriteNew fills the positions into m_model, so the member afterwards describes the stored
        // archive and can be compared with a model read back from it.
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
    // The probe column follows the first handle alone: a reader leaves the archive at kOk even
    // where a second Open for writing is refused, while a writer turns it to kInUse.
    const Case cases[] = {
        {Access::Read, Access::Read, true, kOk},
        {Access::Read, Access::Write, false, kOk},
        {Access::Write, Access::Read, false, kInUse},
        {Access::Write, Access::Write, false, kInUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.first) << " then " << int(c.second));
        // Both handles live for one case. The second one is open again when the pass ends, so its
        // destructor has to give up the lock: after the second row it holds write access, and the
        // third row's first Open would fail otherwise.
        KzaFile first;
        ASSERT_TRUE(first.Open(Path(), c.first));
        KzaFile second;
        EXPECT_EQ(second.Open(Path(), c.second), c.opens);
        if (!c.opens) {
            EXPECT_EQ(second.GetLastError(), kInUse);
        }
        EXPECT_EQ(KzaFile::Probe(Path()), c.probe);
        KzaWriter writer;
        // Starting a new archive over the path is refused in all four rows, also where the holders
        // are just readers, since the finished file would take the place of the one they have
        // open.
        EXPECT_FALSE(writer.BeginNew(Path(), {}));
        EXPECT_EQ(writer.GetLastError(), kInUse);
        // After a refused Open, Close is called on the second handle as well. The same object then
        // opens with the access it was denied, which shows that the refusal came from the first
        // handle and did not stick.
        first.Close();
        second.Close();
        EXPECT_TRUE(second.Open(Path(), c.second));
    }
}

TEST_F(KzaLockTest, AWriterInAnotherProcessKeepsOthersOutAcrossItsCommit)
{
    // The statics carry the open file and its model from one round to the next, so the child holds
    // its write lock from round 0 until the Close in round 2. Any failing step answers 'e', which
    // no Ask below accepts.
    SteppedChild child(3, [this](int round) -> char {
        static KzaFile file;
        static ArchiveModel model;
        switch (round) {
        case 0:
            return file.Open(Path(), KzaFile::Access::Write) && file.ReadModel(model, true) ? 'w' : 'e';
        case 1: {
            // The writer ends with this round while the file stays open, so the lock that is
            // checked after the commit is the file's own.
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
    // A commit ends in a rename that puts another file under the path. The second pass checks that
    // the child still keeps others out there, as a lock bound to the replaced file alone would
    // not.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before the commit" : "after the commit");
        KzaFile other;
        EXPECT_FALSE(other.Open(Path(), KzaFile::Access::Write));
        EXPECT_EQ(other.GetLastError(), kInUse);
        EXPECT_FALSE(other.Open(Path(), KzaFile::Access::Read));
        EXPECT_EQ(other.GetLastError(), kInUse);
        EXPECT_EQ(KzaFile::Probe(Path()), kInUse);
        // The child commits between the two passes. With 'w' before the loop and 'x' after it,
        // that uses up its three rounds.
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
    // Round 0 takes the shared access and round 1 gives it back, the static handle keeping it in
    // between.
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
    // Two processes are reading now, and the archive still counts as free to a probe.
    EXPECT_EQ(KzaFile::Probe(Path()), kOk);
    // This process's own reader has to go as well as the child's, or the writer's last Open would
    // still be refused.
    reader.Close();
    ASSERT_EQ(child.Ask(), 'x');
    EXPECT_TRUE(child.Finish());
    EXPECT_TRUE(writer.Open(Path(), KzaFile::Access::Write));
}

// Runs change in a child process that calls ready() where it is to be killed: ready reports
// through a pipe and waits there for the kill.
void KillWhenReady(const std::function<bool(KzaWriter&, const std::function<void()>& ready)>& change)
{
    // The pipe is made before the fork so that both processes own its ends.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child ends in _exit or by a signal and does not return to the test runner, where it
    // would go on with a second copy of the remaining tests. The alarm ends it after 60 seconds if
    // the parent is gone and no kill arrives.
    if (pid == 0) {
        ::close(report[0]);
        ::alarm(60);
        KzaWriter writer;
        // This callback does not return: it sends its byte and then pauses until the kill.
        // Whatever change has after its call to ready is therefore not run once the byte is
        // through.
        change(writer, [&report] {
            const char ready = 'r';
            if (::write(report[1], &ready, 1) != 1)
                ::_exit(3);
            for (;;)
                ::pause();
        });
        ::_exit(2); // the kill point was not reached
    }
    ::close(report[1]);
    char ready = 0;
    // With the parent's write end closed, a child that exits without reporting makes this read
    // return 0 at once, and ready keeps its 0. The checks do not abort the function, so the kill,
    // the wait and the close still follow.
    EXPECT_EQ(::read(report[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'r');
    ::kill(pid, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    // SIGKILL cannot be handled, so no destructor of the child ran and its files stay as they
    // were. An _exit(2) or _exit(3) would be a normal end and fail here.
    EXPECT_TRUE(WIFSIGNALED(status));
    ::close(report[0]);
}

// Runs change in a child process that is killed once its new file is complete, before the
// rename.
void KillBeforeRename(const std::function<bool(KzaWriter&)>& change)
{
    KillWhenReady([&change](KzaWriter& writer, const std::function<void()>& ready) {
        // The hook is called from Commit, so change has to get as far as its Commit. If it gives
        // up earlier, its result is ignored and the child ends with _exit(2).
        writer.SetBeforeRename(ready);
        return change(writer);
    });
}

TEST_F(KzaLockTest, AProcessKilledBeforeTheRenameLeavesTheOldArchiveWhole)
{
    // Dump includes the positions, so the comparison further down covers where things lie in the
    // file as well as what they say.
    const std::string before = Dump(m_model);
    KillBeforeRename([this](KzaWriter& writer) {
        KzaFile file;
        ArchiveModel model;
        if (!file.Open(Path(), KzaFile::Access::Write) || !file.ReadModel(model, true))
            return false;
        // Had this change taken effect, the archive would have one file record instead of two.
        model.files.erase(model.files.begin());
        return writer.BeginChange(file) && writer.Commit(model, true);
    });
    KillBeforeRename([this](KzaWriter& writer) {
        // An empty model is committed over the same path, so a rename that did happen would leave
        // an archive without any files.
        ArchiveModel model;
        return writer.BeginNew(Path(), {}) && writer.Commit(model, false);
    });

    // The complete new file of the second killed writer, which removed that of the first.
    int leftOver = 0;
    // The dot in "a.kza." leaves out the archive itself, and the extension check leaves out the
    // lock file.
    for (const auto& entry : fs::directory_iterator(m_dir))
        if (entry.path().filename().string().rfind("a.kza.", 0) == 0 && entry.path().extension() != ".lock")
            ++leftOver;
    EXPECT_EQ(leftOver, 1);
    EXPECT_EQ(KzaFile::Probe(Path()), kOk);
    KzaFile file;
    // The dead writers no longer hold the archive, so write access is granted at once.
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write)) << file.GetLastErrorText();
    ArchiveModel model;
    ASSERT_TRUE(file.ReadModel(model, false));
    EXPECT_EQ(Dump(model), before);
    std::vector<std::uint8_t> bytes;
    // This unit belongs to the file that the first killed writer was removing. All 150000 bytes
    // that WriteNew stored must still be there.
    ASSERT_TRUE(ReadUnit(file, model.files[0].units[0], bytes));
    EXPECT_EQ(bytes, Compressible(150000));

    // The next change goes through beside the files the killed writers left.
    KzaWriter writer;
    model.info.comment = "after the crash";
    ASSERT_TRUE(writer.BeginChange(file));
    ASSERT_TRUE(writer.Commit(model, true));
    // The handle was opened before the commit and must now read what the commit put in place.
    ASSERT_TRUE(file.ReadModel(model, true));
    EXPECT_EQ(model.info.comment, "after the crash");
}

// Files beside the archive whose names begin with its name, but for its lock file.
std::set<std::string> Beside(const fs::path& folder, const std::string& archive)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // For "a.kza" the set takes in "a.kza.old" but neither "a.kza", which lacks the second
        // dot, nor "a.kza.lock".
        if (name.rfind(archive + ".", 0) == 0 && name != archive + ".lock")
            names.insert(name);
    }
    return names;
}

TEST_F(KzaLockTest, ALaterWriterRemovesTheFilesKilledWritersLeft)
{
    // Files of the user's own that only look like a writer's.
    const std::set<std::string> own = {"a.kza.backup", "a.kza.Ab12Cd", "a.kza.old"};
    // The user's files are copies of a real archive, so their content does not tell them from a
    // writer's file. The bytes are kept to show at the end that nobody wrote to them.
    const Bytes copy = Load(Path());
    for (const std::string& name : own)
        fs::copy_file(Path(), m_dir / name);
    // 6 << 20 makes 6291456 pseudo-random bytes, which compression can hardly shrink, so a writer
    // has that much to store before the kill.
    const std::vector<std::uint8_t> data = Incompressible(6 << 20);
    struct Case
    {
        const char* name;
        std::function<void()> kill;
    };
    const Case kills[] = {
        {"a new archive amid its data",
         [&] {
             KillWhenReady([&](KzaWriter& writer, const std::function<void()>& ready) {
                 UnitRecord unit;
                 if (!writer.BeginNew(Path(), {}) || !writer.AppendUnitData(unit, ReaderOf(data)))
                     return false;
                 ready();
                 return true;
             });
         }},
        {"a change amid its data",
         [&] {
             KillWhenReady([&](KzaWriter& writer, const std::function<void()>& ready) {
                 KzaFile file;
                 UnitRecord unit;
                 if (!file.Open(Path(), KzaFile::Access::Write) || !writer.BeginChange(file) ||
                     !writer.AppendUnitData(unit, ReaderOf(data)))
                     return false;
                 ready();
                 return true;
             });
         }},
        {"a change before its rename",
         [&] {
             KillBeforeRename([this](KzaWriter& writer) {
                 KzaFile file;
                 ArchiveModel model;
                 return file.Open(Path(), KzaFile::Access::Write) && file.ReadModel(model, true) &&
                        writer.BeginChange(file) && writer.Commit(model, true);
             });
         }},
    };
    // Each killed writer leaves its file, and each one started after it removed the one before.
    std::set<std::string> before = own;
    for (const Case& c : kills) {
        SCOPED_TRACE(c.name);
        c.kill();
        const std::set<std::string> after = Beside(m_dir, "a.kza");
        // With three files of the user's own, four names are expected after each kill.
        EXPECT_EQ(after.size(), own.size() + 1);
        EXPECT_TRUE(std::includes(after.begin(), after.end(), own.begin(), own.end()));
        // From the second pass on the sizes are equal, so a difference means that the leftover has
        // another name: the old one went and a new one came.
        EXPECT_NE(after, before);
        before = after;
    }

    // A writer of this process that is still at work keeps its file; the next one to start
    // takes away only what the killed writers left.
    KzaFile file;
    ASSERT_TRUE(file.Open(Path(), KzaFile::Access::Write)) << file.GetLastErrorText();
    ArchiveModel model;
    ASSERT_TRUE(file.ReadModel(model, true));
    KzaWriter working;
    ASSERT_TRUE(working.BeginChange(file)) << working.GetLastErrorText();
    KzaWriter next;
    ASSERT_TRUE(next.BeginPack(file)) << next.GetLastErrorText();
    // Three own files, the file of working and that of next make five. The third killed writer's
    // file is gone, while working's had to survive the start of next.
    EXPECT_EQ(Beside(m_dir, "a.kza").size(), own.size() + 2);
    next.Abort();
    // Abort takes away next's own file and leaves working's, without which the Commit below could
    // not finish.
    EXPECT_EQ(Beside(m_dir, "a.kza").size(), own.size() + 1);
    model.info.comment = "after the kills";
    ASSERT_TRUE(working.Commit(model, true)) << working.GetLastErrorText();
    // The rename has turned working's file into the archive, so just the user's three files remain
    // beside it.
    EXPECT_EQ(Beside(m_dir, "a.kza"), own);
    ASSERT_TRUE(file.ReadModel(model, true));
    EXPECT_EQ(model.info.comment, "after the kills");
    for (const std::string& name : own)
        EXPECT_EQ(Load((m_dir / name).string()), copy) << name;
}

TEST_F(KzaLockTest, AKilledFirstSaveLeavesNoArchive)
{
    const std::string path = (m_dir / "new.kza").string();
    KillBeforeRename([&path](KzaWriter& writer) {
        ArchiveModel model = FullModel();
        return writer.BeginNew(path, {}) && writer.Commit(model, false);
    });
    // The path had no archive before, so a writer killed ahead of the rename must leave it looking
    // absent and not damaged.
    EXPECT_EQ(KzaFile::Probe(path), kNotFound);
}

} // namespace
