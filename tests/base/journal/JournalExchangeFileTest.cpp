/*
 * Tests that journal entries written to an XML exchange file load back unchanged, and that refused
 * input leaves neither loaded data in the object nor a changed file on disk. Round trips build
 * their input with Record and end in ExpectSameRecords. The load tests mostly start from the text
 * of ValidFile and change it by find and replace, so a change to that text also changes what the
 * variant and damage tables hit. The fixture gives the tests a working directory in m_dir, where
 * some of them also count what a save left behind. One test sets a write fault through a static
 * call and has to clear it before the next save.
 */
#include "base/journal/JournalExchangeFile.h"

#include "base/journal/JournalRow.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VJournalBackupXmlFile.h"

#include "support/FileBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using kez::journal::EExchangeError;

namespace {

// EntryText puts these two ids into the file text, and the case tables search for the same
// UuidText output. An id spelled in any other way there would not be found.
const CUUID kJournalExchangeFileApplication("0B0D1C43-9A7E-4C1A-8E6B5A2F3C4D5E6F");
const CUUID kSystem("A88B81C4-F368-49F8-8237C576EF79629D");

// Times are whole seconds with a zero fraction, which fits the file's Date element and the
// comparison by sec() in ExpectSameRecords.
SVSysJournalData Record(std::int64_t date, const CUUID& application, const CUUID& system, std::int16_t level,
                        std::string data)
{
    SVSysJournalData record;
    record.Date = ACE_Time_Value(static_cast<time_t>(date), 0);
    record.ApplicationID = application;
    record.SystemID = system;
    record.AlertLevel = level;
    record.Data = std::move(data);
    return record;
}

void ExpectSameRecords(const std::vector<SVSysJournalData>& expected, const std::vector<SVSysJournalData>& actual)
{
    // Stops the helper before the loop could index past the shorter vector. ASSERT_EQ returns from
    // this function only, so the calling test goes on after a mismatch.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the index to a failure message, since the EXPECT lines below read the same for each
        // record.
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].Date.sec(), actual[i].Date.sec());
        EXPECT_EQ(expected[i].ApplicationID, actual[i].ApplicationID);
        EXPECT_EQ(expected[i].SystemID, actual[i].SystemID);
        EXPECT_EQ(expected[i].AlertLevel, actual[i].AlertLevel);
        EXPECT_EQ(expected[i].Data, actual[i].Data);
    }
}

std::wstring Wide(const fs::path& path)
{
    return kez::utils::Utf8ToWide(path.string());
}

// Entries written by hand, so each damage below is a plain text edit of a known file.
std::string EntryText(const std::string& date, const std::string& level, const std::string& data)
{
    // The data goes in as raw markup without escaping, so callers pass text that is already
    // escaped, such as "second &amp; more", or break the XML on purpose.
    return "\t\t<ApplicationData info=\"2\" version=\"1\">\n\t\t\t<Date>" + date + "</Date>\n\t\t\t<ApplicationID>" +
           kez::journal::UuidText(kJournalExchangeFileApplication) + "</ApplicationID>\n\t\t\t<SystemID>" +
           kez::journal::UuidText(kSystem) + "</SystemID>\n\t\t\t<AlertLevel>" + level + "</AlertLevel>\n\t\t\t<Data>" +
           data + "</Data>\n\t\t</ApplicationData>\n";
}

// The header is the ApplicationData with info="1", and its Amount of 2 has to equal the number of
// info="2" entries below it. The entries differ in date, level and data, so that an edit can hit
// just one of them: "<Date>1767225601</Date>" occurs once, in the second entry, while the date
// 1767225600 stands in both the header and the first entry.
std::string ValidFile()
{
    return "<?xml version=\"1.0\"?>\n<NKEZXML version=\"1\">\n"
           "\t<KEZApplication main=\"KezDb\" func=\"KezDbJournalBackup\" version=\"1\">\n"
           "\t\t<ApplicationData info=\"1\" version=\"1\">\n\t\t\t<Date>1767225600</Date>\n"
           "\t\t\t<Server>alpha</Server>\n\t\t\t<NamingService>ns.example</NamingService>\n"
           "\t\t\t<Amount>2</Amount>\n\t\t</ApplicationData>\n" +
           EntryText("1767225600", "3", "first") + EntryText("1767225601", "-1", "second &amp; more") +
           "\t</KEZApplication>\n</NKEZXML>\n";
}

class JournalExchangeFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = kez::test::TestEnvironment::MakeTempDir("exchange"); }

    // No file beside the target but the target itself.
    void ExpectOnlyFile(const fs::path& target) const
    {
        // An empty directory passes as well, so the tests that call this also load or read the
        // target itself.
        for (const auto& item : fs::directory_iterator(m_dir))
            EXPECT_EQ(item.path(), target);
    }

    fs::path m_dir;
};

TEST_F(JournalExchangeFileTest, SavedRecordsLoadBackWithTheirHeader)
{
    // The values sit on the edges of what a file can carry: dates 0 and 253402300799 are the
    // lowest and highest accepted, -32768 and 32767 are the ends of a 16-bit level, and 2200000000
    // no longer fits a signed 32-bit time. An XML parser turns a raw CR LF into LF, so the second
    // record comes back equal only if its carriage return is written in a form that survives
    // parsing. The "e" in the third is spelled \x65 because a plain e would be read as one more
    // digit of the \x9F escape.
    const std::vector<SVSysJournalData> records = {
        Record(0, kJournalExchangeFileApplication, kSystem, 0, ""),
        Record(1'767'225'600, kJournalExchangeFileApplication, CUUID(), -32768, "<tag> & \"quotes\"\r\nline two\ttab"),
        Record(253'402'300'799, CUUID(), kSystem, 32767, "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80"),
        Record(2'200'000'000, kJournalExchangeFileApplication, kSystem, 7, "  blanks only  "),
    };
    const fs::path path = m_dir / "journal.xml";
    CJournalExchangeFile out;
    ASSERT_EQ(0, out.Save(Wide(path), "server \xC3\xA9", "host<1>", records)) << out.GetFailure().text;
    ExpectOnlyFile(path);

    CJournalExchangeFile in;
    // Load returns the number of entries on success, whereas Save returns 0, so the two results
    // are checked against different values.
    ASSERT_EQ(4, in.Load(Wide(path))) << in.GetFailure().text;
    EXPECT_EQ(EExchangeError::eNone, in.GetFailure().error);
    EXPECT_EQ("server \xC3\xA9", in.GetServerText());
    EXPECT_EQ("host<1>", in.GetHostText());
    ExpectSameRecords(records, in.GetEntries());

    std::vector<std::string> seen;
    // The callback returns true to go on and false to stop. After the first entry the vector holds
    // 1, which is below 2, so it goes on; after the second it holds 2 and the walk ends with two
    // of the four entries seen. Stopping early still counts as success, hence the 0.
    EXPECT_EQ(0, in.Enumerate(
                     [](const SVSysJournalData& entry, void* context) {
                         // The lambda captures nothing and reaches the vector through the context
                         // pointer that was handed to Enumerate.
                         static_cast<std::vector<std::string>*>(context)->push_back(entry.Data);
                         return static_cast<std::vector<std::string>*>(context)->size() < 2;
                     },
                     &seen));
    EXPECT_EQ((std::vector<std::string>{records[0].Data, records[1].Data}), seen);
}

// The server's backup reader takes the exported file as one of its own.
TEST_F(JournalExchangeFileTest, BackupReaderReadsTheSavedFile)
{
    // The second record has a default-constructed system id and no data, so the backup reader has
    // to cope with both as the save writes them.
    const std::vector<SVSysJournalData> records = {
        Record(1'767'225'600, kJournalExchangeFileApplication, kSystem, 4, "a < b & c"),
        Record(1'767'225'601, kJournalExchangeFileApplication, CUUID(), -2, "")};
    const fs::path path = m_dir / "backup.xml";
    CJournalExchangeFile out;
    ASSERT_EQ(0, out.Save(Wide(path), "alpha", "ns", records));
    CVJournalBackupXmlFile backup;
    // OpenForRead gives the entry count and fills in the server and naming service; ReadAll takes
    // the path again and returns 0, with the entries in its output vector.
    EXPECT_EQ(2, backup.OpenForRead(Wide(path)));
    EXPECT_EQ("alpha", backup.GetServer());
    EXPECT_EQ("ns", backup.GetNamingService());
    std::vector<SVSysJournalData> read;
    ASSERT_EQ(0, backup.ReadAll(Wide(path), read));
    ExpectSameRecords(records, read);
}

TEST_F(JournalExchangeFileTest, RowsGoOutAndComeBackAsRows)
{
    // Declared ahead of the rows that receive its address, so it is destroyed after them.
    const std::wstring serverName = L"alpha";
    std::vector<std::unique_ptr<CJournalRow>> rows;
    rows.push_back(std::make_unique<CJournalRow>(
        1, &serverName, Record(1'767'225'600, kJournalExchangeFileApplication, kSystem, 2, "payload \xC3\xA4")));
    rows.push_back(std::make_unique<CJournalRow>(
        1, &serverName, Record(1'767'225'700, kJournalExchangeFileApplication, CUUID(), -4, "")));
    // Plain pointers for SaveRows; the unique_ptr vector above keeps ownership and has to outlive
    // them.
    std::vector<CJournalRow*> selected = {rows[0].get(), rows[1].get()};

    const fs::path path = m_dir / "rows.xml";
    CJournalExchangeFile out;
    ASSERT_EQ(0, out.SaveRows(Wide(path), "alpha", "ns", selected)) << out.GetFailure().text;

    CJournalExchangeFile in;
    ASSERT_EQ(2, in.Load(Wide(path))) << in.GetFailure().text;
    const std::wstring otherName = L"beta";
    // The server id and name of the new rows come from these arguments and not from the file: the
    // rows went out under id 1 and come back under id 5. The record comparison below is not
    // affected, because SVSysJournalData is compared by date, ids, level and data only.
    std::vector<std::unique_ptr<CJournalRow>> loaded = in.MakeRows(5, &otherName);
    ASSERT_EQ(2u, loaded.size());
    std::vector<CJournalRow*> again = {loaded[0].get(), loaded[1].get()};
    ExpectSameRecords(CJournalExchangeFile::RecordsOfRows(selected), CJournalExchangeFile::RecordsOfRows(again));
    EXPECT_EQ(5, loaded[0]->GetServerId());
    // GetData returns a pointer, so the test has to end here on null before the next line
    // dereferences it.
    ASSERT_NE(nullptr, loaded[0]->GetData());
    EXPECT_EQ(L"payload \u00e4", *loaded[0]->GetData());
}

// A row whose payload was to be read and could not be fails the whole save: no file has the
// entry without its Data.
TEST_F(JournalExchangeFileTest, SavingRowsWhosePayloadCannotBeReadWritesNothing)
{
    const std::wstring serverName = L"alpha";
    CJournalRow first(1, &serverName, Record(1'767'225'600, kJournalExchangeFileApplication, kSystem, 2, "payload"));
    // An entry of the server listed without its Data.
    CJournalRow second(kSystem);
    // No connection is opened on it, so a payload that has to be fetched cannot be had. The first
    // row already carries its payload and needs no fetch, which is why saving it twice through the
    // same object succeeds at the end.
    CKezDbI closed;
    const fs::path path = m_dir / "unread.xml";
    CJournalExchangeFile out;
    EXPECT_EQ(-1, out.SaveRows(Wide(path), "alpha", "ns", {&first, &second}, &closed));
    // Entries are counted from 1 in the message, so the row at index 1 is reported as entry 2.
    EXPECT_EQ(out.GetFailure().text, L"entry 2: its data could not be read from the server");
    EXPECT_FALSE(fs::exists(path));
    // With its payload the same row saves.
    EXPECT_EQ(0, out.SaveRows(Wide(path), "alpha", "ns", {&first, &first}, &closed)) << out.GetFailure().text;
}

// Ties the text of ValidFile to what a load makes of it: NamingService comes out as the host text
// and "&amp;" is decoded to a single "&". The variant and damage cases rest on this unedited text
// loading.
TEST_F(JournalExchangeFileTest, HandWrittenFileLoads)
{
    const fs::path path = m_dir / "valid.xml";
    WriteFileBytes(path, ValidFile());
    CJournalExchangeFile file;
    ASSERT_EQ(2, file.Load(Wide(path))) << file.GetFailure().text;
    EXPECT_EQ("alpha", file.GetServerText());
    EXPECT_EQ("ns.example", file.GetHostText());
    EXPECT_EQ("second & more", file.GetEntries()[1].Data);
    EXPECT_EQ(-1, file.GetEntries()[1].AlertLevel);
}

// One harmless edit of ValidFile, applied to all occurrences of the searched text.
struct SVariant
{
    // Becomes the last part of the test name, so it has to be unique in its table and made of
    // characters GoogleTest accepts there.
    const char* name;
    std::string what;
    std::string with;
};

class JournalExchangeVariantTest : public JournalExchangeFileTest, public ::testing::WithParamInterface<SVariant>
{
};

// Files as other writers or editors may leave them load all the same.
TEST_P(JournalExchangeVariantTest, Loads)
{
    std::string text = ValidFile();
    const SVariant& variant = GetParam();
    // Without this check a search text that no longer occurs would leave the file unedited, and
    // the case would pass without testing anything.
    ASSERT_NE(std::string::npos, text.find(variant.what));
    // The search goes on behind the inserted text, because the replacement may contain the
    // searched text. With line ends, the first "\n" is at 21, "\r\n" then fills 21 and 22, and the
    // search resumes at 23; resuming at 21 would find the same "\n" again without end.
    for (std::size_t at = text.find(variant.what); at != std::string::npos;
         at = text.find(variant.what, at + variant.with.size()))
        text.replace(at, variant.what.size(), variant.with);
    const fs::path path = m_dir / "variant.xml";
    WriteFileBytes(path, text);
    CJournalExchangeFile file;
    ASSERT_EQ(2, file.Load(Wide(path))) << file.GetFailure().text;
    EXPECT_EQ("alpha", file.GetServerText());
    EXPECT_EQ("first", file.GetEntries()[0].Data);
}

// The two SystemID cases change both entries, since both carry the same id, while the CDATA case
// changes the first only. The added ApplicationData with info="7" must not count as an entry, as
// the Amount stays 2 and the test expects two entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalExchangeVariantTest,
    ::testing::Values(SVariant{"ByteOrderMark", "<?xml", "\xEF\xBB\xBF<?xml"}, SVariant{"CrLfLineEnds", "\n", "\r\n"},
                      SVariant{"HexVersion", "<NKEZXML version=\"1\">", "<NKEZXML version=\"0x1\">"},
                      SVariant{"CommentsBesideRoot", "<NKEZXML", "<!-- saved -->\n<?pi x?>\n<NKEZXML"},
                      SVariant{"NoDeclaration", "<?xml version=\"1.0\"?>", ""},
                      SVariant{"SystemIDLeftOut", "<SystemID>" + kez::journal::UuidText(kSystem) + "</SystemID>", ""},
                      SVariant{"SystemIDEmpty", "<SystemID>" + kez::journal::UuidText(kSystem) + "</SystemID>",
                               "<SystemID/>"},
                      SVariant{"OtherSectionDataSkipped", "\t</KEZApplication>",
                               "\t\t<ApplicationData info=\"7\"><X/></ApplicationData>\n\t</KEZApplication>"},
                      SVariant{"CDataText", "<Data>first</Data>", "<Data><![CDATA[first]]></Data>"}),
    [](const ::testing::TestParamInfo<SVariant>& info) { return info.param.name; });

TEST_F(JournalExchangeFileTest, SectionsOfRepeatedSavesAllLoad)
{
    std::string text = ValidFile();
    // Cuts from the tab before the opening section tag up to the root's closing tag. The copy
    // therefore has its own header with Amount 2, and the count is checked per section: 2 and 2
    // give 4. A second header inside one section is an error instead, as the SecondHeader case
    // shows.
    const std::string section =
        text.substr(text.find("\t<KEZApplication"), text.find("</NKEZXML>") - text.find("\t<KEZApplication"));
    text.insert(text.find("</NKEZXML>"), section);
    const fs::path path = m_dir / "twice.xml";
    WriteFileBytes(path, text);
    CJournalExchangeFile file;
    EXPECT_EQ(4, file.Load(Wide(path))) << file.GetFailure().text;
}

// One edit that makes ValidFile unloadable, with the error Load has to report for it.
struct SDamage
{
    const char* name;
    // Replaces every occurrence of what by with; an empty what keeps the first half only.
    std::string what;
    std::string with;
    EExchangeError error;
};

// Returns an empty string when the searched text is not in the file, which the test takes as a
// broken case and not as damage. The case named Empty therefore replaces the whole file with a
// blank and a line end, which is not an empty string.
std::string Damaged(const SDamage& damage)
{
    std::string text = ValidFile();
    if (damage.what.empty())
        return text.substr(0, text.size() / 2);
    if (text.find(damage.what) == std::string::npos)
        return {};
    // Resumes behind the replacement, as SecondHeader puts the searched entry back in with a
    // header after it and would otherwise match it again for ever.
    for (std::size_t at = text.find(damage.what); at != std::string::npos;
         at = text.find(damage.what, at + damage.with.size()))
        text.replace(at, damage.what.size(), damage.with);
    return text;
}

class JournalExchangeDamageTest : public JournalExchangeFileTest, public ::testing::WithParamInterface<SDamage>
{
};

// Loads a good file first: a damaged one must drop it and leave nothing loaded.
TEST_P(JournalExchangeDamageTest, LoadsNothingAndSaysWhy)
{
    const SDamage& damage = GetParam();
    const std::string text = Damaged(damage);
    ASSERT_FALSE(text.empty()) << "the damage does not apply";
    const fs::path good = m_dir / "good.xml";
    const fs::path bad = m_dir / "bad.xml";
    WriteFileBytes(good, ValidFile());
    WriteFileBytes(bad, text);

    CJournalExchangeFile file;
    ASSERT_EQ(2, file.Load(Wide(good)));
    // Several cases damage the second entry only, such as its date or its level. The first entry
    // is still good then, but must not stay loaded: one bad entry refuses the whole file.
    EXPECT_EQ(-1, file.Load(Wide(bad)));
    EXPECT_EQ(damage.error, file.GetFailure().error) << file.GetFailure().text;
    EXPECT_FALSE(file.GetFailure().text.empty());
    EXPECT_TRUE(file.GetEntries().empty());
    EXPECT_TRUE(file.GetServerText().empty());
    EXPECT_TRUE(file.GetHostText().empty());
    // With nothing loaded Enumerate returns -1, which tells this state apart from a walk that ran
    // or was stopped, where it returns 0.
    EXPECT_EQ(-1, file.Enumerate([](const SVSysJournalData&, void*) { return true; }, nullptr));
}

// Has to stay below the two ids, because objects at namespace scope are set up in the order of
// their definition and EntryText reads both. The arguments must equal those of the first entry in
// ValidFile, or the SecondHeader case finds nothing to replace.
const std::string kFirstEntry = EntryText("1767225600", "3", "first");

// The error tells how far the file got. Text after the root is eNotXml, but a second root element
// is eWrongRoot. Unknown sections and unknown info numbers are passed over, so renaming the
// section or the header's number ends in eMissingElement. A count of 3 for two entries is
// eCountMismatch, while 999999999 is refused as a value. 253402300800 is one second past the last
// accepted date, and 40000 exceeds the 16-bit limit of 32767. The strings with NUL bytes carry an
// explicit length, as they would otherwise end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalExchangeDamageTest,
    ::testing::Values(
        SDamage{"Truncated", "", "", EExchangeError::eNotXml},
        SDamage{"NotXml", "<?xml", "PK\x03\x04<?xml", EExchangeError::eNotXml},
        SDamage{"TextAfterMarkup", "</NKEZXML>", "</NKEZXML>trailing", EExchangeError::eNotXml},
        SDamage{"Empty", ValidFile(), " \n", EExchangeError::eNotXml},
        SDamage{"WrongRoot", "NKEZXML", "KEZXML", EExchangeError::eWrongRoot},
        SDamage{"SecondRoot", "</NKEZXML>\n", "</NKEZXML>\n<NKEZXML version=\"1\"/>", EExchangeError::eWrongRoot},
        SDamage{"NoVersion", "<NKEZXML version=\"1\">", "<NKEZXML>", EExchangeError::eWrongVersion},
        SDamage{"OtherVersion", "<NKEZXML version=\"1\">", "<NKEZXML version=\"2\">", EExchangeError::eWrongVersion},
        SDamage{"OtherKind", "KezDbJournalBackup", "VQZ-Alerts", EExchangeError::eWrongKind},
        SDamage{"SectionWithoutFunc", " func=\"KezDbJournalBackup\"", "", EExchangeError::eWrongKind},
        SDamage{"NoSection", "KEZApplication", "KEZApp", EExchangeError::eMissingElement},
        SDamage{"NoHeader", "info=\"1\"", "info=\"3\"", EExchangeError::eMissingElement},
        SDamage{"NoAmount", "<Amount>2</Amount>", "", EExchangeError::eMissingElement},
        SDamage{"AmountNoNumber", "<Amount>2</Amount>", "<Amount>two</Amount>", EExchangeError::eBadValue},
        SDamage{"AmountTooLarge", "<Amount>2</Amount>", "<Amount>999999999</Amount>", EExchangeError::eBadValue},
        SDamage{"FewerEntriesThanAmount", "<Amount>2</Amount>", "<Amount>3</Amount>", EExchangeError::eCountMismatch},
        SDamage{"SecondHeader", kFirstEntry, kFirstEntry + "\t\t<ApplicationData info=\"1\"/>\n",
                EExchangeError::eBadValue},
        SDamage{"EntryWithoutInfo", "<ApplicationData info=\"2\" version=\"1\">", "<ApplicationData version=\"1\">",
                EExchangeError::eMissingElement},
        SDamage{"NoDate", "<Date>1767225601</Date>", "", EExchangeError::eMissingElement},
        SDamage{"ApplicationIDMissing",
                "<ApplicationID>" + kez::journal::UuidText(kJournalExchangeFileApplication) + "</ApplicationID>", "",
                EExchangeError::eMissingElement},
        SDamage{"NoAlertLevel", "<AlertLevel>-1</AlertLevel>", "", EExchangeError::eMissingElement},
        SDamage{"DateNoNumber", "<Date>1767225601</Date>", "<Date>yesterday</Date>", EExchangeError::eBadValue},
        SDamage{"DateWithTrailingText", "<Date>1767225601</Date>", "<Date>1767225601x</Date>",
                EExchangeError::eBadValue},
        SDamage{"DateBefore1970", "<Date>1767225601</Date>", "<Date>-5</Date>", EExchangeError::eBadValue},
        SDamage{"DateAfter9999", "<Date>1767225601</Date>", "<Date>253402300800</Date>", EExchangeError::eBadValue},
        SDamage{"DateOverflows", "<Date>1767225601</Date>", "<Date>99999999999999999999999</Date>",
                EExchangeError::eBadValue},
        SDamage{"BadApplicationID", "<ApplicationID>" + kez::journal::UuidText(kJournalExchangeFileApplication),
                "<ApplicationID>not-a-uuid", EExchangeError::eBadValue},
        SDamage{"BadSystemID", "<SystemID>" + kez::journal::UuidText(kSystem), "<SystemID>{123",
                EExchangeError::eBadValue},
        SDamage{"AlertLevelOutOfRange", "<AlertLevel>-1</AlertLevel>", "<AlertLevel>40000</AlertLevel>",
                EExchangeError::eBadValue},
        SDamage{"NulByte", "first", std::string("fi\0rst", 6), EExchangeError::eNotXml},
        SDamage{"Latin1Text", "first", "caf\xE9", EExchangeError::eBadValue},
        SDamage{"CutUtf8Sequence", "first", "\xE2\x82", EExchangeError::eBadValue},
        SDamage{"Utf16WithBom", "<?xml version=\"1.0\"?>", std::string("\xFF\xFE<\0?\0x\0m\0l\0", 12),
                EExchangeError::eNotXml}),
    [](const ::testing::TestParamInfo<SDamage>& info) { return info.param.name; });

TEST_F(JournalExchangeFileTest, RefusesFilesBeyondTheCaps)
{
    CJournalExchangeFile file;
    const fs::path large = m_dir / "large.xml";
    WriteFileBytes(large, ValidFile());
    // Grows the file to one byte over the cap; the added bytes are zeros. NUL bytes alone would
    // give eNotXml, so the expected eTooLarge means the size is judged before the content.
    fs::resize_file(large, CJournalExchangeFile::Limits::maxFileBytes + 1);
    EXPECT_EQ(-1, file.Load(Wide(large)));
    EXPECT_EQ(EExchangeError::eTooLarge, file.GetFailure().error);

    // Many tiny nodes within the byte cap.
    std::string nodes = "<NKEZXML version=\"1\">";
    // The loop runs to maxNodes inclusive and so makes maxNodes + 1 elements, not counting the
    // root. The file has no section either, and without the cap it would fail with
    // eMissingElement.
    for (std::size_t i = 0; i <= CJournalExchangeFile::Limits::maxNodes; ++i)
        nodes += "<a/>";
    nodes += "</NKEZXML>";
    const fs::path many = m_dir / "nodes.xml";
    WriteFileBytes(many, nodes);
    EXPECT_EQ(-1, file.Load(Wide(many)));
    EXPECT_EQ(EExchangeError::eTooLarge, file.GetFailure().error);

    EXPECT_EQ(-1, file.Load(Wide(m_dir / "missing.xml")));
    EXPECT_EQ(EExchangeError::eCannotOpen, file.GetFailure().error);
    EXPECT_EQ(-1, file.Load(Wide(m_dir)));
    EXPECT_EQ(EExchangeError::eCannotOpen, file.GetFailure().error);
    const fs::path fifo = m_dir / "fifo.xml";
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here.
    // Load has to turn it down without waiting, or the test hangs.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    EXPECT_EQ(-1, file.Load(Wide(fifo)));
    EXPECT_EQ(EExchangeError::eCannotOpen, file.GetFailure().error);
}

TEST_F(JournalExchangeFileTest, RefusesMoreEntriesThanTheCap)
{
    // The Amount of 0 does not match the entries that follow. The cap has to be applied before the
    // counts are compared, or the error would be eCountMismatch.
    std::string text =
        "<NKEZXML version=\"1\"><KEZApplication main=\"KezDb\" func=\"KezDbJournalBackup\" version=\"1\">"
        "<ApplicationData info=\"1\"><Amount>0</Amount></ApplicationData>";
    const std::string entry = "<ApplicationData info=\"2\"><Date>0</Date><ApplicationID>" +
                              kez::journal::UuidText(kJournalExchangeFileApplication) +
                              "</ApplicationID><AlertLevel>0</AlertLevel></ApplicationData>";
    // Makes room for all entries at once, so the long loop does not reallocate; the 64 spare bytes
    // cover the 27 characters of the two closing tags.
    text.reserve(text.size() + entry.size() * (CJournalExchangeFile::Limits::maxEntries + 1) + 64);
    for (std::size_t i = 0; i <= CJournalExchangeFile::Limits::maxEntries; ++i)
        text += entry;
    text += "</KEZApplication></NKEZXML>";
    const fs::path path = m_dir / "entries.xml";
    WriteFileBytes(path, text);
    CJournalExchangeFile file;
    EXPECT_EQ(-1, file.Load(Wide(path)));
    EXPECT_EQ(EExchangeError::eTooLarge, file.GetFailure().error) << file.GetFailure().text;
}

// Input that Save has to refuse: in each case one thing is wrong, be it the mode, the server text
// or a field of the record.
struct SUnsavable
{
    const char* name;
    std::string server;
    SVSysJournalData record;
    // Passed as the last argument of Save. The cases with a bad record or server use 1; BufferMode
    // has a good record and 2, so there the mode alone causes the refusal.
    int mode;
};

class JournalExchangeUnsavableTest : public JournalExchangeFileTest, public ::testing::WithParamInterface<SUnsavable>
{
};

// What a load would refuse is not written, and an existing file stays as it was.
TEST_P(JournalExchangeUnsavableTest, WritesNothing)
{
    const SUnsavable& input = GetParam();
    const fs::path path = m_dir / "kept.xml";
    WriteFileBytes(path, "old");
    CJournalExchangeFile file;
    // -1 stands for input that is refused, while the failures to write in
    // FailedWritesKeepTheOldFile return -2 to -4.
    EXPECT_EQ(-1, file.Save(Wide(path), input.server, "host", {input.record}, input.mode));
    EXPECT_EQ(EExchangeError::eNotExportable, file.GetFailure().error);
    EXPECT_FALSE(file.GetFailure().text.empty());
    EXPECT_EQ("old", ReadFileBytes(path));
    ExpectOnlyFile(path);
}

// The dates lie one second outside the range 0 to 253402300799 that the round trip saves. "a\0b"
// needs its length of 3, since without it the string would be just "a" and could be saved. "\xC3"
// opens a two-byte UTF-8 sequence that never ends. The last case is one byte over the data cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalExchangeUnsavableTest,
    ::testing::Values(
        SUnsavable{"BufferMode", "s", Record(1, kJournalExchangeFileApplication, kSystem, 0, ""), 2},
        SUnsavable{"DateBefore1970", "s", Record(-1, kJournalExchangeFileApplication, kSystem, 0, ""), 1},
        SUnsavable{"DateAfter9999", "s", Record(253'402'300'800, kJournalExchangeFileApplication, kSystem, 0, ""), 1},
        SUnsavable{"NulInData", "s", Record(1, kJournalExchangeFileApplication, kSystem, 0, std::string("a\0b", 3)), 1},
        SUnsavable{"DataNoUtf8", "s", Record(1, kJournalExchangeFileApplication, kSystem, 0, "\xFF"), 1},
        SUnsavable{"ServerNoUtf8", "\xC3", Record(1, kJournalExchangeFileApplication, kSystem, 0, ""), 1},
        SUnsavable{"DataTooLong", "s",
                   Record(1, kJournalExchangeFileApplication, kSystem, 0,
                          std::string(CJournalExchangeFile::Limits::maxDataBytes + 1, 'x')),
                   1}),
    [](const ::testing::TestParamInfo<SUnsavable>& info) { return info.param.name; });

TEST_F(JournalExchangeFileTest, RefusesMoreRecordsThanALoadTakes)
{
    // One record over the cap that Load applies, so that Save cannot produce a file its own reader
    // would turn down.
    const std::vector<SVSysJournalData> records(CJournalExchangeFile::Limits::maxEntries + 1);
    CJournalExchangeFile file;
    EXPECT_EQ(-1, file.Save(Wide(m_dir / "many.xml"), "s", "h", records));
    EXPECT_EQ(EExchangeError::eNotExportable, file.GetFailure().error);
    EXPECT_FALSE(fs::exists(m_dir / "many.xml"));
}

// Tells the write failures apart by return value: -2 for a read-only target, -3 for a target that
// is a directory, -4 when the file cannot be created or the write breaks off.
TEST_F(JournalExchangeFileTest, FailedWritesKeepTheOldFile)
{
    const std::vector<SVSysJournalData> records = {Record(1, kJournalExchangeFileApplication, kSystem, 1, "x")};
    CJournalExchangeFile file;

    const fs::path readOnly = m_dir / "readonly.xml";
    WriteFileBytes(readOnly, "old");
    // On POSIX a rename may replace a read-only file if the directory is writable, so a save that
    // works by renaming has to check the target's own permission to keep it.
    fs::permissions(readOnly, fs::perms::owner_read);
    EXPECT_EQ(-2, file.Save(Wide(readOnly), "s", "h", records));
    EXPECT_EQ(EExchangeError::eCannotWrite, file.GetFailure().error);
    EXPECT_EQ("old", ReadFileBytes(readOnly));
    fs::permissions(readOnly, fs::perms::owner_all);

    const fs::path folder = m_dir / "folder.xml";
    fs::create_directory(folder);
    EXPECT_EQ(-3, file.Save(Wide(folder), "s", "h", records));
    EXPECT_TRUE(fs::is_directory(folder));

    EXPECT_EQ(-4, file.Save(Wide(m_dir / "no" / "such" / "folder.xml"), "s", "h", records));
    EXPECT_EQ(EExchangeError::eCannotWrite, file.GetFailure().error);
    EXPECT_FALSE(file.GetFailure().text.empty());

    // A write that breaks off midway leaves the old file and nothing beside it.
    const fs::path broken = m_dir / "broken.xml";
    WriteFileBytes(broken, "old");
    // 5000 records of 300 bytes are 1500000 bytes of data alone, well past the fault point of 1024
    // * 1024 + 10 = 1048586. With fewer or shorter records the file could be complete before the
    // fault and the save would succeed.
    const std::vector<SVSysJournalData> many(
        5000, Record(1, kJournalExchangeFileApplication, kSystem, 1, std::string(300, 'd')));
    kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{1024 * 1024 + 10, false, ENOSPC});
    EXPECT_EQ(-4, file.Save(Wide(broken), "s", "h", many));
    // The plan is set by a static call and outlives this save, so it has to be cleared before the
    // save to replaced.xml and before other tests. The check above is an EXPECT, which lets the
    // test reach this line even when it fails.
    kez::win::SafeFile::SetFaultPlan(std::nullopt);
    EXPECT_EQ(EExchangeError::eCannotWrite, file.GetFailure().error);
    EXPECT_EQ("old", ReadFileBytes(broken));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(m_dir))
        ++files;
    // The three targets are all that is left: the failed saves added no temporary file, and the
    // missing "no/such" folders were not created.
    EXPECT_EQ(3u, files); // readonly.xml, folder.xml, broken.xml

    // The replaced file is whole: nothing of the old one is left in it.
    const fs::path replaced = m_dir / "replaced.xml";
    // The old file holds two entries and the new one a single entry, so a load count of 1 tells
    // them apart.
    WriteFileBytes(replaced, ValidFile());
    ASSERT_EQ(0, file.Save(Wide(replaced), "s", "h", records));
    CJournalExchangeFile in;
    EXPECT_EQ(1, in.Load(Wide(replaced))) << in.GetFailure().text;
}

} // namespace
