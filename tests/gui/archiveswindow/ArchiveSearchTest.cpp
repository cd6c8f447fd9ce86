/*
 * Tests the archive search as a user drives it: archives are added to the archive tree, appear in
 * the search tree, and are searched from the toolbar by background jobs. Results come back through
 * the event loop, so a test must let the loop run before it reads the list. An archive's overlay
 * tells how its last search ended, and it also decides whether the archive is searched again.
 * Other tests cover cancelling and restarting, the checks in the tree, the toolbar layout and the
 * stored history of search texts.
 */
#include "ArchiveSearchFixture.h"

#include "base/archives/VArchivesInterface.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/archiveswindow/search/FreeTextSearchHistory.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ToolBarButton.h"

#include <QCoreApplication>
#include <QToolBar>

#include <fstream>
#include <map>

namespace {

using kez::test::ArchiveSearchTest;
using Overlay = CVArchivesViewSearch::EOverlay;

// Lets the history test open the stored key directly, beside the history's own Save and Load.
std::wstring HistoryKey()
{
    return GetRegistryRootKeyPath() + SFreeTextSearchHistory::kRegistryKey;
}

// The search tree is a copy that follows the archive tree: the test changes the archive tree and
// looks at the copy. Folders are its root items, and new entries arrive checked, with their
// folders expanded.
TEST_F(ArchiveSearchTest, MirrorsTheArchiveTreeCheckedAndFollowsItsRemovals)
{
    CreateSearchFrame();
    const SFilePathParts first = AddSearchArchive(Folder("one") / "First.kza", {"a.txt"});
    AddSearchArchive(Folder("two") / "Second.kza", {"b.txt"});
    CVTreeCtrlEx& mirror = search->GetTree();
    std::vector<std::wstring> folders;
    for (HTREEITEM root = mirror.GetRootItem(); root; root = mirror.GetNextSiblingItem(root)) {
        folders.push_back(mirror.GetItemText(root));
        EXPECT_TRUE(mirror.GetCheck(root));
        EXPECT_TRUE(mirror.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
    }
    EXPECT_EQ(folders, (std::vector<std::wstring>{Folder("one").wstring(), Folder("two").wstring()}));
    const std::vector<HTREEITEM> items = ArchiveItems();
    ASSERT_EQ(items.size(), 2u);
    for (HTREEITEM item : items)
        EXPECT_TRUE(mirror.GetCheck(item));
    // The label leaves out the extension, so First.kza reads First.
    EXPECT_EQ(mirror.GetItemText(items[0]), L"First");

    // Gone from the archive tree: gone from the search tree, with its folder.
    tree->RemoveArchiveFromView(first, true);
    // First was the sole archive in folder one, so that folder must go as well, and folder two
    // becomes the first root.
    ASSERT_EQ(ArchiveItems().size(), 1u);
    EXPECT_EQ(mirror.GetItemText(mirror.GetRootItem()), Folder("two").wstring());
}

// Runs several searches in one window, so each must also clear the hits, bold marks and overlays
// of the one before. The match ignores case and may lie anywhere in the name.
TEST_F(ArchiveSearchTest, FindsTheObjectsOfTheCheckedArchivesByText)
{
    CreateSearchFrame();
    AddSearchArchive(Folder("s") / "A.kza", {"MyABCfile.txt", "Notes.txt"});
    AddSearchArchive(Folder("s") / "B.kza", {"abc.png", "Zebra.txt"});
    // found is a multiset because hits come in the order the jobs end and a name can occur twice:
    // scenes matches a folder in both archives. bold marks archives with a hit. In the case with
    // the first archive unchecked, it has to lose the bold mark and overlay it got from the case
    // before.
    const struct
    {
        const wchar_t* text;
        std::vector<bool> checked;
        std::multiset<std::wstring> found;
        std::vector<bool> bold;
    } cases[] = {
        {L"abc", {true, true}, {L"MyABCfile.txt", L"abc.png"}, {true, true}},
        {L"NOTES", {true, true}, {L"Notes.txt"}, {true, false}},
        {L"scenes", {true, true}, {L"Scenes", L"Scenes"}, {true, true}},
        {L".txt", {true, true}, {L"MyABCfile.txt", L"Notes.txt", L"Zebra.txt"}, {true, true}},
        {L"abc", {false, true}, {L"abc.png"}, {false, true}},
        {L"nowhere", {true, true}, {}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        const std::vector<HTREEITEM> items = ArchiveItems();
        ASSERT_EQ(items.size(), c.checked.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            search->GetTree().SetCheck(items[i], c.checked[i] ? TRUE : FALSE);
        ASSERT_TRUE(Search(c.text));
        EXPECT_EQ(FoundNames(), c.found);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(search->IsItemBold(items[i]), c.bold[i]) << i;
            // A search without hits still marks a checked archive as done; an unchecked one shows
            // no overlay.
            EXPECT_EQ(search->GetItemOverlay(items[i]), c.checked[i] ? UINT{Overlay::kOverlayDone} : 0u) << i;
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
    // Belongs to the last case, which finds nothing.
    EXPECT_EQ(StatusText(0), L"0 objects");
}

// A refused start must show exactly one message and leave no search running. The cases share one
// archive, so its check and its overlay are set anew for each.
TEST_F(ArchiveSearchTest, RefusesWithoutATextOrAnUsableArchive)
{
    CreateSearchFrame();
    AddSearchArchive(Folder("s") / "A.kza", {"a.txt"});
    HTREEITEM item = ArchiveItems().front();
    const struct
    {
        const char* name;
        const wchar_t* text;
        bool checked;
        UINT overlay;
        const wchar_t* message;
    } cases[] = {
        {"no text", L"", true, 0, CVArchivesViewSearch::kNoSearchTermText},
        {"nothing checked", L"a", false, 0, CVArchivesViewSearch::kNoArchiveText},
        {"only a damaged one checked", L"a", true, Overlay::kOverlayDamaged, CVArchivesViewSearch::kOnlyCorruptText},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        search->GetTree().SetCheck(item, c.checked ? TRUE : FALSE);
        // The overlay is set by hand while the file itself is intact: the refusal goes by the mark
        // and does not open the archive.
        search->SetItemOverlay(item, c.overlay);
        SetSearchText(c.text);
        toolBar->StartSearch();
        EXPECT_FALSE(search->IsSearching()) << c.name;
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Last().text, c.message) << c.name;
    }
}

// Twenty archives are more than may be searched at once, so some have to wait. That gives the
// tests a search that is still running right after it was started.
class ArchiveSearchManyTest : public ArchiveSearchTest
{
protected:
    void AddTwenty()
    {
        const std::filesystem::path folder = Folder("many");
        for (int i = 0; i < 20; ++i) {
            // The numbers are padded to two digits so that a search text picks a known share: hit
            // finds 20 names, hit1 the ten from hit10 to hit19, and hit07 one.
            const std::string name = "hit" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            archives.push_back(AddSearchArchive(folder / (name + ".kza"), {(name + ".txt").c_str()}));
        }
    }

    // Waits until no archive is busy, for at most 20 seconds. This is needed after a cancel, when
    // IsSearching is already false but jobs begun before may still be at work. Polling through the
    // event loop lets their answers arrive meanwhile.
    bool JobsEnded()
    {
        CVArchivesInterface* door = CVArchivesInterface::GetInstance();
        return kez::ui::test::RunLoopUntil(
            [&] {
                return std::none_of(archives.begin(), archives.end(),
                                    [door](const SFilePathParts& a) { return door->IsArchiveBusy(a); });
            },
            20000);
    }

    std::vector<SFilePathParts> archives;
};

TEST_F(ArchiveSearchManyTest, RunsAtMostSixteenJobsAndTheOthersAsJobsEnd)
{
    CreateSearchFrame();
    AddTwenty();
    SetSearchText(L"hit");
    toolBar->StartSearch();
    // Read before the event loop runs again: of the 20 archives, 16 have a job and 4 wait for one
    // to end.
    EXPECT_EQ(search->GetRunningCount(), 16u);
    EXPECT_EQ(search->GetPendingCount(), 4u);
    CMFCToolBarButton button(ID_ARCHIVES_SEARCH_START, 3, nullptr, FALSE, TRUE);
    std::wstring tip;
    ASSERT_TRUE(searchFrame->GetSearchFrame()->GetToolbarButtonToolTipText(&button, tip));
    EXPECT_EQ(tip, L"Cancel search");
    // Enabled while the search runs, whatever the text.
    SetSearchText(L"");
    CCmdUI ui;
    ui.m_nID = ID_ARCHIVES_SEARCH_START;
    ui.DoUpdate(searchFrame->GetSearchFrame(), TRUE);
    EXPECT_TRUE(ui.m_bEnabled);
    std::size_t most = 0;
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] {
            // Samples the count whenever the condition is checked, so a refill that goes above the
            // limit shows up in most.
            most = std::max(most, search->GetRunningCount());
            return !search->IsSearching();
        },
        20000));
    EXPECT_LE(most, 16u);
    EXPECT_EQ(results->GetListCtrl().GetRowCount(), 20u);
    for (HTREEITEM item : ArchiveItems())
        EXPECT_EQ(search->GetItemOverlay(item), UINT{Overlay::kOverlayDone});
    EXPECT_EQ(StatusText(0), L"20 files");
    EXPECT_EQ(StatusText(1), L"");
    EXPECT_TRUE(results->GetListCtrl().GetSortOnHeaderClick());
}

// Cancelling takes effect at once for the window, while the jobs may run on. The test therefore
// looks twice: right after the cancel, and again when the jobs have ended.
TEST_F(ArchiveSearchManyTest, CancelMarksTheUnfinishedArchivesAndDropsLateResults)
{
    CreateSearchFrame();
    AddTwenty();
    SetSearchText(L"hit");
    toolBar->StartSearch();
    ASSERT_TRUE(search->IsSearching());
    // The same command starts or cancels, depending on whether a search runs.
    searchFrame->GetSearchFrame()->OnStartOrCancelSearch();
    EXPECT_FALSE(search->IsSearching());
    EXPECT_FALSE(search->IsCancelling());
    // Covers the archives being searched as well as those still waiting for a job.
    for (HTREEITEM item : ArchiveItems())
        EXPECT_EQ(search->GetItemOverlay(item), UINT{Overlay::kOverlayCancelled});
    EXPECT_EQ(StatusText(1), L"Search has been canceled");
    // The jobs that were running still answer; their rows are freed, not listed.
    ASSERT_TRUE(JobsEnded());
    // Two passes, so that events posted while the first pass runs are handled too before the list
    // is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(results->GetListCtrl().GetRowCount(), 0u);
    // A late answer must not turn the cancelled mark into done.
    for (HTREEITEM item : ArchiveItems())
        EXPECT_EQ(search->GetItemOverlay(item), UINT{Overlay::kOverlayCancelled});
}

TEST_F(ArchiveSearchManyTest, EnterWhileSearchingCancelsAndSearchesTheNewText)
{
    CreateSearchFrame();
    AddTwenty();
    SetSearchText(L"hit");
    toolBar->StartSearch();
    ASSERT_TRUE(search->IsSearching());
    SetSearchText(L"hit07");
    // A second start during a search cancels the first and then searches with the text now in the
    // box.
    toolBar->StartSearch();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(search->GetSearchText(), L"hit07");
    EXPECT_FALSE(search->IsRestartPending());
    // Jobs of the first search may end after the second one did. Once they have, a row they had
    // wrongly added would show as another name beside hit07.txt.
    ASSERT_TRUE(JobsEnded());
    QCoreApplication::processEvents();
    EXPECT_EQ(FoundNames(), (std::multiset<std::wstring>{L"hit07.txt"}));
    for (HTREEITEM item : ArchiveItems())
        EXPECT_EQ(search->GetItemOverlay(item), UINT{Overlay::kOverlayDone});
}

TEST_F(ArchiveSearchManyTest, SwitchingTheWindowOffEndsTheSearchAndDropsItsResults)
{
    CreateSearchFrame();
    AddTwenty();
    // A finished search first, so that there are ten rows for the switch to drop, besides the
    // running search started below.
    ASSERT_TRUE(Search(L"hit1"));
    EXPECT_EQ(results->GetListCtrl().GetRowCount(), 10u);
    SetSearchText(L"hit");
    toolBar->StartSearch();
    ASSERT_TRUE(search->IsSearching());
    // Everything checked next must hold as soon as the call returns, without the event loop.
    searchFrame->SetActive(false);
    EXPECT_FALSE(search->IsSearching());
    EXPECT_EQ(results->GetListCtrl().GetRowCount(), 0u);
    EXPECT_TRUE(search->GetMirrorMap().empty());
    EXPECT_EQ(search->GetTree().GetRootItem(), nullptr);
    // Lets answers already posted by the jobs come in; they must not fill the emptied list again.
    QCoreApplication::processEvents();
    EXPECT_EQ(results->GetListCtrl().GetRowCount(), 0u);
}

TEST_F(ArchiveSearchTest, AnAppendixBehindTheNamesIsNotSearchedFor)
{
    CreateSearchFrame();
    AddSearchArchive(Folder("s") / "A.kza", {"a.txt"});
    // Puts an addition in brackets behind the archive names, so the label no longer equals the
    // name. The search must take the path from the archive and not from the label.
    ASSERT_TRUE(tree->ToggleDisplayAppendix(1));
    const std::wstring text = search->GetTree().GetItemText(ArchiveItems().front());
    // Checks the start of the label and leaves the content of the brackets open.
    EXPECT_EQ(text.rfind(L"A (", 0), 0u) << std::string(text.begin(), text.end());
    ASSERT_TRUE(Search(L"a.txt"));
    EXPECT_EQ(FoundNames(), (std::multiset<std::wstring>{L"a.txt"}));
    ASSERT_EQ(search->GetSearchList().size(), 1u);
    EXPECT_EQ(search->GetSearchList().front().m_strPath, (Folder("s") / "A.kza").wstring());
}

TEST_F(ArchiveSearchTest, ADamagedArchiveShowsItsOverlayAndIsLeftOutAfterwards)
{
    CreateSearchFrame();
    const std::filesystem::path damaged = Folder("s") / "Broken.kza";
    const SFilePathParts broken = AddSearchArchive(damaged, {"a.txt"});
    AddSearchArchive(Folder("s") / "Whole.kza", {"a.txt"});
    // Cut in half after it was shown.
    const auto size = std::filesystem::file_size(damaged);
    // The file is shortened after the trees have taken it in, so the damage can come to light only
    // when the search reads it.
    std::filesystem::resize_file(damaged, size / 2);
    ASSERT_TRUE(Search(L"a.txt"));
    const std::vector<HTREEITEM> items = ArchiveItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(search->GetItemOverlay(items[0]), UINT{Overlay::kOverlayDamaged});
    // The damage is marked in the archive tree too, not just in the search tree.
    EXPECT_EQ(tree->GetItemOverlay(tree->FindArchiveItem(broken)), UINT{CVArchivesViewFilter::kOverlayDamaged});
    EXPECT_EQ(search->GetItemOverlay(items[1]), UINT{Overlay::kOverlayDone});
    EXPECT_EQ(FoundNames(), (std::multiset<std::wstring>{L"a.txt"}));
    // Searched again, the damaged archive is left out.
    search->GetTree().SetCheck(items[1], FALSE);
    boxes.Clear();
    SetSearchText(L"a.txt");
    toolBar->StartSearch();
    EXPECT_EQ(boxes.Last().text, CVArchivesViewSearch::kOnlyCorruptText);
}

TEST_F(ArchiveSearchTest, SearchInChecksOnlyTheSelectedArchive)
{
    CreateSearchFrame();
    const SFilePathParts first = AddSearchArchive(Folder("s") / "A.kza", {"a.txt"});
    AddSearchArchive(Folder("t") / "B.kza", {"b.txt"});
    // SearchIn(false) goes by the selection in the archive tree, so it is set there and not in the
    // search tree.
    tree->GetTree().SelectItem(tree->FindArchiveItem(first));
    searchFrame->SearchIn(false);
    std::vector<bool> checked;
    for (HTREEITEM item : ArchiveItems())
        checked.push_back(search->GetTree().GetCheck(item) != FALSE);
    EXPECT_EQ(checked, (std::vector<bool>{true, false}));
    EXPECT_TRUE(searchFrame->IsSearchPaneVisible());
    // With true it checks both archives again, so the earlier restriction does not stick.
    searchFrame->SearchIn(true);
    checked.clear();
    for (HTREEITEM item : ArchiveItems())
        checked.push_back(search->GetTree().GetCheck(item) != FALSE);
    EXPECT_EQ(checked, (std::vector<bool>{true, true}));
}

// A click on a folder sets its archives to the folder's new state. How that state comes about
// depends on the part that was hit.
TEST_F(ArchiveSearchTest, ClickingAFolderChecksOrClearsItsArchives)
{
    CreateSearchFrame();
    AddSearchArchive(Folder("s") / "A.kza", {"a.txt"});
    AddSearchArchive(Folder("s") / "B.kza", {"b.txt"});
    CVTreeCtrlEx& mirror = search->GetTree();
    HTREEITEM folder = mirror.GetRootItem();
    // The clicks build on each other. The folder starts checked, the label clears it, the label
    // again checks it, and the indent must leave it that way.
    const struct
    {
        const char* name;
        UINT hit;
        bool checked;
    } clicks[] = {
        {"label", TVHT_ONITEMLABEL, false},
        {"label again", TVHT_ONITEMLABEL, true},
        {"indent does nothing", TVHT_ONITEMINDENT, true},
    };
    for (const auto& c : clicks) {
        search->OnItemClicked(folder, c.hit);
        EXPECT_EQ(mirror.GetCheck(folder) != FALSE, c.checked) << c.name;
        for (HTREEITEM item : ArchiveItems())
            EXPECT_EQ(mirror.GetCheck(item) != FALSE, c.checked) << c.name;
    }
    // The check box toggles itself before the click is told.
    mirror.SetCheck(folder, FALSE);
    // On the check box the folder keeps the state it has, and the click just passes it on to the
    // archives. Toggling here as well would undo what the box did.
    search->OnItemClicked(folder, TVHT_ONITEMSTATEICON);
    for (HTREEITEM item : ArchiveItems())
        EXPECT_FALSE(mirror.GetCheck(item));
}

TEST_F(ArchiveSearchTest, TheToolBarListsTheHistoryAlphabeticallyAndTellsItsButton)
{
    CreateSearchFrame();
    // Added in an order that is not alphabetical, with one capital. An order by character code
    // would put Beta before alpha, so the expected list shows that case is ignored.
    for (const wchar_t* text : {L"gamma", L"alpha", L"Beta"})
        searchFrame->GetSearchHistory().Add(text);
    toolBar->FillSearchTexts();
    CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch* box = toolBar->GetSearchTextBox();
    std::vector<std::wstring> listed;
    for (int i = 0; i < box->GetCount(); ++i)
        listed.push_back(box->GetItem(i));
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"alpha", L"Beta", L"gamma"}));
    // A file row dropped on the box gives its UUID.
    ASSERT_NE(box->GetComboBox()->GetEditCtrl(), nullptr);
    EXPECT_NE(toolBar->GetDropTarget(box->GetComboBox()->GetEditCtrl()), nullptr);

    // The Start/Cancel button follows the text while no search runs.
    for (const auto& [text, enabled] : std::map<std::wstring, bool>{{L"", false}, {L"x", true}}) {
        SetSearchText(text);
        EXPECT_EQ(toolBar->CanStartSearch(), enabled);
        CCmdUI ui;
        ui.m_nID = ID_ARCHIVES_SEARCH_START;
        ui.DoUpdate(searchFrame->GetSearchFrame(), TRUE);
        EXPECT_EQ(ui.m_bEnabled != FALSE, enabled);
    }

    CVArchivesFrameSearch* frame = searchFrame->GetSearchFrame();
    CMFCToolBarButton button(ID_ARCHIVES_SEARCH_START, 2, nullptr, FALSE, TRUE);
    std::wstring tip;
    ASSERT_TRUE(frame->GetToolbarButtonToolTipText(&button, tip));
    EXPECT_EQ(tip, L"Start search");
}

TEST_F(ArchiveSearchTest, TheSearchTextBoxLeavesRoomForTheLabelAndTheButton)
{
    CreateSearchFrame();
    CVArchivesFrameSearch* frame = searchFrame->GetSearchFrame();
    QToolBar* bar = toolBar->GetToolBarWidget();
    ASSERT_NE(bar, nullptr);
    CMFCToolBarButton* start = toolBar->GetButton(toolBar->CommandToIndex(ID_ARCHIVES_SEARCH_START));
    ASSERT_NE(start, nullptr);
    int previous = 0;
    // The widths must rise, because each box is compared with the one before; starting from 0 also
    // demands a box wider than nothing at the narrowest frame.
    for (const int width : {240, 320, 600}) {
        SCOPED_TRACE(width);
        frame->MoveWindow(0, 0, width, 300);
        // Lets the event loop run until the bar is no wider than the frame, for at most half a
        // second.
        kez::ui::test::RunLoopUntil([&] { return bar->width() <= width; }, 500);
        // The layout is asked for after the bar has been resized, and the events are handled
        // before measuring, so the geometry read below is the new one.
        toolBar->AdjustLayout();
        QCoreApplication::processEvents();
        QWidget* button = bar->widgetForAction(start->GetAction());
        ASSERT_NE(button, nullptr);
        // Nothing goes to the toolbar's overflow: the button stays on the bar, inside it.
        EXPECT_TRUE(button->isVisible());
        EXPECT_LE(button->geometry().right(), bar->contentsRect().right());
        const int box = toolBar->GetSearchTextBox()->GetWidth();
        EXPECT_GT(box, previous) << "a wider frame widens the box";
        previous = box;
    }
}

// Goes through the limit, the replacement of equal texts and the stored form. The texts stand
// newest first in m_dequeTexts.
TEST_F(ArchiveSearchTest, TheHistoryKeepsTenTextsNewestFirstWithoutCaseTwins)
{
    SFreeTextSearchHistory history;
    // Eleven texts for ten places: text 0 is pushed out, leaving text 10 in front and text 1 at
    // the back.
    for (int i = 0; i < 11; ++i)
        history.Add(L"text " + std::to_wstring(i));
    ASSERT_EQ(history.m_dequeTexts.size(), 10u);
    EXPECT_EQ(history.m_dequeTexts.front(), L"text 10");
    EXPECT_EQ(history.m_dequeTexts.back(), L"text 1");
    // Differs from text 5 only in case, so it takes its place, moves to the front and shows the
    // new spelling. The size stays 10, and text 1 is not pushed out.
    history.Add(L"TEXT 5");
    EXPECT_EQ(history.m_dequeTexts.size(), 10u);
    EXPECT_EQ(history.m_dequeTexts.front(), L"TEXT 5");
    EXPECT_EQ(std::count(history.m_dequeTexts.begin(), history.m_dequeTexts.end(), L"text 5"), 0);
    // An empty text is remembered as the last one used but does not enter the list.
    history.Add(L"");
    EXPECT_EQ(history.GetLastText(), L"");
    EXPECT_EQ(history.m_dequeTexts.size(), 10u);

    // Stored as "0" (newest) to "9", nothing else under the key.
    {
        CRegistryUtilityCU key(HistoryKey());
        ASSERT_TRUE(key.WriteString(L"stale", L"old", false, false));
    }
    ASSERT_TRUE(history.Save());
    CRegistryUtilityCU key(HistoryKey());
    EXPECT_EQ(key.NoOfValues(false, false), 10u);
    EXPECT_EQ(key.GetString(L"0", L"", false, false, false), L"TEXT 5");
    EXPECT_EQ(key.GetString(L"stale", L"none", false, false, false), L"none");
    // Loaded into a fresh object, so the equality covers the order of the texts as well as their
    // content.
    SFreeTextSearchHistory loaded;
    loaded.Load();
    EXPECT_EQ(loaded.m_dequeTexts, history.m_dequeTexts);
}

} // namespace
