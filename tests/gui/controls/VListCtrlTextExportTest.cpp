/*
 * Checks the text a list export writes: a header line, then a line for each row, with every field
 * closed by the separator. The first fixture fills the exporter's column vector and map by hand in
 * SetUp. Its usual order is Open, write, Written, because Written closes the member file before
 * reading it back. One case writes to a caller's stream instead, and the last takes its columns
 * from a live list.
 */
#include "gui/controls/VListCtrlTextExport.h"

#include "VListCtrlTestSupport.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kez::controls::test::kColName;
using kez::controls::test::kColNote;
using kez::controls::test::kColSize;
using kez::controls::test::MakeColumn;
using kez::controls::test::StandardColumns;

// A row that holds whichever of the three columns a case gives it.
class CExportRow : public CRowForVListCtrl
{
public:
    // The setters return the row itself, so a case can chain them; a column whose setter isn't
    // called stays absent from the row.
    CExportRow& Name(const std::wstring& v)
    {
        AddColumn(kColName, v);
        return *this;
    }
    CExportRow& Size(unsigned int v)
    {
        AddColumn(kColSize, v);
        return *this;
    }
    CExportRow& NullSize()
    {
        // A null value is a column that is present without a number: it reads "<null>", while an
        // absent one reads "N/A".
        AddNullColumn<unsigned int>(kColSize);
        return *this;
    }
    CExportRow& Note(const std::wstring& v)
    {
        AddColumn(kColNote, v);
        return *this;
    }
};

class VListCtrlTextExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep runs side by side from sharing a file.
        path = std::filesystem::temp_directory_path() /
               ("kez-export-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xls");
        exporter.m_vecColumns = StandardColumns();
        // The vector gives the order of the fields and the map is looked up by id, so both need
        // the same columns.
        for (const auto& [id, column] : exporter.m_vecColumns)
            exporter.m_mapDefinedColumns.emplace(id, column);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    void Open() { exporter.m_out.open(path, std::ios::out | std::ios::trunc | std::ios::binary); }
    std::string Written()
    {
        exporter.m_out.close();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path path;
    CVListCtrlTextExport exporter;
};

TEST_F(VListCtrlTextExportTest, HeaderAndRowsEndEveryFieldWithTheSeparator)
{
    struct Case
    {
        const char* name;
        CExportRow row;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"all present", CExportRow().Name(L"a.tif").Size(12).Note(L"ok"), "a.tif\t12\tok\t\n"},
        {"absent values", CExportRow().Name(L"b.tif"), "b.tif\tN/A\tN/A\t\n"},
        {"null value", CExportRow().Name(L"c.tif").NullSize(), "c.tif\t<null>\tN/A\t\n"},
        {"utf-8", CExportRow().Name(L"\u00e9t\u00e9.tif").Note(L"\u65e5"),
         "\xc3\xa9t\xc3\xa9.tif\tN/A\t\xe6\x97\xa5\t\n"},
        // No quoting: a separator or line break inside a field stays as it is.
        {"unquoted", CExportRow().Name(L"x\ty").Note(L"1\n2"), "x\ty\tN/A\t1\n2\t\n"},
    };
    Open();
    ASSERT_TRUE(exporter.WriteHeader());
    // Lines are appended as the rows go out, so one comparison at the end also covers their order.
    std::string expected = "Name\tSize\tNote\t\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exporter.WriteRow(c.row));
        expected += c.line;
    }
    EXPECT_EQ(Written(), expected);
}

TEST_F(VListCtrlTextExportTest, ColumnMissingFromTheDefinedMapReadsNotAvailable)
{
    // Size stays in the vector, so its heading is still written, but the row's value 5 turns into
    // "N/A" without a definition in the map.
    exporter.m_mapDefinedColumns.erase(kColSize);
    exporter.m_strSeparator = ";";
    Open();
    ASSERT_TRUE(exporter.WriteHeader());
    ASSERT_TRUE(exporter.WriteRow(CExportRow().Name(L"a").Size(5).Note(L"n")));
    EXPECT_EQ(Written(), "Name;Size;Note;\na;N/A;n;\n");
}

TEST_F(VListCtrlTextExportTest, DateAndTimeStartEveryLine)
{
    exporter.m_bWithDateAndTime = true;
    Open();
    ASSERT_TRUE(exporter.WriteHeader());
    ASSERT_TRUE(exporter.WriteRow(CExportRow().Name(L"a")));
    const std::string text = Written();
    // The time has milliseconds after a third colon, as in 09:05:07:042; the pattern leaves the
    // clock values open.
    const std::regex layout("Date\tTime\tName\tSize\tNote\t\n"
                            "\\d{4}-\\d{2}-\\d{2}\t\\d{2}:\\d{2}:\\d{2}:\\d{3}\ta\tN/A\tN/A\t\n");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST_F(VListCtrlTextExportTest, RowIsOnDiskAfterEachWrite)
{
    Open();
    ASSERT_TRUE(exporter.WriteRow(CExportRow().Name(L"a")));
    // Read through a second stream while the exporter's is still open; Written() would close it
    // and so flush what WriteRow had left in the buffer.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\tN/A\tN/A\t\n");
}

TEST_F(VListCtrlTextExportTest, ClosedStreamOrNoColumnsWriteNothing)
{
    EXPECT_FALSE(exporter.WriteHeader());
    EXPECT_FALSE(exporter.WriteRow(CExportRow().Name(L"a")));
    // First a closed file with columns, now an open file without them; either alone makes both
    // calls return false.
    exporter.m_vecColumns.clear();
    Open();
    EXPECT_FALSE(exporter.WriteHeader());
    EXPECT_FALSE(exporter.WriteRow(CExportRow().Name(L"a")));
    EXPECT_EQ(Written(), "");
}

TEST_F(VListCtrlTextExportTest, AGivenStreamGetsTheSameLinesAndAFailedOneNothing)
{
    std::ostringstream text;
    ASSERT_TRUE(exporter.WriteHeader(text));
    ASSERT_TRUE(exporter.WriteRow(text, CExportRow().Name(L"a").Size(5)));
    EXPECT_EQ(text.str(), "Name\tSize\tNote\t\na\t5\tN/A\t\n");
    // The member file stays closed: nothing was written there.
    EXPECT_FALSE(exporter.m_out.is_open());

    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(exporter.WriteHeader(failed));
    EXPECT_FALSE(exporter.WriteRow(failed, CExportRow().Name(L"a")));
    EXPECT_EQ(failed.str(), "");
}

class VListCtrlTextExportListTest : public kez::controls::test::VListFixture
{
};

TEST_F(VListCtrlTextExportListTest, CopiesTheListsDefinitions)
{
    auto columns = StandardColumns();
    // Id 9 lies outside the standard three, so finding it last shows that the list's own order was
    // taken over.
    columns.push_back({9, MakeColumn(9, L"Extra", 40)});
    list.SetColumns(columns);
    CVListCtrlTextExport exporter;
    exporter.SetColumnsOf(list);
    ASSERT_EQ(exporter.m_vecColumns.size(), 4u);
    EXPECT_EQ(exporter.m_vecColumns[3].second.m_strName, L"Extra");
    EXPECT_EQ(exporter.m_mapDefinedColumns.size(), list.GetDefinedColumns().size());
    for (const auto& [id, column] : list.GetDefinedColumns())
        EXPECT_EQ(exporter.m_mapDefinedColumns.at(id).m_strName, column->m_strName);
}

} // namespace
