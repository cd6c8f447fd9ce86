/*
 * Passes three file columns to FileColumnDefinitions and compares the resulting list definitions
 * field by field. Order, id, title and width must come through as given, the flag after the width
 * selects right alignment, and sortable is set on each column. Only the name column must not be
 * removable.
 */
#include "gui/controls/FileColumns.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(FileColumnsTest, KeepsOrderAlignmentAndOnlyTheNameFixed)
{
    const KezAD::ADTexterBase& texter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& lesser = KezAD::GetPlainLesser();
    const CVListCtrl::ColumnDefinitions definitions = FileColumnDefinitions({
        {CRowFiles::eColSizeAndType, L"Size", 75, true, texter, lesser},
        {CRowFiles::eColName, L"Name", 162, false, texter, lesser},
        {CRowFiles::eColUUID, L"UUID", 0, false, texter, lesser},
    });
    // Fatal, because the loop below uses the index of definitions to read the three entries of
    // expected.
    ASSERT_EQ(definitions.size(), 3u);
    struct SExpected
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        std::uint32_t alignment;
        bool removable;
    };
    const SExpected expected[] = {
        {CRowFiles::eColSizeAndType, L"Size", 75, SVListCtrlColumn::kAlignRight, true},
        {CRowFiles::eColName, L"Name", 162, SVListCtrlColumn::kAlignLeft, false},
        {CRowFiles::eColUUID, L"UUID", 0, SVListCtrlColumn::kAlignLeft, true},
    };
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const auto& [key, column] = definitions[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(key, expected[i].id);
        EXPECT_EQ(column.m_iId, expected[i].id);
        EXPECT_EQ(column.m_strName, expected[i].title);
        EXPECT_EQ(column.m_uiWidth, expected[i].width);
        EXPECT_EQ(column.m_uiAlignment, expected[i].alignment);
        EXPECT_EQ(column.m_bRemovable, expected[i].removable);
        EXPECT_TRUE(column.m_bSortable);
    }
}

} // namespace
