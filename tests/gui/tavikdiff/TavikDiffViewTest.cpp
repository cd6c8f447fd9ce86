/*
 * Drives the tabbed differences view through an open window and checks labels, tab order,
 * activation, frame lifetime and outdated marks. Two fixtures share one pattern: SetUp runs the
 * base setup, opens the window and keeps the view in tabs, which the tests then use directly or
 * through the window. The first fixture runs no comparison, so its tests exercise the view's own
 * bookkeeping on tabs they add by hand. The second compares first, then fills the tables lists
 * itself and marks all its tabs outdated, so that a refresh has rows to find on the left and one
 * table without any.
 */
#include "TavikDiffFixture.h"

#include "base/platform/win/Messages.h"
#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"

#include <QTabBar>

#include <string>
#include <utility>
#include <vector>

namespace kez::tavikdiff::test {
namespace {

// Readable values for the differencesOnly argument. Together with the table id it forms a tab's
// key, so the two modes of one table are two separate tabs.
constexpr bool kDifferences = true;
constexpr bool kAll = false;

class TavikDiffViewTest : public TavikDiffTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion leaves only the function it stands in. The wrapper is what stops this
        // SetUp when the base one fails, before anything is opened.
        ASSERT_NO_FATAL_FAILURE(TavikDiffTest::SetUp());
        ASSERT_NE(Open(), nullptr);
        tabs = Tabs();
        ASSERT_NE(tabs, nullptr);
    }

    // A null frame is recorded as a failure but does not end the test, since a function that
    // returns a value cannot use ASSERT. Adding a key that already has a tab replaces that tab.
    CVTavikDiffDifferencesFrame* Add(const CUUID& table, bool differencesOnly, const std::wstring& name)
    {
        CVTavikDiffDifferencesFrame* frame = tabs->GetOrCreateDifferencesFrame(table, differencesOnly, name);
        EXPECT_NE(frame, nullptr);
        return frame;
    }

    // Reads the strip from left to right, so one comparison with a list checks the number, order
    // and text of the tabs together.
    std::vector<std::wstring> Labels() const
    {
        std::vector<std::wstring> labels;
        for (int i = 0; i < tabs->GetTabCount(); ++i)
            labels.push_back(tabs->GetTabLabel(i));
        return labels;
    }

    // Borrowed from the open window and fetched anew for each test; the fixture does not delete
    // it.
    CVTavikDiffView* tabs = nullptr;
};

TEST_F(TavikDiffViewTest, NewTabsTakeTheirLabelsAndBecomeActive)
{
    CVTavikDiffDifferencesFrame* first = Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
    CVTavikDiffDifferencesFrame* second = Add(ElementsTableId(), kAll, L"tvk_DataElement");
    CVTavikDiffDifferencesFrame* third = Add(LinksTableId(), kAll, L"tvk_ElementLink");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(Labels(),
              (std::vector<std::wstring>{L"tvk_DataElement (Differences only)", L"tvk_DataElement (All entries)",
                                         L"tvk_ElementLink (All entries)"}));
    EXPECT_EQ(tabs->GetActiveTab(), 2);
    EXPECT_EQ(tabs->GetTabMap().size(), 3U);
    // Each tab's frame is a child of the view, the view a child of the window, and only the
    // active tab's frame is shown.
    const CVTavikDiffDifferencesFrame* expected[] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        CVTavikDiffDifferencesFrame* frame = tabs->GetDifferencesFrameAt(i);
        EXPECT_EQ(frame, expected[i]) << i;
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(frame->GetParent(), tabs) << i;
        // A BOOL counts as true for any nonzero value, so it is reduced to bool before it is
        // compared with i == 2, the tab added last.
        EXPECT_EQ(frame->IsWindowVisible() != FALSE, i == 2) << i;
    }
    EXPECT_EQ(tabs->GetParent(), Frame());
    // The user's choice of a tab shows its frame instead.
    QTabBar* bar = tabs->GetTabCtrl().TabBar();
    ASSERT_NE(bar, nullptr);
    // Changing the index on the Qt bar makes the bar emit its own signal, so the view has to react
    // as it would to a user's click, not to a call of its own methods.
    bar->setCurrentIndex(0);
    Pump();
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_FALSE(third->IsWindowVisible());
    EXPECT_EQ(first->GetTableId(), ElementsTableId());
    EXPECT_TRUE(first->IsDifferencesOnly());
    EXPECT_FALSE(second->IsDifferencesOnly());
    // With three tabs the valid indexes are 0 to 2, so these are the nearest ones outside on
    // either side.
    for (const int index : {-1, 3})
        EXPECT_EQ(tabs->GetDifferencesFrameAt(index), nullptr) << index;
    EXPECT_EQ(Reports(), "");
}

// The last two arguments of FindDifferencesTab are, in order, whether to activate the match and
// whether to pass over a match that is outdated.
TEST_F(TavikDiffViewTest, FindActivatesAndSkipsOutdatedTabsWhenAsked)
{
    CVTavikDiffDifferencesFrame* elements = Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
    Add(LinksTableId(), kDifferences, L"tvk_ElementLink");
    ASSERT_EQ(tabs->GetActiveTab(), 1);
    // Without activation the strip stays; another mode is another tab.
    EXPECT_EQ(tabs->FindDifferencesTab(ElementsTableId(), kDifferences, false, true), elements);
    EXPECT_EQ(tabs->GetActiveTab(), 1);
    EXPECT_EQ(tabs->FindDifferencesTab(ElementsTableId(), kAll, true, false), nullptr);
    EXPECT_EQ(tabs->FindDifferencesTab(KindsTableId(), kDifferences, true, false), nullptr);
    EXPECT_EQ(tabs->FindDifferencesTab(ElementsTableId(), kDifferences, true, true), elements);
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_TRUE(elements->IsWindowVisible());
    tabs->MarkOutdated(ElementsTableId());
    // The two calls differ only in the last flag. The second one finding the frame proves that the
    // null came from the outdated mark and not from a lost tab.
    EXPECT_EQ(tabs->FindDifferencesTab(ElementsTableId(), kDifferences, true, true), nullptr);
    EXPECT_EQ(tabs->FindDifferencesTab(ElementsTableId(), kDifferences, true, false), elements);
}

TEST_F(TavikDiffViewTest, RequestingACurrentTabAgainOnlyActivatesIt)
{
    CVTavikDiffDifferencesFrame* elements = Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
    // Added last to take the activation away from the elements tab; otherwise the request below
    // could not be seen to switch tabs.
    Add(LinksTableId(), kDifferences, L"tvk_ElementLink");
    ASSERT_EQ(tabs->GetActiveTab(), 1);
    Frame()->RequestTableDetails(ElementsTableId(), L"tvk_DataElement", kDifferences);
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_EQ(tabs->GetTabCount(), 2);
    // The same pointer shows that the frame was kept. GetOrCreateDifferencesFrame would have
    // replaced it, so the request has to look for a current tab first.
    EXPECT_EQ(tabs->GetDifferencesFrameAt(0), elements);
    // Nothing was asked of the servers.
    EXPECT_FALSE(Overview()->IsOperationRunning());
    EXPECT_EQ(Overview()->GetDiffThread(), nullptr);
}

TEST_F(TavikDiffViewTest, ANewFrameForATableReplacesItsTabAtTheEnd)
{
    struct SCase
    {
        const char* name;
        bool outdated;
    };
    // Both states are tried because replacement does not depend on the mark. Elements at 0 and
    // links at 1 become links at 0 and a new elements tab at 1.
    for (const SCase& c : {SCase{"current", false}, SCase{"outdated", true}}) {
        CVTavikDiffDifferencesFrame* old = Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
        Add(LinksTableId(), kDifferences, L"tvk_ElementLink");
        if (c.outdated)
            tabs->MarkOutdated(ElementsTableId());
        // Taken before the replacement, because the old frame must not be touched afterwards. The
        // handle can still be tested with IsWindow, whereas a pointer says nothing about a
        // destroyed window.
        const HWND oldWindow = old->GetSafeHwnd();
        CVTavikDiffDifferencesFrame* replaced = Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
        Pump();
        EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"tvk_ElementLink (Differences only)",
                                                       L"tvk_DataElement (Differences only)"}))
            << c.name;
        EXPECT_EQ(tabs->GetDifferencesFrameAt(1), replaced) << c.name;
        EXPECT_EQ(tabs->GetActiveTab(), 1) << c.name;
        EXPECT_FALSE(::IsWindow(oldWindow)) << c.name;
        EXPECT_FALSE(tabs->IsTableOutdated(ElementsTableId())) << c.name;
        // The next case expects its tabs at indexes 0 and 1 again, so the view must be empty
        // before it starts.
        Frame()->CloseAllDifferences();
        ASSERT_EQ(tabs->GetTabCount(), 0) << c.name;
    }
}

TEST_F(TavikDiffViewTest, MarkOutdatedMarksBothModesAndLabelsThemOnce)
{
    Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
    Add(ElementsTableId(), kAll, L"tvk_DataElement");
    Add(LinksTableId(), kAll, L"tvk_ElementLink");
    tabs->MarkOutdated(ElementsTableId());
    // The repeat would expose a suffix added without regard to the existing mark: the label would
    // then end in it twice.
    tabs->MarkOutdated(ElementsTableId());
    EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"tvk_DataElement (Differences only) (outdated!)",
                                                   L"tvk_DataElement (All entries) (outdated!)",
                                                   L"tvk_ElementLink (All entries)"}));
    EXPECT_TRUE(tabs->IsTableOutdated(ElementsTableId()));
    EXPECT_FALSE(tabs->IsTableOutdated(LinksTableId()));
    // The null UUID marks every tab, each label still once.
    tabs->MarkOutdated(CUUID());
    EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"tvk_DataElement (Differences only) (outdated!)",
                                                   L"tvk_DataElement (All entries) (outdated!)",
                                                   L"tvk_ElementLink (All entries) (outdated!)"}));
    EXPECT_TRUE(tabs->IsTableOutdated(LinksTableId()));
    // A table without tabs is never outdated.
    tabs->MarkOutdated(KindsTableId());
    EXPECT_FALSE(tabs->IsTableOutdated(KindsTableId()));
    EXPECT_EQ(tabs->GetTabCount(), 3);
}

TEST_F(TavikDiffViewTest, ATableIsOutdatedWhenOnlyItsAllEntriesTabIs)
{
    Add(ElementsTableId(), kAll, L"tvk_DataElement");
    tabs->MarkOutdated(ElementsTableId());
    // The new tab starts without a mark, so an answer taken from the differences tab alone would
    // be false. The table counts as outdated if either of its modes is.
    Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
    EXPECT_TRUE(tabs->IsTableOutdated(ElementsTableId()));
    EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"tvk_DataElement (All entries) (outdated!)",
                                                   L"tvk_DataElement (Differences only)"}));
}

TEST_F(TavikDiffViewTest, CollectOutdatedTabsGivesNamesAndModesInMapOrder)
{
    std::vector<CVTavikDiffView::SOutdatedTab> collected;
    // The result tells whether an outdated tab was found; with no tabs at all it is false.
    EXPECT_FALSE(tabs->CollectOutdatedTabs(collected));
    // The links tab comes first in the strip but last in the expected list, which tells map order
    // from tab order.
    Add(LinksTableId(), kDifferences, L"tvk_ElementLink");
    Add(ElementsTableId(), kAll, L"tvk_DataElement");
    Add(KindsTableId(), kAll, L"(odd) name");
    // Left unmarked below, so it must not turn up in the result.
    Add(SequencesTableId(), kAll, L"tvk_Sequence");
    for (const CUUID& table : {LinksTableId(), ElementsTableId(), KindsTableId()})
        tabs->MarkOutdated(table);
    EXPECT_TRUE(tabs->CollectOutdatedTabs(collected));
    // All-entries tabs first, by table id; each name keeps the blank before its bracket, and a
    // bracket that opens the label does not count.
    struct SExpected
    {
        CUUID table;
        std::wstring name;
        bool differencesOnly;
    };
    // The name is the label up to its first bracket after the start. For "(odd) name (All entries)
    // (outdated!)" the bracket at position 0 is passed over and the one at 11 ends the name,
    // leaving eleven characters with the trailing blank.
    std::vector<SExpected> expected = {{ElementsTableId(), L"tvk_DataElement ", kAll},
                                       {KindsTableId(), L"(odd) name ", kAll},
                                       {LinksTableId(), L"tvk_ElementLink ", kDifferences}};
    // The order of these two ids is not taken for granted; the expected entries are swapped to
    // follow the comparison of the ids.
    if (KindsTableId() < ElementsTableId())
        std::swap(expected[0], expected[1]);
    ASSERT_EQ(collected.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(collected[i].tableId, expected[i].table) << i;
        EXPECT_EQ(collected[i].tableName, expected[i].name) << i;
        EXPECT_EQ(collected[i].differencesOnly, expected[i].differencesOnly) << i;
    }
    // It appends to what the list holds.
    EXPECT_TRUE(tabs->CollectOutdatedTabs(collected));
    // Three entries from the first call and three from the second give six, so a caller who wants
    // a fresh list has to clear it first.
    EXPECT_EQ(collected.size(), 2 * expected.size());
}

TEST_F(TavikDiffViewTest, CloseDifferencesTabRemovesTheTabAndItsFrame)
{
    Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
    CVTavikDiffDifferencesFrame* links = Add(LinksTableId(), kAll, L"tvk_ElementLink");
    const HWND linksWindow = links->GetSafeHwnd();
    // Here the table has a tab but in the other mode, and in the next call it has none. Both must
    // fail without closing anything, since the whole key has to match.
    EXPECT_FALSE(tabs->CloseDifferencesTab(LinksTableId(), kDifferences));
    EXPECT_FALSE(tabs->CloseDifferencesTab(KindsTableId(), kAll));
    EXPECT_TRUE(tabs->CloseDifferencesTab(LinksTableId(), kAll));
    // Checked without pumping events first: the frame's window must be gone by the time the call
    // returns.
    EXPECT_FALSE(::IsWindow(linksWindow));
    EXPECT_FALSE(tabs->CloseDifferencesTab(LinksTableId(), kAll));
    EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"tvk_DataElement (Differences only)"}));
    EXPECT_EQ(tabs->GetTabMap().size(), 1U);
    // The remaining tab is shown.
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    ASSERT_NE(tabs->GetDifferencesFrameAt(0), nullptr);
    EXPECT_TRUE(tabs->GetDifferencesFrameAt(0)->IsWindowVisible());
    // A tab's close button closes its frame and with it the tab.
    Add(KindsTableId(), kAll, L"tvk_ElementKind");
    ASSERT_EQ(tabs->GetTabCount(), 2);
    ASSERT_NE(tabs->GetTabCtrl().TabBar(), nullptr);
    // Emitting the bar's signal stands in for a click on the close button. Index 1 is the tab just
    // added.
    emit tabs->GetTabCtrl().TabBar()->tabCloseRequested(1);
    // Waiting for the count lets the test hold whether the close happens at once or only after
    // further events.
    EXPECT_TRUE(Until([&] { return tabs->GetTabCount() == 1; }));
    // With both flags false the search neither activates nor passes over outdated tabs, so null
    // can only mean that the tab is gone.
    EXPECT_EQ(tabs->FindDifferencesTab(KindsTableId(), kAll, false, false), nullptr);
    // Closing the differences frame itself closes its tab.
    tabs->GetDifferencesFrameAt(0)->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(tabs->GetTabCount(), 0);
    EXPECT_TRUE(tabs->GetTabMap().empty());
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffViewTest, RefreshOutdatedWithoutALeftRowRequestsNothing)
{
    // The tables lists are empty before a comparison: no outdated tab has a row to ask for.
    Add(ElementsTableId(), kDifferences, L"tvk_DataElement");
    tabs->MarkOutdated(CUUID());
    // The null id asks for all outdated tabs and the other for one table. Either way the mark must
    // stay, because nothing was fetched.
    for (const CUUID& table : {CUUID(), ElementsTableId()}) {
        Frame()->RefreshOutdated(table);
        Pump();
        EXPECT_FALSE(Overview()->IsOperationRunning());
        EXPECT_TRUE(tabs->IsTableOutdated(ElementsTableId()));
    }
}

} // namespace
} // namespace kez::tavikdiff::test

namespace kez::tavikdiff::test {
namespace {

// Outdated tabs refreshed through the left tables list after a comparison of the servers.
class TavikDiffViewRefreshTest : public TavikDiffTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TavikDiffTest::SetUp());
        ASSERT_NE(Open(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Compare());
        ASSERT_EQ(Tables(true)->GetList().GetRowCount(), 4U) << Reports();
        // The links table is listed on the right only.
        KezQZTavikDiff::TableMap leftTables;
        KezQZTavikDiff::TableMap rightTables;
        for (const auto& [id, name] : KezQZTavikDiff::ComparedTables()) {
            KezQZTavikDiff::STavikTableInfo info;
            info.name = name;
            rightTables[id] = info;
            // Leaving this table out on the left gives its tab no row to refresh from, which both
            // tests below rely on.
            if (id != LinksTableId())
                leftTables[id] = info;
        }
        Frame()->FillTables(leftTables, rightTables);
        tabs = Tabs();
        for (const auto& [table, name] :
             {std::pair(ElementsTableId(), L"tvk_DataElement"), std::pair(LinksTableId(), L"tvk_ElementLink"),
              std::pair(SequencesTableId(), L"tvk_Sequence")})
            ASSERT_NE(tabs->GetOrCreateDifferencesFrame(table, true, name), nullptr);
        // A second mode for the same table, so that refreshing one table id has two tabs to renew.
        ASSERT_NE(tabs->GetOrCreateDifferencesFrame(ElementsTableId(), false, L"tvk_DataElement"), nullptr);
        // Comes after the last tab is created, because a new tab starts out current.
        tabs->MarkOutdated(CUUID());
    }

    // Whether the table's tab of the mode is marked outdated; absent tabs are not.
    bool Outdated(const CUUID& table, bool differencesOnly) const
    {
        // Looks up the exact key, since IsTableOutdated answers for both modes together and could
        // not show which tab was refreshed.
        const auto found = tabs->GetTabMap().find(CVTavikDiffView::SKey{table, differencesOnly});
        return found != tabs->GetTabMap().end() && found->second.outdated;
    }

    CVTavikDiffView* tabs = nullptr;
};

TEST_F(TavikDiffViewRefreshTest, NullUuidRefreshesEveryTabWithALeftRow)
{
    Frame()->RefreshOutdated(CUUID());
    EXPECT_TRUE(Until(
        [&] {
            // Both parts are needed: the operation may be idle before all the tabs are done, and
            // the marks may clear while it still runs.
            return !Overview()->IsOperationRunning() && !Outdated(ElementsTableId(), true) &&
                   !Outdated(ElementsTableId(), false) && !Outdated(SequencesTableId(), true);
        },
        60000))
        << Reports();
    Pump();
    EXPECT_TRUE(Outdated(LinksTableId(), true));
    // Refreshing replaces tabs and adds none. From elements, links, sequences, elements, the three
    // with a left row are each removed and appended, which leaves links at index 0.
    EXPECT_EQ(tabs->GetTabCount(), 4);
    // The refreshed tabs went to the end; the links tab stayed first.
    EXPECT_EQ(tabs->GetTabLabel(0), L"tvk_ElementLink (Differences only) (outdated!)");
}

TEST_F(TavikDiffViewRefreshTest, ATableIdRefreshesOnlyThatTable)
{
    Frame()->RefreshOutdated(ElementsTableId());
    EXPECT_TRUE(Until(
        [&] {
            return !Overview()->IsOperationRunning() && !Outdated(ElementsTableId(), true) &&
                   !Outdated(ElementsTableId(), false);
        },
        60000))
        << Reports();
    Pump();
    // This table does have a left row, so its remaining mark shows that the id limited the
    // refresh.
    EXPECT_TRUE(Outdated(SequencesTableId(), true));
    EXPECT_TRUE(Outdated(LinksTableId(), true));
    // The table only on the right is not refreshed even by its own id.
    Frame()->RefreshOutdated(LinksTableId());
    // Gives a wrongly started request the chance to show before the checks.
    Pump();
    EXPECT_FALSE(Overview()->IsOperationRunning());
    EXPECT_TRUE(Outdated(LinksTableId(), true));
    EXPECT_EQ(tabs->GetTabCount(), 4);
}

} // namespace
} // namespace kez::tavikdiff::test
