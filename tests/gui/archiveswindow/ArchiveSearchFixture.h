/*
 * Gives search tests a complete archives window and the helpers to drive it. A test calls
 * CreateSearchFrame first, since that fills the pointers the other helpers use, then adds archives
 * to the tree, runs a search through the toolbar and reads the outcome from the search tree, the
 * result list or the status bar. TearDown destroys the window before the base fixture cleans up.
 */
#pragma once

// The archives window with its real panes (the search pane and the search results among
// them) and archives written by the library, shown in its archive tree.

#include "ArchivesViewFilterFixture.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/archiveswindow/ArchivesPanes.h"
#include "gui/archiveswindow/search/ArchivesFrameSearch.h"
#include "gui/archiveswindow/search/ArchivesToolBarSearch.h"
#include "gui/archiveswindow/search/ArchivesViewSearch.h"
#include "gui/archiveswindow/search/ArchivesViewSearchResult.h"
#include "gui/platform/ui/ComboBox.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kez::test {

// Differs from the real frame only in its client, which is built from CTestArchivesInner.
class CSearchTestFrame : public CVArchivesFrame
{
protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        return CreateClientWith<CTestArchivesInner>(lpcs, pContext);
    }
};

class ArchiveSearchTest : public ArchivesViewFilterTest
{
protected:
    // The pointer is empty when a test never created the frame, or failed before doing so.
    void TearDown() override
    {
        if (searchFrame)
            searchFrame->DestroyWindow();
        searchFrame = nullptr;
        ArchivesViewFilterTest::TearDown();
    }

    // The assertions return from this method only, not from the test. A caller that goes on after
    // a failure would use null pointers unless it checks HasFatalFailure.
    void CreateSearchFrame()
    {
        searchFrame = new CSearchTestFrame;
        ASSERT_TRUE(searchFrame->Create(nullptr, L"Archives", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700), nullptr,
                                        nullptr, 0, nullptr));
        searchFrame->ShowWindow(SW_SHOW);
        searchFrame->SetActive(true);
        tree = searchFrame->GetViewFilter();
        search = searchFrame->GetSearchView();
        // Each step of the lookup allows for null, so a missing pane ends in one of the assertions
        // below and not in a crash.
        toolBar = searchFrame->GetSearchFrame() ? searchFrame->GetSearchFrame()->GetSearchToolBar() : nullptr;
        pane = searchFrame->GetSearchResultPane();
        results = pane ? pane->GetResultView() : nullptr;
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(search, nullptr);
        ASSERT_NE(toolBar, nullptr);
        ASSERT_NE(results, nullptr);
    }

    // An archive with the folder "Scenes" and one file per name, shown in the tree.
    SFilePathParts AddSearchArchive(const std::filesystem::path& path, const std::vector<const char*>& files)
    {
        // File identifiers count up from 200, clear of the folder's 101, and start over with each
        // call, so the files of two archives share identifiers. EXPECT is used because ASSERT
        // needs a function that returns nothing.
        ArchiveContent content;
        content.model.paths.push_back(FolderRecord(CUUID(101), 1, "Scenes", CUUID()));
        std::uint32_t n = 200;
        for (const char* name : files)
            content.model.files.push_back(FileRecord(CUUID(n++), 47, name, 10, CUUID(101)));
        EXPECT_TRUE(content.Write(path.string())) << path;
        const SFilePathParts parts(path.parent_path().wstring(), path.filename().wstring(), true);
        EXPECT_TRUE(tree->AddArchive(parts, false)) << path;
        return parts;
    }

    // Only fills the box; no search is started here.
    void SetSearchText(const std::wstring& text)
    {
        CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch* box = toolBar->GetSearchTextBox();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->GetComboBox(), nullptr);
        box->GetComboBox()->SetWindowText(text.c_str());
    }

    // Starts the search as the toolbar does and waits until it has ended.
    bool Search(const std::wstring& text)
    {
        // StartSearch takes no argument, so the text has to be in the box before the call.
        SetSearchText(text);
        toolBar->StartSearch();
        return WaitForEnd();
    }

    // Returns true at once when no search is running, so true means that nothing is searching now,
    // not that a search took place. False means the time ran out.
    bool WaitForEnd()
    {
        return ui::test::RunLoopUntil([this] { return !search->IsSearching(); }, 20000);
    }

    // The search tree's archive items, folder by folder.
    std::vector<HTREEITEM> ArchiveItems()
    {
        // Walks exactly two levels, the folders at the root and the archives below them, in tree
        // order. The local tree hides the member of the same name, which is the archive tree.
        std::vector<HTREEITEM> items;
        CVTreeCtrlEx& tree = search->GetTree();
        for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
            for (HTREEITEM item = tree.GetChildItem(root); item; item = tree.GetNextSiblingItem(item))
                items.push_back(item);
        return items;
    }

    std::multiset<std::wstring> FoundNames()
    {
        // A multiset, so a name found in two archives counts twice while the order of the rows
        // does not matter. Rows of other types are passed over by the cast.
        std::multiset<std::wstring> names;
        CVListCtrl& list = results->GetListCtrl();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            if (const auto* row = dynamic_cast<const CRowFiles*>(list.GetRowAt(i)))
                names.insert(row->GetName().GetText());
        return names;
    }

    std::wstring StatusText(int index)
    {
        CFMFCStatusBar* bar = pane->GetResultStatusBar();
        // The marker text makes a comparison fail readably when there is no status bar.
        return bar ? bar->GetPaneText(index) : std::wstring(L"<no bar>");
    }

    MessageBoxResponder boxes;
    // Null until CreateSearchFrame runs. The pointers below lead to parts of this frame and must
    // not be used after TearDown has destroyed it.
    CVArchivesFrame* searchFrame = nullptr;
    CVArchivesViewFilter* tree = nullptr;
    CVArchivesViewSearch* search = nullptr;
    CVArchivesToolBarSearch* toolBar = nullptr;
    CVArchivesDockablePaneSearchResultMain* pane = nullptr;
    CVArchivesViewSearchResultMain* results = nullptr;
};

} // namespace kez::test
