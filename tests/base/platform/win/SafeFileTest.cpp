/*
 * Tests a file writer that builds new content in a temporary file beside the target and puts it
 * under the target's name only on Commit. Each test works in its own folder, so whatever is found
 * there apart from the target was left by the write under test. Failures come from two sources:
 * plans armed by a FaultInjectingWriter for as long as it lives, and real ones such as a missing
 * folder. After a failure the tests look at three things: the reported error, the old content, and
 * whether the temporary is gone.
 */
#include "base/platform/win/SafeFile.h"

#include "base/platform/win/Kernel.h"
#include "support/FaultInjectingWriter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using kez::test::FaultInjectingWriter;
using kez::win::SafeFile;
namespace fs = std::filesystem;

class SafeFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = kez::test::TestEnvironment::MakeTempDir("safefile");
        m_target = m_folder / "settings.ini";
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Every file in the folder but the target: leftovers of a failed write.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            if (entry.path() != m_target)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // The mask keeps the permission, set-id and sticky bits and drops the file type, so results
    // compare directly with octal modes such as 0600.
    static mode_t Mode(const fs::path& path)
    {
        struct stat st
        {
        };
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    fs::path m_folder;
    fs::path m_target;
};

TEST_F(SafeFileTest, CreatesAndReplaces)
{
    ASSERT_TRUE(SafeFile::WriteFile(m_target, "first"));
    EXPECT_EQ(Read(m_target), "first");
    // The length 7 is given because the text holds a null byte; built from the bare literal, the
    // string would end after "sec".
    ASSERT_TRUE(SafeFile::WriteFile(m_target, std::string("sec\0ond", 7)));
    EXPECT_EQ(Read(m_target), std::string("sec\0ond", 7));
    // Empty content is still a write: the target must end up empty, not keep its former text.
    ASSERT_TRUE(SafeFile::WriteFile(m_target, ""));
    EXPECT_EQ(Read(m_target), "");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SafeFileTest, StreamsSeveralWritesAndShowsNothingBeforeCommit)
{
    ASSERT_TRUE(SafeFile::WriteFile(m_target, "old"));
    SafeFile file;
    ASSERT_TRUE(file.Open(m_target));
    EXPECT_TRUE(file.Write("[Section]\n"));
    EXPECT_TRUE(file.Write("Key=Value\n"));
    // Both writes have succeeded by now, yet a reader of the target still gets the whole old file.
    EXPECT_EQ(Read(m_target), "old");
    // The temporary has to share the target's folder, because a rename replaces a file in one step
    // only within one file system.
    EXPECT_EQ(file.TemporaryPath().parent_path(), m_folder);
    EXPECT_EQ(Mode(file.TemporaryPath()), 0600u);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(m_target), "[Section]\nKey=Value\n");
    EXPECT_TRUE(Leftovers().empty());
    // Commit ends the object's use for that file, so a later write is refused and cannot reach the
    // replaced target.
    EXPECT_FALSE(file.Write("late"));
}

TEST_F(SafeFileTest, UncommittedFileLeavesTheOldOne)
{
    ASSERT_TRUE(SafeFile::WriteFile(m_target, "old"));
    {
        SafeFile file;
        ASSERT_TRUE(file.Open(m_target));
        // The scope ends without a Commit, so the destructor alone has to remove the temporary.
        file.Write("half of the new");
    }
    EXPECT_EQ(Read(m_target), "old");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SafeFileTest, InjectedFaultsKeepTheOldFileAndRemoveTheTemporary)
{
    struct Case
    {
        const char* name;
        // The plan's values are, in order, the bytes allowed before writing fails, whether the
        // rename fails, and the errno to report. No byte count means that writing itself is never
        // disturbed.
        SafeFile::FaultPlan plan;
        int error;
        DWORD lastError;
    };
    // Each round tries four writes of ten bytes. With 25 bytes allowed, two writes reach 20 and
    // the third would reach 30, so it fails. In the rename case all 40 bytes are written and only
    // Commit fails.
    const std::vector<Case> cases = {
        {"full disk mid-write", {10, false, ENOSPC}, ENOSPC, ERROR_DISK_FULL},
        {"full disk at once", {0, false, ENOSPC}, ENOSPC, ERROR_DISK_FULL},
        {"io error mid-write", {25, false, EIO}, EIO, ERROR_WRITE_FAULT},
        {"rename refused", {std::nullopt, true, EACCES}, EACCES, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SafeFile::WriteFile(m_target, "the old content"));
        {
            // Declared before the file, so it is destroyed after it: the plan stays armed through
            // the file's own cleanup.
            FaultInjectingWriter faults(c.plan);
            SafeFile file;
            ASSERT_TRUE(file.Open(m_target));
            // Copied while the file is open, so that the check for its removal does not depend on
            // what the object reports after a failure.
            const fs::path temporary = file.TemporaryPath();
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i)
                ok = file.Write("0123456789");
            ok = ok && file.Commit();
            EXPECT_FALSE(ok);
            // The cause must survive the cleanup: removing the temporary may not leave another
            // errno behind. The object's own copy and the Windows code are checked against the
            // same case.
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(file.Error(), c.error);
            EXPECT_EQ(GetLastError(), c.lastError);
            EXPECT_FALSE(fs::exists(temporary));
            // A failed file stays failed; a second Commit must not put partial content in place.
            EXPECT_FALSE(file.Commit());
        }
        EXPECT_EQ(Read(m_target), "the old content");
        EXPECT_TRUE(Leftovers().empty());
    }
    // Disarmed with the writer: the same write succeeds.
    EXPECT_EQ(SafeFile::GetFaultPlan(), std::nullopt);
    EXPECT_TRUE(SafeFile::WriteFile(m_target, "0123456789012345678901234567890123456789"));
}

TEST_F(SafeFileTest, FaultAfterMoreBytesThanWrittenLetsTheFileThrough)
{
    // With a limit of 11, the ten-byte write passes and the twelve-byte one fails, which leaves
    // the ten bytes in the target.
    auto faults = FaultInjectingWriter::FailAfterBytes(11);
    EXPECT_TRUE(SafeFile::WriteFile(m_target, "0123456789"));
    EXPECT_FALSE(SafeFile::WriteFile(m_target, "0123456789ab"));
    EXPECT_EQ(Read(m_target), "0123456789");
    auto renames = FaultInjectingWriter::FailRename();
    EXPECT_FALSE(SafeFile::WriteFile(m_target, "x"));
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SafeFileTest, RealFailuresAreReported)
{
    // Cleared first, so that the code checked below can only come from this failing write.
    SetLastError(0);
    EXPECT_FALSE(SafeFile::WriteFile(m_folder / "missing" / "file.txt", "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    fs::create_directory(m_folder / "a folder");
    EXPECT_FALSE(SafeFile::WriteFile(m_folder / "a folder", "x"));
    EXPECT_TRUE(fs::is_directory(m_folder / "a folder"));

    EXPECT_FALSE(SafeFile::WriteFile("", "x"));
    EXPECT_EQ(errno, EINVAL);

    std::vector<std::string> left = Leftovers();
    // The one remaining name is the folder the test made itself; no failed attempt added anything.
    EXPECT_EQ(left, std::vector<std::string>{"a folder"});
}

TEST_F(SafeFileTest, ModeOfTheReplacedFileOrTheGivenOneIsKept)
{
    ASSERT_TRUE(SafeFile::WriteFile(m_target, "old"));
    ::chmod(m_target.c_str(), 0640);
    // No mode is given here, so the new file must take over 0640 from the one it replaces. The
    // temporary starts as 0600, so the mode has to be carried over explicitly.
    ASSERT_TRUE(SafeFile::WriteFile(m_target, "new"));
    EXPECT_EQ(Mode(m_target), 0640u);

    const fs::path key = m_folder / "user.key";
    ASSERT_TRUE(SafeFile::WriteFile(key, "secret", 0600));
    EXPECT_EQ(Mode(key), 0600u);
}

} // namespace
