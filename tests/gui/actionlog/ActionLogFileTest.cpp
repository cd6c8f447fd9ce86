/*
 * Checks how action log files are named, created and written: the splitting of a subfolder into
 * levels, the text of a line, and the files below the "Actions" folder of a root. Splitting and
 * formatting are tested as plain functions without touching the disk. The other tests use a
 * fixture with a fresh temporary root, where a file is created first, then gets its header and
 * then its entries. They read the file back while it is still open, so a line must be on disk as
 * soon as its write returns.
 */
#include "gui/actionlog/ActionLogFile.h"
#include "support/RunInChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class ActionLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs apart; the removal below clears what
        // an earlier process with the same id may have left.
        m_root = fs::temp_directory_path() / ("actionlog-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::wstring Root() const { return m_root.wstring(); }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    fs::path m_root;
};

// Both separators are accepted, but a single bad level refuses the whole path: an empty one, as in
// a doubled, leading or trailing separator, or "." and "..", or one containing a NUL.
TEST(ActionLogFileSplit, SubFoldersArePlainRelativePaths)
{
    struct Case
    {
        std::wstring path;
        bool ok;
        std::vector<std::wstring> levels;
    };
    // The case with a NUL gives its length explicitly; built from the bare literal, the string
    // would stop at the NUL and be the valid path "a".
    const Case cases[] = {
        {L"server\\CheckInFiles\\user", true, {L"server", L"CheckInFiles", L"user"}},
        {L"a/b", true, {L"a", L"b"}},
        {L"..\\..\\etc", false, {}},
        {L"server\\..\\x", false, {}},
        {L"server\\.", false, {}},
        {L"a\\\\b", false, {}},
        {L"\\abs", false, {}},
        {L"/abs", false, {}},
        {L"", false, {}},
        {L"trailing\\", false, {}},
        {std::wstring(L"a\0b", 3), false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> levels;
        EXPECT_EQ(CActionLogFile::SplitSubFolder(c.path, levels), c.ok) << std::string(c.path.begin(), c.path.end());
        // The levels are compared only on success, so their content after a refusal is left open.
        if (c.ok) {
            EXPECT_EQ(levels, c.levels);
        }
    }
}

// Each control character becomes one space, so CR LF inside a field turns into two. Text is
// written as Latin-1: U+00E9 becomes the byte E9, and the euro sign, which has no place there,
// becomes a question mark. No fields at all give a bare line end, one empty field a tab before it.
TEST(ActionLogFileFormat, EveryFieldEndsInATabAndTheLineInCrLf)
{
    struct Case
    {
        std::vector<std::wstring> fields;
        std::string line;
    };
    const Case cases[] = {
        {{L"Date", L"Time", L"File"}, "Date\tTime\tFile\t\r\n"},
        {{L""}, "\t\r\n"},
        {{}, "\r\n"},
        // A field can never split its line.
        {{L"a\tb", L"c\r\nd"}, "a b\tc  d\t\r\n"},
        {{std::wstring(L"x\0y\x1b", 4)}, "x y \t\r\n"},
        {{L"caf\u00e9"}, "caf\xe9\t\r\n"},
        {{L"\u20ac 5"}, "? 5\t\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CActionLogFile::FormatLine(c.fields), c.line);
}

TEST_F(ActionLogFileTest, FilesAreNewPrivateAndNumberedWhenTheNameIsTaken)
{
    // Both files get the same time and name parts, so the second finds its name taken and has to
    // take the suffix "_2".
    const std::time_t now = 1700000000;
    CActionLogFile first;
    CActionLogFile second;
    ASSERT_EQ(first.Create(Root(), L"srv\\W\\usr", L"srv_W_usr", now), CActionLogFile::ECreate::eCreated);
    ASSERT_EQ(second.Create(Root(), L"srv\\W\\usr", L"srv_W_usr", now), CActionLogFile::ECreate::eCreated);
    const fs::path folder = m_root / "Actions" / "srv" / "W" / "usr";
    EXPECT_EQ(fs::path(first.GetPath()).parent_path(), folder);
    EXPECT_NE(first.GetPath(), second.GetPath());
    EXPECT_EQ(fs::path(first.GetPath()).filename().string().rfind("Action_srv_W_usr_", 0), 0u);
    // Six is the length of "_2.log".
    EXPECT_EQ(second.GetPath().substr(second.GetPath().size() - 6), "_2.log");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(first.GetPath().c_str(), &st), 0);
    // The mask removes the file type bits; what remains must allow reading and writing to the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(first.WriteHeader({L"File", L"Info"}));
    // WriteHeader puts the date and time columns in front of the names it is given.
    EXPECT_EQ(Read(first.GetPath()), "Date\tTime\tFile\tInfo\t\r\n");
    ASSERT_TRUE(first.WriteEntry(now, 7, {L"a", L"ok"}));
    const std::string text = Read(first.GetPath());
    // The 7 milliseconds are padded to three digits.
    EXPECT_NE(text.find(":007\ta\tok\t\r\n"), std::string::npos) << text;
    EXPECT_TRUE(Read(second.GetPath()).empty());
}

TEST_F(ActionLogFileTest, PathsOutsideTheActionsFolderAreRefused)
{
    struct Case
    {
        std::wstring root;
        std::wstring subFolder;
        std::wstring part;
        CActionLogFile::ECreate result;
    };
    const std::wstring root = Root();
    const Case cases[] = {
        {root, L"..\\..\\escape", L"x", CActionLogFile::ECreate::ePathNotCreated},
        {L"", L"srv", L"x", CActionLogFile::ECreate::ePathNotCreated},
        {root + L"/missing-file-as-folder/x", L"srv", L"x", CActionLogFile::ECreate::ePathNotCreated},
        // Separators in the name part stay inside the folder.
        {root, L"srv", L"..\\../up", CActionLogFile::ECreate::eCreated},
    };
    // A regular file stands where one of the cases needs a folder, so that root cannot be created.
    // It has to exist before the loop.
    std::ofstream(m_root / "missing-file-as-folder") << "x";
    for (const Case& c : cases) {
        CActionLogFile file;
        EXPECT_EQ(file.Create(c.root, c.subFolder, c.part, 1700000000), c.result);
        if (c.result == CActionLogFile::ECreate::eCreated) {
            EXPECT_EQ(fs::path(file.GetPath()).parent_path(), m_root / "Actions" / "srv");
        }
    }
    // From "Actions" the first ".." leads to the root and the second to its parent, so this is
    // where the refused path would have ended up.
    EXPECT_FALSE(fs::exists(m_root.parent_path() / "escape"));
}

// The link leads to an existing, writable folder, so the refusal can only come from the link
// itself. The empty target shows that not even the "W" level was made behind it.
TEST_F(ActionLogFileTest, ALinkPlantedAsAFolderIsNotFollowed)
{
    fs::create_directories(m_root / "Actions");
    fs::create_directories(m_root / "elsewhere");
    fs::create_directory_symlink(m_root / "elsewhere", m_root / "Actions" / "srv");
    CActionLogFile file;
    EXPECT_EQ(file.Create(Root(), L"srv\\W", L"x", 1700000000), CActionLogFile::ECreate::ePathNotCreated);
    EXPECT_TRUE(fs::is_empty(m_root / "elsewhere"));
}

// Runs in a child process because the size limit and the ignored signal apply to a whole process
// and would affect the other tests.
TEST_F(ActionLogFileTest, AWriteCutShortLeavesNoPartOfItsLine)
{
    // A limit on file sizes cuts a line short as a full disk does; later lines still start
    // on a line of their own.
    kez::test::RunInChild([this](kez::test::ChildChecks& checks) {
        const std::time_t now = 1700000000;
        CActionLogFile file;
        CHILD_CHECK(checks, file.Create(Root(), L"srv", L"x", now) == CActionLogFile::ECreate::eCreated);
        CHILD_CHECK(checks, file.WriteHeader({L"File"}));
        CHILD_CHECK(checks, file.WriteEntry(now, 1, {L"first"}));
        const std::string before = Read(file.GetPath());
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        rlimit limit{};
        CHILD_CHECK(checks, ::getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const rlimit unlimited = limit;
        // Ten more bytes hold just the date "2023-11-14", so the line breaks off in its middle.
        // Only the soft limit is lowered, which lets the process raise it again below.
        limit.rlim_cur = before.size() + 10;
        CHILD_CHECK(checks, ::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        CHILD_CHECK(checks, !file.WriteEntry(now, 2, {L"second"}));
        // The bytes that did fit must be gone again, or the next entry would continue a broken
        // line.
        CHILD_CHECK(checks, Read(file.GetPath()) == before);
        CHILD_CHECK(checks, ::setrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        CHILD_CHECK(checks, file.WriteEntry(now, 3, {L"third"}));
        const std::string after = Read(file.GetPath());
        CHILD_CHECK(checks, after.rfind(before, 0) == 0);
        // Second 1700000000 is 2023-11-14 22:13:20 in UTC, followed by the 3 milliseconds. The
        // third entry directly follows the first, with no trace of the second.
        CHILD_CHECK(checks, after.substr(before.size()) == "2023-11-14\t22:13:20:003\tthird\t\r\n");
    });
}

} // namespace
