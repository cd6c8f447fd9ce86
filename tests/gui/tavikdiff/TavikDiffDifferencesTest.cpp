// A differences frame on its own, in a plain window, filled from details built by hand; then
// the tabs of the window.

#include "TavikDiffFixture.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"
#include "gui/tavikdiff/VTavikDiffDifferencesView.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "gui/tavikdiff/VTavikDiffThread.h"
#include "gui/tavikdiff/VTavikDiffView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kez::tavikdiff;
using KezQZTavikDiff::CDBTableDetails;
using KezQZTavikDiff::CVDBRowExtended;

const CUUID kTable(std::uint32_t{0x7000});
const CUUID kColName(std::uint32_t{0x101});
const CUUID kColCount(std::uint32_t{0x102});
const CUUID kColNote(std::uint32_t{0x103});

CUUID RowId(int n)
{
    return CUUID(static_cast<std::uint32_t>(n));
}

std::vector<CVDBColumnInfo> Columns()
{
    return {CVDBColumnInfo(kColName, KezDbDB::eDataTypeText, "Name", kTable, "tvk_Test"),
            CVDBColumnInfo(kColCount, KezDbDB::eDataTypeLong, "Count", kTable, "tvk_Test"),
            CVDBColumnInfo(kColNote, KezDbDB::eDataTypeText, "Note", kTable, "tvk_Test")};
}

CVDBRowExtended Entry(int state, const char* name = nullptr, std::int32_t count = 0, const char* note = nullptr)
{
    CVDBRowExtended row;
    row.state = state;
    if (state == KezQZTavikDiff::eRowMissing)
        return row;
    row.fields.emplace_back(CUUID(), name);
    row.fields.emplace_back(CUUID(), count);
    row.fields.push_back(note != nullptr ? CVDBField(CUUID(), note) : CVDBField(CUUID()));
    return row;
}

// Row 1 equal, row 2 differs in its count, row 3 only on the left, row 4 only on the right.
std::pair<CDBTableDetails, CDBTableDetails> Details()
{
    CDBTableDetails left;
    CDBTableDetails right;
    left.columns = right.columns = Columns();
    left.rows[RowId(1)] = Entry(KezQZTavikDiff::eRowEqual, "one", 1, "same");
    right.rows[RowId(1)] = Entry(KezQZTavikDiff::eRowEqual, "one", 1, "same");
    left.rows[RowId(2)] = Entry(KezQZTavikDiff::eRowDiffers, "two", 2, nullptr);
    right.rows[RowId(2)] = Entry(KezQZTavikDiff::eRowDiffers, "two", 22, nullptr);
    left.differingColumns[RowId(2)] = right.differingColumns[RowId(2)] = {kColCount};
    left.rows[RowId(3)] = Entry(KezQZTavikDiff::eRowDiffers, "three", 3, "left only");
    right.rows[RowId(3)] = Entry(KezQZTavikDiff::eRowMissing);
    left.rows[RowId(4)] = Entry(KezQZTavikDiff::eRowMissing);
    right.rows[RowId(4)] = Entry(KezQZTavikDiff::eRowDiffers, "four", 4, "right only");
    return {left, right};
}

class TavikDiffDifferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        host = new CWnd;
        ASSERT_TRUE(host->CreateEx(0, L"Window", L"differences", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 800, 300),
                                   nullptr, 0));
        frame = new CVTavikDiffDifferencesFrame(kTable, true);
        CCreateContext context;
        ASSERT_TRUE(frame->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 300), host, 1, &context));
        ASSERT_NE(frame->GetView(true), nullptr);
        ASSERT_NE(frame->GetView(false), nullptr);
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    }

    void TearDown() override
    {
        if (host != nullptr) {
            host->DestroyWindow();
            delete host;
        }
    }

    CVListCtrl& List(bool left) { return frame->GetView(left)->GetList(); }

    void Fill()
    {
        const auto [leftDetails, rightDetails] = Details();
        for (bool left : {true, false})
            CVTavikDiffFrame::SetupDifferenceColumns(*frame, Columns(), left);
        CVTavikDiffFrame::FillDifferenceRows(*frame, leftDetails, true);
        CVTavikDiffFrame::FillDifferenceRows(*frame, rightDetails, false);
    }

    std::wstring Text(bool left, int row, std::int32_t columnId)
    {
        CVListCtrl& list = List(left);
        const std::uint32_t index = list.GetColumnIndexById(columnId);
        if (index == CVListCtrl::kColumnNotDisplayed)
            return L"(not displayed)";
        return list.RequestCell(row, static_cast<int>(index)).text.toStdWString();
    }

    // The background a cell is painted with: its own or the whole row's; none without.
    std::optional<unsigned long> Background(bool left, int row, std::uint32_t columnId)
    {
        const auto* colorable =
            dynamic_cast<const CRowColorable*>(List(left).GetRowAt(static_cast<std::uint64_t>(row)));
        CVListCtrlColor color;
        if (colorable == nullptr || !colorable->GetColor(color, columnId, CVListCtrlColorInfo::kBackgroundColor, false))
            return std::nullopt;
        return color.GetColor();
    }

    static std::vector<std::int32_t> DisplayedColumns(CVListCtrl& list)
    {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < list.GetColumnCount(); ++i)
            ids.push_back(list.GetColumnIdAt(i));
        return ids;
    }

    CWnd* host = nullptr;
    CVTavikDiffDifferencesFrame* frame = nullptr;
};

TEST_F(TavikDiffDifferencesTest, FrameMakesALeftAndARightView)
{
    EXPECT_TRUE(frame->GetView(true)->IsLeftSide());
    EXPECT_FALSE(frame->GetView(false)->IsLeftSide());
    for (bool left : {true, false}) {
        EXPECT_EQ(frame->GetView(left)->GetDifferencesFrame(), frame);
        // Outside the window there is no client view and no window to reach.
        EXPECT_EQ(frame->GetView(left)->GetDiffView(), nullptr);
        EXPECT_EQ(frame->GetView(left)->GetDiffFrame(), nullptr);
    }
    EXPECT_EQ(frame->GetTableId(), kTable);
    EXPECT_TRUE(frame->IsDifferencesOnly());
}

TEST_F(TavikDiffDifferencesTest, ColumnsComeFromTheDescriptionsInTheirOrder)
{
    Fill();
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        CVListCtrl& list = List(left);
        EXPECT_EQ(DisplayedColumns(list), (std::vector<std::int32_t>{1, 2, 3}));
        const wchar_t* headers[] = {L"Name", L"Count", L"Note"};
        for (std::int32_t id = 1; id <= 3; ++id)
            EXPECT_EQ(list.GetColumn(id)->m_strName, headers[id - 1]);
    }
    // Setting up again replaces the columns.
    CVTavikDiffFrame::SetupDifferenceColumns(*frame, {Columns()[2]}, true);
    EXPECT_EQ(DisplayedColumns(List(true)), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(List(true).GetColumn(1)->m_strName, L"Note");
}

TEST_F(TavikDiffDifferencesTest, RowsShowTheirValuesAndAMissingRowOnLightRed)
{
    Fill();
    struct Case
    {
        bool left;
        int row;
        std::vector<std::wstring> texts;
    };
    const std::vector<Case> cases = {
        {true, 0, {L"one", L"1", L"same"}},
        {false, 0, {L"one", L"1", L"same"}},
        {true, 1, {L"two", L"2", L"<NULL>"}},
        {false, 1, {L"two", L"22", L"<NULL>"}},
        {true, 2, {L"three", L"3", L"left only"}},
        {false, 2, {L"missing", L"<NULL>", L"<NULL>"}},
        {true, 3, {L"missing", L"<NULL>", L"<NULL>"}},
        {false, 3, {L"four", L"4", L"right only"}},
    };
    for (bool left : {true, false})
        ASSERT_EQ(List(left).GetItemCount(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left ? "left " : "right ") + std::to_string(c.row));
        for (std::int32_t id = 1; id <= 3; ++id)
            EXPECT_EQ(Text(c.left, c.row, id), c.texts[static_cast<std::size_t>(id - 1)]);
        const bool missing = c.texts[0] == L"missing";
        // Row 1's differing cell is the next test's.
        for (std::uint32_t id = 1; id <= 3 && c.row != 1; ++id) {
            const std::optional<unsigned long> expected =
                missing ? std::optional<unsigned long>(kColorMissingRow) : std::nullopt;
            EXPECT_EQ(Background(c.left, c.row, id), expected);
        }
    }
}

TEST_F(TavikDiffDifferencesTest, OnlyTheDifferingCellsOfARowAreOrange)
{
    Fill();
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        EXPECT_EQ(Background(left, 1, 1), std::nullopt);
        EXPECT_EQ(Background(left, 1, 2), std::optional<unsigned long>(kColorDiffers));
        EXPECT_EQ(Background(left, 1, 3), std::nullopt);
    }
    // An equal row is not coloured even when the map names a column for it.
    auto [leftDetails, rightDetails] = Details();
    leftDetails.differingColumns[RowId(1)] = {kColName};
    CVTavikDiffFrame::FillDifferenceRows(*frame, leftDetails, true);
    EXPECT_EQ(Background(true, 0, 1), std::nullopt);
    EXPECT_EQ(List(true).GetItemCount(), 4);
}

TEST_F(TavikDiffDifferencesTest, ResizingSplitsTheWidthIntoTwoEqualColumns)
{
    CSplitterWnd& splitter = frame->GetSplitter();
    // After a drag of the bar, every resize evens the columns out again.
    splitter.SetColumnInfo(0, 120, 0);
    splitter.RecalcLayout();
    for (int width : {640, 641, 800, 333, 1200}) {
        SCOPED_TRACE(width);
        frame->MoveWindow(0, 0, width, 300);
        int cx0 = 0;
        int cx1 = 0;
        int minimum = 0;
        splitter.GetColumnInfo(0, cx0, minimum);
        splitter.GetColumnInfo(1, cx1, minimum);
        EXPECT_GT(cx0, 0);
        EXPECT_TRUE(cx0 == cx1 || cx0 == cx1 - 1 || cx0 == cx1 + 1) << cx0 << " " << cx1;
    }
}

TEST_F(TavikDiffDifferencesTest, ClickAndSortAreMirroredAndThePartnerKeepsItsColumns)
{
    Fill();
    CVTavikDiffDifferencesView& leftView = *frame->GetView(true);
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = leftView.GetList().GetSafeHwnd();
    click.hdr.idFrom = kIdDifferencesList;
    click.hdr.code = NM_CLICK;
    click.iItem = 2;
    leftView.SendMessage(WM_NOTIFY, kIdDifferencesList, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(List(false).GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(List(false).GetNextItem(2, LVNI_SELECTED), -1);

    // The right list shows fewer columns; sorting the left one by the count keeps them.
    List(false).RemoveColumn(3);
    const std::vector<std::int32_t> rightColumns = DisplayedColumns(List(false));
    const std::uint64_t leftStamp = List(true).GetRowsStamp();
    const std::uint64_t rightStamp = List(false).GetRowsStamp();
    List(true).SortByColumn(2, true, false, false, false);
    EXPECT_EQ(DisplayedColumns(List(false)), rightColumns);
    ASSERT_EQ(List(false).GetSortKeys().size(), 1u);
    EXPECT_EQ(List(false).GetSortKeys()[0].m_iColumnId, 2);
    EXPECT_FALSE(List(false).GetSortKeys()[0].m_bAscending);
    EXPECT_EQ(Text(false, 0, 2), L"22");
    EXPECT_EQ(Text(true, 0, 2), L"3");
    EXPECT_EQ(List(true).GetRowsStamp(), leftStamp + 1);
    EXPECT_EQ(List(false).GetRowsStamp(), rightStamp + 1);
    EXPECT_EQ(List(false).GetNotifyBeforeSort(), kNotifyBeforeSort);
    EXPECT_EQ(List(false).GetNotifyAfterSort(), kNotifyAfterSort);
    EXPECT_TRUE(List(false).GetSortOnHeaderClick());
}

TEST_F(TavikDiffDifferencesTest, ContextMenuOutsideTheWindowOffersNothingToDo)
{
    Fill();
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        CMenu menu;
        CMenu* popup = frame->GetView(left)->PrepareContextMenu(menu);
        ASSERT_NE(popup, nullptr);
        for (UINT id : {kCmdRefresh, kCmdRefreshAllOutdated, kCmdDeployAll})
            EXPECT_NE(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
        EXPECT_EQ(popup->GetMenuState(kCmdDeployTable, MF_BYCOMMAND), 0xFFFFFFFFu);
        std::wstring text;
        popup->GetMenuString(kCmdDeployAll, text, MF_BYCOMMAND);
        EXPECT_EQ(text, L"Lock && deploy all");
        // The commands find no window and do nothing.
        for (UINT id : {kCmdRefresh, kCmdRefreshAllOutdated, kCmdDeployTable, kCmdDeployAll})
            frame->GetView(left)->SendMessage(WM_COMMAND, id, 0);
    }
    EXPECT_EQ(List(true).GetItemCount(), 4);
}

} // namespace

// ---- In the window, over the fixture's two servers ----

namespace kez::tavikdiff::test {
namespace {

class TavikDiffDifferencesWindowTest : public TavikDiffTest
{
protected:
    void SetUp() override
    {
        TavikDiffTest::SetUp();
        ASSERT_NE(Open(), nullptr);
        ASSERT_NO_FATAL_FAILURE(SelectServers());
        overview = Overview();
        ASSERT_NE(overview, nullptr);
    }

    void TearDown() override
    {
        if (overview != nullptr) {
            Until([&] { return !overview->IsOperationRunning(); }, 30000);
            if (overview->IsDatabaseLocked())
                overview->LockDatabase(false);
        }
        TavikDiffTest::TearDown();
    }

    void Compare()
    {
        overview->OnCheckDifferences();
        ASSERT_TRUE(Until([&] { return !overview->IsOperationRunning() && overview->AreDifferencesKnown(); }, 30000));
    }

    static CVTavikDiffDifferencesFrame* Tab(const CUUID& tableId, bool differencesOnly)
    {
        return Tabs()->FindDifferencesTab(tableId, differencesOnly, false, false);
    }

    // A result of the test's own for the elements table: only the right server describes
    // its columns; row 1 is on the right only.
    static STavikDiffResult RightOnlyResult()
    {
        STavikDiffResult result;
        result.action = CVTavikDiffThread::eActionDifferences;
        result.tableId = ElementsTableId();
        result.tableName = L"tvk_DataElement";
        result.rightDetails.columns = Columns();
        result.leftDetails.rows[RowId(1)] = Entry(KezQZTavikDiff::eRowMissing);
        result.rightDetails.rows[RowId(1)] = Entry(KezQZTavikDiff::eRowDiffers, "one", 1, "right only");
        return result;
    }

    static std::wstring Text(CVListCtrl& list, int row, std::int32_t columnId)
    {
        const std::uint32_t index = list.GetColumnIndexById(columnId);
        if (index == CVListCtrl::kColumnNotDisplayed)
            return L"(not displayed)";
        return list.RequestCell(row, static_cast<int>(index)).text.toStdWString();
    }

    static std::optional<unsigned long> Background(CVListCtrl& list, int row, std::uint32_t columnId)
    {
        const auto* colorable = dynamic_cast<const CRowColorable*>(list.GetRowAt(static_cast<std::uint64_t>(row)));
        CVListCtrlColor color;
        if (colorable == nullptr || !colorable->GetColor(color, columnId, CVListCtrlColorInfo::kBackgroundColor, false))
            return std::nullopt;
        return color.GetColor();
    }

    static bool IsGreyed(CMenu& popup, UINT id) { return (popup.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

    CVTavikDiffOverviewView* overview = nullptr;
};

TEST_F(TavikDiffDifferencesWindowTest, DetailsWithOnlyTheRightColumnsFillBothLists)
{
    // Without any column descriptions nothing is shown.
    STavikDiffResult empty = RightOnlyResult();
    empty.rightDetails.columns.clear();
    Frame()->ShowTableDetails(empty);
    EXPECT_EQ(Tabs()->GetTabCount(), 0);

    Frame()->ShowTableDetails(RightOnlyResult());
    CVTavikDiffDifferencesFrame* frame = Tab(ElementsTableId(), true);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Tab(ElementsTableId(), false), nullptr);
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "left" : "right");
        CVTavikDiffDifferencesView* view = frame->GetView(side);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDiffView(), Tabs());
        EXPECT_EQ(view->GetDiffFrame(), Frame());
        CVListCtrl& list = view->GetList();
        ASSERT_EQ(list.GetColumnCount(), 3);
        EXPECT_EQ(list.GetColumn(2)->m_strName, L"Count");
        ASSERT_EQ(list.GetItemCount(), 1);
    }
    CVListCtrl& leftList = frame->GetView(true)->GetList();
    CVListCtrl& rightList = frame->GetView(false)->GetList();
    EXPECT_EQ(Text(leftList, 0, 1), L"missing");
    EXPECT_EQ(Text(leftList, 0, 3), L"<NULL>");
    EXPECT_EQ(Background(leftList, 0, 2), std::optional<unsigned long>(kColorMissingRow));
    EXPECT_EQ(Text(rightList, 0, 3), L"right only");
    EXPECT_EQ(Background(rightList, 0, 2), std::nullopt);
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffDifferencesWindowTest, FetchedDifferencesShowMissingRowsAndTheChangedName)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    Frame()->RequestTableDetails(ElementsTableId(), L"tvk_DataElement", true);
    ASSERT_TRUE(
        Until([&] { return Tab(ElementsTableId(), true) != nullptr && !overview->IsOperationRunning(); }, 30000));
    CVTavikDiffDifferencesFrame* frame = Tab(ElementsTableId(), true);
    CVListCtrl& leftList = frame->GetView(true)->GetList();
    CVListCtrl& rightList = frame->GetView(false)->GetList();
    // Elements 3 (renamed), 4 (left only) and 5 (right only), in the same order on both sides.
    ASSERT_EQ(leftList.GetItemCount(), 3);
    ASSERT_EQ(rightList.GetItemCount(), 3);
    std::int32_t nameColumn = -1;
    for (const auto& [id, definition] : leftList.GetColumnDefinitions())
        if (definition.m_strName == L"Name")
            nameColumn = id;
    ASSERT_GT(nameColumn, 0);
    int missingLeft = 0;
    int missingRight = 0;
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const bool leftMissing = Text(leftList, row, 1) == L"missing";
        const bool rightMissing = Text(rightList, row, 1) == L"missing";
        missingLeft += leftMissing ? 1 : 0;
        missingRight += rightMissing ? 1 : 0;
        if (leftMissing || rightMissing) {
            CVListCtrl& missing = leftMissing ? leftList : rightList;
            EXPECT_EQ(Background(missing, row, static_cast<std::uint32_t>(nameColumn)),
                      std::optional<unsigned long>(kColorMissingRow));
            EXPECT_EQ(Text(missing, row, nameColumn), L"<NULL>");
            continue;
        }
        EXPECT_EQ(Text(leftList, row, nameColumn), kez::utils::NarrowToWide(kChangedNameLeft));
        EXPECT_EQ(Text(rightList, row, nameColumn), kez::utils::NarrowToWide(kChangedNameRight));
        for (CVListCtrl* list : {&leftList, &rightList}) {
            EXPECT_EQ(Background(*list, row, static_cast<std::uint32_t>(nameColumn)),
                      std::optional<unsigned long>(kColorDiffers));
            // The element's id is the same on both servers.
            EXPECT_EQ(Background(*list, row, 1), std::nullopt);
        }
    }
    EXPECT_EQ(missingLeft, 1);
    EXPECT_EQ(missingRight, 1);
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffDifferencesWindowTest, ClosingATabsFrameRemovesTheTab)
{
    for (bool differencesOnly : {true, false}) {
        SCOPED_TRACE(differencesOnly);
        CVTavikDiffDifferencesFrame* frame =
            Tabs()->GetOrCreateDifferencesFrame(LinksTableId(), differencesOnly, L"tvk_ElementLink");
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(Tabs()->GetTabCount(), 1);
        frame->SendMessage(WM_CLOSE);
        Pump();
        EXPECT_EQ(Tabs()->GetTabCount(), 0);
        EXPECT_TRUE(Tabs()->GetTabMap().empty());
        // The same table and mode can be had again.
        ASSERT_NE(Tabs()->GetOrCreateDifferencesFrame(LinksTableId(), differencesOnly, L"tvk_ElementLink"), nullptr);
        EXPECT_EQ(Tabs()->GetTabCount(), 1);
        ASSERT_TRUE(Tabs()->CloseDifferencesTab(LinksTableId(), differencesOnly));
    }
}

TEST_F(TavikDiffDifferencesWindowTest, ContextMenuFollowsOutdatedTabsTheLockAndTheDeployRight)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    ASSERT_TRUE(overview->DoDifferencesExist());
    Frame()->ShowTableDetails(RightOnlyResult());
    ASSERT_NE(Tabs()->GetOrCreateDifferencesFrame(LinksTableId(), false, L"tvk_ElementLink"), nullptr);
    CVTavikDiffDifferencesFrame* frame = Tab(ElementsTableId(), true);
    ASSERT_NE(frame, nullptr);

    struct Case
    {
        const char* name;
        // The table whose tabs are marked outdated first; the null UUID: none.
        CUUID outdated;
        bool locked;
        bool refresh;
        bool refreshAll;
        const wchar_t* deployAllText;
    };
    const Case cases[] = {
        {"nothing outdated", CUUID(), false, false, false, L"Lock && deploy all"},
        {"another table outdated", LinksTableId(), false, false, true, L"Lock && deploy all"},
        {"this table outdated, locked", ElementsTableId(), true, true, true, L"Deploy all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.outdated.IsNull())
            Tabs()->MarkOutdated(c.outdated);
        if (c.locked) {
            ASSERT_TRUE(overview->LockDatabase(true));
        }
        for (bool side : {true, false}) {
            SCOPED_TRACE(side ? "left" : "right");
            CMenu menu;
            CMenu* popup = frame->GetView(side)->PrepareContextMenu(menu);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(IsGreyed(*popup, kCmdRefresh), !c.refresh);
            EXPECT_EQ(IsGreyed(*popup, kCmdRefreshAllOutdated), !c.refreshAll);
            EXPECT_EQ(IsGreyed(*popup, kCmdDeployAll), !overview->CanDeploy(side));
            EXPECT_EQ(popup->GetMenuState(kCmdDeployTable, MF_BYCOMMAND), 0xFFFFFFFFu);
            std::wstring text;
            popup->GetMenuString(kCmdDeployAll, text, MF_BYCOMMAND);
            EXPECT_EQ(text, c.deployAllText);
        }
    }
    ASSERT_TRUE(overview->LockDatabase(false));
}

TEST_F(TavikDiffDifferencesWindowTest, RefreshFetchesTheOutdatedTabAgain)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    Frame()->RequestTableDetails(SequencesTableId(), L"tvk_Sequence", false);
    ASSERT_TRUE(
        Until([&] { return Tab(SequencesTableId(), false) != nullptr && !overview->IsOperationRunning(); }, 30000));
    const CVTavikDiffView::SKey key{SequencesTableId(), false};
    const int tabId = Tabs()->GetTabMap().at(key).tabId;
    Tabs()->MarkOutdated(SequencesTableId());
    ASSERT_TRUE(Tabs()->IsTableOutdated(SequencesTableId()));
    CVTavikDiffDifferencesView& view = *Tab(SequencesTableId(), false)->GetView(false);
    // The command runs as the prepared menu left it enabled.
    CMenu menu;
    ASSERT_NE(view.PrepareContextMenu(menu), nullptr);
    view.SendMessage(WM_COMMAND, kCmdRefresh, 0);
    EXPECT_TRUE(Until(
        [&] {
            const auto found = Tabs()->GetTabMap().find(key);
            return found != Tabs()->GetTabMap().end() && !found->second.outdated && found->second.tabId != tabId &&
                   !overview->IsOperationRunning();
        },
        30000));
    EXPECT_FALSE(Tabs()->IsTableOutdated(SequencesTableId()));
    EXPECT_EQ(Reports(), "");
}

} // namespace
} // namespace kez::tavikdiff::test
