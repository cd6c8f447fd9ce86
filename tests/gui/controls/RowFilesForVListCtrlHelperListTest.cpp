/*
 * Tests the static helper that looks at a list control's displayed columns and its selected rows.
 * The fixture builds a real parent window and a report list with 28 numbered columns. Tests then
 * pick columns through Display, or fill and select rows through AddRows, before calling the
 * helper. The helper is only asked for answers, so the list's current columns and selection are
 * the whole input. Output arguments are usually preset to values that differ from the expected
 * ones, so an answer that was never written shows up as a failure.
 */
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

namespace {

using Helper = CRowFilesForVListCtrlHelper;

constexpr RECT kListRect{0, 0, 400, 300};
constexpr unsigned short kFileType = 7;

CUUID RowUuid(int n)
{
    // The text is 8 hex digits plus 27 fixed characters, 35 in all, so with the terminator it fits
    // the 40 bytes. Row 2 gives 59DEE502 as its first group.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-C6FB-4837-9841B0BF403E0C89", 0x59DEE500 + n);
    return CUUID(text);
}

class RowFilesForVListCtrlHelperListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent window has to exist first, because the list is created as its child on the
        // next statement.
        ASSERT_TRUE(m_parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kListRect, nullptr, 0));
        ASSERT_TRUE(
            m_list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kListRect, &m_parent, 3));
        CVListCtrl::ColumnDefinitions columns;
        // Ids start at 1 and run without gaps, so the column ids named in the test cases, such as
        // 2, 11 or 20, can be displayed.
        for (std::int32_t id = 1; id <= 28; ++id) {
            SVListCtrlColumn column;
            column.m_iId = id;
            column.m_strName = L"Column " + std::to_wstring(id);
            column.m_uiWidth = 20;
            columns.emplace_back(id, column);
        }
        m_list.SetColumns(columns);
    }

    // Clears the previous choice first, so a case shows exactly the ids given. An empty set leaves
    // no column displayed. The std::set makes the display order ascending by id.
    void Display(const std::set<std::int32_t>& ids)
    {
        m_list.RemoveAllColumns();
        for (std::int32_t id : ids)
            m_list.DisplayColumn(id, false);
    }

    // Adds the rows and selects those marked.
    void AddRows(const std::vector<std::pair<CRowForVListCtrl*, bool>>& rows)
    {
        Display({CRowFiles::eColName});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_NE(m_list.InsertRow(rows[i].first), nullptr);
            // With false as second argument the selection grows row by row; the later call with
            // true leaves just that one row selected.
            if (rows[i].second) {
                ASSERT_TRUE(m_list.SelectRowAt(i, false, false));
            }
        }
    }

    CRowFilesForVListCtrlC* File(int n, unsigned short type = kFileType, unsigned short server = 2)
    {
        return new CRowFilesForVListCtrlC(server, RowUuid(n), L"f" + std::to_wstring(n), type, 0, false);
    }

    // Declared before the list so that it is destroyed after its child.
    CWnd m_parent;
    CVListCtrl m_list;
};

TEST_F(RowFilesForVListCtrlHelperListTest, RequestFromDisplayedAndExtraColumns)
{
    struct SCase
    {
        const char* name;
        std::set<std::int32_t> displayed;
        std::set<unsigned int> extra;
        bool withExtra;
        std::uint32_t expected;
        bool keywordCount;
        bool keywords;
    };
    // The bits 0x400046 are expected even with nothing displayed, and the name column 2 adds none.
    // Column 11 adds 0x10 and column 19 adds 0x100. Displayed and extra ids are combined: 20
    // displayed with 6 extra gives both 0x10000 and 0x400. The keyword flags follow columns 18 and
    // 19, whether 19 is displayed or extra.
    const std::vector<SCase> cases = {
        {"name and owner", {2, 11}, {}, false, 0x400046 | 0x10, false, false},
        {"keyword count and keywords", {18, 19}, {}, false, 0x400046 | 0x100, true, true},
        {"extra keywords only", {2}, {19}, true, 0x400046 | 0x100, false, true},
        {"extra and displayed add up", {20}, {6}, true, 0x400046 | 0x10000 | 0x400, false, false},
        {"nothing displayed", {}, {}, true, 0x400046, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Display(c.displayed);
        // Starting from the opposite of the expected value proves that the helper writes both
        // flags, false included.
        bool keywordCount = !c.keywordCount;
        bool keywords = !c.keywords;
        EXPECT_EQ(static_cast<std::uint32_t>(Helper::GetFilePoolRequestFromShownColumns(
                      m_list, c.withExtra ? &c.extra : nullptr, &keywordCount, &keywords)),
                  c.expected);
        EXPECT_EQ(keywordCount, c.keywordCount);
        EXPECT_EQ(keywords, c.keywords);
    }
}

TEST_F(RowFilesForVListCtrlHelperListTest, SelectionOfFileRows)
{
    AddRows({{File(0), true}, {File(1, CRowFiles::kTypeFolder), false}, {File(2), true}});
    // The null entry must be gone afterwards: two selected files have to give a size of 2, not 3.
    std::vector<CRowFiles*> rows{nullptr};
    ASSERT_TRUE(Helper::GetSelectedRowFiles(m_list, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetUUID(), RowUuid(0));
    EXPECT_EQ(rows[1]->GetUUID(), RowUuid(2));
    EXPECT_TRUE(Helper::AreSelectedRowsFiles(m_list));
    EXPECT_FALSE(Helper::AreSelectedRowsFoldersOrProjects(m_list));
    EXPECT_FALSE(Helper::IsAnySelectedRowFolderOrProject(m_list));
    unsigned short server = 0;
    bool allContainers = true;
    EXPECT_TRUE(Helper::GetSelectionServer(m_list, &server, &allContainers));
    EXPECT_EQ(server, 2);
    EXPECT_FALSE(allContainers);
    // The expected type is 2 for files alone, 6 once the folder joins them and 3 for the folder
    // alone.
    EXPECT_EQ(Helper::GetSelectionType(m_list), 2u);

    ASSERT_TRUE(m_list.SelectRowAt(1, false, false));
    EXPECT_FALSE(Helper::AreSelectedRowsFiles(m_list));
    EXPECT_TRUE(Helper::IsAnySelectedRowFolderOrProject(m_list));
    EXPECT_EQ(Helper::GetSelectionType(m_list), 6u);

    ASSERT_TRUE(m_list.SelectRowAt(1, true, false));
    EXPECT_TRUE(Helper::AreSelectedRowsFoldersOrProjects(m_list));
    EXPECT_EQ(Helper::GetSelectionType(m_list), 3u);
}

TEST_F(RowFilesForVListCtrlHelperListTest, EmptySelectionAndRowsOfAnotherClass)
{
    // The row in the middle does not derive from the file row class, so it can stop a collection
    // that has already taken row 0.
    AddRows({{File(0), false}, {new CRowImageable(), false}, {File(2), false}});
    std::vector<CRowFiles*> rows;
    EXPECT_TRUE(Helper::GetSelectedRowFiles(m_list, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(Helper::GetSelectionType(m_list), 0u);
    unsigned short server = 9;
    bool allContainers = false;
    // An empty selection counts as success: the server becomes 0 and "all containers" holds
    // because no row contradicts it.
    EXPECT_TRUE(Helper::GetSelectionServer(m_list, &server, &allContainers));
    EXPECT_EQ(server, 0);
    EXPECT_TRUE(allContainers);

    for (std::uint64_t i = 0; i < 3; ++i)
        ASSERT_TRUE(m_list.SelectRowAt(i, false, false));
    // Rows 0, 1 and 2 are selected. Row 0 is collected, row 1 ends the walk with false, and row 2
    // is never reached.
    EXPECT_FALSE(Helper::GetSelectedRowFiles(m_list, rows));
    ASSERT_EQ(rows.size(), 1u) << "the rows before the foreign row stay";
    EXPECT_EQ(rows[0]->GetUUID(), RowUuid(0));
    EXPECT_FALSE(Helper::AreSelectedRowsFiles(m_list));
    EXPECT_FALSE(Helper::AreSelectedRowsFoldersOrProjects(m_list));
    EXPECT_FALSE(Helper::IsAnySelectedRowFolderOrProject(m_list));
    // Both values are set again to differ from the result, since a failed call still has to reset
    // them to 0 and false.
    server = 9;
    allContainers = true;
    EXPECT_FALSE(Helper::GetSelectionServer(m_list, &server, &allContainers));
    EXPECT_EQ(server, 0);
    EXPECT_FALSE(allContainers);
    EXPECT_EQ(Helper::GetSelectionType(m_list), 0u);
}

} // namespace
