/*
 * Tests the pages of the property sheet for archived files and folders: general, keywords, history
 * and add-ons. A case writes the fixture's archive, opens a sheet from rows like those of the
 * archives window, waits until the properties have arrived and the jobs have ended, and then
 * compares the controls with the values put into the records. Functions that only build text are
 * checked from tables without a sheet. Some cases swap process-wide hooks, such as the object
 * selector or the add-ons frame factory, and put them back before asserting on the result.
 */
#include "PropSheetArchiveFileFixture.h"
#include "base/abstractdata/RowFileSummary.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveprops/PropPageArchiveFileAssignedAddOns.h"
#include "gui/archiveprops/PropPageArchiveFileGeneral.h"
#include "gui/archiveprops/PropPageArchiveFileHistory.h"
#include "gui/archiveprops/PropPageArchiveFileKeywords.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include <cwchar>
#include <tuple>

namespace kez::archiveprops::test {
namespace {

using FileGeneral = CVPropPageArchiveFileGeneral;

class PropSheetArchiveFilePagesTest : public PropSheetArchiveFileFixture
{
protected:
    CVPropSheetArchiveFile* OpenAndWait(const std::vector<const CRowFiles*>& rows)
    {
        CVPropSheetArchiveFile* sheet = Open(rows);
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            EXPECT_TRUE(WaitForProperties(*sheet));
        }
        return sheet;
    }
    // Writes the archive and opens the scene's sheet with its properties; null when it did not open.
    CVPropSheetArchiveFile* OpenScene()
    {
        WriteArchive();
        // The row is destroyed when this function returns while the sheet lives on, so the cases
        // rely on the sheet not keeping the caller's pointer.
        const auto row = SceneRow();
        return OpenAndWait({row.get()});
    }
    // Takes a column id, not a position: the list is asked where that column stands now, so the
    // cases hold for any column order.
    static std::wstring Cell(CVListCtrl& list, std::uint64_t row, std::int32_t column)
    {
        return list.RequestCellText(static_cast<int>(row), static_cast<int>(list.GetColumnIndexById(column)))
            .toStdWString();
    }
    static std::vector<std::wstring> Column(CVListCtrl& list, std::int32_t column)
    {
        std::vector<std::wstring> texts;
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            texts.push_back(Cell(list, i, column));
        return texts;
    }
    // Walks the top-level siblings and does not descend, which is enough for the flat list of
    // folder links.
    static std::vector<std::wstring> TreeTexts(CTreeCtrl& tree)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }
};

TEST_F(PropSheetArchiveFilePagesTest, TheFolderLinkTextsFollowTheLinkPath)
{
    // The part after the last slash is the object's name and the rest its folder, so "/a/b/scene"
    // becomes "a\b (scene)". An object at the top gets "\" as folder, which is why its copied text
    // starts with two backslashes and its folder name is empty. Without a slash there is no
    // folder: the function returns false and the text stays empty.
    const struct
    {
        const wchar_t* path;
        bool made;
        const wchar_t* item;
        const wchar_t* copied;
        const wchar_t* folder;
    } cases[] = {
        {L"/a/b/scene", true, L"a\\b (scene)", L"a\\b\\scene", L"b"},
        {L"/scene", true, L"\\ (scene)", L"\\\\scene", L""},
        {L"work/scene", true, L"work (scene)", L"work\\scene", L"work"},
        {L"scene", false, L"", L"", L""},
    };
    for (const auto& c : cases) {
        // Narrowed character by character for the message, which works because the paths are plain
        // ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + std::wcslen(c.path)));
        std::wstring item;
        EXPECT_EQ(FileGeneral::FolderLinkItemText(c.path, item), c.made);
        EXPECT_EQ(item, c.item);
        if (c.made) {
            EXPECT_EQ(FileGeneral::CopiedLinkText(item), c.copied);
            EXPECT_EQ(FileGeneral::FolderNameOfItem(item), c.folder);
        }
    }
    // Text without a name in brackets comes back unchanged.
    EXPECT_EQ(FileGeneral::CopiedLinkText(L"plain"), L"plain");
}

TEST_F(PropSheetArchiveFilePagesTest, TheGeneralPageShowsTheArchivedFile)
{
    CVPropSheetArchiveFile* sheet = OpenScene();
    ASSERT_NE(sheet, nullptr);
    FileGeneral* page = PageOf<FileGeneral>(*sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sheet->GetActivePage(), page);
    EXPECT_EQ(page->GetMnemonic(), 'G');

    EXPECT_EQ(TextOf(page->m_header.stName), L"scene.scn");
    EXPECT_EQ(TextOf(page->m_header.stType), L"Scene");
    EXPECT_EQ(TextOf(page->m_header.edUUID), kez::utils::Utf8ToWide(scene.ToString_8_4_4_4_12().c_str()));
    EXPECT_EQ(TextOf(page->m_header.edUUID).size(), 36u) << "shown as 8-4-4-4-12";
    EXPECT_EQ(TextOf(page->m_stOwner), L"jane");
    // This size stands in the archive's record, so it shows that the loaded properties have
    // reached the page.
    EXPECT_EQ(TextOf(page->m_stSize), kez::properties::SizeWithBytesText(124562));
    EXPECT_EQ(TextOf(page->m_stModifiedBy), L"paul"); // the first history entry's user
    EXPECT_EQ(TextOf(page->m_stOriginalName), L"scene.scn");
    EXPECT_FALSE(TextOf(page->m_stCreated).empty());
    EXPECT_NE(TextOf(page->m_stCreated), L"N/A");
    // The path and the contents list belong to folders and selections of several objects; for a
    // single file they are hidden.
    EXPECT_FALSE(page->m_stPath.IsWindowVisible());
    EXPECT_FALSE(page->m_lcContains.IsWindowVisible());

    EXPECT_EQ(TextOf(page->m_stFolderLinks), L"2");
    // The scene lies in "work" and has a second name entry in "show". The links are sorted by
    // text, so "show" comes first although "work" is the folder of the record itself.
    EXPECT_EQ(TreeTexts(page->m_tcFolderLinks), (std::vector<std::wstring>{L"show (scene.scn)", L"work (scene.scn)"}));
    EXPECT_EQ(page->GetFolderLinks().size(), 2u);
    ASSERT_NE(sheet->m_pHeaderBitmap, nullptr);

    // 0x113: user read and write, group read, world read; never editable.
    const int expected[FileGeneral::kRightCount] = {1, 1, 1, 0, 1, 0};
    // The checkboxes go user, group, world, with read before write, and each pair has its own hex
    // digit from the lowest up: 3 sets both user boxes, 1 the group's read box, 1 the world's read
    // box.
    for (int i = 0; i < FileGeneral::kRightCount; ++i) {
        EXPECT_EQ(page->m_cbRights[i].GetCheck(), expected[i]) << i;
        EXPECT_FALSE(page->m_cbRights[i].IsWindowEnabled()) << i;
    }

    // Selecting a link in the archives window asks for the object below that folder.
    struct CSelector : kez::shell::IArchiveObjectSelector
    {
        void SelectInArchive(const std::wstring& path, const CUUID& object, const CUUID& in) override
        {
            calls.push_back({path, object, in});
        }
        std::vector<std::tuple<std::wstring, CUUID, CUUID>> calls;
    } selector;
    kez::shell::IArchiveObjectSelector* previous = kez::shell::SetArchiveObjectSelector(&selector);
    // The link is found by its folder's uuid, not by its text. OnLinkSelect takes no argument and
    // works on the selected item.
    for (const auto& [item, link] : page->GetFolderLinks())
        if (link.folder == folder)
            page->m_tcFolderLinks.SelectItem(item);
    page->OnLinkSelect();
    // Put back before the assertions: a failing ASSERT leaves the function at once, and the hook
    // would then point to a selector that no longer exists.
    kez::shell::SetArchiveObjectSelector(previous);
    ASSERT_EQ(selector.calls.size(), 1u);
    EXPECT_EQ(selector.calls.front(), std::make_tuple(archive.GetFullPath(), scene, folder));
}

TEST_F(PropSheetArchiveFilePagesTest, AFolderLinkIsCopiedAndOpensItsFoldersSheet)
{
    CVPropSheetArchiveFile* sheet = OpenScene();
    ASSERT_NE(sheet, nullptr);
    FileGeneral* page = PageOf<FileGeneral>(*sheet);
    ASSERT_NE(page, nullptr);
    for (const auto& [item, link] : page->GetFolderLinks())
        if (link.folder == project)
            page->m_tcFolderLinks.SelectItem(item);
    page->CopyFolderLinkToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), L"show\\scene.scn");

    // Installed just around the call, so that the command can open another sheet and later cases
    // do not find the handler still in place.
    InstallArchiveFileProperties();
    page->OnLinkProperties();
    RemoveArchiveFileProperties();
    const QString title = QString::fromStdWString(L"Properties for 'show' in archive '" + archive.GetFullPath() + L"'");
    // The command returns no sheet, so the new one is looked up by its window title. QPointer
    // turns null if closing deletes the widget, which the wait at the end allows for.
    QPointer<QWidget> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == title)
            shown = widget;
    ASSERT_FALSE(shown.isNull());
    // The project's sheet: FileGeneral and Add-Ons.
    auto* opened = dynamic_cast<CVPropSheetArchiveFile*>(CWnd::FromHandle(kez::ui::WindowFromWidget(shown.data())));
    ASSERT_NE(opened, nullptr);
    {
        EXPECT_EQ(opened->GetPageCount(), 2);
        EXPECT_EQ(GetArchiveTypeNameText(*opened->m_vecRows.front()), L"Project");
        EXPECT_TRUE(WaitForJobs(*opened));
    }
    // This sheet was not opened through Open, so it is not in the fixture's list and TearDown
    // would not close it.
    shown->close();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return shown.isNull() || !shown->isVisible(); }));
}

TEST_F(PropSheetArchiveFilePagesTest, TheGeneralPageSumsUpFoldersAndSelections)
{
    WriteArchive();
    const auto folderRow = FolderRow();
    CVPropSheetArchiveFile* sheet = OpenAndWait({folderRow.get()});
    ASSERT_NE(sheet, nullptr);
    FileGeneral* page = PageOf<FileGeneral>(*sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page->m_stNameLabel), L"Name:");
    EXPECT_TRUE(page->m_lcContains.IsWindowVisible());
    EXPECT_FALSE(page->m_tcFolderLinks.IsWindowVisible());
    EXPECT_EQ(TextOf(page->m_stOriginalName), L"work");
    EXPECT_EQ(TextOf(page->m_stPath), sheet->GetFileProp().m_Root);
    // Below "work": the scene and the notes, two files of two types.
    const SArchiveFileProp& prop = sheet->GetFileProp();
    EXPECT_EQ(TextOf(page->m_stSize), FileGeneral::ContentsSummary(prop));
    // The two files are scene.scn and notes.txt. Just the start is compared here, as the size that
    // follows is covered by the comparison with ContentsSummary.
    EXPECT_EQ(TextOf(page->m_stSize).rfind(L"2 files, ", 0), 0u) << TextOf(page->m_stSize);
    EXPECT_EQ(page->m_lcContains.GetRowCount(), prop.m_mapTypeStatistics.size());
    EXPECT_EQ(Column(page->m_lcContains, CRowFileSummary::eColType).size(), 2u);
    for (const std::wstring& type : Column(page->m_lcContains, CRowFileSummary::eColType))
        EXPECT_TRUE(type == L"Scene" || type == L"Text") << std::string(type.begin(), type.end());

    // Several objects: only the summary, every single value a multiselection.
    const auto file = SceneRow();
    // Opened while the folder's sheet is still there; TearDown closes both.
    CVPropSheetArchiveFile* several = OpenAndWait({file.get(), folderRow.get()});
    ASSERT_NE(several, nullptr);
    FileGeneral* multi = PageOf<FileGeneral>(*several);
    ASSERT_NE(multi, nullptr);
    for (CWnd* value : std::initializer_list<CWnd*>{&multi->m_header.stName, &multi->m_header.stType,
                                                    &multi->m_header.edUUID, &multi->m_stOriginalName})
        EXPECT_EQ(TextOf(*value), kez::properties::kMultiSelectionText);
    EXPECT_TRUE(multi->m_lcContains.IsWindowVisible());
    EXPECT_FALSE(multi->m_stOwner.IsWindowVisible());
}

TEST_F(PropSheetArchiveFilePagesTest, ContentsRowsNameTheirTypesFromTheTotals)
{
    SArchiveFileProp prop;
    // The values are type, name, number and bytes. Projects are named before folders although type
    // 1 comes first in the map, "1 project" is singular, and the other types are added up as
    // files.
    prop.m_mapTypeStatistics[1] = {1, L"Folder", 3, 0};
    prop.m_mapTypeStatistics[2] = {2, L"Project", 1, 0};
    prop.m_mapTypeStatistics[48] = {48, L"Scene", 10, 5 * 1024 * 1024};
    EXPECT_EQ(FileGeneral::ContentsSummary(prop),
              L"1 project, 3 folders, 10 files, " + KezUtilities::FormatByteSize(5 * 1024 * 1024));
    SArchiveFileProp empty;
    // Kinds that do not occur are left out, and so is the size when the total is 0 bytes.
    empty.m_mapTypeStatistics[4] = {4, L"Text", 2, 0};
    EXPECT_EQ(FileGeneral::ContentsSummary(empty), L"2 files");
}

TEST_F(PropSheetArchiveFilePagesTest, TheKeywordsPageListsTheKeywordsOnce)
{
    WriteArchive();
    const auto row = SceneRow();
    CVPropSheetArchiveFile* sheet = OpenAndWait({row.get()});
    ASSERT_NE(sheet, nullptr);
    auto* page = Activate<CVPropPageArchiveFileKeywords>(*sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page->m_header.stType), L"Scene");
    // Sorted by text and not by id: the record lists beta, Alpha, gamma as 1, 2, 3.
    EXPECT_EQ(Column(page->m_lcKeywords, CRowKeyword::eColKeyword),
              (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
    EXPECT_EQ(TextOf(page->m_stCount), L"3");
    EXPECT_FALSE(page->m_lcKeywords.IsColumnDisplayed(CRowKeyword::eColKeywordId));
    EXPECT_EQ(page->m_stKeywords.GetTextColor(), kPropLabelColor);

    // Again active, and the record again: still one row per keyword.
    sheet->SetActivePage(0);
    sheet->SetActivePage(page);
    page->OnFileProperties();
    EXPECT_EQ(page->m_lcKeywords.GetRowCount(), 3u);
    EXPECT_EQ(TextOf(page->m_stCount), L"3");
}

TEST_F(PropSheetArchiveFilePagesTest, TheHistoryPageListsTheEntriesNewestFirst)
{
    CVPropSheetArchiveFile* sheet = OpenScene();
    ASSERT_NE(sheet, nullptr);
    auto* page = Activate<CVPropPageArchiveFileHistory>(*sheet);
    ASSERT_NE(page, nullptr);
    CVListCtrl& list = page->m_listHistory;
    using namespace kez::properties;
    // The record holds the entries oldest first, so the list is its reverse. User 9 is not in the
    // user table and appears as the bare number.
    EXPECT_EQ(Column(list, eHistoryUser), (std::vector<std::wstring>{L"9", L"jane", L"paul"}));
    // The change value is a set of flags: 0x3 has two bits set and gives two names, "State, Name".
    EXPECT_EQ(Column(list, eHistoryChanges), (std::vector<std::wstring>{L"ExternalCopy", L"State, Name", L"Created"}));
    // The two 32-bit halves are written as eight hex bytes, high half first, so {0, 1} ends in 01.
    // A serial of {0, 0} counts as none and shows "--".
    EXPECT_EQ(Column(list, eHistorySerial),
              (std::vector<std::wstring>{L"00.00.00.00.00.00.00.01", L"0A.1B.2C.3D.4E.5F.60.71", L"--"}));
    EXPECT_EQ(Column(list, eHistoryModule), (std::vector<std::wstring>{L"N/A", L"N/A", L"Studio"}));
    // Module and source come from the entry's info text. "archive=A;server=S;x" gives "A, S, x":
    // the keys are dropped and a part without a key is kept. An entry with neither archive nor
    // server shows N/A.
    EXPECT_EQ(Column(list, eHistorySource), (std::vector<std::wstring>{L"N/A", L"A, S, x", L"N/A"}));
    EXPECT_NE(Cell(list, 2, eHistoryVersion), L"N/A");

    sheet->SetActivePage(0);
    sheet->SetActivePage(page);
    // Filling the page again from the same record must replace the rows, not add to them.
    page->OnFileProperties();
    EXPECT_EQ(list.GetRowCount(), 3u);
}

TEST_F(PropSheetArchiveFilePagesTest, TheAddOnsTextListsEachAddOnWithItsEntries)
{
    // The input is a run of <a> elements without a common root. Each gives a heading, an empty
    // line and its entries, with values on their own line after a tab; two empty lines separate
    // the add-ons. An entry without <v> is just its name, while an empty <v/> still gives a line
    // with the tab. Input that does not parse gives an empty text, not the part read so far.
    const struct
    {
        const char* name;
        const wchar_t* xml;
        const wchar_t* text;
    } cases[] = {
        {"two add-ons",
         L"<a n=\"Rating\"><en><e n=\"Stars\"><v>4</v></e><e n=\"Note\"/></en></a>"
         L"<a n=\"Owner\"><en><e n=\"Dept\"><v>7</v></e></en></a>",
         L"Add-On: Rating\n\nStars\n\t4\nNote\n\n\nAdd-On: Owner\n\nDept\n\t7\n"},
        {"no name", L"<a><en><e n=\"Stars\"><v>4</v></e></en></a>", L"Stars\n\t4\n"},
        {"empty value", L"<a n=\"R\"><en><e n=\"S\"><v/></e></en></a>", L"Add-On: R\n\nS\n\t\n"},
        {"other elements ignored", L"<b n=\"X\"/><a n=\"R\"><x/></a>", L"Add-On: R\n\n"},
        {"empty", L"", L""},
        {"not XML", L"<a n=\"R\"><en>", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVPropPageArchiveFileAssignedAddOns::BuildAddOnsText(c.xml), c.text);
    }
}

TEST_F(PropSheetArchiveFilePagesTest, TheAddOnsPageShowsTheTextForFilesAndFolders)
{
    WriteArchive();
    const auto file = SceneRow();
    const auto folderRow = FolderRow();
    for (const CRowFiles* row :
         {static_cast<const CRowFiles*>(file.get()), static_cast<const CRowFiles*>(folderRow.get())}) {
        CVPropSheetArchiveFile* sheet = OpenAndWait({row});
        ASSERT_NE(sheet, nullptr);
        auto* page = Activate<CVPropPageArchiveFileAssignedAddOns>(*sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetMnemonic(), 'O');
        CWnd* frame = page->GetFrame() ? page->GetFrame()->GetWindow() : nullptr;
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(frame->GetStyle() & WS_BORDER, 0u);
        // Built from the sheet's own record, so this checks that the text reaches the frame; its
        // format is checked by the table of cases above.
        const std::wstring text = CVPropPageArchiveFileAssignedAddOns::BuildAddOnsText(sheet->GetFileProp().m_Addons);
        // An object without add-ons says so instead of showing an empty frame.
        EXPECT_EQ(TextOf(*frame), text.empty() ? CVPropPageArchiveFileAssignedAddOns::kNoAddOnsText : text);
        EXPECT_EQ(TextOf(page->m_header.stType), GetArchiveTypeNameText(*row));
    }
}

// A frame whose window cannot be made.
class CFailingFrame : public kez::properties::IAssignedAddOnsFrame
{
public:
    // Reporting failure here is the point of the class; the other methods exist because the
    // interface asks for them.
    bool Create(CWnd&, UINT, const RECT&) override { return false; }
    CWnd* GetWindow() override { return nullptr; }
    void ShowAddOnsOfObject(const CRowFiles&, const std::wstring&) override {}
    void ShowText(const std::wstring&, const std::wstring&) override {}
};

TEST_F(PropSheetArchiveFilePagesTest, WithoutAnAddOnsFrameTheSheetDoesNotOpen)
{
    WriteArchive();
    const auto previous = kez::properties::SetAssignedAddOnsFrameFactory(
        []() -> std::unique_ptr<kez::properties::IAssignedAddOnsFrame> { return std::make_unique<CFailingFrame>(); });
    const auto folderRow = FolderRow();
    // The add-ons page is made with the sheet's window only when it is the first page shown.
    CVPropSheetArchiveFile* sheet = CVPropSheetArchiveFile::Display(&archive, {folderRow.get()}, L"", nullptr, 1);
    // Put back right after the call, so a failing expectation cannot leave later sheets with the
    // failing frame. The 1 passed to Display is the index of the add-ons page, which follows the
    // general page on a folder's sheet.
    kez::properties::SetAssignedAddOnsFrameFactory(previous);
    EXPECT_EQ(sheet, nullptr);
    // The null result is the whole report: the caller gets no sheet and the user sees no message
    // box.
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::archiveprops::test
