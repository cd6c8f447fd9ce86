/*
 * Follows a backup list from raw bytes to archive lookup. A descriptor is read into a string, the
 * string is cut into lines, a line is parsed into path, numbers and done mark, and archive lines
 * fill a map that later tells which archive a file belongs to. Most tests feed fixed strings to
 * one of these steps. Only the read tests use a real file, which their fixture opens and closes
 * around each test.
 */
#include "base/import2x/BackupLists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kez::import2x;

namespace {

// Next hands out views, so each line is copied into a string of its own before the next one is
// fetched.
std::vector<std::string> Lines(std::string_view content)
{
    std::vector<std::string> out;
    CBackupListLines lines(content);
    std::string_view line;
    while (lines.Next(line))
        out.emplace_back(line);
    return out;
}

TEST(BackupListsLinesTest, OnlyLinesEndedByCrLfAreTaken)
{
    // A lone LF does not end a line, and an empty line still counts: "a\nb\r\n\r\nc\r" gives
    // "a\nb" and "", while "c\r" is dropped because its LF is absent.
    struct Case
    {
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a|1|0|.", {}},
        {"a|1|0|.\r\nb|2|0|.", {"a|1|0|."}},
        {"a|1|0|.\r\nb|2|0|*\r\n", {"a|1|0|.", "b|2|0|*"}},
        {"a\nb\r\n\r\nc\r", {"a\nb", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.content), c.lines) << c.content;
}

TEST(BackupListsImportLineTest, FieldsAndMarkAreRead)
{
    SImportListLine line;
    ASSERT_TRUE(ParseFilesToImportLine("image/a.vorn|20|0|0|.", line));
    EXPECT_EQ(line.strPath, L"image/a.vorn");
    EXPECT_EQ(line.uiSize, 20u);
    EXPECT_EQ(line.ucType, 0);
    EXPECT_EQ(line.ucLevel, 0);
    EXPECT_FALSE(line.bDone);

    // The path itself holds a '|', so the fields have to be counted from the right: the last four
    // are size, type, level and mark, and all before them is path. Size and level stand at their
    // upper limits, 4294967295 and 255.
    ASSERT_TRUE(ParseFilesToImportLine("/d/scene/x|y.vorn|4294967295|4|255|*", line));
    EXPECT_EQ(line.strPath, L"/d/scene/x|y.vorn");
    EXPECT_EQ(line.uiSize, 4294967295u);
    EXPECT_EQ(line.ucType, 4);
    EXPECT_EQ(line.ucLevel, 255);
    EXPECT_TRUE(line.bDone);

    // The bytes C3 A4 are one UTF-8 character, so the wide path gets the single character U+00E4.
    ASSERT_TRUE(ParseFilesToImportLine("font/\xc3\xa4.vorn|1|2|3|.", line));
    EXPECT_EQ(line.strPath, L"font/\u00e4.vorn");

    // A reference of a kind the analysis did not know is imported too.
    ASSERT_TRUE(ParseFilesToImportLine("other/u.vorn|3|6|1|.", line));
    EXPECT_EQ(line.ucType, 6);
    EXPECT_EQ(line.ucLevel, 1);
}

TEST(BackupListsImportLineTest, MalformedLinesAreRefused)
{
    // Exceeds the limit by the eight bytes of the suffix. The line is otherwise well formed, so
    // nothing but its length can get it refused.
    const std::string tooLong = std::string(kMaxBackupLineBytes, 'a') + "|1|0|0|.";
    const std::string refused[] = {
        "",
        "image/a.vorn|20|0|.",              // a field short
        "image/a.vorn|20|0|0|",             // no mark
        "image/a.vorn|20|0|0|x",            // unknown mark
        "image/a.vorn|20|0|0|..",           // mark longer than one byte
        "image/a.vorn|-1|0|0|.",            // sign
        "image/a.vorn| 20|0|0|.",           // blank
        "image/a.vorn|4294967296|0|0|.",    // beyond 32 bits
        "image/a.vorn|20|5|0|.",            // archives are never imported
        "image/a.vorn|20|7|0|.",            // no such type
        "image/a.vorn|20|0|256|.",          // beyond the last level
        "image/a.vorn|20||0|.",             // empty number
        "|20|0|0|.",                        // empty path
        "image/a\x01.vorn|20|0|0|.",        // control character
        "image/\xc3.vorn|20|0|0|.",         // cut UTF-8
        "image/\xc0\xaf.vorn|20|0|0|.",     // overlong UTF-8
        "image/\xed\xa0\x80.vorn|20|0|0|.", // surrogate
        tooLong,
    };
    SImportListLine line;
    // The message is cut to 60 bytes so that the overlong line does not flood the output.
    for (const std::string& text : refused)
        EXPECT_FALSE(ParseFilesToImportLine(text, line)) << text.substr(0, 60);
}

// These lines have no level: path, size, type, mark. Type 5 is accepted here, although
// ParseFilesToImportLine refuses it.
TEST(BackupListsAnalyzeLineTest, PathsMustBeConfined)
{
    SAnalyzeListLine line;
    ASSERT_TRUE(ParseFilesToAnalyzeLine("image/b.vorn|20|0|.", line));
    EXPECT_EQ(line.strPath, L"image/b.vorn");
    EXPECT_EQ(line.ucType, 0);
    ASSERT_TRUE(ParseFilesToAnalyzeLine("sub/a.obx|0|5|.", line));
    EXPECT_EQ(line.ucType, 5);
    ASSERT_TRUE(ParseFilesToAnalyzeLine("misc/u.vorn|3|6|*", line));
    EXPECT_TRUE(line.bDone);

    // A dot segment, an empty segment, a leading slash or a backslash refuses the path. The last
    // entry has a good path and fails on type 7 alone.
    for (const char* text : {"/etc/passwd|1|0|.", "../x.vorn|1|0|.", "a/../../x.vorn|1|0|.", "a//x.vorn|1|0|.",
                             "./x.vorn|1|0|.", "a\\..\\x.vorn|1|0|.", "x.vorn|1|7|."})
        EXPECT_FALSE(ParseFilesToAnalyzeLine(text, line)) << text;
}

TEST(BackupListsPathTest, FullPathMustLieBelowTheFolder)
{
    std::wstring relative;
    EXPECT_TRUE(GetConfinedPathBelow(L"/d/image/a.vorn", L"/d", relative));
    EXPECT_EQ(relative, L"image/a.vorn");
    // "/dx/a.vorn" begins with the text "/d" but lies beside that folder, so the match has to end
    // at a separator. "/d/" is refused because no relative path is left.
    for (const wchar_t* path : {L"/d", L"/d/", L"/dx/a.vorn", L"/e/a.vorn", L"/d/../etc/passwd", L"/d//a.vorn"})
        EXPECT_FALSE(GetConfinedPathBelow(path, L"/d", relative)) << path;
    // An empty folder is a prefix of every path and would confine nothing, so it is refused.
    EXPECT_FALSE(GetConfinedPathBelow(L"/d/a.vorn", L"", relative));
}

TEST(BackupListsArchiveTest, ArchivesListFillsTheMapAndFilesFindTheirArchive)
{
    std::map<std::wstring, std::set<std::wstring>> archives;
    // This archive is also in the list below; its set of names must survive the reading.
    archives[L"/d/a.obx"].insert(L"kept");
    const std::string content = "a.obx|0|5|.\r\nab.obx|0|5|.\r\n../up.obx|0|5|.\r\nnot-archive.vorn|0|0|.\r\n"
                                "sub/c.obx|0|5|.\r\ncut.obx|0|5|";
    // Only new entries are counted: ab.obx and sub/c.obx. a.obx is known already, ../up.obx leaves
    // the folder, not-archive.vorn has type 0 and the last line lacks its CRLF.
    EXPECT_EQ(AddArchivesFromList(content, L"/d", archives), 2u);
    // The size is checked before operator[] is used below, as that would add an absent key.
    ASSERT_EQ(archives.size(), 3u);
    EXPECT_EQ(archives[L"/d/a.obx"], std::set<std::wstring>{L"kept"});
    EXPECT_TRUE(archives.count(L"/d/ab.obx"));
    EXPECT_TRUE(archives.count(L"/d/sub/c.obx"));

    // An archive owns the files under the folder named like it without ".obx". The name is the
    // rest of the path without its last extension, so "scene/s.v1.vorn" becomes "scene/s.v1" and
    // "noext" stays as it is.
    struct Case
    {
        const wchar_t* file;
        const wchar_t* archive;
        const wchar_t* name;
    } cases[] = {
        {L"/d/a/image/x.vorn", L"/d/a.obx", L"image/x"},
        {L"/d/ab/image/x.vorn", L"/d/ab.obx", L"image/x"},
        {L"/d/sub/c/scene/s.v1.vorn", L"/d/sub/c.obx", L"scene/s.v1"},
        {L"/d/sub/c/noext", L"/d/sub/c.obx", L"noext"},
    };
    for (const Case& c : cases) {
        std::wstring archive, name;
        ASSERT_TRUE(FindArchiveOfFile(archives, c.file, archive, name)) << c.file;
        EXPECT_EQ(archive, c.archive);
        EXPECT_EQ(name, c.name);
    }
    std::wstring archive, name;
    // "/d/abc" merely starts like "/d/a" and "/d/ab", and "/d/a/" leaves no file name.
    for (const wchar_t* file : {L"/d/abc/x.vorn", L"/d/a", L"/d/a/", L"/e/a/x.vorn"})
        EXPECT_FALSE(FindArchiveOfFile(archives, file, archive, name)) << file;
}

class BackupListsReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkstemp puts the final name into it. The name is unlinked at
        // once, so the file lives only as long as the descriptor.
        char name[] = "/tmp/backuplistsXXXXXX";
        m_fd = ::mkstemp(name);
        ASSERT_GE(m_fd, 0);
        ::unlink(name);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when m_fd is still negative.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void Write(const std::string& bytes)
    {
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    int m_fd = -1;
};

TEST_F(BackupListsReadTest, WholeListIsReadFromItsStartUpToANul)
{
    std::string content;
    EXPECT_EQ(ReadBackupList(m_fd, content), EBackupListRead::eEmpty);
    // The length is given because a plain literal would end at the inner NUL. It covers 11 bytes
    // of line, the NUL, "rest" and the literal's own terminator; the first 11 alone are expected
    // back.
    Write(std::string("a|1|0|0|.\r\n\0rest", 17));
    // The file position is at the end; the list is read from its start all the same.
    EXPECT_EQ(ReadBackupList(m_fd, content), EBackupListRead::eOk);
    EXPECT_EQ(content, "a|1|0|0|.\r\n");
    EXPECT_EQ(ReadBackupList(-1, content), EBackupListRead::eSeekFailed);
}

TEST_F(BackupListsReadTest, ListBeyondTheCapIsRefused)
{
    // Growing the file by ftruncate gets one byte past the cap without writing that much data.
    ASSERT_EQ(::ftruncate(m_fd, static_cast<off_t>(kMaxBackupListBytes) + 1), 0);
    std::string content;
    EXPECT_EQ(ReadBackupList(m_fd, content), EBackupListRead::eTooLarge);
    EXPECT_TRUE(content.empty());
}

} // namespace
