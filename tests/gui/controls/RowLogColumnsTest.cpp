/*
 * Tests the columns that log rows define for a list control and the texts shown in their cells.
 * DefineListColumns is called on the fixture's list, and the result is read back as definitions,
 * as displayed ids and as cell texts from the model. It replaces the columns set before and
 * switches the list to plain key mode. A list that is null or has no window is refused and left as
 * it was.
 */
#include "VListCtrlTestSupport.h"
#include "base/abstractdata/RowLog.h"
#include "base/abstractdata/RowLogTexters.h"
#include "gui/controls/VListCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kez::controls::test {
namespace {

class RowLogColumnsTest : public VListFixture
{
protected:
    // Reads the ids from left to right, so a comparison checks the order as well as the choice of
    // columns.
    std::vector<std::int32_t> DisplayedIds() const
    {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < list.GetColumnCount(); ++i)
            ids.push_back(list.GetColumnIdAt(i));
        return ids;
    }
};

TEST_F(RowLogColumnsTest, DefinesTenColumnsAndShowsSix)
{
    // These three columns must disappear: exactly ten definitions are expected afterwards.
    list.SetColumns(StandardColumns());
    ASSERT_TRUE(CRowLog::DefineListColumns(&list));
    EXPECT_EQ(list.GetUniqueKeyMode(), static_cast<std::uint32_t>(CVListCtrl::eKeyModePlain));

    struct SExpected
    {
        std::int32_t id;
        const wchar_t* name;
        std::uint32_t width;
        bool removable;
    };
    // The sequence is that of the definitions, not of the ids: 11 stands between 6 and 7. The
    // first six entries are the ones displayed.
    const std::vector<SExpected> expected = {
        {2, L"Time", 120, true},           {3, L"Event", 60, false},      {4, L"Thread", 50, true},
        {5, L"Server", 140, true},         {6, L"Cause", 650, false},     {11, L"Detail", 70, true},
        {7, L"Session ID", 70, true},      {8, L"Application", 70, true}, {9, L"Client version", 70, true},
        {10, L"Server version", 70, true},
    };
    const auto& definitions = list.GetColumnDefinitions();
    ASSERT_EQ(definitions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(definitions[i].first, expected[i].id);
        const SVListCtrlColumn& column = definitions[i].second;
        EXPECT_EQ(column.m_iId, expected[i].id);
        EXPECT_EQ(column.m_strName, expected[i].name);
        EXPECT_EQ(column.m_uiWidth, expected[i].width);
        EXPECT_EQ(column.m_bRemovable, expected[i].removable);
        EXPECT_EQ(column.m_uiAlignment, SVListCtrlColumn::kAlignLeft);
        EXPECT_EQ(column.m_ValueText.m_strMissingText, L"N/A");
    }
    EXPECT_EQ(DisplayedIds(), (std::vector<std::int32_t>{2, 3, 4, 5, 6, 11}));
}

TEST_F(RowLogColumnsTest, CellsUseTheLogTexts)
{
    ASSERT_TRUE(CRowLog::DefineListColumns(&list));
    // Level 8 has a name and shows as "Error", while 16 in the other row has none and shows as
    // hexadecimal 0x10.
    auto* row = new CRowLog(L"file added", CTimeVQZA(0), 0, 8, L"", 0, L"");
    ASSERT_TRUE(list.AddRow(row));
    auto* other = new CRowLog(L"second", CTimeVQZA(0), 0, 16, L"srv", 0, L"");
    // Plain key mode: log rows without key texts all go in.
    ASSERT_TRUE(list.AddRow(other));
    ASSERT_EQ(Model()->rowCount(), 2);

    // The second argument of Cell is the display position, not the column id: position 1 is id 3,
    // position 4 is id 6, and position 5 is id 11.
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Error"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("0x10"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("file added"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("N/A")); // no server column
    EXPECT_EQ(Cell(1, 3), QStringLiteral("srv"));
    EXPECT_EQ(Cell(0, 5), QStringLiteral("N/A")); // no detail
    std::wstring time;
    // The expected text comes from the same texter, so no fixed time text has to be written here.
    ADTexter<CTimeVQZA, ADTexterEventTime>().GetText(time, row->GetTime());
    EXPECT_EQ(Cell(0, 0).toStdWString(), time);
}

TEST(RowLogColumns, RefusesMissingOrUncreatedList)
{
    EXPECT_FALSE(CRowLog::DefineListColumns(nullptr));
    // This list is never created as a window. The refusal must come before any change, so the
    // three columns and the unique key mode remain.
    CVListCtrl list;
    list.SetColumns(StandardColumns());
    EXPECT_FALSE(CRowLog::DefineListColumns(&list));
    EXPECT_EQ(list.GetColumnDefinitions().size(), 3u);
    EXPECT_EQ(list.GetUniqueKeyMode(), static_cast<std::uint32_t>(CVListCtrl::eKeyModeUnique));
}

} // namespace
} // namespace kez::controls::test
