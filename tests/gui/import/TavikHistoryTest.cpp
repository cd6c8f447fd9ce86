/*
 * Checks the import history view from its smallest part up to the filled list: number texts turned
 * into status words, texts turned into row columns, headers mapped to names and flags, then
 * FillHistoryList putting these together. A History is a list of text lines whose first line holds
 * the headers and whose later lines become rows. The status and row tests need no window, while
 * the list tests build a parent and a list for each test and read back what the list would show.
 */
#include "gui/import/RowHistory.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADPolicies.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using History = std::vector<std::vector<std::wstring>>;

const RECT kHistoryRect{0, 0, 600, 300};
constexpr UINT kListId = 1632;

// The buffer starts with a text that is no status, so a texter that handed it back untouched would
// fail the comparison.
std::wstring StatusOf(const std::wstring& text)
{
    const ADTexter<std::wstring, ADTexterString2Status> texter;
    const AD<std::wstring> value(text);
    std::wstring out = L"stale";
    return texter.GetText(out, &value);
}

TEST(TavikHistoryStatusTest, TextsReadAsTheirLeadingNumber)
{
    struct SCase
    {
        const wchar_t* text;
        const wchar_t* status;
    };
    // Leading blanks, a sign and trailing text are tolerated: " 3" and "+3" read as 3, "4abc" as
    // 4. A text without a leading number counts as 0 and so gives "Running", as "N/A" does. A
    // number too long for an integer must give "Unknown" and not wrap round to a known status.
    const SCase cases[] = {
        {L"0", L"Running"},      {L"", L"Running"},    {L"1", L"Done"},
        {L"2", L"Canceled"},     {L" 3", L"Failed"},   {L"+3", L"Failed"},
        {L"4abc", L"Overruled"}, {L"7", L"Unknown"},   {L"-1", L"Unknown"},
        {L"12", L"Unknown"},     {L"N/A", L"Running"}, {L"Done", L"Running"},
        {L"-0", L"Running"},     {L"\t1 ", L"Done"},   {L"99999999999999999999", L"Unknown"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(StatusOf(c.text), c.status) << '"' << std::string(c.text, c.text + std::wcslen(c.text)) << '"';
}

TEST(TavikHistoryStatusTest, AValueOfAnotherTypeHasNoText)
{
    const ADTexter<std::wstring, ADTexterString2Status> texter;
    const AD<int> number(1);
    std::wstring out = L"stale";
    EXPECT_EQ(texter.GetText(out, &number), L"");
    // Clone hands over a new object that the caller must delete. Called through the base type, the
    // copy must still turn "3" into "Failed".
    std::unique_ptr<KezAD::ADTexterBase> copy(texter.Clone());
    const AD<std::wstring> failed(L"3");
    EXPECT_EQ(copy->GetText(out, &failed), L"Failed");
}

TEST(TavikHistoryRowTest, TextsBecomeColumnsInOrder)
{
    const CRowHistory empty({});
    EXPECT_FALSE(empty.HasColumn(0));
    const CRowHistory row({L"a", L"", L"c"});
    ASSERT_TRUE(row.HasColumn(2));
    EXPECT_FALSE(row.HasColumn(3));
    EXPECT_EQ(row.GetColumn<std::wstring>(0), L"a");
    EXPECT_EQ(row.GetColumn<std::wstring>(1), L"");
    EXPECT_EQ(row.GetColumn<std::wstring>(2), L"c");
}

TEST(TavikHistoryRowTest, HeadersAreMappedWithoutRegardToCase)
{
    struct SCase
    {
        const wchar_t* header;
        const wchar_t* name;
        bool status;
        bool hidden;
    };
    // The whole header is compared, ignoring case but not blanks: "Status " is neither renamed nor
    // treated as the status column. A header without a mapping keeps its own text, even an empty
    // one.
    const SCase cases[] = {
        {L"Oracle schema version", L"Schema", false, false},
        {L"ORACLE SCHEMA VERSION", L"Schema", false, false},
        {L"qz version", L"QZ", false, false},
        {L"Updated", L"Updated", false, true},
        {L"updated", L"Updated", false, true},
        {L"STATUS", L"Status", true, false},
        {L"Status ", L"Status ", false, false},
        {L"User", L"User", false, false},
        {L"", L"", false, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(kez::import::HistoryColumnName(c.header), c.name);
        EXPECT_EQ(kez::import::IsHistoryStatusHeader(c.header), c.status);
        EXPECT_EQ(kez::import::IsHistoryHiddenHeader(c.header), c.hidden);
    }
}

// The history list on a window of its own.
class TavikHistoryListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kHistoryRect, nullptr, 0));
        ASSERT_TRUE(m_list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kHistoryRect,
                                  &m_parent, kListId));
    }
    void TearDown() override
    {
        // The list is a child of the parent window, so it goes first.
        m_list.DestroyWindow();
        m_parent.DestroyWindow();
    }

    // The cell's text as the list shows it.
    std::wstring Cell(std::size_t row, std::int32_t column) const
    {
        const CRowForVListCtrl* entry = m_list.GetRowAt(row);
        const SVListCtrlColumn* definition = m_list.GetColumn(column);
        // "(none)" marks a missing row or column, which an empty text could not be told from.
        if (!entry || !definition)
            return L"(none)";
        std::wstring text;
        // The last argument tells the texter whether the row has this column at all; a row that is
        // too short shows "N/A" and not an empty cell.
        return definition->m_ValueText.GetText(text, entry->FindValue(static_cast<unsigned>(column)),
                                               entry->HasColumn(static_cast<unsigned>(column)));
    }

    std::vector<std::wstring> DisplayedNames() const
    {
        // Walks display positions and turns each into a column id, so hidden columns are left out.
        std::vector<std::wstring> names;
        for (int index = 0; index < m_list.GetColumnCount(); ++index)
            names.push_back(m_list.GetColumn(m_list.GetColumnIdAt(index))->m_strName);
        return names;
    }

    CWnd m_parent;
    CVListCtrl m_list;
};

// The third row stops after two texts and the fourth has one more than there are headers, to cover
// both kinds of uneven row.
const History kHistory = {
    {L"Id", L"Oracle schema version", L"QZ version", L"updated", L"STATUS"},
    {L"1", L"7.1", L"5.0", L"2026-12-01", L" 3"},
    {L"2", L"7.2", L"5.0", L"2026-12-02", L"1"},
    {L"3", L"7.2"},
    {L"4", L"7.3", L"5.1", L"2026-12-03", L"ab", L"extra"},
};

TEST_F(TavikHistoryListTest, ColumnsRowsAndStatusTexts)
{
    kez::import::FillHistoryList(m_list, kHistory);
    EXPECT_EQ(DisplayedNames(), (std::vector<std::wstring>{L"Id", L"Schema", L"QZ", L"Status"}));
    ASSERT_NE(m_list.GetColumn(3), nullptr);
    EXPECT_EQ(m_list.GetColumn(3)->m_strName, L"Updated");
    EXPECT_FALSE(m_list.IsColumnDisplayed(3));
    for (std::int32_t id = 0; id < 5; ++id) {
        EXPECT_EQ(m_list.GetColumn(id)->m_uiWidth, 50u);
        EXPECT_EQ(m_list.GetColumn(id)->m_uiAlignment, SVListCtrlColumn::kAlignLeft);
        EXPECT_TRUE(m_list.GetColumn(id)->m_bSortable);
    }
    EXPECT_EQ(m_list.GetExtendedStyle() & 0x30u, 0x30u);
    EXPECT_EQ(m_list.GetUniqueKeyMode(), static_cast<std::uint32_t>(CVListCtrl::eKeyModePlain));

    ASSERT_EQ(m_list.GetRowCount(), 4u);
    // The stored text is " 3"; the status column is found by its header "STATUS" and shows the
    // word.
    EXPECT_EQ(Cell(0, 4), L"Failed");
    EXPECT_EQ(Cell(1, 4), L"Done");
    EXPECT_EQ(Cell(1, 1), L"7.2");
    EXPECT_EQ(Cell(2, 2), L"N/A");
    EXPECT_EQ(Cell(2, 4), L"N/A");
    EXPECT_EQ(Cell(3, 4), L"Running");
    EXPECT_TRUE(m_list.GetRowAt(3)->HasColumn(5)) << "the longer entry keeps its extra text";
    EXPECT_EQ(m_list.GetColumn(5), nullptr);
}

TEST_F(TavikHistoryListTest, ALaterHistoryReplacesColumnsAndRows)
{
    kez::import::FillHistoryList(m_list, kHistory);
    // A history with headers alone still replaces the columns, and leaves no rows.
    kez::import::FillHistoryList(m_list, {{L"Status", L"User"}});
    EXPECT_EQ(DisplayedNames(), (std::vector<std::wstring>{L"Status", L"User"}));
    EXPECT_EQ(m_list.GetRowCount(), 0u);
}

TEST_F(TavikHistoryListTest, AnEmptyHistoryOnlyEmptiesTheList)
{
    kez::import::FillHistoryList(m_list, kHistory);
    // Without a header line there is nothing to build columns from, so the earlier ones stay and
    // just the rows go.
    kez::import::FillHistoryList(m_list, {});
    EXPECT_EQ(m_list.GetRowCount(), 0u);
    EXPECT_EQ(DisplayedNames(), (std::vector<std::wstring>{L"Id", L"Schema", L"QZ", L"Status"}));
}

} // namespace
