/*
 * Sets up a shown parent window with a list control in it and gives tests the means to fill and
 * inspect it. The parent stores the notifications it receives, the test row counts its
 * destructions, and the column helpers give definitions that match the row's column ids. A test
 * derives from the fixture, adds rows and then compares model text, row names, selection or stored
 * notifications. SetUp resets the shared error recorder and the static deletion counter, so counts
 * start anew with each test.
 */
#pragma once

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace kez::controls::test {

constexpr UINT kListId = 42;
constexpr RECT kRect{0, 0, 600, 300};

constexpr unsigned int kColName = 1;
constexpr unsigned int kColSize = 2;
constexpr unsigned int kColNote = 3;

// Codes of the owner's choice; nothing else uses these values.
constexpr UINT kCodeCheckCount = 0x7001;
constexpr UINT kCodeWidthChanged = 0x7002;
constexpr UINT kCodeVScroll = 0x7003;

// Copies of the header fields, since the NMHDR behind lParam is only sure to exist while the
// message is handled.
struct SNotification
{
    UINT code = 0;
    UINT_PTR idFrom = 0;
    WPARAM wParam = 0;
    HWND sender = nullptr;
};

// Records every WM_NOTIFY it gets.
class CRecordingParent : public CWnd
{
public:
    std::vector<SNotification> notifications;

    LRESULT OnNotify(WPARAM wParam, LPARAM lParam)
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        notifications.push_back({hdr->code, hdr->idFrom, wParam, hdr->hwndFrom});
        return 0;
    }

    // Keeps the order of arrival and returns copies, so later notifications don't alter the
    // result.
    std::vector<SNotification> WithCode(UINT code) const
    {
        std::vector<SNotification> out;
        for (const auto& n : notifications)
            if (n.code == code)
                out.push_back(n);
        return out;
    }

    DECLARE_MESSAGE_MAP()
};

// A checkable, colourable row keyed by its name column, counting its deletions.
class CTestRow : public CRowForVListCtrl, public CColorable, public CCheckable
{
public:
    // Temporaries and clones count too, because each copy runs the same destructor.
    static inline std::atomic<int> deleted{0};

    // Rows with equal names have equal keys, whatever their other columns hold.
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({kColName}) {}
    };
    static const CKey& GetKey()
    {
        static const CKey key;
        return key;
    }

    explicit CTestRow(const std::wstring& name, bool checked = false) : CCheckable(checked)
    {
        AddColumn<std::wstring>(kColName, name);
    }
    CTestRow(const CTestRow&) = default;
    ~CTestRow() override { ++deleted; }

    CRow* CreateNew() const override { return new CTestRow(L""); }
    CRow* Clone() const override { return new CTestRow(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    // Both bases deal with checks; forwarding to CCheckable makes a call through CRowForVListCtrl
    // reach the state given to the constructor.
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
    // The two image getters return different numbers, so a test can tell which of them was asked.
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override { return 7; }
    int GetImage(CImageList* = nullptr, CVListCtrl* = nullptr) override { return 9; }
    KEZ_ROW_FORWARD_COLORABLE
    bool RemoveColorAll(int kind, bool includeWholeRow, const unsigned long* colorValue = nullptr) override
    {
        bool removed = false;
        // The ids are gathered first, because removing a colour while walking GetColors() could
        // invalidate the loop. Id 0 stands for the whole row and is taken only on request.
        std::vector<unsigned int> ids;
        for (const auto& [id, info] : GetColors())
            if (id != 0 || includeWholeRow)
                ids.push_back(id);
        // RemoveColor stands left of the ||, so it runs for each id even after an earlier one
        // succeeded; swapped, the loop would stop removing at the first success.
        for (unsigned int id : ids)
            removed = CColorable::RemoveColor(id, kind, colorValue) || removed;
        return removed;
    }

    const std::wstring& Name() const { return GetColumn<std::wstring>(kColName); }
};

// A name column with the plain texter, a size column with a numeric texter and "<null>"
// for null values, and a note column; absent values read "N/A".
inline SVListCtrlColumn MakeColumn(std::int32_t id, const std::wstring& name, std::uint32_t width,
                                   std::uint32_t alignment = SVListCtrlColumn::kAlignLeft)
{
    const KezAD::ADTexterNull nullTexter(L"<null>");
    const SVListCtrlColumnNullInfo order{KezAD::ADLesserBase(), KezAD::ADLesserNullGlobalDefault()};
    // Only this id gets the number texter; others, including ids outside the three constants, fall
    // through to the plain one.
    if (id == static_cast<std::int32_t>(kColSize)) {
        const SVListCtrlColumnADInfo text{ADTexter<unsigned int, ADTexterDataUnformatted>(), nullTexter, L"N/A"};
        return SVListCtrlColumn(id, name, width, alignment, true, text, order, false, 0, false, 0xF7F7F7, true, true,
                                true);
    }
    const SVListCtrlColumnADInfo text{KezAD::ADTexterBase(), nullTexter, L"N/A"};
    return SVListCtrlColumn(id, name, width, alignment, true, text, order, false, 0, false, 0xF7F7F7, true, true, true);
}

inline CVListCtrl::ColumnDefinitions StandardColumns(std::uint32_t width = 80)
{
    return {{kColName, MakeColumn(kColName, L"Name", width)},
            {kColSize, MakeColumn(kColSize, L"Size", width, SVListCtrlColumn::kAlignRight)},
            {kColNote, MakeColumn(kColNote, L"Note", width)}};
}

// A shown parent with a list of the given ownership.
class VListFixture : public ::testing::Test
{
protected:
    explicit VListFixture(bool ownsRows = true) : list(ownsRows) {}

    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        CTestRow::deleted = 0;
        // The parent must exist before the list, which is created as its child.
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
        ASSERT_TRUE(
            list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, kListId));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    }

    void TearDown() override { KezDebug::GetRecordingErrorReportUi().Reset(); }

    QTableView* View() const { return list.View(); }
    QAbstractItemModel* Model() const { return View()->model(); }
    QString Cell(int row, int column) const { return Model()->data(Model()->index(row, column)).toString(); }

    std::vector<std::wstring> RowNames() const
    {
        std::vector<std::wstring> names;
        // The cast below is unchecked, so the list may hold only CTestRow objects here.
        for (const CRowForVListCtrl* row : list.GetRows())
            names.push_back(static_cast<const CTestRow*>(row)->Name());
        return names;
    }

    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        // Starts before the first item and ends at -1: with rows 1 and 3 selected, i runs 1, 3,
        // -1.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }

    std::vector<std::wstring> SelectedNames() const
    {
        std::vector<std::wstring> names;
        for (int i : Selected())
            names.push_back(static_cast<const CTestRow*>(list.GetRowAt(static_cast<std::uint64_t>(i)))->Name());
        return names;
    }

    // The item count, the key map and the check count agree with the rows.
    void ExpectInStep() const
    {
        EXPECT_EQ(static_cast<std::size_t>(list.GetItemCount()), list.GetRowCount());
        // The key map is held against the row count in unique mode alone.
        if (list.GetUniqueKeyMode() == CVListCtrl::eKeyModeUnique) {
            EXPECT_EQ(list.GetKeyMap().size(), list.GetRowCount());
        }
        // Counted from the rows themselves, so it catches a stored check count that missed a
        // change.
        std::uint32_t checked = 0;
        for (const CRowForVListCtrl* row : list.GetRows())
            checked += row->IsChecked() ? 1 : 0;
        EXPECT_EQ(list.GetCheckedCount(), checked);
    }

    // Declared first so the list, a child, goes before it.
    CRecordingParent parent;
    CVListCtrl list;
};

} // namespace kez::controls::test
