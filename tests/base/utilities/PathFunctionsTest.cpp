#include "base/utilities/PathFunctions.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace kez::utils;

namespace {

std::wstring W(const fs::path& path)
{
    return path.wstring();
}

class PathFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = kez::test::TestEnvironment::MakeTempDir("path"); }

    fs::path m_dir;
};

} // namespace

TEST(CombinePathTest, JoinsWithOneSlash)
{
    struct Case
    {
        std::wstring a, b, expected;
    };
    const std::vector<Case> cases = {
        {L"/", L"x", L"/x"},      // the root's counterpart of a drive ("C:" + "x")
        {L"/a/", L"b", L"/a/b"},  // no second separator
        {L"/a\\", L"b", L"/a/b"}, // a trailing backslash counts and becomes '/'
        {L"a", L"/b", L"a/b"},    // b beginning with a separator
        {L"a", L"\\b", L"a/b"},
        {L"", L"b", L"b"},
        {L"a", L"", L"a"},
        {L"", L"", L""},
        {L"a\\b", L"c\\d", L"a/b/c/d"}, // every backslash becomes '/'
        {L"a:", L"x", L"a:/x"},         // a colon is a plain character in these paths
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombinePath(c.a, c.b), c.expected) << "a=" << c.a.c_str() << " b=" << c.b.c_str();
        EXPECT_EQ(CombinePath(std::string(c.a.begin(), c.a.end()), std::string(c.b.begin(), c.b.end())),
                  std::string(c.expected.begin(), c.expected.end()));
    }
}

TEST(PathTextTest, ParentNameTitleExtension)
{
    EXPECT_EQ(GetParentFolder("a/b\\c"), "a/b");
    EXPECT_EQ(GetParentFolder("a\\b/c"), "a\\b");
    EXPECT_EQ(GetParentFolder("name"), "");
    EXPECT_EQ(GetParentFolder("/x"), "");

    struct Case
    {
        std::string path, name, title, extension;
    };
    const std::vector<Case> cases = {
        {"/d/x.tar.gz", "x.tar.gz", "x.tar", "gz"},
        {"d\\file.txt", "file.txt", "file", "txt"},
        {"noext", "noext", "noext", ""},
        {"/d/.hidden", ".hidden", ".hidden", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
        EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
    }
}

TEST(PathTextTest, JoinWithSlash)
{
    struct Case
    {
        std::string a, b, expected;
    };
    const std::vector<Case> cases = {
        {"a", "b", "a/b"},  {"a//", "\\b", "a/b"}, {"", "/b", "/b"},          {"a/", "", "a/"},
        {"a/", "//", "a/"}, {"/", "b", "/b"},      {"a\\", "b/c/", "a/b/c/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinWithSlash(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST_F(PathFunctionsTest, CreateDirectoryTreeWithoutRootWalksFromTheRoot)
{
    const std::wstring path = W(m_dir / "A" / "B");
    std::set<std::wstring> created;
    EXPECT_EQ(CreateDirectoryTree(L"", path, &created), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(m_dir / "A" / "B"));
    // "/" stands where the drive would; every prefix is reported as written.
    EXPECT_EQ(created.count(L"/"), 1u);
    EXPECT_EQ(created.count(W(m_dir)), 1u);
    EXPECT_EQ(created.count(W(m_dir / "A")), 1u);
    EXPECT_EQ(created.count(path), 1u);
}

TEST_F(PathFunctionsTest, CreateDirectoryTreeBelowRootTurnsBackslashes)
{
    std::set<std::wstring> created;
    EXPECT_EQ(CreateDirectoryTree(W(m_dir), L"x\\y/z", &created), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(m_dir / "x" / "y" / "z"));
    EXPECT_FALSE(fs::exists(m_dir / "x\\y"));
    EXPECT_EQ(created, (std::set<std::wstring>{L"x", L"x\\y", L"x\\y/z"}));
    // Existing levels count as done.
    EXPECT_EQ(CreateDirectoryTree(W(m_dir), L"x/y", nullptr), ERROR_SUCCESS);
}

TEST_F(PathFunctionsTest, CreateDirectoryTreeFailures)
{
    std::ofstream(m_dir / "file") << "x";
    std::set<std::wstring> created{L"stale"};

    // A file where a folder should be is no folder: the call fails at that level.
    EXPECT_EQ(CreateDirectoryTree(W(m_dir), L"file", &created), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(CreateDirectoryTree(W(m_dir), L"ok/file/deeper", &created), ERROR_SUCCESS);
    EXPECT_EQ(CreateDirectoryTree(W(m_dir), L"file/deeper", &created), ERROR_ALREADY_EXISTS);

    fs::create_directories(m_dir / "locked");
    fs::permissions(m_dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(CreateDirectoryTree(W(m_dir), L"locked/a/b", &created), ERROR_ACCESS_DENIED);
        EXPECT_EQ(created, (std::set<std::wstring>{L"locked"}));
    }
    fs::permissions(m_dir / "locked", fs::perms::owner_all);

    // Without a root, an empty path names nothing that could be created.
    EXPECT_EQ(CreateDirectoryTree(L"", L"", nullptr), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathFunctionsTest, EnsureDirectoryExists)
{
    EXPECT_TRUE(EnsureDirectoryExists(W(m_dir / "e" / "f"), false));
    EXPECT_TRUE(fs::is_directory(m_dir / "e" / "f"));
    EXPECT_TRUE(EnsureDirectoryExists((m_dir / "g\\h").string(), false));
    EXPECT_TRUE(fs::is_directory(m_dir / "g" / "h"));
    EXPECT_FALSE(EnsureDirectoryExists(L"", false));

    std::ofstream(m_dir / "plain") << "x";
    EXPECT_FALSE(EnsureDirectoryExists(W(m_dir / "plain" / "sub"), false));

    const fs::path previous = fs::current_path();
    fs::current_path(m_dir);
    EXPECT_TRUE(EnsureDirectoryExists(L"rel/sub", true));
    EXPECT_TRUE(fs::is_directory(m_dir / "rel" / "sub"));
    EXPECT_EQ(GetAbsolutePath(std::string("rel")), (m_dir / "rel").string());
    EXPECT_EQ(GetAbsolutePath(std::wstring(L"rel")), W(m_dir / "rel"));
    fs::current_path(previous);
}

TEST_F(PathFunctionsTest, ExistenceAndType)
{
    std::ofstream(m_dir / "f.txt") << "x";
    const std::string file = (m_dir / "f.txt").string();
    const std::string dir = m_dir.string();
    const std::string missing = (m_dir / "missing").string();

    struct Case
    {
        std::string path;
        bool exists, directory, regular;
    };
    const std::vector<Case> cases = {
        {file, true, false, true},
        {dir, true, true, false},
        {missing, false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        const std::wstring wide(c.path.begin(), c.path.end());
        EXPECT_EQ(PathExists(c.path), c.exists) << c.path;
        EXPECT_EQ(PathExists(wide), c.exists) << c.path;
        EXPECT_EQ(IsDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(IsDirectory(wide), c.directory) << c.path;
        EXPECT_EQ(IsRegularFile(c.path), c.regular) << c.path;
        EXPECT_EQ(IsRegularFile(wide), c.regular) << c.path;
        EXPECT_EQ(IsDirectoryOrFile(wide), c.directory || c.regular) << c.path;
    }
}

TEST_F(PathFunctionsTest, SplitAndComposeExistingPaths)
{
    fs::create_directories(m_dir / "sub");
    std::ofstream(m_dir / "sub" / "doc.tar.gz") << "x";
    const std::string path = (m_dir / "sub" / "doc.tar.gz").string();

    std::string drive = "?", folder, title, extension;
    ASSERT_TRUE(SplitPath(path, drive, folder, title, extension));
    EXPECT_EQ(drive, "");
    EXPECT_EQ(folder, (m_dir / "sub").string());
    EXPECT_EQ(title, "doc.tar");
    EXPECT_EQ(extension, ".gz");

    std::wstring wdrive, wfolder, wtitle, wextension;
    ASSERT_TRUE(SplitPath(W(m_dir / "sub" / "doc.tar.gz"), wdrive, wfolder, wtitle, wextension));
    EXPECT_EQ(wfolder, W(m_dir / "sub"));
    EXPECT_EQ(wtitle, L"doc.tar");

    struct Case
    {
        int flags;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {eComposeFolder | eComposeTitle | eComposeExtension, path},
        {eComposeTitle | eComposeExtension, "doc.tar.gz"},
        {eComposeTitle, "doc.tar"},
        {eComposeExtension, ".gz"},
        {eComposeFolder, (m_dir / "sub").string()},
        {eComposeDrive, ""},
        {eComposeTitle | eComposeQuoted, "\"doc.tar\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposePath(path, c.flags), c.expected) << c.flags;
    EXPECT_EQ(ComposePath(W(m_dir / "sub" / "doc.tar.gz"), eComposeTitle | eComposeExtension), L"doc.tar.gz");

    const std::string missing = (m_dir / "none.txt").string();
    EXPECT_FALSE(SplitPath(missing, drive, folder, title, extension));
    EXPECT_EQ(ComposePath(missing, eComposeTitle), "");
}

TEST(ReadStreamTest, AppendsALineFeedPerLine)
{
    struct Case
    {
        std::string input, expected;
    };
    const std::vector<Case> cases = {
        {"a\nb", "a\nb\n"},
        {"a\nb\n", "a\nb\n\n"}, // the empty last line gets its own line feed
        {"", "\n"},
        {"one", "one\n"},
    };
    for (const Case& c : cases) {
        std::istringstream stream(c.input);
        std::string text = "pre:";
        EXPECT_TRUE(ReadStream(stream, text));
        EXPECT_EQ(text, "pre:" + c.expected);
    }

    std::istringstream broken("x");
    broken.setstate(std::ios::failbit);
    std::string text;
    EXPECT_FALSE(ReadStream(broken, text));
}

TEST_F(PathFunctionsTest, ReadTextFile)
{
    std::ofstream(m_dir / "t.txt") << "l1\nl2";
    std::string text;
    EXPECT_TRUE(ReadTextFile((m_dir / "t.txt").string(), text));
    EXPECT_EQ(text, "l1\nl2\n");
    EXPECT_FALSE(ReadTextFile((m_dir / "nope.txt").string(), text));
}

TEST(ReplaceInvalidFileNameCharsTest, LookAlikesAndDefault)
{
    struct SCase
    {
        std::wstring text;
        std::wstring defaultText;
        bool keepSeparators;
        std::wstring expected;
    };
    const std::vector<SCase> cases = {
        {L"", L"fallback", false, L"fallback"},
        {L"", L"", false, L""},
        // The default is taken as it is, not made valid.
        {L"", L"a/b", false, L"a/b"},
        {L"plain name.txt", L"fallback", false, L"plain name.txt"},
        {L"a|b*c\"d?e<f>g", L"fallback", false, L"a!bxc'd\u00BFe{f}g"},
        {L"a|b*c\"d?e<f>g", L"fallback", true, L"a!bxc'd\u00BFe{f}g"},
        {L"\"?\"", L"fallback", false, L"'\u00BF'"},
        {L"a/b:c", L"fallback", false, L"a_b;c"},
        {L"a/b:c", L"fallback", true, L"a/b:c"},
        {L"dir/sub\\x:y", L"fallback", false, L"dir_sub-x;y"},
        {L"dir/sub\\x:y", L"fallback", true, L"dir/sub\\x:y"},
        {L"a|b/c", L"fallback", true, L"a!b/c"},
        // Control characters, trailing dots and blanks and device names stay.
        {L"CON\t. ", L"fallback", false, L"CON\t. "},
    };
    for (const SCase& c : cases) {
        std::wstring text = c.text;
        ReplaceInvalidFileNameChars(text, c.defaultText, c.keepSeparators);
        EXPECT_EQ(text, c.expected) << c.text;
        std::wstring copy = L"old";
        EXPECT_EQ(&ReplaceInvalidFileNameChars(c.text, copy, c.defaultText, c.keepSeparators), &copy);
        EXPECT_EQ(copy, c.expected) << c.text;
    }
}

TEST(ReplaceInvalidFileNameCharsTest, OneObjectForBothRoles)
{
    std::wstring empty;
    ReplaceInvalidFileNameChars(empty, empty, false);
    EXPECT_EQ(empty, L"");
    std::wstring text = L"x:y";
    EXPECT_EQ(ReplaceInvalidFileNameChars(text, text, L"fallback", false), L"x;y");
    std::wstring none;
    EXPECT_EQ(ReplaceInvalidFileNameChars(none, none, L"fallback", false), L"fallback");
}
