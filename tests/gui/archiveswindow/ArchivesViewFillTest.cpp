/*
 * Tests how the content list behaves while it is filled, cleared and put into an error state, as
 * seen in its rows, in the status bar and in the paint events. A fill runs from BeginFill through
 * AddRow to EndFill; rows added in between are stored at once but reach the list in batches, and
 * EndFill brings in the remainder. Pane 0 of the status bar carries the count or error text and
 * pane 1 the progress. Tests that fill the same view repeatedly call ClearContent first, so that
 * counts start again from zero.
 */
#include "ArchivesViewTestFrame.h"

#include "base/utilities/FormatUtilities.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kez::test::ContentListTest;
using kez::test::ObjectRow;
using kez::test::TreeItem;

// Builds the text expected for a list holding nothing but files: 0 gives "0 objects", 1 gives "1
// file" and 25 gives "25 files".
std::wstring Files(std::uint64_t n)
{
    if (n == 0)
        return L"0 objects";
    return KezUtilities::FormatNumber(static_cast<std::int64_t>(n)) + (n == 1 ? L" file" : L" files");
}

TEST_F(ContentListTest, FillUpdatesCountTextAndProgressEveryTenthOrHundredthListedRow)
{
    // The announced count, not the number of rows that arrive, picks the batch size: 10 below
    // 1,000 and 100 from there on. Zero means unknown and also leaves the progress bar off.
    const struct
    {
        const char* name;
        std::uint64_t expected;
        std::uint32_t rows;
        std::uint64_t step;
    } cases[] = {
        {"fewer than 1,000 expected", 25, 25, 10},
        {"1,000 or more expected", 1500, 250, 100},
        {"no count announced", 0, 12, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearContent();
        EXPECT_EQ(PaneText(0), L"0 objects");
        ASSERT_TRUE(view->BeginFill(TreeItem(kItem), c.expected, nullptr));
        EXPECT_EQ(statusBar.IsPaneProgressBarEnabled(1) != FALSE, c.expected != 0);
        for (std::uint32_t i = 1; i <= c.rows; ++i) {
            ASSERT_TRUE(view->AddRow(ObjectRow(i, 47)));
            // Rounds down to the last full batch. With batches of 10, row 25 still shows 20; with
            // batches of 100, row 250 shows 200.
            const std::uint64_t shown = i - i % c.step;
            ASSERT_EQ(PaneText(0), Files(shown)) << i;
            ASSERT_EQ(view->GetList().GetItemCount(), static_cast<int>(shown)) << i;
            if (c.expected != 0) {
                // The progress value is the number of listed rows itself, not a percentage.
                ASSERT_EQ(statusBar.GetPaneProgress(1), static_cast<long>(shown)) << i;
            }
        }
        ASSERT_TRUE(view->EndFill());
        // The rows after the last full batch appear here, for example the last 5 of 25.
        EXPECT_EQ(PaneText(0), Files(c.rows));
        EXPECT_EQ(view->GetList().GetItemCount(), static_cast<int>(c.rows));
        EXPECT_FALSE(statusBar.IsPaneProgressBarEnabled(1));
        EXPECT_EQ(view->GetObjectCount(), c.rows);
        EXPECT_EQ(view->GetArchivePath(), L"/srv/archives/studio.kza");
        EXPECT_TRUE(view->GetList().GetSortOnHeaderClick());
    }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        // Returning false passes the event on, so the widget still paints while being counted.
        return false;
    }

private:
    int m_count = 0;
};

TEST_F(ContentListTest, ALongFillDrawsItsFirstRowsOnceBeforeItsEnd)
{
    frame->ShowWindow(SW_SHOW);
    QWidget* list = view->GetList().GetWidget();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    // The first exposure causes painting of its own; waiting for it keeps that out of the count,
    // which starts later.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    auto* area = qobject_cast<QAbstractScrollArea*>(list);
    // A scroll area draws its content in its viewport, so that is where the paint events arrive.
    PaintCounter paints(area ? area->viewport() : list);
    ASSERT_TRUE(view->BeginFill(TreeItem(kItem), 100000, nullptr));
    // Rows arrive out of order; the first hundred are drawn sorted.
    for (std::uint32_t i = 300; i > 100; --i)
        ASSERT_TRUE(view->AddRow(ObjectRow(i, 47)));
    // With 100,000 rows announced the batch size is 100, so 200 rows make two batches. The first
    // one paints, and updates then stay off until EndFill.
    EXPECT_EQ(paints.Count(), 1);
    EXPECT_FALSE(list->updatesEnabled());
    EXPECT_EQ(view->GetList().GetItemCount(), 200);
    const auto uuidAt = [&](std::uint64_t i) {
        return static_cast<const CRowFiles*>(view->GetList().GetRowAt(i))->GetUUID();
    };
    // The first batch brought rows 300 down to 201, which sorting turns into 201 to 300. Rows 200
    // to 101 have been listed since, but are not sorted in ahead of them before the fill ends.
    EXPECT_EQ(uuidAt(0), CUUID(201));
    EXPECT_EQ(uuidAt(99), CUUID(300));
    ASSERT_TRUE(view->EndFill());
    EXPECT_TRUE(list->updatesEnabled());
}

TEST_F(ContentListTest, CountTextNamesEachKindAndTheRowsKeepTheArchivePath)
{
    // Type 2 counts as a project, type 1 as a folder and the other types used here as files. The
    // breakdown in brackets appears when kinds are mixed: 1 + 2 + 3 = 6 objects.
    const struct
    {
        const char* name;
        std::vector<std::uint16_t> types;
        const wchar_t* text;
    } cases[] = {
        {"empty", {}, L"0 objects"},
        {"one project", {2}, L"1 project"},
        {"folders only", {1, 1}, L"2 folders"},
        {"all kinds", {2, 1, 1, 47, 49, 3}, L"6 objects (1 project, 2 folders, 3 files)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearContent();
        std::vector<CRowFiles*> rows;
        for (std::size_t i = 0; i < c.types.size(); ++i)
            rows.push_back(ObjectRow(static_cast<std::uint32_t>(i + 1), c.types[i]));
        Fill(rows, rows.size());
        EXPECT_EQ(PaneText(0), c.text);
        EXPECT_EQ(view->GetProjectCount() + view->GetFolderCount() + view->GetObjectCount(),
                  view->GetList().GetRowCount());
        for (const CRowFiles* row : view->GetStoredRows()) {
            ASSERT_NE(row->GetPath(), nullptr);
            EXPECT_EQ(*row->GetPath(), L"/srv/archives/studio.kza");
        }
    }
    // Projects first, then folders, then the other objects, each by name.
    view->ClearContent();
    Fill({ObjectRow(1, 47, L"b.dat"), ObjectRow(2, 1, L"Zoo"), ObjectRow(3, 2, L"Plan"), ObjectRow(4, 49, L"A.img"),
          ObjectRow(5, 1, L"alpha")},
         5);
    // Case does not count in the name order: "alpha" comes before "Zoo", although capital letters
    // have the lower character codes.
    EXPECT_EQ(Listed(), (std::vector<CUUID>{CUUID(3), CUUID(5), CUUID(2), CUUID(4), CUUID(1)}));
}

TEST_F(ContentListTest, ClearingEmptiesEverythingAndAFailedItemFillsNothing)
{
    Fill({ObjectRow(1, 47), ObjectRow(2, 1)}, 2);
    ASSERT_EQ(view->GetList().GetRowCount(), 2u);
    view->ClearContent();
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);
    EXPECT_TRUE(view->GetStoredRows().empty());
    EXPECT_EQ(view->GetShownTreeItem(), nullptr);
    EXPECT_TRUE(view->GetArchivePath().empty());
    // Images that rows added to the large list are dropped as well, leaving the fixed ones at the
    // start.
    EXPECT_EQ(view->GetLargeImageList().GetImageCount(), CVArchivesView::kLargeImagesFixed);
    EXPECT_EQ(PaneText(0), L"0 objects");
    EXPECT_EQ(PaneText(1), L"");

    // An item the tree cannot resolve: no fill, item and path cleared.
    EXPECT_FALSE(view->BeginFill(TreeItem(0x99), 5, nullptr));
    EXPECT_EQ(view->GetShownTreeItem(), nullptr);
    EXPECT_TRUE(view->GetArchivePath().empty());
    // A null item clears the path.
    EXPECT_TRUE(view->SetShownTreeItem(TreeItem(kItem)));
    EXPECT_FALSE(view->GetArchivePath().empty());
    EXPECT_TRUE(view->SetShownTreeItem(nullptr));
    EXPECT_TRUE(view->GetArchivePath().empty());
    // Clearing through a null item counts as success, unlike the unresolved item above, and resets
    // the item kind too.
    EXPECT_EQ(view->GetShownItemKind(), 0u);
}

TEST_F(ContentListTest, TheObjectToSelectIsSelectedOnlyWhenItWasListed)
{
    const CUUID wanted(3);
    Fill({ObjectRow(1, 47), ObjectRow(2, 47), ObjectRow(3, 47)}, 3, &wanted);
    ASSERT_EQ(view->GetList().GetSelectedCount(), 1u);
    // Starting at -1 makes the search include row 0.
    const int selected = view->GetList().GetNextItem(-1, LVNI_SELECTED);
    EXPECT_EQ(static_cast<const CRowFiles*>(view->GetList().GetRowAt(static_cast<std::uint64_t>(selected)))->GetUUID(),
              wanted);

    // Hidden by the type filter: the selection stays as it was.
    view->ClearContent();
    toolBar.SetType(49);
    // The filter is set before the fill, so the row of type 47 is stored but not listed. This
    // leaves two stored rows, one listed row and nothing to select.
    view->ApplyDisplayFilter();
    Fill({ObjectRow(1, 49), ObjectRow(3, 47)}, 2, &wanted);
    EXPECT_EQ(view->GetList().GetSelectedCount(), 0u);
    EXPECT_EQ(Listed(), std::vector<CUUID>{CUUID(1)});
    EXPECT_EQ(view->GetStoredRows().size(), 2u);
}

TEST_F(ContentListTest, ArchiveErrorsShowInRedWithoutProgress)
{
    const struct
    {
        bool cannotBeAccessed;
        const wchar_t* text;
    } cases[] = {
        {true, L"The archive '/srv/archives/studio.kza' cannot be accessed!"},
        {false, L"The archive '/srv/archives/studio.kza' is corrupt!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cannotBeAccessed);
        view->ClearContent();
        // The error arrives in the middle of a fill with the progress bar on. ShowArchiveError has
        // to remove the bar itself, as no EndFill comes in between.
        ASSERT_TRUE(view->BeginFill(TreeItem(kItem), 40, nullptr));
        ASSERT_TRUE(statusBar.IsPaneProgressBarEnabled(1));
        view->ShowArchiveError(archive, c.cannotBeAccessed);
        EXPECT_EQ(PaneText(0), c.text);
        EXPECT_EQ(CVArchivesView::FormatArchiveErrorText(archive.GetFullPath(), c.cannotBeAccessed), c.text);
        EXPECT_TRUE(PaneStyle(0).contains(QStringLiteral("#ff0000"))) << PaneStyle(0).toStdString();
        EXPECT_FALSE(statusBar.IsPaneProgressBarEnabled(1));
        EXPECT_EQ(PaneText(1), L"");
        // The next fill starts in the default colour.
        ASSERT_TRUE(view->BeginFill(TreeItem(kItem), 0, nullptr));
        EXPECT_TRUE(PaneStyle(0).isEmpty());
        ASSERT_TRUE(view->EndFill());
    }
    view->SetStatusText(L"Loading...");
    EXPECT_EQ(PaneText(0), L"Loading...");

    // Without a status bar nothing is shown, and nothing fails.
    links.statusBar = nullptr;
    view->ShowArchiveError(archive, true);
    // The pane still shows the text set before the status bar was taken away.
    EXPECT_EQ(PaneText(0), L"Loading...");
}

TEST(ContentListTexts, PropertiesTitleNamesOneRowOrTheContent)
{
    const CRowFiles one(0, CUUID(1).GetGUID(), L"notes.txt", 5, 10, false);
    const CRowFiles two(0, CUUID(2).GetGUID(), L"b.img", 49, 10, false);
    const struct
    {
        // A title names a row if there is exactly one and its pointer is not null. Two rows, or a
        // single null pointer, give the general title.
        std::vector<const CRowFiles*> rows;
        const wchar_t* title;
    } cases[] = {
        {{&one}, L"Properties for 'notes.txt' in archive '/a/x.kza'"},
        {{&one, &two}, L"Properties for 'content' in archive '/a/x.kza'"},
        {{nullptr}, L"Properties for 'content' in archive '/a/x.kza'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVArchivesView::FormatPropertiesTitle(c.rows, L"/a/x.kza"), c.title);
}

} // namespace
