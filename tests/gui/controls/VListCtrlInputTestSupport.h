/*
 * Shared fixture for tests that drive the list with input: it creates a parent window that records
 * notifications and a report list inside it with the standard columns. Fill and FillNames turn
 * short row descriptions into test rows, and the remaining helpers set the selection or read rows,
 * selection, check marks and sort keys back as plain vectors for comparison. Fill drops the
 * notifications recorded so far, so a test sees those that come after it.
 */
#pragma once

#include "VListCtrlTestSupport.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace kez::controls::test {

// The codes differ from one another so that a recorded notification can be told by its code.
constexpr UINT kCodeDeleteKey = 0x7101;
constexpr UINT kCodeBeforeSort = 0x7102;
constexpr UINT kCodeAfterSort = 0x7103;
constexpr UINT kCodeHScroll = 0x7104;

// A list whose own notifications reach the input handlers first, as the control's
// reflected-notification handler hands them on.
class CInputList : public CVListCtrl
{
public:
    using CVListCtrl::OnInputNotify;
};

// A row's cells for the name, size and note columns; no size means the row lacks the
// column, a size of nullopt inside means a null value.
struct SRowSpec
{
    std::wstring name;
    // Three states: nullopt adds no size column, an engaged optional holding nullopt adds a null
    // one, and an engaged 5 adds the value 5.
    std::optional<std::optional<unsigned int>> size;
    bool checked = false;
};

class VListInputFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
        ASSERT_TRUE(
            list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, kListId));
        // Waits until the window is really on screen, since input and layout depend on an exposed
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
        list.SetNotifyCheckCountChanged(kCodeCheckCount);
    }

    void TearDown() override { KezDebug::GetRecordingErrorReportUi().Reset(); }

    // Appends to the rows already there; it does not empty the list first.
    void Fill(const std::vector<SRowSpec>& specs)
    {
        for (const SRowSpec& spec : specs) {
            auto* row = new CTestRow(spec.name, spec.checked);
            if (spec.size) {
                if (*spec.size)
                    row->AddColumn<unsigned int>(kColSize, **spec.size);
                else
                    row->AddNullColumn<unsigned int>(kColSize);
            }
            ASSERT_TRUE(list.AddRow(row));
        }
        parent.notifications.clear();
    }

    // The rows get no size column. A name in checked that is not among names has no effect.
    void FillNames(std::initializer_list<std::wstring> names, const std::set<std::wstring>& checked = {})
    {
        std::vector<SRowSpec> specs;
        for (const auto& name : names)
            specs.push_back({name, std::nullopt, checked.count(name) != 0});
        Fill(specs);
    }

    void Select(const std::vector<int>& rows)
    {
        // Item -1 addresses all items, so the old selection is gone before the new one is set.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }

    // Goes by the list's stored row order, while SelectedNames walks the item indices. The casts
    // hold as long as the rows were made as CTestRow, as Fill does.
    std::vector<std::wstring> RowNames() const
    {
        std::vector<std::wstring> names;
        for (const CRowForVListCtrl* row : list.GetRows())
            names.push_back(static_cast<const CTestRow*>(row)->Name());
        return names;
    }

    std::vector<std::wstring> SelectedNames() const
    {
        std::vector<std::wstring> names;
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
            names.push_back(static_cast<const CTestRow*>(list.GetRowAt(static_cast<std::uint64_t>(i)))->Name());
        return names;
    }

    std::vector<std::wstring> CheckedNames() const
    {
        std::vector<std::wstring> names;
        for (const CRowForVListCtrl* row : list.GetRows())
            if (row->IsChecked())
                names.push_back(static_cast<const CTestRow*>(row)->Name());
        return names;
    }

    // Column id and ascending flag, in the order of the list's sort keys.
    std::vector<std::pair<std::int32_t, bool>> Keys() const
    {
        std::vector<std::pair<std::int32_t, bool>> keys;
        for (const SVListCtrlSortKey& key : list.GetSortKeys())
            keys.emplace_back(key.m_iColumnId, key.m_bAscending);
        return keys;
    }

    // Declared before the list, so the list is destroyed first and its parent outlives it.
    CRecordingParent parent;
    CInputList list;
};

} // namespace kez::controls::test
