/*
 * Checks the Tavik source writer, the reader and the connection text functions against each other
 * on real SQLite files. Most fixture tests write a source, may change it with plain SQL, open it
 * through its ODBC connection text and compare the rows, counts and skip reasons that come back.
 * The file has to be written before it is opened, because opening does not create it. The tests
 * after the fixture cover what the writer refuses, the schema script, and the quoting and
 * redaction of connection texts.
 */
#include "base/platform/tavik/TavikSource.h"
#include "base/platform/tavik/TavikSourceWriter.h"

#include "base/platform/win/Text.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <tuple>

namespace kez::tavik {
namespace {

using TalmoQZImporterWrapper::EImportTestError;
using TalmoQZImporterWrapper::TableList;
using ::testing::HasSubstr;
using ::testing::Not;

// Turns the wide error texts into UTF-8 for failure messages and substring matchers.
std::string Narrow(const std::wstring& text)
{
    return win::WideToUtf8(text);
}

// Runs SQL on a written source with SQLite itself.
void ExecSql(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which ScriptMakesTheWritersSchema needs to build
    // scripted.db.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message is copied, then freed, and the connection closed before the check, because
    // ASSERT_EQ returns at once on failure. It returns from this helper alone, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    const std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
}

// Counts pieces, not bytes: 128 times a two-byte character gives 128 characters in 256 bytes.
std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The result of one pass over the four tables. The reads share one skipped list, where the table
// name in a row tells them apart.
struct SRead
{
    std::vector<SElementKind> kinds;
    std::vector<SDataElement> elements;
    std::vector<SElementLink> links;
    std::vector<SSequence> sequences;
    std::vector<SSkippedRow> skipped;
};

class TavikSourceFixture : public ::testing::Test
{
protected:
    // Only chooses the path. The file does not exist until Write runs, and the missing-file case
    // depends on that.
    void SetUp() override { m_file = test::TestEnvironment::MakeTempDir("tavik") / "source.db"; }

    // Replaces an earlier source at the same path, so a test may call it repeatedly. A failed
    // assertion here leaves Write, not the calling test.
    void Write(const SSourceContent& content)
    {
        std::wstring error;
        ASSERT_TRUE(WriteSqliteSource(m_file, content, error)) << Narrow(error);
    }

    EImportTestError Open(std::wstring& error) { return m_source.Open(SqliteOdbcConnection(m_file), error); }

    // Needs an open source. It uses EXPECT rather than ASSERT because gtest's fatal assertions
    // need a function returning void. The library filter applies to elements and links; kinds and
    // sequences are read in full either way.
    SRead ReadAll(bool onlyLibrary)
    {
        SRead read;
        std::wstring error;
        EXPECT_TRUE(m_source.ReadKinds(
            [&](const SElementKind& row) {
                // Returning true asks for the next row; false would end the read.
                read.kinds.push_back(row);
                return true;
            },
            read.skipped, error))
            << Narrow(error);
        EXPECT_TRUE(m_source.ReadElements(
            onlyLibrary,
            [&](const SDataElement& row) {
                read.elements.push_back(row);
                return true;
            },
            read.skipped, error))
            << Narrow(error);
        EXPECT_TRUE(m_source.ReadLinks(
            onlyLibrary,
            [&](const SElementLink& row) {
                read.links.push_back(row);
                return true;
            },
            read.skipped, error))
            << Narrow(error);
        EXPECT_TRUE(m_source.ReadSequences(
            [&](const SSequence& row) {
                read.sequences.push_back(row);
                return true;
            },
            read.skipped, error))
            << Narrow(error);
        return read;
    }

    std::filesystem::path m_file;
    // Starts closed. gtest builds a new fixture object for each test, so no connection carries
    // over from one test to the next.
    CTavikSource m_source;
};

// A content small enough to work out by hand. With libraryEvery 4, elements 1, 5 and 9 are library
// elements. With linksPerElement 4, each element links to the next four as far as they exist. With
// newest 1000000 and ageStep 100, element 10 is modified at 999100.
SSourceContent SmallContent()
{
    SSourceContent content;
    content.kinds = 3;
    content.elements = 10;
    content.libraryEvery = 4;
    content.linksPerElement = 4;
    content.sequences = 2;
    content.newest = 1'000'000;
    content.ageStep = 100;
    return content;
}

TEST_F(TavikSourceFixture, WrittenSourceReadsBackAsSpecified)
{
    Write(SmallContent());
    std::wstring error;
    ASSERT_EQ(Open(error), TalmoQZImporterWrapper::eImportReady) << Narrow(error);
    EXPECT_TRUE(m_source.IsOpen());
    EXPECT_EQ(m_source.GetSchemaVersion(), kSchemaVersion);

    const SRead read = ReadAll(false);
    EXPECT_TRUE(read.skipped.empty());
    const char* const names[] = {"Template", "Concept", "Variant"};
    // Asserted, not expected, because the loop below indexes the vector.
    ASSERT_EQ(read.kinds.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.kinds[i].id, i + 1);
        EXPECT_EQ(read.kinds[i].name, names[i]);
        EXPECT_EQ(read.kinds[i].description, "Elements of kind " + std::to_string(i + 1));
    }
    ASSERT_EQ(read.elements.size(), 10u);
    for (std::int32_t i = 0; i < 10; ++i) {
        const SDataElement& element = read.elements[i];
        EXPECT_EQ(element.id, i + 1);
        // Kinds are dealt out in turn: elements 1, 2 and 3 get kinds 1, 2 and 3, and element 4
        // starts again at 1. Element 10 (i = 9) gets kind 1.
        EXPECT_EQ(element.kind, (i % 3) + 1);
        EXPECT_EQ(element.name, "Element " + std::to_string(i + 1));
        EXPECT_EQ(element.library, i % 4 == 0) << element.id;
        EXPECT_EQ(element.modified, 1'000'000 - i * 100);
        EXPECT_LE(element.created, element.modified);
        EXPECT_EQ(element.content, "Content of element " + std::to_string(i + 1));
    }
    // 1->2..5, ..., 6->7..10, 7->8..10, 8->9,10, 9->10.
    ASSERT_EQ(read.links.size(), 6u * 4 + 3 + 2 + 1);
    // Strictly rising (parent, child) pairs prove both the order by parent, then child, and that
    // no link comes twice.
    for (std::size_t i = 1; i < read.links.size(); ++i) {
        const SElementLink& a = read.links[i - 1];
        const SElementLink& b = read.links[i];
        EXPECT_LT(std::tie(a.parent, a.child), std::tie(b.parent, b.child));
    }
    for (const SElementLink& link : read.links) {
        // The position is the distance from parent to child, so 6->10 has position 4. No link
        // points past the last element.
        EXPECT_EQ(link.position, link.child - link.parent);
        EXPECT_LE(link.child, 10);
    }
    ASSERT_EQ(read.sequences.size(), 2u);
    EXPECT_EQ(read.sequences[0].name, "SEQ_1");
    EXPECT_EQ(read.sequences[0].value, 11);
    EXPECT_EQ(read.sequences[1].name, "SEQ_2");
    EXPECT_EQ(read.sequences[1].value, 12);

    TableList tables;
    ASSERT_TRUE(m_source.CountTables(false, tables, error)) << Narrow(error);
    // The order of the entries matters too: other tests take tables[1] as the element count. The
    // 30 links are the 6 * 4 + 3 + 2 + 1 rows read above.
    const TableList all = {
        {L"TVK_ELEMENT_KIND", 3}, {L"TVK_DATA_ELEMENT", 10}, {L"TVK_ELEMENT_LINK", 30}, {L"TVK_SEQUENCE", 2}};
    EXPECT_EQ(tables, all);
}

TEST_F(TavikSourceFixture, OnlyLibraryKeepsLibraryElementsAndTheLinksBetweenThem)
{
    Write(SmallContent());
    std::wstring error;
    ASSERT_EQ(Open(error), TalmoQZImporterWrapper::eImportReady) << Narrow(error);
    const SRead read = ReadAll(true);
    EXPECT_TRUE(read.skipped.empty());
    std::vector<std::int32_t> ids;
    for (const SDataElement& element : read.elements)
        ids.push_back(element.id);
    // The ids whose zero-based index 0, 4 or 8 is divisible by libraryEvery.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 5, 9}));
    std::vector<std::pair<std::int32_t, std::int32_t>> links;
    for (const SElementLink& link : read.links)
        links.emplace_back(link.parent, link.child);
    // A link stays only if both its ends are library elements. Links reach four ids ahead, so 1->5
    // and 5->9 remain; 1->2 loses its child, and 1->9 was never written.
    EXPECT_EQ(links, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 5}, {5, 9}}));
    EXPECT_EQ(read.kinds.size(), 3u);
    EXPECT_EQ(read.sequences.size(), 2u);

    TableList tables;
    ASSERT_TRUE(m_source.CountTables(true, tables, error)) << Narrow(error);
    // The counts must apply the same filter as the reads: 3 elements and 2 links here, against 10
    // and 30 without it. Kinds and sequences stay the same.
    const TableList library = {
        {L"TVK_ELEMENT_KIND", 3}, {L"TVK_DATA_ELEMENT", 3}, {L"TVK_ELEMENT_LINK", 2}, {L"TVK_SEQUENCE", 2}};
    EXPECT_EQ(tables, library);
}

TEST_F(TavikSourceFixture, ReaderStopsWhenTheCallbackAnswersFalse)
{
    Write(SmallContent());
    std::wstring error;
    ASSERT_EQ(Open(error), TalmoQZImporterWrapper::eImportReady) << Narrow(error);
    std::vector<SSkippedRow> skipped;
    int calls = 0;
    // The callback answers true for rows 1 and 2 and false for row 3. Stopping this way is a
    // success, so the read still returns true, and no fourth call may follow.
    EXPECT_TRUE(m_source.ReadElements(
        false, [&](const SDataElement&) { return ++calls < 3; }, skipped, error));
    EXPECT_EQ(calls, 3);
    // The connection serves the next read.
    calls = 0;
    // Would fail if the stopped read had left its statement blocking the connection.
    EXPECT_TRUE(m_source.ReadKinds(
        [&](const SElementKind&) {
            ++calls;
            return true;
        },
        skipped, error));
    EXPECT_EQ(calls, 3);
}

TEST_F(TavikSourceFixture, ClosedSourceFailsWithAText)
{
    std::wstring error;
    std::vector<SSkippedRow> skipped;
    TableList tables;
    // Neither Write nor Open has run, so this is the state of a newly built source. Counting and
    // reading must answer false with a text.
    EXPECT_FALSE(m_source.IsOpen());
    EXPECT_FALSE(m_source.CountTables(false, tables, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(m_source.ReadSequences([](const SSequence&) { return true; }, skipped, error));
    EXPECT_FALSE(error.empty());
}

// A bad row inserted after writing: the table it is in, its key and the reason it is refused.
struct SBadRow
{
    std::string sql;
    const char* table;
    // As the reader reports it: the id for kinds and elements, "(parent, child)" for links with
    // NULL for a missing part, and the name for sequences. A name that is too long is cut to 64
    // characters plus "...", and a malformed byte is shown as an escape such as \xC3.
    std::string key;
    // Compared as a whole, so it must match the reader's wording exactly.
    std::string reason;
};

TEST_F(TavikSourceFixture, EveryRefusedRowIsSkippedWithItsReasonAndTheGoodRowsStillCome)
{
    SSourceContent content = SmallContent();
    // Three elements with one link each give the links 1->2 and 2->3. This leaves the ids from 100
    // up free for the rows below and puts (1, 2) in place for the duplicate case.
    content.elements = 3;
    content.linksPerElement = 1;
    Write(content);
    // Multibyte characters show that the limits count characters, not bytes: 128 characters take
    // 256 bytes here, and the 4000 below take 12000. A limit on bytes would refuse both.
    const std::string multibyte128 = Repeat("\xC3\xA9", 128);
    const std::string multibyte4000 = Repeat("\xE2\x82\xAC", 4000);
    // Rows at the limits, which must come through.
    // Links without types, NOT NULL or key, as another database may hold them.
    const std::string good = "ALTER TABLE TVK_ELEMENT_LINK RENAME TO OLD_LINK;"
                             "CREATE TABLE TVK_ELEMENT_LINK (PARENT_ID, CHILD_ID, POSITION);"
                             "INSERT INTO TVK_ELEMENT_LINK SELECT * FROM OLD_LINK; DROP TABLE OLD_LINK;"
                             "INSERT INTO TVK_ELEMENT_KIND VALUES (100, '" +
                             multibyte128 +
                             "', 'tab\tcr\rlf\n');"
                             "INSERT INTO TVK_ELEMENT_KIND VALUES (2147483647, 'max id', NULL);"
                             "INSERT INTO TVK_DATA_ELEMENT VALUES (100, 1, 'at limits', 1, 0, 137438953472, '" +
                             multibyte4000 +
                             "');"
                             "INSERT INTO TVK_ELEMENT_LINK VALUES (100, 2147483647, 0);"
                             "INSERT INTO TVK_SEQUENCE VALUES ('" +
                             Repeat("s", 64) + "', 0);";
    // Several rows lie one step beyond a limit that a good row meets exactly: 129 characters
    // against 128, 4001 against 4000, 65 against 64, and an id of 2147483648 against 2147483647.
    // The casts from hex put malformed UTF-8 into a text column. In the untyped link table the
    // twenty-digit text stays text, so its position is reported as out of range, while the same
    // text in TVK_SEQUENCE is reported as no integer.
    const std::vector<SBadRow> bad = {
        {"INSERT INTO TVK_ELEMENT_KIND VALUES (0, 'zero', NULL)", "TVK_ELEMENT_KIND", "0",
         "KIND_ID 0 is out of range (1 to 2147483647)"},
        {"INSERT INTO TVK_ELEMENT_KIND VALUES (2147483648, 'big', NULL)", "TVK_ELEMENT_KIND", "2147483648",
         "KIND_ID 2147483648 is out of range (1 to 2147483647)"},
        {("INSERT INTO TVK_ELEMENT_KIND VALUES (101, '" + Repeat("\xC3\xA9", 129) + "', NULL)"), "TVK_ELEMENT_KIND",
         "101", "NAME is longer than 128 characters"},
        {"INSERT INTO TVK_ELEMENT_KIND VALUES (102, 'bell', 'a' || char(7))", "TVK_ELEMENT_KIND", "102",
         "DESCRIPTION holds a control character"},
        {("INSERT INTO TVK_ELEMENT_KIND VALUES (103, 'long', '" + Repeat("d", 513) + "')"), "TVK_ELEMENT_KIND", "103",
         "DESCRIPTION is longer than 512 characters"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (-1, 1, 'negative', 0, 0, 0, NULL)", "TVK_DATA_ELEMENT", "-1",
         "ELEMENT_ID -1 is out of range (1 to 2147483647)"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (101, 'abc', 'text kind', 0, 0, 0, NULL)", "TVK_DATA_ELEMENT", "101",
         "KIND_ID is no integer"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (102, 1.5, 'real kind', 0, 0, 0, NULL)", "TVK_DATA_ELEMENT", "102",
         "KIND_ID is no integer"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (103, 1, CAST(x'41C328' AS TEXT), 0, 0, 0, NULL)", "TVK_DATA_ELEMENT",
         "103", "NAME is not well-formed UTF-8"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (104, 1, 'del' || char(127), 0, 0, 0, NULL)", "TVK_DATA_ELEMENT", "104",
         "NAME holds a control character"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (105, 1, 'two', 2, 0, 0, NULL)", "TVK_DATA_ELEMENT", "105",
         "IS_LIBRARY 2 is neither 0 nor 1"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (106, 1, 'early', 0, -1, 0, NULL)", "TVK_DATA_ELEMENT", "106",
         "CREATED_AT -1 is out of range (0 to 137438953472)"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (107, 1, 'late', 0, 0, 137438953473, NULL)", "TVK_DATA_ELEMENT", "107",
         "MODIFIED_AT 137438953473 is out of range (0 to 137438953472)"},
        {("INSERT INTO TVK_DATA_ELEMENT VALUES (108, 1, 'long', 0, 0, 0, '" + Repeat("c", 4001) + "')"),
         "TVK_DATA_ELEMENT", "108", "CONTENT is longer than 4000 characters"},
        {"INSERT INTO TVK_DATA_ELEMENT VALUES (3000000000, 1, 'huge', 0, 0, 0, NULL)", "TVK_DATA_ELEMENT", "3000000000",
         "ELEMENT_ID 3000000000 is out of range (1 to 2147483647)"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (0, 1, 1)", "TVK_ELEMENT_LINK", "(0, 1)",
         "PARENT_ID 0 is out of range (1 to 2147483647)"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (1, 2147483648, 1)", "TVK_ELEMENT_LINK", "(1, 2147483648)",
         "CHILD_ID 2147483648 is out of range (1 to 2147483647)"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (2, 1, -1)", "TVK_ELEMENT_LINK", "(2, 1)",
         "POSITION -1 is out of range (0 to 2147483647)"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (3, 1, NULL)", "TVK_ELEMENT_LINK", "(3, 1)", "POSITION is missing"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (NULL, 1, 1)", "TVK_ELEMENT_LINK", "(NULL, 1)", "PARENT_ID is missing"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (4, 1, '99999999999999999999')", "TVK_ELEMENT_LINK", "(4, 1)",
         "POSITION 99999999999999999999 is out of range (0 to 2147483647)"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (5, 1, ' 5')", "TVK_ELEMENT_LINK", "(5, 1)", "POSITION is no integer"},
        {"INSERT INTO TVK_ELEMENT_LINK VALUES (1, 2, 7)", "TVK_ELEMENT_LINK", "(1, 2)", "duplicate key"},
        {"INSERT INTO TVK_SEQUENCE VALUES ('NEG', -1)", "TVK_SEQUENCE", "NEG", "LAST_VALUE -1 is negative"},
        {"INSERT INTO TVK_SEQUENCE VALUES ('TEXT', 'x')", "TVK_SEQUENCE", "TEXT", "LAST_VALUE is no integer"},
        // SQLite keeps a number this long as a real.
        {"INSERT INTO TVK_SEQUENCE VALUES ('HUGE', '99999999999999999999')", "TVK_SEQUENCE", "HUGE",
         "LAST_VALUE is no integer"},
        {("INSERT INTO TVK_SEQUENCE VALUES ('" + Repeat("s", 65) + "', 1)"), "TVK_SEQUENCE", Repeat("s", 64) + "...",
         "SEQUENCE_NAME is longer than 64 characters"},
        {"INSERT INTO TVK_SEQUENCE VALUES (CAST(x'53C3' AS TEXT), 1)", "TVK_SEQUENCE", "S\\xC3",
         "SEQUENCE_NAME is not well-formed UTF-8"},
        {"INSERT INTO TVK_SEQUENCE VALUES ('', 1)", "TVK_SEQUENCE", "", "SEQUENCE_NAME is empty"},
    };
    // Has to run before the bad rows: it rebuilds the link table without constraints, and that is
    // what lets SQLite take links with a NULL parent or a repeated key.
    ASSERT_NO_FATAL_FAILURE(ExecSql(m_file, good));
    // One call per row, so a statement that SQLite itself rejects is named in the failure.
    for (const SBadRow& row : bad)
        ASSERT_NO_FATAL_FAILURE(ExecSql(m_file, row.sql));

    std::wstring error;
    ASSERT_EQ(Open(error), TalmoQZImporterWrapper::eImportReady) << Narrow(error);
    const SRead read = ReadAll(false);

    // Tuples bring both equality and an ordering, which the sort below needs.
    std::vector<std::tuple<std::string, std::string, std::string>> expected;
    for (const SBadRow& row : bad)
        expected.emplace_back(row.table, row.key, row.reason);
    std::vector<std::tuple<std::string, std::string, std::string>> actual;
    for (const SSkippedRow& row : read.skipped)
        actual.emplace_back(row.table, row.key, row.reason);
    // The reader reports rows in its own reading order, not in the order of the list above.
    // Sorting both sides removes that difference but keeps repeats, so a row skipped twice still
    // fails the comparison.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);

    // The three written kinds plus ids 100 and 2147483647, which come last because kinds are
    // expected in id order.
    ASSERT_EQ(read.kinds.size(), 5u);
    EXPECT_EQ(read.kinds[3].name, multibyte128);
    // Tab, carriage return and line feed are allowed in a description, while the bell character of
    // kind 102 is refused.
    EXPECT_EQ(read.kinds[3].description, "tab\tcr\rlf\n");
    EXPECT_EQ(read.kinds[4].id, 2147483647);
    // A NULL description arrives as an empty optional and is no reason to skip the row.
    EXPECT_FALSE(read.kinds[4].description.has_value());
    ASSERT_EQ(read.elements.size(), 4u);
    // Element 100 holds the highest accepted MODIFIED_AT and the longest accepted content; one
    // more of either is refused in elements 107 and 108.
    EXPECT_EQ(read.elements[3].id, 100);
    EXPECT_TRUE(read.elements[3].library);
    EXPECT_EQ(read.elements[3].modified, 137438953472);
    EXPECT_EQ(read.elements[3].content, multibyte4000);
    ASSERT_EQ(read.links.size(), 3u);
    // No element has this id, yet the link comes through: the unfiltered read checks the range of
    // the ids, not whether the elements exist.
    EXPECT_EQ(read.links[2].child, 2147483647);
    // The two written sequences plus the one with a name of exactly 64 characters and the value 0,
    // the lowest allowed.
    EXPECT_EQ(read.sequences.size(), 3u);
}

// One change to a well-formed source and what Open must answer to it.
struct SOpenCase
{
    const char* name;
    // SQL run on the written source before opening; empty: none.
    const char* sql;
    EImportTestError expected;
    // A part of the error text that names what was wrong, such as the missing table or column.
    const char* errorHas;
};

TEST_F(TavikSourceFixture, OpenRefusesAWrongSchemaOrEncoding)
{
    // A wrong or absent version, a missing table and a missing column count as a wrong schema. A
    // wrong or absent character set counts as a wrong encoding. The last case shows that AL32UTF8
    // is accepted as well.
    const SOpenCase cases[] = {
        {"other version", "UPDATE TVK_SCHEMA_INFO SET INFO_VALUE = '2' WHERE INFO_KEY = 'SCHEMA_VERSION'",
         TalmoQZImporterWrapper::eWrongSourceSchema, "schema version \"2\""},
        {"no version", "DELETE FROM TVK_SCHEMA_INFO WHERE INFO_KEY = 'SCHEMA_VERSION'",
         TalmoQZImporterWrapper::eWrongSourceSchema, "SCHEMA_VERSION"},
        {"no info table", "DROP TABLE TVK_SCHEMA_INFO", TalmoQZImporterWrapper::eWrongSourceSchema,
         "no table TVK_SCHEMA_INFO"},
        {"no sequence table", "DROP TABLE TVK_SEQUENCE", TalmoQZImporterWrapper::eWrongSourceSchema,
         "no table TVK_SEQUENCE"},
        {"no position column",
         "DROP TABLE TVK_ELEMENT_LINK; CREATE TABLE TVK_ELEMENT_LINK (PARENT_ID INTEGER, CHILD_ID INTEGER)",
         TalmoQZImporterWrapper::eWrongSourceSchema, "TVK_ELEMENT_LINK of the Tavik database has no column POSITION"},
        {"no content column", "ALTER TABLE TVK_DATA_ELEMENT DROP COLUMN CONTENT",
         TalmoQZImporterWrapper::eWrongSourceSchema, "no column CONTENT"},
        {"single-byte set", "UPDATE TVK_SCHEMA_INFO SET INFO_VALUE = 'WE8ISO8859P1' WHERE INFO_KEY = 'CHARACTER_SET'",
         TalmoQZImporterWrapper::eWrongSourceEncoding, "WE8ISO8859P1"},
        {"no character set", "DELETE FROM TVK_SCHEMA_INFO WHERE INFO_KEY = 'CHARACTER_SET'",
         TalmoQZImporterWrapper::eWrongSourceEncoding, "UTF8 or AL32UTF8"},
        {"other set", "UPDATE TVK_SCHEMA_INFO SET INFO_VALUE = 'AL32UTF8' WHERE INFO_KEY = 'CHARACTER_SET'",
         TalmoQZImporterWrapper::eImportReady, ""},
    };
    for (const SOpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing anew in each round removes the damage done by the case before, so the cases do
        // not depend on their order.
        Write(SmallContent());
        ASSERT_NO_FATAL_FAILURE(ExecSql(m_file, c.sql));
        std::wstring error;
        EXPECT_EQ(Open(error), c.expected) << Narrow(error);
        EXPECT_THAT(Narrow(error), HasSubstr(c.errorHas));
        // A refused Open must leave the source closed, although it had to connect to find the
        // fault.
        EXPECT_EQ(m_source.IsOpen(), c.expected == TalmoQZImporterWrapper::eImportReady);
        // Runs after refused opens too, so each round ends closed before the next Write replaces
        // the file.
        m_source.Close();
    }
}

TEST_F(TavikSourceFixture, OpenWithoutDriverOrFileGivesNoConnectionAndHidesThePassword)
{
    const std::filesystem::path missing = m_file.parent_path() / "missing" / "source.db";
    const std::filesystem::path notDatabase = m_file.parent_path() / "text.db";
    std::ofstream(notDatabase) << "This is no database, only a text long enough to be read as a header.\n";
    // The first password is braced and holds a semicolon, so redaction that ended at the first
    // semicolon would cut it in the middle. The others use both key spellings, PWD and Password.
    const std::pair<const char*, std::wstring> cases[] = {
        {"unknown driver", L"Driver=NoSuchTavikDriver;Database=x;PWD={s3cr;et};"},
        {"file in a missing folder", SqliteOdbcConnection(missing) + L"PWD=s3cret;"},
        {"missing file", SqliteOdbcConnection(m_file) + L"Password=s3cret;"},
    };
    for (const auto& [name, connection] : cases) {
        SCOPED_TRACE(name);
        std::wstring error;
        EXPECT_EQ(m_source.Open(connection, error), TalmoQZImporterWrapper::eNoSourceConnection) << Narrow(error);
        EXPECT_FALSE(m_source.IsOpen());
        EXPECT_FALSE(error.empty());
        // "s3c" starts each of the passwords above, so even a partly hidden one is caught.
        EXPECT_THAT(Narrow(error), Not(HasSubstr("s3c")));
    }
    // SQLite can create a missing file on connecting. The failed opens must leave neither the
    // folder nor the file behind, which is what NoCreat=1 in the connection text is for.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(m_file));

    // A file that is no database connects, but has none of the tables.
    std::wstring error;
    // SQLite looks at the file's header at the first query, not on connecting, so the failure
    // shows up in the schema check rather than as a missing connection.
    EXPECT_EQ(m_source.Open(SqliteOdbcConnection(notDatabase) + L"PWD=s3cret;", error),
              TalmoQZImporterWrapper::eWrongSourceSchema);
    EXPECT_THAT(Narrow(error), HasSubstr("not a database"));
    EXPECT_THAT(Narrow(error), Not(HasSubstr("s3c")));
}

TEST_F(TavikSourceFixture, StreamsManyElementsQuickly)
{
    SSourceContent content;
    content.elements = 100'000;
    Write(content);
    std::wstring error;
    ASSERT_EQ(Open(error), TalmoQZImporterWrapper::eImportReady) << Narrow(error);
    std::vector<SSkippedRow> skipped;
    std::int64_t rows = 0;
    std::int64_t idSum = 0;
    // Started after writing and opening, so the limit below applies to the read alone.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_source.ReadElements(
        false,
        [&](const SDataElement& element) {
            ++rows;
            idSum += element.id;
            return true;
        },
        skipped, error))
        << Narrow(error);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rows, 100'000);
    // The sum of the ids 1 to 100000 is 5000050000, too large for 32 bits, hence the int64_t.
    // Together with the row count it catches a row that came twice in place of another.
    EXPECT_EQ(idSum, std::int64_t{100'000} * 100'001 / 2);
    EXPECT_TRUE(skipped.empty());
    // Generous for sanitizer builds; an optimised build takes a fraction of this.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 15'000);
    std::cout << "read 100000 elements in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms\n";
}

TEST(TavikSourceWriter, RefusesImpossibleSpecsAndSymlinks)
{
    const auto folder = test::TestEnvironment::MakeTempDir("tavik");
    std::wstring error;
    SSourceContent noKinds;
    // Each element needs a kind, and kinds are numbered from 1, so a content with no kinds is
    // refused with a text.
    noKinds.kinds = 0;
    EXPECT_FALSE(WriteSqliteSource(folder / "a.db", noKinds, error));
    EXPECT_FALSE(error.empty());
    SSourceContent negative;
    negative.elements = -1;
    EXPECT_FALSE(WriteSqliteSource(folder / "b.db", negative, error));

    const auto target = folder / "target";
    std::ofstream(target) << "keep";
    // Writing through the link would replace the file it points to, so the writer must refuse the
    // link and leave the target's text as it was.
    std::filesystem::create_symlink(target, folder / "link.db");
    EXPECT_FALSE(WriteSqliteSource(folder / "link.db", SSourceContent{}, error));
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");

    // An existing source is replaced, not added to.
    SSourceContent content;
    content.elements = 5;
    ASSERT_TRUE(WriteSqliteSource(folder / "c.db", content, error)) << Narrow(error);
    content.elements = 2;
    ASSERT_TRUE(WriteSqliteSource(folder / "c.db", content, error)) << Narrow(error);
    CTavikSource source;
    ASSERT_EQ(source.Open(SqliteOdbcConnection(folder / "c.db"), error), TalmoQZImporterWrapper::eImportReady);
    TableList tables;
    ASSERT_TRUE(source.CountTables(false, tables, error));
    // The 2 of the second write, not the 5 of the first or 7 from both together.
    EXPECT_EQ(tables[1].second, 2);
}

TEST(TavikSourceWriter, ConnectionTextQuotesThePath)
{
    // A space needs no quoting, so the path stays as it is.
    EXPECT_EQ(SqliteOdbcConnection("/tmp/a b.db"), L"Driver=SQLite3;Database=/tmp/a b.db;NoCreat=1;");
    // A semicolon or closing brace would break up the connection text. Such a path becomes a file:
    // URI with these characters percent-encoded, ; as %3B and } as %7D.
    EXPECT_EQ(SqliteOdbcConnection("/tmp/a;b}.db"), L"Driver=SQLite3;Database=file:/tmp/a%3Bb%7D.db;NoCreat=1;");

    // These names hold characters with a meaning in connection texts (; { } =) or in URIs (% # ?),
    // and some outside ASCII. Opening a real file shows that the driver resolves the text to the
    // same path the writer used, which comparing strings could not.
    for (const char* name : {"semi;colon {x}=1", "100% #1?", "\xC3\xA9t\xC3\xA9"}) {
        SCOPED_TRACE(name);
        const auto folder = test::TestEnvironment::MakeTempDir("tavik") / name;
        std::filesystem::create_directories(folder);
        std::wstring error;
        ASSERT_TRUE(WriteSqliteSource(folder / "s.db", SSourceContent{}, error)) << Narrow(error);
        CTavikSource source;
        EXPECT_EQ(source.Open(SqliteOdbcConnection(folder / "s.db"), error), TalmoQZImporterWrapper::eImportReady)
            << Narrow(error);
    }
}

// Each table's columns as "name type notnull pk" lines, and the schema info rows.
std::vector<std::string> SchemaOf(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    std::vector<std::string> lines;
    // Opened read-only, so a missing file is not created but gives an empty list. The handle is
    // closed even after a failed open, because SQLite usually allocates one anyway.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return lines;
    }
    // Captures nothing, so that it converts to the plain function pointer sqlite3_exec takes; the
    // vector travels through the void pointer instead. Returning 0 continues with the next row,
    // and SQL NULL arrives as a null pointer.
    const auto collect = [](void* out, int count, char** values, char**) {
        std::string line;
        for (int i = 0; i < count; ++i)
            line += std::string(values[i] != nullptr ? values[i] : "NULL") + " ";
        static_cast<std::vector<std::string>*>(out)->push_back(line);
        return 0;
    };
    for (const char* table :
         {"TVK_SCHEMA_INFO", "TVK_ELEMENT_KIND", "TVK_DATA_ELEMENT", "TVK_ELEMENT_LINK", "TVK_SEQUENCE"}) {
        // The table name leads each line, so equal columns of different tables stay distinct.
        // notnull is quoted because it is also an SQL keyword.
        const std::string sql =
            std::string("SELECT '") + table + "', name, type, \"notnull\", pk FROM pragma_table_info('" + table + "')";
        sqlite3_exec(db, sql.c_str(), collect, &lines, nullptr);
    }
    // Sorted by key, so the order in which the info rows were inserted does not matter.
    sqlite3_exec(db, "SELECT * FROM TVK_SCHEMA_INFO ORDER BY INFO_KEY", collect, &lines, nullptr);
    sqlite3_close(db);
    return lines;
}

TEST(TavikSourceWriter, ScriptMakesTheWritersSchema)
{
    const auto folder = test::TestEnvironment::MakeTempDir("tavik");
    std::ifstream script(KEZ_TAVIK_SCHEMA_SQL);
    ASSERT_TRUE(script.good());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string sql((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    ASSERT_NO_FATAL_FAILURE(ExecSql(folder / "scripted.db", sql));
    std::wstring error;
    ASSERT_TRUE(WriteSqliteSource(folder / "written.db", SSourceContent{}, error)) << Narrow(error);
    const std::vector<std::string> scripted = SchemaOf(folder / "scripted.db");
    // The columns of the five tables in the order SchemaOf lists them, then the two info rows.
    // Without this check two empty lists would compare as equal.
    EXPECT_EQ(scripted.size(), 2u + 3 + 7 + 3 + 2 + 2);
    EXPECT_EQ(scripted, SchemaOf(folder / "written.db"));

    CTavikSource source;
    // The script must also fill in the version and character set, since Open refuses a source
    // without them.
    ASSERT_EQ(source.Open(SqliteOdbcConnection(folder / "scripted.db"), error), TalmoQZImporterWrapper::eImportReady)
        << Narrow(error);
    TableList tables;
    ASSERT_TRUE(source.CountTables(false, tables, error));
    // The script creates the tables without data. The info table has rows but is not among those
    // counted.
    for (const auto& [name, count] : tables)
        EXPECT_EQ(count, 0) << Narrow(name);
}

TEST(TavikSourceText, RedactConnectionHidesEveryPassword)
{
    // Keys match in any letter case and with spaces around them, but PWDX is another key. In
    // {se;cr}}et} the semicolon does not end the value, }} stands for one brace and the last }
    // closes it. An unclosed brace hides the rest of the text, since the end of the password
    // cannot be known. PWD=x inside another value's braces is no key and stays.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Driver=X;UID=u;PWD=secret;", L"Driver=X;UID=u;PWD=***;"},
        {L"pwd=secret", L"pwd=***"},
        {L"Driver=X;Password=a;PWD=b;", L"Driver=X;Password=***;PWD=***;"},
        {L"PWD={se;cr}}et};UID=u", L"PWD=***;UID=u"},
        {L"PWD= {a;b} ;UID=u", L"PWD=***;UID=u"},
        {L"PWD={unclosed;UID=u", L"PWD=***"},
        {L" Pwd =x;", L" Pwd =***;"},
        {L"UID={PWD=x};Server=h", L"UID={PWD=x};Server=h"},
        {L"Driver=X;PWDX=kept;", L"Driver=X;PWDX=kept;"},
        {L"no pairs here", L"no pairs here"},
        {L"", L""},
    };
    for (const auto& [text, redacted] : cases)
        EXPECT_EQ(RedactConnection(text), redacted) << Narrow(text);
}

TEST(TavikSourceText, BuildOdbcConnectionBracesValuesThatNeedIt)
{
    EXPECT_EQ(BuildOdbcConnection(L"Oracle", L"db.example", 1521, L"DADAZUV", L"scott", L"tiger"),
              L"Driver=Oracle;Server=db.example;Port=1521;Database=DADAZUV;UID=scott;PWD=tiger;");
    // A value is braced if it holds ; = { or }, or starts or ends with a space; a space inside
    // needs nothing. Within braces a closing brace is doubled and an opening one is not: a}b
    // becomes {a}}b}, while {a becomes {{a}.
    const std::pair<std::wstring, std::wstring> values[] = {
        {L"plain", L"plain"},
        {L"a;b", L"{a;b}"},
        {L"a=b", L"{a=b}"},
        {L"{a", L"{{a}"},
        {L"a}b", L"{a}}b}"},
        {L" lead", L"{ lead}"},
        {L"trail ", L"{trail }"},
        {L"in side", L"in side"},
        {L"", L""},
        {L"\u00E9t\u00E9", L"\u00E9t\u00E9"},
    };
    for (const auto& [value, quoted] : values) {
        // The same values go in as the password and then as the server, since both fields follow
        // the same quoting.
        EXPECT_EQ(BuildOdbcConnection(L"D", L"h", 1, L"s", L"u", value),
                  L"Driver=D;Server=h;Port=1;Database=s;UID=u;PWD=" + quoted + L";")
            << Narrow(value);
        EXPECT_EQ(BuildOdbcConnection(L"D", value, 1, L"s", L"u", L"p"),
                  L"Driver=D;Server=" + quoted + L";Port=1;Database=s;UID=u;PWD=p;")
            << Narrow(value);
    }
    // What the builder quotes, redaction finds whole.
    EXPECT_EQ(RedactConnection(BuildOdbcConnection(L"D", L"h", 1, L"s", L"u", L"x;PWD}=y")),
              L"Driver=D;Server=h;Port=1;Database=s;UID=u;PWD=***;");
}

} // namespace
} // namespace kez::tavik
