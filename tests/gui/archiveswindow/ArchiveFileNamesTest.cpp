/*
 * Checks the rules for archive file names and the test for write access to a folder. The name
 * rules run on plain strings. Finding, renaming and probing work on real files in temporary
 * folders, because their results depend on what the file system does with links, permissions and
 * names already taken.
 */
#include "gui/archiveswindow/ArchiveFileNames.h"

#include "base/archives/FolderWriteAccess.h"
#include "base/platform/win/Text.h"
#include "support/TestEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace Names = NVArchiveFileNames;
using Names::EArchiveNameCheck;

// The stream is a temporary, so it is closed at the end of the statement and the content can be
// read back by the next one.
void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// then fails without an exception.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ArchiveFileNamesTest, TypedNamesThatWouldLeaveTheFolderAreRefusedAndCorrected)
{
    struct Case
    {
        std::wstring typed;
        EArchiveNameCheck check;
        std::wstring corrected; // for refused names
    };
    // Each forbidden character has its own substitute: "/" becomes "_", "\" becomes "-", ":"
    // becomes ";". In "../outside" only the slash changes, since ".._outside" no longer leads to
    // the parent folder, while ".." alone has to lose its dots. The last name needs its length of
    // 8 (3 + 1 + 4), or the string would end at the null character.
    const Case cases[] = {
        {L"Holiday 2026", EArchiveNameCheck::eValid, L""},
        {L"name.with.dots", EArchiveNameCheck::eValid, L""},
        {L"", EArchiveNameCheck::eEmpty, L""},
        {L"../outside", EArchiveNameCheck::eInvalid, L".._outside"},
        {L"sub/name", EArchiveNameCheck::eInvalid, L"sub_name"},
        {L"back\\slash", EArchiveNameCheck::eInvalid, L"back-slash"},
        {L"c:\\root", EArchiveNameCheck::eInvalid, L"c;-root"},
        {L"a|b*c\"d?e<f>", EArchiveNameCheck::eInvalid, L"a!bxc'd\u00BFe{f}"},
        {L"..", EArchiveNameCheck::eInvalid, L"__"},
        {std::wstring(L"nul\0here", 8), EArchiveNameCheck::eInvalid, L"nul_here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names::CheckArchiveName(c.typed), c.check) << kez::win::WideToUtf8(c.typed);
        // An empty name is refused as well, but there is nothing in it to correct.
        if (c.check != EArchiveNameCheck::eInvalid)
            continue;
        const std::wstring corrected = Names::CorrectArchiveName(c.typed);
        EXPECT_EQ(corrected, c.corrected) << kez::win::WideToUtf8(c.typed);
        // One correction has to be enough: the result must itself pass the check.
        EXPECT_EQ(Names::CheckArchiveName(corrected), EArchiveNameCheck::eValid) << kez::win::WideToUtf8(corrected);
    }
}

TEST(ArchiveFileNamesTest, UniqueNamesCountUpFromOne)
{
    const std::set<std::wstring> taken = {L"New", L"New (1)", L"New (2)"};
    const auto isTaken = [&](const std::wstring& name) { return taken.count(name) != 0; };
    EXPECT_EQ(Names::MakeUniqueName(L"Other", isTaken), L"Other");
    // Counting starts at (1) and takes the first free number; (1) and (2) are taken, so (3) is
    // next.
    EXPECT_EQ(Names::MakeUniqueName(L"New", isTaken), L"New (3)");
    // When every name is taken the search must still end, and it reports this with an empty name.
    EXPECT_EQ(Names::MakeUniqueName(L"New", [](const std::wstring&) { return true; }), L"");
    // The suffix goes after the whole file name; the extension is kept.
    EXPECT_EQ(Names::CompanionFileName(L"a.kza"), L"a.kza.info");
}

TEST(ArchiveFileNamesTest, FindsOnlyTheExactFileAndRenamesWithoutReplacing)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("names");
    WriteFile(dir / "a.kza", "a");
    WriteFile(dir / "b.kza", "b");
    fs::create_directory(dir / "folder.kza");
    const std::wstring folder = dir.wstring();

    CFileFound found;
    EXPECT_TRUE(Names::FindFile(SFilePathParts(folder, L"a.kza", true), found));
    EXPECT_EQ(found.m_strName, L"a.kza");
    EXPECT_EQ(found.m_i64Size, 1);
    // Differs from the existing file only in case, and must not be found.
    EXPECT_FALSE(Names::FindFile(SFilePathParts(folder, L"A.kza", true), found));
    // A folder does not count as a file, even when its name matches exactly.
    EXPECT_FALSE(Names::FindFile(SFilePathParts(folder, L"folder.kza", true), found));
    EXPECT_FALSE(Names::FindFile(SFilePathParts(folder, L"none.kza", true), found));

    // The result is an errno value, with 0 for success. On EEXIST both files must keep their
    // content, which the next two lines check.
    EXPECT_EQ(Names::RenameNoReplace((dir / "a.kza").wstring(), (dir / "b.kza").wstring()), EEXIST);
    EXPECT_EQ(ReadFile(dir / "a.kza"), "a");
    EXPECT_EQ(ReadFile(dir / "b.kza"), "b");
    EXPECT_EQ(Names::RenameNoReplace((dir / "a.kza").wstring(), (dir / "c.kza").wstring()), 0);
    EXPECT_EQ(ReadFile(dir / "c.kza"), "a");
    EXPECT_FALSE(fs::exists(dir / "a.kza"));
}

TEST(CanWriteToFolderTest, AnswersWithTheReason)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("writable");
    fs::create_directory(dir / "open");
    fs::create_directory(dir / "closed");
    WriteFile(dir / "file", "f");
    fs::create_directory_symlink(dir / "open", dir / "link");
    ::chmod((dir / "closed").c_str(), 0500);
    // Root may write in spite of the 0500 permissions, so the expected answer for the "closed"
    // folder depends on who runs the test.
    const bool root = ::geteuid() == 0;

    struct Case
    {
        std::wstring folder;
        bool probe;
        bool writable;
        int reason;
    };
    const std::wstring base = dir.wstring();
    // Most folders appear with and without the probe, and both ways must give the same answer. A
    // trailing slash makes a path not valid even though the folder exists, a link to a folder
    // counts as that folder, and a plain file is reported as a missing folder.
    const Case cases[] = {
        {L"relative/folder", false, false, eFolderNotValid},
        {base + L"/open/", true, false, eFolderNotValid},
        {base + L"/open", false, true, eFolderWritable},
        {base + L"/open", true, true, eFolderWritable},
        {base + L"/link", true, true, eFolderWritable},
        {base + L"/none", false, false, eFolderMissing},
        {base + L"/none", true, false, eFolderMissing},
        {base + L"/file", false, false, eFolderMissing},
        {base + L"/file", true, false, eFolderMissing},
        {base + L"/closed", false, root, root ? eFolderWritable : eFolderNotWritable},
        {base + L"/closed", true, root, root ? eFolderWritable : eFolderNotWritable},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a call that leaves the reason untouched cannot pass with the
        // value of the case before.
        int reason = -1;
        EXPECT_EQ(CanWriteToFolder(c.folder, c.probe, &reason), c.writable) << kez::win::WideToUtf8(c.folder);
        EXPECT_EQ(reason, c.reason) << kez::win::WideToUtf8(c.folder) << " probe " << c.probe;
    }
    ::chmod((dir / "closed").c_str(), 0700);
    // The probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(dir / "open"));
}

// A probe name that is taken, here by a link to a file elsewhere, is neither followed nor
// removed, and the answer stays right.
TEST(CanWriteToFolderTest, ProbeNeverWritesThroughATakenName)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("probe");
    fs::create_directory(dir / "folder");
    WriteFile(dir / "precious", "keep");
    // Uses the very name the probe would create, so the link is certain to be in its way.
    const fs::path probe = dir / "folder" / kez::win::WideToUtf8(kFolderWriteProbeName);
    fs::create_symlink(dir / "precious", probe);

    EXPECT_TRUE(CanWriteToFolder((dir / "folder").wstring(), true));
    EXPECT_EQ(ReadFile(dir / "precious"), "keep");
    EXPECT_TRUE(fs::is_symlink(probe));
    // Exactly one entry, the link itself: a probe that fell back to another name must have removed
    // its file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "folder"), fs::directory_iterator()), 1);
}

} // namespace
