#include "VListCtrlTestSupport.h"

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ImageList.h"
#include "support/UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <memory>
#include <mutex>
#include <thread>

using namespace kez::controls::test;

namespace {

class VListColumnsTest : public VListFixture
{
public:
    int ClientWidth() const { return View()->viewport()->width(); }
    int NameWidth(const std::wstring& name) const
    {
        return View()->fontMetrics().horizontalAdvance(QString::fromStdWString(name)) + 10;
    }

protected:
    std::vector<std::int32_t> ShownIds() const
    {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < list.GetColumnCount(); ++i)
            ids.push_back(list.GetColumnIdAt(i));
        return ids;
    }

    CTestRow* AddNamed(const std::wstring& name)
    {
        auto* row = new CTestRow(name);
        EXPECT_TRUE(list.AddRow(row));
        return row;
    }
};

TEST_F(VListColumnsTest, DefinitionsStopAtTheCapacityWithStablePointers)
{
    list.AddColumn(0, MakeColumn(0, L"First", 50));
    const SVListCtrlColumn* first = list.GetColumn(0);
    ASSERT_NE(first, nullptr);
    for (std::int32_t id = 1; id < 300; ++id)
        list.AddColumn(id, MakeColumn(id, L"C", 50));
    EXPECT_EQ(list.GetColumnDefinitions().size(), 300u);
    EXPECT_EQ(list.GetColumn(0), first);
    EXPECT_EQ(list.GetDefinedColumns().size(), 300u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);

    list.AddColumn(300, MakeColumn(300, L"Too many", 50));
    EXPECT_EQ(list.GetColumnDefinitions().size(), 300u);
    EXPECT_EQ(list.GetColumn(300), nullptr);
    const auto report = KezDebug::GetRecordingErrorReportUi().GetLastReport().report;
    EXPECT_EQ(report.kind, KezDebug::eInvalidResult);
    EXPECT_FALSE(report.continuable);
    EXPECT_NE(report.message.find(L"maximum number of columns supported by VListCtrl!"), std::wstring::npos);
}

TEST_F(VListColumnsTest, SetColumnsTakesAtMostTheCapacity)
{
    struct Case
    {
        std::size_t count;
        std::size_t expected;
    };
    const std::vector<Case> cases = {{0, 0}, {3, 3}, {300, 300}, {301, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        list.SetColumns({{kColName, MakeColumn(kColName, L"Name", 80)}, {kColSize, MakeColumn(kColSize, L"Size", 80)}});
        list.DisplayAllColumns();
        CVListCtrl::ColumnDefinitions columns;
        for (std::size_t i = 0; i < c.count; ++i)
            columns.emplace_back(static_cast<std::int32_t>(100 + i),
                                 MakeColumn(static_cast<std::int32_t>(100 + i), L"X", 10));
        list.SetColumns(columns);
        EXPECT_EQ(list.GetColumnDefinitions().size(), c.expected);
        EXPECT_EQ(list.GetDefinedColumns().size(), c.expected);
        // A refused set leaves the list columns too; an accepted one removes them.
        EXPECT_EQ(list.GetColumnCount(), c.count > 300 ? 2 : 0);
        EXPECT_EQ(list.GetDisplayedColumns().size(), c.count > 300 ? 2u : 0u);
    }
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(VListColumnsTest, DisplayedWidthFollowsTheStoredWidth)
{
    struct Case
    {
        const char* what;
        std::wstring name;
        std::uint32_t width;
        bool compute;
        std::function<int(VListColumnsTest&)> expected;
    };
    const std::vector<Case> cases = {
        {"fixed", L"Name", 70, false, [](VListColumnsTest&) { return 70; }},
        {"from the name", L"A longer header", 0, true,
         [](VListColumnsTest& t) { return t.NameWidth(L"A longer header"); }},
        {"empty name", L"", 0, true, [](VListColumnsTest&) { return 60; }},
        {"hidden", L"Name", 0, false, [](VListColumnsTest&) { return 0; }},
        {"fill", L"Name", SVListCtrlColumn::kWidthFill, false,
         [](VListColumnsTest& t) { return t.ClientWidth() - 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.ClearColumns();
        list.AddColumn(kColNote, MakeColumn(kColNote, L"Note", 100));
        list.AddColumn(kColName, MakeColumn(kColName, c.name, c.width));
        list.DisplayColumn(kColNote, false);
        list.DisplayColumn(kColName, c.compute);
        const int expected = c.expected(*this);
        EXPECT_EQ(list.GetColumnWidth(1), expected);
        EXPECT_EQ(list.GetColumn(kColName)->m_uiWidth, static_cast<std::uint32_t>(expected));
    }
}

// A fill column left less room than its name needs still shows the name whole.
TEST_F(VListColumnsTest, FillWhenOthersTakeTheWholeWidthFitsTheName)
{
    const struct
    {
        const char* what;
        int room;
    } cases[] = {
        {"others wider than the list", -50},
        {"a sliver left", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.ClearColumns();
        list.AddColumn(kColNote,
                       MakeColumn(kColNote, L"Note", static_cast<std::uint32_t>(View()->viewport()->width() - c.room)));
        list.AddColumn(kColName, MakeColumn(kColName, L"Information", SVListCtrlColumn::kWidthFill));
        list.DisplayAllColumns();
        ASSERT_LT(c.room, NameWidth(L"Information"));
        const int width = list.GetColumnWidth(1);
        EXPECT_GE(width, NameWidth(L"Information"));
        // As wide as the header's own layout needs for the name, too.
        list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        EXPECT_EQ(width, std::max(NameWidth(L"Information"), list.GetColumnWidth(1)));
    }
}

TEST_F(VListColumnsTest, DisplayIgnoresUndefinedAndRepeatedIds)
{
    list.SetColumns(StandardColumns());
    list.DisplayColumn(kColSize, false);
    list.DisplayColumn(kColSize, true);
    list.DisplayColumn(99, true);
    EXPECT_EQ(ShownIds(), std::vector<std::int32_t>{kColSize});
    // The first list column keeps its own alignment.
    LVCOLUMN column;
    column.mask = LVCF_FMT;
    ASSERT_TRUE(list.GetColumn(0, &column));
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);

    list.DisplayColumns({kColNote, kColName}, false);
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{kColSize, kColName, kColNote}));
    EXPECT_EQ(list.GetColumnIndexById(kColNote), 2u);
    EXPECT_EQ(list.GetColumnIndexById(99), CVListCtrl::kColumnNotDisplayed);
    EXPECT_EQ(list.GetColumnIdAt(7), 0);

    list.SetColumnName(kColSize, L"Bytes");
    wchar_t text[32] = {};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 32;
    ASSERT_TRUE(list.GetColumn(0, &column));
    EXPECT_STREQ(text, L"Bytes");
    EXPECT_EQ(list.GetColumn(kColSize)->m_strName, L"Bytes");
}

TEST_F(VListColumnsTest, HideShowAndRemoveKeepTheDefinitionsWidth)
{
    list.SetColumns(StandardColumns(90));
    list.DisplayAllColumns();
    AddNamed(L"alpha");
    EXPECT_EQ(Cell(0, 0), QStringLiteral("alpha"));

    list.HideColumn(kColName);
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    EXPECT_EQ(list.GetColumn(kColName)->m_uiWidth, 90u);
    EXPECT_TRUE(list.IsColumnDisplayed(kColName));
    // A hidden column is never rendered, although the row has the value.
    EXPECT_TRUE(Cell(0, 0).isEmpty());

    list.ShowHiddenColumn(kColName);
    EXPECT_EQ(list.GetColumnWidth(0), 90);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("alpha"));

    list.HideColumn(kColSize);
    list.ShowColumn(kColSize, false);
    EXPECT_EQ(list.GetColumnWidth(1), NameWidth(L"Size"));

    list.RemoveColumn(kColName);
    EXPECT_FALSE(list.IsColumnDisplayed(kColName));
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{kColSize, kColNote}));
    list.ShowColumn(0, true);
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{kColSize, kColNote, kColName}));

    list.RemoveAllColumns();
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_TRUE(list.GetDisplayedColumns().empty());
    EXPECT_EQ(list.GetDefinedColumns().size(), 3u);
}

TEST_F(VListColumnsTest, CellTextComesFromTheTexters)
{
    list.SetColumns(StandardColumns());
    list.DisplayAllColumns();
    auto* present = AddNamed(L"present");
    present->AddColumn<unsigned int>(kColSize, 1234u);
    present->AddColumn<std::wstring>(kColNote, L"a note");
    auto* nulls = AddNamed(L"nulls");
    nulls->AddNullColumn<unsigned int>(kColSize);
    nulls->AddNullColumn<std::wstring>(kColNote);
    AddNamed(L"missing");
    AddNamed(std::wstring(400, L'w'));

    struct Case
    {
        int row;
        int column;
        QString text;
    };
    const std::vector<Case> cases = {
        {0, 0, "present"},
        {0, 1, "1234"},
        {0, 2, "a note"},
        {1, 1, "<null>"},
        {1, 2, "<null>"},
        {2, 1, "N/A"},
        {2, 2, "N/A"},
        // Truncated to the request's buffer, with its terminator.
        {3, 0, QString(CListCtrl::kDisplayTextMax - 1, QLatin1Char('w'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "/" << c.column);
        EXPECT_EQ(Cell(c.row, c.column), c.text);
        EXPECT_EQ(list.RequestCell(c.row, c.column).text, c.text);
    }
    // The list answers its own requests; the parent sees none.
    EXPECT_TRUE(parent.WithCode(LVN_GETDISPINFOW).empty());
    EXPECT_FALSE(Model()->data(Model()->index(4, 0)).isValid());
}

TEST_F(VListColumnsTest, ImagesAndCheckBoxesComeFromTheRow)
{
    list.SetColumns(StandardColumns());
    list.DisplayAllColumns();
    list.AddRow(new CTestRow(L"checked", true));
    list.AddRow(new CTestRow(L"plain", false));

    EXPECT_EQ(list.RequestCell(0, 0).image, -1);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    list.SetImageList(&images, LVSIL_SMALL);
    EXPECT_EQ(list.RequestCell(0, 0).image, 7);

    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.RequestCell(0, 0).state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(list.RequestCell(1, 0).state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    list.SetImageList(nullptr, LVSIL_SMALL);
    EXPECT_EQ(list.RequestCell(1, 0).state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
}

// A row that looks, while its image is asked, whether another thread could take the row lock.
class CLockProbeRow : public CTestRow
{
public:
    explicit CLockProbeRow(CVListCtrl& list) : CTestRow(L"probe"), m_list(list) {}
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        std::thread([this] {
            std::unique_lock<std::recursive_mutex> attempt(m_list.GetRowLock(), std::try_to_lock);
            lockedDuringPaint = !attempt.owns_lock();
        }).join();
        return 1;
    }
    bool lockedDuringPaint = false;

private:
    CVListCtrl& m_list;
};

TEST_F(VListColumnsTest, DisplayRequestsHoldTheRowLock)
{
    list.SetColumns(StandardColumns());
    list.DisplayAllColumns();
    auto* row = new CLockProbeRow(list);
    list.AddRow(row);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    list.SetImageList(&images, LVSIL_SMALL);
    EXPECT_EQ(list.RequestCell(0, 0).image, 1);
    EXPECT_TRUE(row->lockedDuringPaint);
    list.SetImageList(nullptr, LVSIL_SMALL);
    // Free again afterwards.
    std::thread([this] {
        std::unique_lock<std::recursive_mutex> attempt(list.GetRowLock(), std::try_to_lock);
        EXPECT_TRUE(attempt.owns_lock());
    }).join();
}

TEST_F(VListColumnsTest, HeaderDividerDragIsPassedOnOnlyWithACode)
{
    list.SetColumns(StandardColumns());
    list.DisplayAllColumns();
    HDITEM item;
    item.mask = HDI_WIDTH;
    item.cxy = 123;

    list.GetHeaderCtrl()->OnHeaderNotify(HDN_ENDTRACKW, 1, 0, &item);
    EXPECT_TRUE(parent.notifications.empty());
    EXPECT_EQ(list.GetColumn(kColSize)->m_uiWidth, 123u);

    list.SetNotifyColumnWidthChanged(kCodeWidthChanged);
    item.cxy = 77;
    list.GetHeaderCtrl()->OnHeaderNotify(HDN_ENDTRACKW, 2, 0, &item);
    const auto sent = parent.WithCode(kCodeWidthChanged);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sender, list.GetSafeHwnd());
    EXPECT_EQ(sent[0].wParam, 0u);
    EXPECT_EQ(list.GetColumn(kColNote)->m_uiWidth, 77u);
}

TEST_F(VListColumnsTest, UserScrollTellsTheParent)
{
    list.SetColumns(StandardColumns());
    list.DisplayAllColumns();
    for (int i = 0; i < 200; ++i)
        list.AddRow(new CTestRow(L"row " + std::to_wstring(i)));
    View()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.WithCode(0).empty());
    EXPECT_TRUE(parent.WithCode(kCodeVScroll).empty());

    list.SetNotifyVScroll(kCodeVScroll);
    View()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !parent.WithCode(kCodeVScroll).empty(); }));
    EXPECT_EQ(parent.WithCode(kCodeVScroll)[0].idFrom, 0u);
    // Scrolling by the program is not the user's.
    parent.notifications.clear();
    list.EnsureVisible(150, FALSE);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.WithCode(kCodeVScroll).empty());
}

TEST_F(VListColumnsTest, CopyColumnLayoutTakesColumnsWidthsAndOrder)
{
    CVListCtrl other;
    ASSERT_TRUE(other.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, 43));
    other.SetColumns(StandardColumns());
    other.AddToColumnSet(kColName);
    other.DisplayColumn(kColNote, false);
    other.DisplayColumn(kColName, false);
    other.SetColumnWidth(0, 140);
    other.HideColumn(kColName);
    int order[] = {1, 0};
    ASSERT_TRUE(other.SetColumnOrderArray(2, order));

    list.CopyColumnLayoutFrom(other);
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{kColNote, kColName}));
    EXPECT_EQ(list.GetColumnWidth(0), 140);
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    EXPECT_EQ(list.GetColumn(kColName)->m_uiWidth, 80u);
    EXPECT_EQ(list.GetColumnSet(), CVListCtrl::ColumnSet{kColName});
    int copied[2] = {};
    ASSERT_TRUE(list.GetColumnOrderArray(copied, 2));
    EXPECT_EQ(copied[0], 1);
    EXPECT_EQ(copied[1], 0);
}

TEST_F(VListColumnsTest, AutoSizeFitsContentHeaderAndMinimum)
{
    list.SetColumns(StandardColumns(20));
    list.DisplayAllColumns();
    const std::wstring wide = L"a rather long name that needs room";
    AddNamed(wide);
    list.HideColumn(kColNote);
    list.SetMinimumColumnWidth(50);

    list.AutoSizeColumns(-2, true, true);
    EXPECT_GE(list.GetColumnWidth(0), View()->fontMetrics().horizontalAdvance(QString::fromStdWString(wide)));
    EXPECT_GE(list.GetColumnWidth(1), 50);
    EXPECT_EQ(list.GetColumnWidth(2), 0);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumn(kColName)->m_uiWidth, static_cast<std::uint32_t>(list.GetColumnWidth(0)));
    EXPECT_TRUE(View()->updatesEnabled());
}

TEST_F(VListColumnsTest, ModelStaysConsistentWhileRowsComeAndGo)
{
    list.SetColumns(StandardColumns());
    list.DisplayAllColumns();
    QAbstractItemModelTester tester(Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    CVListCtrl::Rows rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back(new CTestRow(L"row " + std::to_wstring(i)));
    ASSERT_TRUE(list.AddRows(rows));
    EXPECT_EQ(Model()->rowCount(), 1000);
    list.DeleteRowsAt({0, 10, 999});
    EXPECT_EQ(Model()->rowCount(), 997);
    list.InsertRow(new CTestRow(L"front"), true, false, false, false, 0);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("front"));
    list.DeleteAllRows();
    EXPECT_EQ(Model()->rowCount(), 0);
}

} // namespace
