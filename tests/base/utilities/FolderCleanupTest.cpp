/*
 * Checks that deleting a folder tree spares whatever its links point to, and that the start-up
 * clean-up deletes nothing but import folders inside a given base. Each test gets its own folder
 * from mkdtemp; m_base is the permitted area, and folders beside it play the things that must
 * survive. The tests look at the return value and then at what is left on disk.
 */
#include "base/utilities/FolderCleanup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace kez::utils;

namespace {

class FolderCleanupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kez-cleanup-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_base = m_root / "private";
        fs::create_directory(m_base);
    }
    void TearDown() override
    {
        // A test may leave folders without write permission, which remove_all could not empty. The
        // root comes first because the iterator has to read it. With the error code, a failure
        // here does not throw.
        std::error_code ec;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
        // The loop body runs before the iterator steps into the folder it stands on, so the rights
        // are back in time for the descent.
        for (auto& entry : fs::recursive_directory_iterator(m_root, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_root, ec);
    }
    static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

    fs::path m_root;
    fs::path m_base;
};

TEST_F(FolderCleanupTest, RemovesATreeWithoutFollowingLinks)
{
    const fs::path outside = m_root / "outside";
    fs::create_directories(outside / "keep");
    Touch(outside / "keep" / "file");
    const fs::path tree = m_base / "kezimport-1";
    fs::create_directories(tree / "a" / "b");
    Touch(tree / "a" / "b" / "f");
    Touch(tree / "top");
    // The link sits inside the tree, so the deletion has to remove the link itself and not descend
    // into outside.
    fs::create_directory_symlink(outside, tree / "a" / "link");
    const fs::path cwd = fs::current_path();

    EXPECT_TRUE(RemoveDirectoryRecursively(tree.wstring()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside / "keep" / "file"));
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(FolderCleanupTest, MissingFolderCountsAsDoneAndALinkIsNotEntered)
{
    // The wanted state, no such folder, already holds, so this is a success.
    EXPECT_TRUE(RemoveDirectoryRecursively((m_base / "missing").wstring()));
    fs::create_directory(m_root / "target");
    Touch(m_root / "target" / "f");
    fs::create_directory_symlink(m_root / "target", m_base / "link");
    EXPECT_TRUE(RemoveDirectoryRecursively((m_base / "link").wstring()));
    EXPECT_TRUE(fs::exists(m_root / "target" / "f"));
}

TEST_F(FolderCleanupTest, AnEntryThatCannotGoKeepsTheFolder)
{
    // Root may delete despite missing write permission, so the failure this test needs would not
    // occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    const fs::path tree = m_base / "kezimport";
    fs::create_directories(tree / "locked");
    Touch(tree / "locked" / "f");
    // Read and execute without write: the folder can be listed and entered, but its file cannot be
    // unlinked. The deletion fails there, and the parent must stay too.
    fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(RemoveDirectoryRecursively(tree.wstring()));
    EXPECT_TRUE(fs::exists(tree / "locked" / "f"));
}

TEST_F(FolderCleanupTest, StartUpCleanUpAcceptsOnlyImportFoldersInsideThePrivateBase)
{
    fs::create_directories(m_base / "kezimport-a");
    fs::create_directories(m_base / "other");
    fs::create_directories(m_root / "kezimport-outside");
    fs::create_directory_symlink(m_root / "kezimport-outside", m_base / "kezimport-link");
    fs::create_directories(m_base / "sub" / "kezimport-deep");

    struct Case
    {
        std::wstring path;
        bool removed;
    };
    // The rejected rows for "..", the outside folder and the link name things that exist, so their
    // refusal comes from the path rules and not from a missing folder. The sub/kezimport-deep row
    // shows that an import folder may lie deeper than directly below the base.
    const Case cases[] = {
        {L"", false},
        {(m_base / "other").wstring(), false},                    // no "kezimport"
        {L"kezimport-a", false},                                  // relative
        {(m_base / ".." / "kezimport-outside").wstring(), false}, // ".." part
        {(m_root / "kezimport-outside").wstring(), false},        // outside the base
        {(m_base / "kezimport-link").wstring(), false},           // a link
        {(m_base / "kezimport-missing").wstring(), false},        // missing
        {(m_base / "kezimport-a").wstring(), true},
        {(m_base / "sub" / "kezimport-deep").wstring(), true},
        {m_base.wstring() + L"/", false}, // the base itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::path(c.path).string());
        EXPECT_EQ(CleanUpImportTempFolder(c.path, m_base), c.removed);
    }
    EXPECT_FALSE(fs::exists(m_base / "kezimport-a"));
    EXPECT_TRUE(fs::exists(m_base / "other"));
    EXPECT_TRUE(fs::exists(m_root / "kezimport-outside"));
    EXPECT_TRUE(fs::is_symlink(m_base / "kezimport-link"));
}

} // namespace
