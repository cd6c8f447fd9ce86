/*
 * Supplies the window setup and the read-back helpers shared by the list's appearance and column
 * menu tests. SetUp creates a visible parent, then the list inside it, and waits for exposure
 * before it gives the list its columns, so geometry and painting are real when a test begins. The
 * helpers turn header items and column order into plain values that tests can compare.
 */
#pragma once

#include "VListCtrlTestSupport.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/HeaderCtrl.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kez::controls::test {

// The list with its sort keys settable.
class CAppearanceList : public CVListCtrl
{
public:
    // Replaces the keys without sorting or redrawing. Each key points into its column, so the
    // column must exist before the call and outlive the key.
    void SetSortKeysForTest(const std::vector<std::pair<std::int32_t, bool>>& keys)
    {
        m_vecSortKeys.clear();
        for (const auto& [id, ascending] : keys)
            m_vecSortKeys.push_back({id, ascending, &GetColumn(id)->m_ValueOrder});
    }
};

// A shown parent with a report list of the three standard columns.
class AppearanceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The error recorder is shared by the whole process, so it is emptied before and after a
        // test.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
        CreateList();
    }

    void TearDown() override { KezDebug::GetRecordingErrorReportUi().Reset(); }

    // A failed ASSERT here leaves only this function, but GoogleTest then skips the test body.
    virtual void CreateList()
    {
        ASSERT_TRUE(
            list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, kListId));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
    }

    CTestRow* AddNamed(const std::wstring& name)
    {
        // The list takes the row over; the returned pointer is for further setup and is not
        // deleted by the tests.
        auto* row = new CTestRow(name);
        EXPECT_TRUE(list.AddRow(row));
        return row;
    }

    std::wstring HeaderText(int index)
    {
        wchar_t buffer[300] = {};
        HDITEM item;
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 300;
        list.GetHeaderCtrl()->GetItem(index, &item);
        return buffer;
    }

    HBITMAP HeaderBitmap(int index)
    {
        HDITEM item;
        // The format is requested too, because its HDF_BITMAP flag decides whether hbm counts.
        item.mask = HDI_BITMAP | HDI_FORMAT;
        list.GetHeaderCtrl()->GetItem(index, &item);
        return (item.fmt & HDF_BITMAP) ? item.hbm : nullptr;
    }

    std::vector<std::int32_t> DisplayOrderIds()
    {
        const int count = list.GetColumnCount();
        std::vector<int> order(static_cast<std::size_t>(count));
        if (count > 0)
            list.GetColumnOrderArray(order.data(), count);
        std::vector<std::int32_t> ids;
        for (const int index : order)
            ids.push_back(list.GetColumnIdAt(index));
        // The order array holds column indexes by position: {2, 0, 1} becomes the ids of Note,
        // Name and Size.
        return ids;
    }

    // Declared before the list, so it is destroyed after it.
    CRecordingParent parent;
    CAppearanceList list;
};

} // namespace kez::controls::test
