/*
 * Tests the list that holds the hits of an archive search, feeding it rows by hand so that no
 * search job has to run. Rows go in through Add, which packs them in the message the pane hands
 * on. The tests then read back counts, status texts, colours, sort order and the effect of menu
 * commands. Property sheets and deletion are replaced by recorders that the fixture installs, so a
 * command shows up as a line of text. Most tests call OnSearchStarted first, then add rows, then
 * SetSearchFinished before they sort or run commands.
 */
#include "ArchiveSearchFixture.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "gui/archiveswindow/ArchiveRowCommands.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <map>

namespace {

using kez::test::ArchiveSearchTest;
using Results = CVArchivesViewSearchResultBase;

// Records the sheets asked for.
class CRecordingSheets : public kez::shell::IArchiveFileProperties, public kez::shell::IArchiveProperties
{
public:
    // Answers false and records nothing, so a sheet asked for through this call would not appear
    // in fileSheets.
    bool DisplayRow(const SFilePathParts&, const CRowFiles&, const std::wstring&, CWnd*) override { return false; }
    // Writes title, row count and archive path as one line, so that a test can compare a whole
    // sheet request with a single string.
    bool Display(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows, const std::wstring& title,
                 CWnd*) override
    {
        fileSheets.push_back(title + L" | " + std::to_wstring(rows.size()) + L" | " + archive.GetFullPath());
        return true;
    }
    bool Display(const SFilePathParts& archive, CWnd*, int page) override
    {
        archiveSheets.push_back(archive.GetFullPath() + L" | " + std::to_wstring(page));
        return true;
    }
    std::vector<std::wstring> fileSheets;
    std::vector<std::wstring> archiveSheets;
};

// Swaps the two sheet interfaces and the row deleter for recorders, and keeps the earlier ones to
// put back. The base fixture is set up first and torn down last, so the recorders are in place
// only while its windows exist.
class ArchiveSearchResultTest : public ArchiveSearchTest
{
protected:
    void SetUp() override
    {
        ArchiveSearchTest::SetUp();
        previousFile = kez::shell::SetArchiveFileProperties(&sheets);
        previousArchive = kez::shell::SetArchiveProperties(&sheets);
        // The lambda captures this and writes to deleted, so it must be taken out again in
        // TearDown, before the fixture dies. It counts the selection at the moment of the call and
        // removes no rows from the list.
        previousDeleter = kez::archiveswindow::SetArchiveRowsDeleter(
            [this](CVListCtrl* list, const SFilePathParts& archive, int, CWnd*, bool) {
                deleted.push_back(archive.GetFullPath() + L" | " + std::to_wstring(list->GetSelectedCount()));
            });
    }
    void TearDown() override
    {
        // Put back in the reverse order of SetUp; the sheet interfaces point at the member sheets,
        // which goes away with the fixture.
        kez::archiveswindow::SetArchiveRowsDeleter(previousDeleter);
        kez::shell::SetArchiveProperties(previousArchive);
        kez::shell::SetArchiveFileProperties(previousFile);
        ArchiveSearchTest::TearDown();
    }

    // Makes a row on the heap that the caller must hand on, either to Add or to a smart pointer.
    // The UUID is built from n, which is how RowOf and Select find the row again. An empty owner
    // or type name leaves that column without a value, not with an empty text; the sort test
    // relies on such a row.
    static CRowFiles* Row(std::uint32_t n, std::uint16_t type, const std::wstring& name, const std::wstring& owner = {},
                          const std::wstring& typeName = {})
    {
        auto* row = new CRowFilesForVListCtrlIIS(0, CUUID(n).GetGUID(), name, type, 100, false);
        // Two links in each row make the column total easy to tell from the row count: 330 rows
        // give 660.
        row->AddFolderLinks(2);
        row->AddFolderUUID(CUUID(101).GetGUID());
        if (!owner.empty())
            row->SetOrAddValue(CRowFiles::eColOwnerNameText, AD<std::wstring>(owner));
        if (!typeName.empty())
            row->SetOrAddValue(CRowFiles::eColTypeNameText, AD<std::wstring>(typeName));
        return row;
    }

    // One batch of rows of the archive, as the search pane hands it on.
    void Add(const std::wstring& archive, std::vector<CRowFiles*> rows)
    {
        CVJobMessageArchiveGotContent message(15, SFilePathParts(), nullptr);
        message.m_vecRows = std::move(rows);
        results->AddpRowFiles(message, archive, pane->GetResultStatusBar());
        // The list must have taken the rows out of the message; pointers left behind would have
        // two holders.
        EXPECT_TRUE(message.m_vecRows.empty());
    }

    // Searches by UUID, so the result does not depend on the sort order. Gives null if no row has
    // that UUID.
    const CRowFiles* RowOf(std::uint32_t n)
    {
        // Goes by GetRowCount and GetRowAt, not by GetItemCount, which lags behind while a search
        // runs.
        CVListCtrl& list = results->GetListCtrl();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            if (const auto* row = dynamic_cast<const CRowFiles*>(list.GetRowAt(i)); row && row->GetUUID() == CUUID(n))
                return row;
        return nullptr;
    }

    void Select(const std::vector<std::uint32_t>& objects)
    {
        CVListCtrl& list = results->GetListCtrl();
        // Clears the earlier selection first, since the loop below only adds to it. Numbers
        // without a row in the list are passed over silently.
        list.DeselectAllRows();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowFiles*>(list.GetRowAt(i));
            for (std::uint32_t n : objects)
                if (row && row->GetUUID() == CUUID(n))
                    list.SelectRowAt(i, false, false);
        }
    }

    CRecordingSheets sheets;
    std::vector<std::wstring> deleted;
    kez::shell::IArchiveFileProperties* previousFile = nullptr;
    kez::shell::IArchiveProperties* previousArchive = nullptr;
    kez::archiveswindow::ArchiveRowsDeleter previousDeleter;
};

// Follows the two ways rows become visible: when enough of them have gathered, or when progress or
// the end is told. The item count and the status text must change together.
TEST_F(ArchiveSearchResultTest, CountsInBatchesAndTellsTheSearchsEnd)
{
    CreateSearchFrame();
    pane->OnSearchStarted(false, L"obj");
    EXPECT_EQ(StatusText(0), L"0 objects found so far");
    // Sorting by header click is off while rows still come in, and is expected back on after
    // SetSearchFinished.
    EXPECT_FALSE(results->GetListCtrl().GetSortOnHeaderClick());
    std::uint32_t next = 1;
    // next is captured by reference and runs on over the batches, so the 330 rows have the
    // different UUIDs 1 to 330.
    const auto batch = [&](int count) {
        std::vector<CRowFiles*> rows;
        for (int i = 0; i < count; ++i, ++next)
            rows.push_back(Row(next, 47, L"obj" + std::to_wstring(next)));
        Add(L"/srv/a.kza", rows);
    };
    // The first 50 rows are held back, and 150 more bring the count to 200, which is shown. The
    // next 130 are held back in turn, so the display stays at 200 although 330 rows were added.
    const struct
    {
        int rows;
        int itemCount;
        const wchar_t* status;
    } steps[] = {
        {50, 0, L"0 objects found so far"},
        {150, 200, L"200 objects found so far"},
        {130, 200, L"200 objects found so far"},
    };
    for (const auto& s : steps) {
        batch(s.rows);
        EXPECT_EQ(results->GetListCtrl().GetItemCount(), s.itemCount) << s.rows;
        EXPECT_EQ(StatusText(0), s.status) << s.rows;
    }
    // Telling progress shows the 130 rows held back, without waiting for another batch.
    results->SetSearchProgress(pane->GetResultStatusBar());
    EXPECT_EQ(results->GetListCtrl().GetItemCount(), 330);
    EXPECT_EQ(StatusText(0), L"330 objects found so far");
    // The first argument says that the search was cancelled, which puts the text in the second
    // status field. The first field changes from the running count to the final one.
    results->SetSearchFinished(true, pane->GetResultStatusBar());
    EXPECT_EQ(StatusText(0), L"330 files");
    EXPECT_EQ(StatusText(1), L"Search has been canceled");
    EXPECT_TRUE(results->GetListCtrl().GetSortOnHeaderClick());
    // A search from position 0 that returns 0 means the header starts with this text; what follows
    // it is left open. The number is the sum of the links, 330 times 2, while the name column
    // counts rows.
    EXPECT_EQ(results->GetListCtrl().GetColumn(CRowFiles::eColFolderLinks)->m_strName.rfind(L"Folder links (660)", 0),
              0u);
    EXPECT_EQ(results->GetListCtrl().GetColumn(CRowFiles::eColName)->m_strName.rfind(L"Name (330)", 0), 0u);

    // Covers the three forms: nothing for an empty selection, the singular for 1, and a plural
    // with a thousands separator.
    for (const auto& [count, text] :
         std::map<std::uint64_t, std::wstring>{{0, L""}, {1, L"1 object selected"}, {1234, L"1,234 objects selected"}})
        EXPECT_EQ(Results::FormatSelectionText(count), text);

    // Stopping, unlike finishing, empties the list and the status text.
    pane->OnSearchStopped();
    EXPECT_EQ(results->GetListCtrl().GetRowCount(), 0u);
    EXPECT_EQ(StatusText(0), L"");
}

TEST_F(ArchiveSearchResultTest, HighlightsTheCellsHoldingTheSearchText)
{
    CreateSearchFrame();
    pane->OnSearchStarted(true, L"ABC");
    // Row 1 has the text in other cases and in the middle of words, so a match must ignore case
    // and position. The archive path contains abc too, yet the path column is expected to stay
    // plain. Row 2 shares that path and holds the text in none of its own columns.
    Add(L"/srv/abc/abc.kza", {Row(1, 47, L"MyABCfile", L"Abc", L"Fabcx"), Row(2, 47, L"plain", L"other", L"Text")});
    const unsigned long yellow = Results::kHighlightColor;
    const struct
    {
        std::uint32_t row;
        unsigned int column;
        bool highlighted;
    } cells[] = {
        {1, CRowFiles::eColName, true},           {1, CRowFiles::eColOwnerNameText, true},
        {1, CRowFiles::eColTypeNameText, true},   {1, CRowFiles::eColPath, false},
        {1, CRowFiles::eColSizeAndType, false},   {2, CRowFiles::eColName, false},
        {2, CRowFiles::eColOwnerNameText, false}, {2, CRowFiles::eColPath, false},
    };
    for (const auto& c : cells) {
        const CRowFiles* row = RowOf(c.row);
        // The rows are found although neither progress nor the end was told: the list has them at
        // once, even if its item count does not show them yet.
        ASSERT_NE(row, nullptr);
        // HasColor is asked for this exact background colour, so the answer tells the highlight
        // from other colouring. The cast is there because RowOf gives a const row.
        EXPECT_EQ(const_cast<CRowFiles*>(row)->HasColor(c.column, CVListCtrlColorInfo::kBackgroundColor, &yellow),
                  c.highlighted)
            << c.row << " " << c.column;
    }
    // Each row keeps its own copy of the archive's path.
    ASSERT_NE(RowOf(1)->GetPath(), nullptr);
    EXPECT_EQ(*RowOf(1)->GetPath(), L"/srv/abc/abc.kza");
}

// The data is chosen so that folder and file name sort in opposite ways: /a/z.kza comes first by
// path, /z/a.kza first by file name. That makes it visible which key a sort used.
TEST_F(ArchiveSearchResultTest, SortsTypesByKindAndArchivesByTheirCompletePath)
{
    CreateSearchFrame();
    pane->OnSearchStarted(false, L"x");
    Add(L"/z/a.kza", {Row(1, 47, L"n1", {}, L"beta"), Row(2, 47, L"n2", {}, L"Folder"), Row(3, 47, L"n3")});
    Add(L"/a/z.kza", {Row(4, 47, L"n4", {}, L"Alpha"), Row(5, 47, L"n5", {}, L"Project")});
    results->SetSearchFinished(false, pane->GetResultStatusBar());
    CVListCtrl& list = results->GetListCtrl();
    // Turns the current row order into the numbers given to Row. The static_cast relies on this
    // list holding CRowFiles rows and nothing else.
    const auto order = [&list] {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            for (std::uint32_t n = 1; n <= 5; ++n)
                if (static_cast<const CRowFiles*>(list.GetRowAt(i))->GetUUID() == CUUID(n))
                    ids.push_back(n);
        return ids;
    };
    // The default keys: folder, archive name, name.
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{4, 5, 1, 2, 3}));
    // Row 3 has no type name and comes first, then Project (5) and Folder (2) ahead of the other
    // types, then Alpha (4) and beta (1) by name. Plain alphabetical order would put Alpha before
    // Folder and Project.
    list.SortByColumn(CRowFiles::eColTypeNameText, true, false, false, true);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{3, 5, 2, 4, 1}));
    // By the complete path, not by the file name shown.
    list.SortByColumn(Results::kColArchiveName, true, false, false, true);
    // By path, 4 and 5 in /a come before 1, 2 and 3 in /z. Rows of the same archive keep the order
    // of the previous sort, 3 5 2 4 1, which gives 5 4 and then 3 2 1; without the type sort
    // before it the result would differ.
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(list.GetColumnDefinitions().size(), 18u);
    // Folder and archive name are the two parts of the path.
    const CRowFiles* row = RowOf(4);
    std::wstring folder;
    std::wstring name;
    // The text comes from the column's own formatter, fed with the row's value, so this checks
    // what a user sees in the cell and not the stored path.
    list.GetColumn(CRowFiles::eColPath)->m_ValueText.GetText(folder, row->FindValue(CRowFiles::eColPath), true);
    list.GetColumn(Results::kColArchiveName)->m_ValueText.GetText(name, row->FindValue(Results::kColArchiveName), true);
    EXPECT_EQ(folder, L"/a");
    EXPECT_EQ(name, L"z.kza");
}

// Runs the same four commands on different selections and compares what the recorders, the message
// boxes and the clipboard got. Properties, archive properties, delete and copy each need the
// selected rows to come from one archive.
TEST_F(ArchiveSearchResultTest, CommandsActOnTheSelectionOfOneArchiveOnly)
{
    CreateSearchFrame();
    pane->OnSearchStarted(false, L"x");
    Add(L"/srv/a.kza", {Row(1, 47, L"fileA"), Row(2, 1, L"folderA"), Row(3, 2, L"projectA")});
    Add(L"/srv/b.kza", {Row(4, 47, L"fileB")});
    results->SetSearchFinished(false, pane->GetResultStatusBar());
    // Expected results for each selection. A single object is named in the sheet title, several
    // are called content. The file with the folder goes to the deleter, while the folder with the
    // project is refused with a message. Rows 1 and 4 are from different archives, so both
    // property commands and delete give a message, in that order, and copy leaves the clipboard
    // without files.
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> selected;
        std::vector<std::wstring> fileSheets;
        std::vector<std::wstring> archiveSheets;
        std::vector<std::wstring> deleted;
        std::vector<std::wstring> messages;
        bool copied;
        bool selectInEnabled;
    } cases[] = {
        {"one file",
         {1},
         {L"Properties for 'fileA' in archive '/srv/a.kza' | 1 | /srv/a.kza"},
         {L"/srv/a.kza | 0"},
         {L"/srv/a.kza | 1"},
         {},
         true,
         true},
        {"a file and a folder",
         {1, 2},
         {L"Properties for 'content' in archive '/srv/a.kza' | 2 | /srv/a.kza"},
         {L"/srv/a.kza | 0"},
         {L"/srv/a.kza | 2"},
         {},
         true,
         false},
        {"a folder and a project",
         {2, 3},
         {L"Properties for 'content' in archive '/srv/a.kza' | 2 | /srv/a.kza"},
         {L"/srv/a.kza | 0"},
         {},
         {Results::kDeleteContainersText},
         true,
         false},
        {"two archives",
         {1, 4},
         {},
         {},
         {},
         {Results::kPropertiesAcrossArchivesText, Results::kPropertiesAcrossArchivesText,
          Results::kDeleteAcrossArchivesText},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheets.fileSheets.clear();
        sheets.archiveSheets.clear();
        deleted.clear();
        boxes.Clear();
        // Without this a copy made in the previous case would still be found and could hide a
        // failure in this one.
        ClipboardUtility::EmptyClipboard();
        Select(c.selected);

        // The menu is loaded anew for each selection, so items grayed for an earlier one do not
        // carry over.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(Results::kMenuResource));
        results->PrepareContextMenu(*menu.GetSubMenu(0));
        const auto grayed = [&menu](UINT id) {
            return (menu.GetSubMenu(0)->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
        };
        EXPECT_EQ(grayed(Results::kCmdCopy), !c.copied);
        EXPECT_EQ(grayed(Results::kCmdSelectInArchivesView), !c.selectInEnabled);
        // Delete stays enabled even for selections it refuses; the refusal comes as a message box
        // when the command runs.
        EXPECT_FALSE(grayed(Results::kCmdDelete));
        menu.DestroyMenu();

        results->OnPopupSearchResult(Results::kCmdProperties);
        results->OnPopupSearchResult(Results::kCmdArchiveProperties);
        // Passes the index of the first selected row; -1 starts the search before row 0. The
        // recorded count still covers the whole selection.
        results->DoDelete(results->GetListCtrl().GetNextItem(-1, LVNI_SELECTED));
        results->OnPopupSearchResult(Results::kCmdCopy);
        EXPECT_EQ(sheets.fileSheets, c.fileSheets);
        EXPECT_EQ(sheets.archiveSheets, c.archiveSheets);
        EXPECT_EQ(deleted, c.deleted);
        std::vector<std::wstring> messages;
        for (const auto& box : boxes.Boxes())
            messages.push_back(box.text);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()), c.copied);
    }
    ClipboardUtility::EmptyClipboard();
}

// The archive tree must reach the same two sheet interfaces as the result list: an archive item
// opens the archive sheet, a folder item the file sheet.
TEST_F(ArchiveSearchResultTest, TheArchiveTreeOpensTheSheetsOfArchivesAndTheirFolders)
{
    CreateSearchFrame();
    const SFilePathParts archive = AddSearchArchive(Folder("s") / "A.kza", {"a.txt"});
    HTREEITEM archiveItem = tree->FindArchiveItem(archive);
    ASSERT_NE(archiveItem, nullptr);
    tree->ExecuteCommand(CVArchivesViewFilter::ID_PROPERTIES, archiveItem, false);
    EXPECT_EQ(sheets.archiveSheets, std::vector<std::wstring>{archive.GetFullPath() + L" | 0"});

    HTREEITEM folderView = nullptr;
    // The view items may or may not exist already. If they have to be made, the call gives the
    // folder view back through its last argument; otherwise the loop below finds it by its label.
    if (!tree->GetTree().GetChildItem(archiveItem)) {
        ASSERT_TRUE(tree->InsertArchiveViewItems(archiveItem, false, &folderView));
    }
    for (HTREEITEM child = tree->GetTree().GetChildItem(archiveItem); child && !folderView;
         child = tree->GetTree().GetNextSiblingItem(child))
        if (tree->GetTree().GetItemText(child) == L"Folder view")
            folderView = child;
    ASSERT_NE(folderView, nullptr);
    // This row is not handed to a list, so the smart pointer frees it. It must outlive the
    // insertion, which takes it by reference.
    std::unique_ptr<CRowFiles> scenes(Row(101, 1, L"Scenes"));
    HTREEITEM folderItem = tree->InsertArchiveFolderItem(folderView, *scenes, false);
    ASSERT_NE(folderItem, nullptr);
    tree->ExecuteCommand(CVArchivesViewFilter::ID_PROPERTIES, folderItem, false);
    // Compares the whole list, which also shows that the archive command above opened no file
    // sheet.
    EXPECT_EQ(sheets.fileSheets,
              std::vector<std::wstring>{L"Properties for 'Scenes' in archive '" + archive.GetFullPath() + L"' | 1 | " +
                                        archive.GetFullPath()});
}

} // namespace
