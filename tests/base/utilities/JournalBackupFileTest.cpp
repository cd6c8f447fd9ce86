/*
 * Checks CVJournalBackupXmlFile from the outside: what Write puts on disk, what OpenForRead,
 * ReadRecordsAndClose and ReadAll get from it, and what stays behind when a call fails. Many tests
 * walk through a table of cases, each making a file in the fixture's folder, reading it with the
 * class and comparing the records as text. The fixture's clock stands at kNow, so dates and
 * time-stamped names can be spelled out. Time zone and fault plan belong to the whole process, so
 * TearDown restores both. ReadRecordsAndClose needs an object opened before and closes it again.
 */
#include "base/utilities/VJournalBackupXmlFile.h"

#include "base/platform/win/SafeFile.h"
#include "support/FakeClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 2024-03-05 14:07:09 UTC.
constexpr std::time_t kNow = 1709647629;
// 2100-01-01 00:00:00 UTC, beyond 32 signed bits.
constexpr std::time_t kFarFuture = 4102444800;

// Written with the last sixteen digits unbroken, the form that the layout test expects to find in
// the file.
const CUUID kApplication("49DEE533-C6FB-4837-9841B0BF403E0C89");
// The record test feeds this value in lower case, in braces and with a fifth group, and expects it
// to come out equal to this one. Keep the two texts in step.
const CUUID kSystem("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9");

// Binary mode puts the bytes on disk as given, and truncation drops what an earlier case left. The
// stream is a temporary, so it is flushed and closed by the end of the statement and the class
// under test can open the file right after.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Reads in binary so that comparisons cover the exact line ends. A file that cannot be opened
// gives an empty string, just like an empty file, so tests that care about existence ask the file
// system instead.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The microseconds are 0 because the file stores whole seconds. A test that wants a fraction sets
// Date afterwards.
VSysJournalData Record(std::time_t date, const CUUID& application, const CUUID& system, std::int16_t level,
                       const std::string& data)
{
    VSysJournalData record;
    record.Date = ACE_Time_Value(date, 0);
    record.ApplicationID = application;
    record.SystemID = system;
    record.AlertLevel = level;
    record.Data = data;
    return record;
}

// Turns the fields that Record sets into text, so a failed comparison prints readable values.
// Microseconds are included so that a lost fraction shows, and the brackets mark where Data starts
// and ends when it is empty or has line breaks. A record with date 1, level 1 and data a starts
// with 1.0 and ends with 1 [a].
std::string Describe(const VSysJournalData& r)
{
    std::ostringstream out;
    out << r.Date.sec() << "." << r.Date.usec() << " " << r.ApplicationID.ToString() << " " << r.SystemID.ToString()
        << " " << r.AlertLevel << " [" << r.Data << "]";
    return out.str();
}

// Keeps the order, so comparing two such lists checks number, order and content in one step.
std::vector<std::string> Describe(const std::vector<VSysJournalData>& records)
{
    std::vector<std::string> out;
    for (const VSysJournalData& r : records)
        out.push_back(Describe(r));
    return out;
}

// Callback for ReadRecordsAndClose. userData must point to a vector of VSysJournalData, as the
// cast checks nothing. Returning true asks for the next record; false would end the read, as
// CallbackStopsTheRead shows.
bool Collect(const VSysJournalData& record, void* userData)
{
    static_cast<std::vector<VSysJournalData>*>(userData)->push_back(record);
    return true;
}

// A file as other programs may have written it: the envelope around the given body.
std::string Envelope(const std::string& applicationBody, const char* rootVersion = "1")
{
    // Both parameters go in unescaped, so the body has to be well-formed XML by itself. The root
    // version is left to the caller because the reader looks at it: 2 makes the whole journal read
    // as empty, while 0x1 passes for 1.
    return std::string("<?xml version=\"1.0\"?>\n<NKEZXML version=\"") + rootVersion +
           "\"><KEZApplication main=\"KezDb\" func=\"KezDbJournalBackup\" version=\"1\">" + applicationBody +
           "</KEZApplication></NKEZXML>\n";
}

// Looks after what the tests change outside their own objects. googletest builds a new fixture
// object for each test, so the members start afresh each time.
class JournalBackupFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("journal");
        // The text is copied, since a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* tz = std::getenv("TZ"))
            m_savedTz = tz;
    }

    // Also runs after a failed ASSERT, which leaves the test body early, so nothing set for one
    // test reaches the next.
    void TearDown() override
    {
        // The plan is set through a static call and is not tied to one file object, so if left in
        // place it would also disturb the saves of later tests.
        kez::win::SafeFile::SetFaultPlan(std::nullopt);
        // An unset TZ is not the same as an empty one, so the two are restored separately. The
        // closing tzset makes the C library take up the restored value.
        if (m_savedTz)
            ::setenv("TZ", m_savedTz->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // Changing the variable alone need not affect conversions to local time; tzset makes the C
    // library read it. The rules are in POSIX form and need no zone files: the CET rule used below
    // is one hour ahead of UTC in winter, with summer time from the last Sunday of March to the
    // last Sunday of October.
    static void SetTimeZone(const char* rule)
    {
        ::setenv("TZ", rule, 1);
        ::tzset();
    }

    std::wstring PathOf(const std::string& name) const { return (m_dir / name).wstring(); }

    fs::path m_dir;
    // No test hands the clock to the file object, yet the expected dates and names carry kNow, so
    // it has to be alive for the whole test. As a member it is built before SetUp and destroyed
    // after TearDown.
    kez::test::FakeClock m_clock{std::chrono::system_clock::from_time_t(kNow)};
    // Empty means that TZ was not set when the test began.
    std::optional<std::string> m_savedTz;
};

} // namespace

// Pins the file down byte by byte, tabs and line ends included. The header element has info 1 and
// carries the time of writing, the two names and the number of records; each record follows as an
// element of its own with info 2.
TEST_F(JournalBackupFileTest, WritesTheFileLayout)
{
    const std::string head = "<?xml version=\"1.0\"?>\n"
                             "<!-- Kez QZ Manager journal backup -->\n"
                             "<NKEZXML version=\"1\">\n"
                             "\t<KEZApplication main=\"KezDb\" func=\"KezDbJournalBackup\" version=\"1\">\n"
                             "\t\t<ApplicationData info=\"1\" version=\"1\">\n"
                             "\t\t\t<Date>1709647629</Date>\n"
                             "\t\t\t<Server>Main server</Server>\n"
                             "\t\t\t<NamingService>LOCALHOST</NamingService>\n";
    const std::string tail = "\t</KEZApplication>\n"
                             "</NKEZXML>\n";
    struct Case
    {
        std::vector<VSysJournalData> records;
        std::string expected;
    };
    // Without records only the header is written, with Amount 0. The single record tries awkward
    // values: the date 4102444800 is above 2147483647 and must not wrap, a default CUUID is
    // written as zeros instead of being left out, the level keeps its sign, and the less-than sign
    // and the ampersand in Data are escaped.
    const std::vector<Case> cases = {
        {{}, head + "\t\t\t<Amount>0</Amount>\n\t\t</ApplicationData>\n" + tail},
        {{Record(kFarFuture, kApplication, CUUID(), -1, "a < b & c")},
         head +
             "\t\t\t<Amount>1</Amount>\n\t\t</ApplicationData>\n"
             "\t\t<ApplicationData info=\"2\" version=\"1\">\n"
             "\t\t\t<Date>4102444800</Date>\n"
             "\t\t\t<ApplicationID>49DEE533-C6FB-4837-9841B0BF403E0C89</ApplicationID>\n"
             "\t\t\t<SystemID>00000000-0000-0000-0000000000000000</SystemID>\n"
             "\t\t\t<AlertLevel>-1</AlertLevel>\n"
             "\t\t\t<Data>a &lt; b &amp; c</Data>\n"
             "\t\t</ApplicationData>\n" +
             tail},
    };
    // Both cases use the same path, so the second write also has to replace the first file in
    // full; leftover text would break the comparison.
    for (const Case& c : cases) {
        CVJournalBackupXmlFile file;
        ASSERT_EQ(file.Write(PathOf("layout.xml"), "Main server", "LOCALHOST", c.records,
                             CVJournalBackupXmlFile::OverwriteExisting),
                  0);
        EXPECT_EQ(ReadFile(m_dir / "layout.xml"), c.expected);
        EXPECT_TRUE(file.GetApplicationNodes().empty()) << "a successful write leaves the object empty";
    }
}

// Reads the same file in both ways, through ReadAll and through OpenForRead with a callback, and
// the two must agree.
TEST_F(JournalBackupFileTest, ReadsBackWhatItWrote)
{
    VSysJournalData withMicroseconds = Record(kNow, kApplication, kSystem, 3, "first");
    withMicroseconds.Date = ACE_Time_Value(kNow, 654321);
    // The levels 32767 and -32768 are the ends of std::int16_t, and the dates include 0 and a
    // negative one. The third Data literal line is split off because its leading e would otherwise
    // count as one more hex digit of the escape before it.
    const std::vector<VSysJournalData> records = {
        withMicroseconds,
        Record(kFarFuture, kApplication, CUUID(), -1,
               "Gr\xC3\xBC\xC3\x9F"
               "e <&>\"' \xE2\x82\xAC"),
        Record(0, CUUID(), kSystem, 32767, ""),
        Record(-5, kSystem, kApplication, -32768, "line 1\nline 2\ttab"),
    };
    const std::wstring path = PathOf("journal.xml");
    CVJournalBackupXmlFile writer;
    ASSERT_EQ(writer.Write(path, "Srv \xC3\xA9", "NS", records, CVJournalBackupXmlFile::OverwriteExisting), 0);

    std::vector<VSysJournalData> expected = records;
    expected[0].Date = ACE_Time_Value(kNow, 0); // whole seconds only

    CVJournalBackupXmlFile reader;
    // The stale record shows that ReadAll replaces the list and does not append to it.
    std::vector<VSysJournalData> read = {Record(1, CUUID(), CUUID(), 1, "stale")};
    ASSERT_EQ(reader.ReadAll(path, read), 0);
    EXPECT_EQ(Describe(read), Describe(expected));

    // The result is the Amount from the header, here the four records written. One write makes one
    // application node, which holds the header and the records together.
    EXPECT_EQ(reader.OpenForRead(path), 4);
    EXPECT_EQ(reader.GetServer(), "Srv \xC3\xA9");
    EXPECT_EQ(reader.GetNamingService(), "NS");
    EXPECT_EQ(reader.GetApplicationNodes().size(), 1u);
    std::vector<VSysJournalData> collected;
    EXPECT_EQ(reader.ReadRecordsAndClose(Collect, &collected), 0);
    EXPECT_EQ(Describe(collected), Describe(expected));
    EXPECT_EQ(reader.GetServer(), "") << "closed after reading";
    // The read before has closed the object, so another one gives -1. An open journal without
    // records would give 0.
    EXPECT_EQ(reader.ReadRecordsAndClose(Collect, &collected), -1);
}

TEST_F(JournalBackupFileTest, TimeStampedNamesCutAtTheFirstXml)
{
    struct Case
    {
        const char* timeZone;
        std::string given;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"UTC0", "journal.xml", "journal20240305-140709.xml"},
        {"UTC0", "log.xml.old", "log20240305-140709.xml"},
        {"UTC0", "plain", "plain20240305-140709.xml"},
        {"UTC0", "upper.XML", "upper.XML20240305-140709.xml"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "journal.xml", "journal20240305-150709.xml"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SetTimeZone(c.timeZone);
        // With a folder for each case, the listing shows everything the write left behind: just
        // the expected name, with neither the given name nor a helper file beside it.
        const fs::path folder = m_dir / std::to_string(index++);
        fs::create_directory(folder);
        CVJournalBackupXmlFile file;
        EXPECT_EQ(file.Write((folder / c.given).wstring(), "s", "n", {}, CVJournalBackupXmlFile::NewTimeStamped), 0);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.written}) << c.given << " in " << c.timeZone;
    }
}

// As the clock stands still, both writes arrive at the same name. The second one must add its
// application node to the file and not replace the first.
TEST_F(JournalBackupFileTest, TwoWritesInOneSecondShareTheTimeStampedFile)
{
    CVJournalBackupXmlFile file;
    ASSERT_EQ(file.Write(PathOf("j.xml"), "first", "ns1", {Record(1, kApplication, kSystem, 1, "a")},
                         CVJournalBackupXmlFile::NewTimeStamped),
              0);
    ASSERT_EQ(file.Write(PathOf("j.xml"), "second", "ns2",
                         {Record(2, kApplication, kSystem, 2, "b"), Record(3, kApplication, kSystem, 3, "c")},
                         CVJournalBackupXmlFile::NewTimeStamped),
              0);
    const std::wstring written = PathOf("j20240305-140709.xml");

    CVJournalBackupXmlFile reader;
    // The amount is 1, from the first node, although the file holds three records. ReadAll below
    // still collects all three in file order, so the amount does not limit what is read.
    EXPECT_EQ(reader.OpenForRead(written), 1) << "the first header counts";
    EXPECT_EQ(reader.GetServer(), "first");
    EXPECT_EQ(reader.GetNamingService(), "ns1");
    EXPECT_EQ(reader.GetApplicationNodes().size(), 2u);
    std::vector<VSysJournalData> records;
    ASSERT_EQ(reader.ReadAll(written, records), 0);
    EXPECT_EQ(Describe(records), Describe(std::vector<VSysJournalData>{Record(1, kApplication, kSystem, 1, "a"),
                                                                       Record(2, kApplication, kSystem, 2, "b"),
                                                                       Record(3, kApplication, kSystem, 3, "c")}));
}

TEST_F(JournalBackupFileTest, OverwriteReplacesTheWholeFile)
{
    const std::wstring path = PathOf("j.xml");
    CVJournalBackupXmlFile file;
    ASSERT_EQ(file.Write(path, "old", "old", {Record(1, kApplication, kSystem, 1, "old")},
                         CVJournalBackupXmlFile::OverwriteExisting),
              0);
    ::chmod((m_dir / "j.xml").c_str(), 0640);
    // The mode 0640 set just before has to survive this save. A save that put a new file in place
    // without carrying the mode over would fail the permission check at the end.
    ASSERT_EQ(file.Write(path, "new", "new", {Record(2, kApplication, kSystem, 2, "new")},
                         CVJournalBackupXmlFile::OverwriteExisting),
              0);

    std::vector<VSysJournalData> records;
    ASSERT_EQ(file.ReadAll(path, records), 0);
    EXPECT_EQ(Describe(records), Describe(std::vector<VSysJournalData>{Record(2, kApplication, kSystem, 2, "new")}));
    EXPECT_EQ(file.OpenForRead(path), 1);
    EXPECT_EQ(file.GetApplicationNodes().size(), 1u);
    EXPECT_EQ(fs::status(m_dir / "j.xml").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Each refusal has its own result: -1 for a mode that cannot write, -2 for a read-only file and -3
// for a folder in the way. They differ from the -4 of a save that was tried and failed, which also
// leaves the document in the object, while a refusal leaves it empty.
TEST_F(JournalBackupFileTest, WritesThatAreRefusedTouchNothing)
{
    WriteFile(m_dir / "readonly.xml", "keep me");
    ::chmod((m_dir / "readonly.xml").c_str(), 0444);
    fs::create_directory(m_dir / "folder.xml");
    struct Case
    {
        const char* what;
        std::string name;
        int mode;
        int result;
    };
    const std::vector<Case> cases = {
        {"read-only file", "readonly.xml", CVJournalBackupXmlFile::OverwriteExisting, -2},
        {"a folder in the file's place", "folder.xml", CVJournalBackupXmlFile::OverwriteExisting, -3},
        {"read mode", "new.xml", CVJournalBackupXmlFile::ReadExisting, -1},
        {"no mode", "new.xml", 0, -1},
        {"unknown mode", "new.xml", 4, -1},
    };
    for (const Case& c : cases) {
        CVJournalBackupXmlFile file;
        EXPECT_EQ(file.Write(PathOf(c.name), "s", "n", {Record(1, kApplication, kSystem, 1, "x")}, c.mode), c.result)
            << c.what;
        EXPECT_TRUE(file.GetApplicationNodes().empty()) << c.what;
    }
    // Checked after all cases: the old text is intact, nothing was put into the folder, and none
    // of the three unusable modes created new.xml.
    EXPECT_EQ(ReadFile(m_dir / "readonly.xml"), "keep me");
    EXPECT_TRUE(fs::is_empty(m_dir / "folder.xml"));
    EXPECT_FALSE(fs::exists(m_dir / "new.xml"));
}

// A failed save gives -4, leaves the file on disk alone and keeps the new document in the object.
// Such an open object must still accept the next Write, as the second case and the last two writes
// show.
TEST_F(JournalBackupFileTest, FailedSaveKeepsTheOldFileAndTheObjectOpen)
{
    const std::wstring path = PathOf("j.xml");
    CVJournalBackupXmlFile file;
    ASSERT_EQ(file.Write(path, "old", "n", {Record(1, kApplication, kSystem, 1, "old")},
                         CVJournalBackupXmlFile::OverwriteExisting),
              0);
    const std::string before = ReadFile(m_dir / "j.xml");

    struct Case
    {
        const char* what;
        kez::win::SafeFile::FaultPlan plan;
    };
    const std::vector<Case> cases = {
        {"disk full", {10, false, ENOSPC}},
        {"rename fails", {std::nullopt, true, EIO}},
    };
    for (const Case& c : cases) {
        kez::win::SafeFile::SetFaultPlan(c.plan);
        EXPECT_EQ(file.Write(path, "new", "n", {Record(2, kApplication, kSystem, 2, "new")},
                             CVJournalBackupXmlFile::OverwriteExisting),
                  -4)
            << c.what;
        EXPECT_EQ(ReadFile(m_dir / "j.xml"), before) << c.what;
        EXPECT_EQ(file.GetServer(), "new") << c.what << ": still open on the unsaved document";
    }
    // The fault has to go first; with it in place, the -4 below would not prove that the missing
    // folders caused it.
    kez::win::SafeFile::SetFaultPlan(std::nullopt);

    // Two missing levels: the folder is not made, so nothing can be saved there.
    EXPECT_EQ(file.Write(PathOf("a/b/j.xml"), "s", "n", {}, CVJournalBackupXmlFile::OverwriteExisting), -4);
    // Not even the upper level may be left behind. The next write also relies on this, as it is
    // meant to make that folder itself.
    EXPECT_FALSE(fs::exists(m_dir / "a"));
    // One missing level is made.
    EXPECT_EQ(file.Write(PathOf("a/j.xml"), "s", "n", {}, CVJournalBackupXmlFile::OverwriteExisting), 0);
    EXPECT_TRUE(fs::is_regular_file(m_dir / "a" / "j.xml"));
}

// OpenForRead gives 0 for all of these, just as for a journal without records. Only the read
// afterwards tells them apart, with 0 if the file parsed and -1 if the object is not open.
TEST_F(JournalBackupFileTest, FilesWithoutJournalReadAsEmpty)
{
    WriteFile(m_dir / "garbage.xml", "this is no XML");
    WriteFile(m_dir / "empty.xml", "");
    // The header announces 5 records, but root version 2 makes the reader ignore the whole
    // journal, so the amount comes back as 0 and the record is not delivered.
    WriteFile(m_dir / "v2.xml", Envelope("<ApplicationData info=\"1\"><Amount>5</Amount></ApplicationData>"
                                         "<ApplicationData info=\"2\"><Data>x</Data></ApplicationData>",
                                         "2"));
    // Well-formed XML, but KEZApplication stands under another root, so it does not count as an
    // application node.
    WriteFile(m_dir / "other.xml", "<Other><KEZApplication/></Other>");
    struct Case
    {
        std::string name;
        // Whether the file parsed, so the object is open although it holds no journal.
        bool parses;
    };
    const std::vector<Case> cases = {
        {"missing.xml", false}, {"garbage.xml", false}, {"empty.xml", false},
        {"v2.xml", true},       {"other.xml", true},    {"newfolder/j.xml", false},
    };
    for (const Case& c : cases) {
        CVJournalBackupXmlFile file;
        EXPECT_EQ(file.OpenForRead(PathOf(c.name)), 0) << c.name;
        EXPECT_EQ(file.GetServer(), "") << c.name;
        EXPECT_EQ(file.GetNamingService(), "") << c.name;
        EXPECT_TRUE(file.GetApplicationNodes().empty()) << c.name;
        std::vector<VSysJournalData> collected;
        EXPECT_EQ(file.ReadRecordsAndClose(Collect, &collected), c.parses ? 0 : -1) << c.name;
        EXPECT_TRUE(collected.empty()) << c.name;

        // ReadAll empties the list even when it returns -1. This differs from a negative amount,
        // where the list is left alone, as HeaderIsTheFirstApplicationData shows.
        std::vector<VSysJournalData> records = {Record(1, CUUID(), CUUID(), 1, "stale")};
        EXPECT_EQ(file.ReadAll(PathOf(c.name), records), c.parses ? 0 : -1) << c.name;
        EXPECT_TRUE(records.empty()) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "newfolder")) << "reading makes a missing folder";
    EXPECT_TRUE(fs::is_empty(m_dir / "newfolder"));
}

// Nothing in these files makes ReadAll fail: missing or odd content falls back to a default or is
// skipped, and the result stays 0.
TEST_F(JournalBackupFileTest, ReadsRecordsAsOtherWritersLeaveThem)
{
    // Announces 7 records, more than any case below holds, so the amount need not match what
    // follows.
    const std::string header = "<ApplicationData info=\"1\" version=\"1\"><Amount>7</Amount></ApplicationData>";
    const CUUID null;
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<VSysJournalData> expected;
    };
    // A level is read as an int and then cut to 16 bits: 70000 - 65536 = 4464, and 99999999999
    // stops at 2147483647, whose low 16 bits are all ones, so -1. The date 4294967296 is 2 to the
    // power of 32 and would become 0 in 32 bits. info is compared as text, so a leading space
    // rules the element out, while a number may start with one. Data is empty if its first child
    // is an element, even when text follows; CDATA counts as text.
    const std::vector<Case> cases = {
        {"only info exactly 2 is a record",
         header + "<ApplicationData info=\"3\"><Data>three</Data></ApplicationData>"
                  "<ApplicationData info=\" 2\"><Data>spaced</Data></ApplicationData>"
                  "<ApplicationData><Data>none</Data></ApplicationData>"
                  "<ApplicationData info=\"2\"><Data>two</Data></ApplicationData>",
         {Record(0, null, null, 0, "two")}},
        {"missing elements keep their defaults",
         header +
             "<ApplicationData info=\"2\"/>"
             "<ApplicationData info=\"2\"><ApplicationID>" +
             kApplication.ToString() + "</ApplicationID><Data>no system, no level</Data></ApplicationData>",
         {Record(0, null, null, 0, ""), Record(0, kApplication, null, 0, "no system, no level")}},
        {"numbers read as atoi reads them",
         header + "<ApplicationData info=\"2\"><AlertLevel>12abc</AlertLevel></ApplicationData>"
                  "<ApplicationData info=\"2\"><AlertLevel>abc</AlertLevel></ApplicationData>"
                  "<ApplicationData info=\"2\"><AlertLevel> -7</AlertLevel></ApplicationData>"
                  "<ApplicationData info=\"2\"><AlertLevel>70000</AlertLevel></ApplicationData>"
                  "<ApplicationData info=\"2\"><AlertLevel>99999999999</AlertLevel></ApplicationData>",
         {Record(0, null, null, 12, ""), Record(0, null, null, 0, ""), Record(0, null, null, -7, ""),
          Record(0, null, null, 4464, ""), Record(0, null, null, -1, "")}},
        {"dates keep 64 bits",
         header + "<ApplicationData info=\"2\"><Date>4294967296</Date></ApplicationData>"
                  "<ApplicationData info=\"2\"><Date>-1</Date></ApplicationData>",
         {Record(4294967296, null, null, 0, ""), Record(-1, null, null, 0, "")}},
        {"UUID texts as the UUID reads them",
         header + "<ApplicationData info=\"2\"><ApplicationID>not a uuid</ApplicationID>"
                  "<SystemID>{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}</SystemID></ApplicationData>",
         {Record(0, null, kSystem, 0, "")}},
        {"a record's own first child decides its text",
         header + "<ApplicationData info=\"2\"><Data><b>bold</b>after</Data></ApplicationData>"
                  "<ApplicationData info=\"2\"><Data><![CDATA[<raw>]]></Data></ApplicationData>"
                  "<ApplicationData info=\"2\"><Data>first</Data><Data>second</Data></ApplicationData>",
         {Record(0, null, null, 0, ""), Record(0, null, null, 0, "<raw>"), Record(0, null, null, 0, "first")}},
    };
    for (const Case& c : cases) {
        WriteFile(m_dir / "hand.xml", Envelope(c.body));
        CVJournalBackupXmlFile file;
        std::vector<VSysJournalData> records;
        EXPECT_EQ(file.ReadAll(PathOf("hand.xml"), records), 0) << c.what;
        EXPECT_EQ(Describe(records), Describe(c.expected)) << c.what;
    }
}

// The first ApplicationData serves as header whatever its info says. In the second case it is a
// record: Server comes from it, the missing Amount reads as 0, and the same element is still
// returned as a record. The later element with info 1 is used for neither.
TEST_F(JournalBackupFileTest, HeaderIsTheFirstApplicationData)
{
    struct Case
    {
        const char* what;
        std::string content;
        // What OpenForRead returns. 99999999999 does not fit and ends at 2147483647, yet the read
        // then yields no records, since the elements decide and not the amount.
        int amount;
        std::string server;
        // A negative amount is passed on as the result, so the -4 here is the number in the file
        // and not the failed save that Write reports with the same value.
        int readAll;
        // Records afterwards; a negative amount ends the read before the list is emptied.
        std::size_t records;
    };
    const std::vector<Case> cases = {
        {"hexadecimal root version",
         Envelope("<ApplicationData info=\"1\"><Amount>3</Amount></ApplicationData>", "0x1"), 3, "", 0, 0},
        {"first element is a record",
         Envelope("<ApplicationData info=\"2\"><Server>in record</Server></ApplicationData>"
                  "<ApplicationData info=\"1\"><Amount>9</Amount><Server>header</Server></ApplicationData>"),
         0, "in record", 0, 1},
        {"negative amount", Envelope("<ApplicationData info=\"1\"><Amount>-4</Amount></ApplicationData>"), -4, "", -4,
         1},
        {"huge amount", Envelope("<ApplicationData info=\"1\"><Amount>99999999999</Amount></ApplicationData>"),
         2147483647, "", 0, 0},
    };
    for (const Case& c : cases) {
        WriteFile(m_dir / "h.xml", c.content);
        CVJournalBackupXmlFile file;
        EXPECT_EQ(file.OpenForRead(PathOf("h.xml")), c.amount) << c.what;
        EXPECT_EQ(file.GetServer(), c.server) << c.what;
        std::vector<VSysJournalData> records = {Record(1, CUUID(), CUUID(), 1, "stale")};
        EXPECT_EQ(file.ReadAll(PathOf("h.xml"), records), c.readAll) << c.what;
        EXPECT_EQ(records.size(), c.records) << c.what;
    }
}

// Stopping early is no error: the result is 0, and the object is closed as after a full read.
TEST_F(JournalBackupFileTest, CallbackStopsTheRead)
{
    const std::wstring path = PathOf("j.xml");
    CVJournalBackupXmlFile file;
    ASSERT_EQ(file.Write(path, "s", "n",
                         {Record(1, kApplication, kSystem, 1, "a"), Record(2, kApplication, kSystem, 2, "b")},
                         CVJournalBackupXmlFile::OverwriteExisting),
              0);
    ASSERT_EQ(file.OpenForRead(path), 2);
    int calls = 0;
    // Without captures the lambda can stand where a plain function pointer is expected, so the
    // counter travels through userData. Returning false at the first of the two records must leave
    // the count at 1.
    const auto stopAtFirst = [](const VSysJournalData&, void* userData) {
        ++*static_cast<int*>(userData);
        return false;
    };
    EXPECT_EQ(file.ReadRecordsAndClose(stopAtFirst, &calls), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(file.GetServer(), "");

    // Has to be opened again, since the stopped read closed the object too.
    ASSERT_EQ(file.OpenForRead(path), 2);
    EXPECT_EQ(file.ReadRecordsAndClose(nullptr, nullptr), 0) << "a read without callback only counts";
}
