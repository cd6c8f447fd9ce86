/*
 * Builds the list of one side of the folders comparison and opens the properties of a row's
 * object. OnInitialUpdate prepares the list and calls DefineColumns, which places this side's
 * columns at GetColumnOffset() and binds the name column to the frame's path tree. A right click
 * builds a popup menu whose properties command, like a double click, ends in DoDisplayProperties.
 * That method turns the difference row back into a CRowFiles through CreateRowFilesFromDiffRow,
 * then picks the archive sheet or the main frame by the side's handle. Column ids must match
 * between DefineColumns and the row reads, since both add the same offset.
 */
#include "gui/serverdiff/folders/ServerDiffFoldersView.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/FileManagerPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/archives/KezArchives.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/archiveprops/PropSheetArchiveFile.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/folders/ServerDiffFoldersFrame.h"
#include "gui/shell/frame/MainFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using NameTexter = ADTexter<CFileManagerFile, ADTexterDataUsingFileManager>;
using NameLesser = ADLesser<CFileManagerFile, ADLesserDataUsingFileManager>;

// Both date columns share this format and differ only in the text for an unset date: "N/A" for the
// creation date, "none" for the expiration date.
ADTexterDataLocaleDateTime FolderDateTexter(const wchar_t* unset)
{
    return {
        /*withSeconds=*/true, /*dateForm=*/false,          /*timeFirst=*/false,        L" ", L"", unset,
        /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true};
}

// Fixes what the columns have in common (left aligned, removable, sortable, default null
// ordering), so that callers pass only what varies.
SVListCtrlColumn MakeColumn(std::int32_t id, const std::wstring& header, std::uint32_t width,
                            const KezAD::ADTexterBase& texter, const KezAD::ADTexterNullBase& nullTexter,
                            const std::wstring& missingText, const KezAD::ADLesserBase& lesser)
{
    // A default-constructed column lends its colours and shading flags, so these follow the
    // defaults of SVListCtrlColumn instead of being repeated here.
    const SVListCtrlColumn common;
    return {id,
            header,
            width,
            SVListCtrlColumn::kAlignLeft,
            /*removable=*/true,
            SVListCtrlColumnADInfo(texter, nullTexter, missingText),
            SVListCtrlColumnNullInfo(lesser, KezAD::ADLesserNullGlobalDefault()),
            false,
            common.m_uiTextColor,
            false,
            common.m_uiBackgroundColor,
            common.m_bShadeAsSortColumn,
            common.m_bShadeAlternateRows,
            /*sortable=*/true};
}

} // namespace

IMPLEMENT_DYNCREATE(CServerDiffFoldersView, "CServerDiffFoldersView", CServerDiffTypeBaseView)

BEGIN_MESSAGE_MAP(CServerDiffFoldersView, CServerDiffTypeBaseView)
ON_COMMAND(CServerDiffTypeBaseView::kCmdProperties, &CServerDiffFoldersView::OnCommandPropertiesLcDiff)
END_MESSAGE_MAP()

CServerDiffFoldersView::CServerDiffFoldersView() = default;
CServerDiffFoldersView::~CServerDiffFoldersView() = default;

void CServerDiffFoldersView::OnInitialUpdate()
{
    // The base runs first; the list window is then tested, because the styles need a handle while
    // the column definitions below are made in either case.
    CServerDiffTypeBaseView::OnInitialUpdate();
    CVListCtrl& list = GetList();
    if (list.GetSafeHwnd())
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    DefineColumns();
}

// The cast also covers a view hosted by another frame class or by none: the result is then null
// and the name column is built without a tree.
CFileManager* CServerDiffFoldersView::GetPathTree() const
{
    const auto* frame = dynamic_cast<const CServerDiffFoldersFrame*>(GetFrame());
    return frame ? frame->GetPathTree() : nullptr;
}

void CServerDiffFoldersView::DefineColumns()
{
    // With the right side's offset of 200, for example, kColType = 3 becomes column 203, while on
    // the left it stays 3. One row can thus carry both sides' values without a clash.
    const auto offset = static_cast<std::int32_t>(GetColumnOffset());
    // The id of a column of this side.
    const auto id = [offset](std::uint32_t column) { return offset + static_cast<std::int32_t>(column); };
    const CFileManager* tree = GetPathTree();
    const KezAD::ADTexterNullGlobalDefault noText;
    const KezAD::ADTexterNull missing(L"missing!");
    const KezAD::ADLesserBase ownOrder;
    const KezAD::ADTexterBase ownText;

    CVListCtrl::ColumnDefinitions columns;
    // The id goes in twice, as the key of the definition and inside the column itself; the two
    // must be equal.
    const auto add = [&columns](std::int32_t id, const SVListCtrlColumn& column) { columns.emplace_back(id, column); };
    // Name is the one column given "missing!"; the others get an empty text, so an object absent
    // from this side is marked once in the row and not in every column. Names are ordered without
    // regard to case.
    add(id(kColName),
        MakeColumn(id(kColName), L"Name", 350, NameTexter(ADTexterDataUsingFileManager(tree, /*withRootPath=*/false)),
                   missing, L"missing!", NameLesser(ADLesserDataUsingFileManager(tree, /*ignoreCase=*/true))));
    add(id(kColType),
        MakeColumn(id(kColType), L"Type", 50,
                   ADTexter<unsigned short, ADTexterDataTypeNameFromId>(ADTexterDataTypeNameFromId(0)), noText, L"",
                   ADLesser<unsigned short, ADLesserDataTypeNameFromId>(ADLesserDataTypeNameFromId(0))));
    add(id(kColDateCreated),
        MakeColumn(id(kColDateCreated), L"Date created", 115,
                   ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime>(FolderDateTexter(L"N/A")), noText, L"", ownOrder));
    add(id(kColOwner),
        MakeColumn(id(kColOwner), L"Owner", 55,
                   ADTexter<unsigned short, ADTexterDataUserNameFromId>(ADTexterDataUserNameFromId(0)), noText, L"",
                   ADLesser<unsigned short, ADLesserDataUserNameFromId>(ADLesserDataUserNameFromId(0))));
    add(id(kColAccess), MakeColumn(id(kColAccess), LoadStringWithDefault(kStrAccessHeader, L""), 80,
                                   ADTexter<unsigned short, ADTexterDataAccess>(), noText, L"",
                                   ADLesser<unsigned short, ADLesserDataAccess>()));
    add(id(kColDateExpiration),
        MakeColumn(id(kColDateExpiration), L"Date expiration", 115,
                   ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime>(FolderDateTexter(L"none")), noText, L"", ownOrder));
    // The UUID is common to both sides of a pair, so its column takes no offset. Width 0 gives it
    // no room on screen.
    add(static_cast<std::int32_t>(kez::serverdiff::kKeyColumn),
        MakeColumn(static_cast<std::int32_t>(kez::serverdiff::kKeyColumn), L"UUID", 0, ownText, noText, L"", ownOrder));

    CVListCtrl& list = GetList();
    list.SetColumns(columns);
    list.DisplayAllColumns();
    list.SetUniqueKeyMode(0);
    list.AddColumnSet({static_cast<std::int32_t>(kColName)});
    // The tree icons belong to the application object; without a list window or with another
    // application class the list simply stays without images.
    if (list.GetSafeHwnd())
        if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
            list.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
}

void CServerDiffFoldersView::ProcessRclickLcDiff(NMITEMACTIVATE* notification)
{
    // A negative item index means that the click hit no row, so there is nothing to offer a menu
    // for.
    if (!notification || notification->iItem < 0)
        return;
    const std::uint16_t handle = GetOwnSide();
    if (handle == kez::serverdiff::kNoSide)
        return;
    // Handles up to kArchivePlaceholder must still be known to CKezDbServers, or no menu appears;
    // higher handles skip this lookup.
    if (handle <= kez::serverdiff::kArchivePlaceholder) {
        const CKezDbServers* servers = CKezDbServers::PeekInstance();
        if (!servers || !servers->GetServer(handle))
            return;
    }
    CMenu menu;
    // GetSubMenu(0) is needed because a menu resource loads as a bar, and only its first submenu
    // can be tracked as a popup. The submenu belongs to menu and goes with it.
    CMenu* popup = menu.LoadMenu(kContextMenuId) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    SetCopyMenuText(popup);
    popup->EnableMenuItem(kCmdCopy, MF_BYCOMMAND | MF_GRAYED);

    CVListCtrl& list = GetList();
    const CRowForVListCtrl* row = list.GetRowAt(static_cast<std::uint64_t>(notification->iItem));
    // A row whose object exists only on the other side has no name at this side's offset.
    // Properties is then greyed, as it is for a multiple selection; otherwise it becomes the
    // default entry, matching the double click.
    bool nameIsNull = true;
    const KezAD::ADBase* name = row ? row->GetValue(GetColumnOffset() + kColName, &nameIsNull) : nullptr;
    if (list.GetSelectedCount() == 1 && name && !nameIsNull)
        popup->SetDefaultItem(kCmdProperties);
    else
        popup->EnableMenuItem(kCmdProperties, MF_BYCOMMAND | MF_GRAYED);

    popup->DeleteMenu(kCmdDelete, MF_BYCOMMAND);
    popup->DeleteMenu(kCmdRemoveCorrupt, MF_BYCOMMAND);
    // The separator behind the copy entry.
    for (int position = 0; position + 1 < popup->GetMenuItemCount(); ++position)
        if (popup->GetMenuItemID(position) == kCmdCopy) {
            // GetMenuItemID returns 0 for a separator, so a real command after the copy entry is
            // left alone. The loop condition keeps position + 1 inside the menu.
            if (popup->GetMenuItemID(position + 1) == 0)
                popup->DeleteMenu(static_cast<UINT>(position + 1), MF_BYPOSITION);
            // Deleting shifts the later positions, so the search ends at the copy entry.
            break;
        }
    // The folders view has no action for the entry.
    popup->EnableMenuItem(kCmdVerifyRestore, MF_BYCOMMAND | MF_GRAYED);

    // TrackPopupMenu expects screen coordinates, which GetCursorPos delivers directly.
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without notifications the entries keep the states set here; the chosen command still
    // comes as WM_COMMAND.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY, cursor.x, cursor.y, this);
    menu.DestroyMenu();
}

void CServerDiffFoldersView::ProcessDblclkLcDiff(NMITEMACTIVATE* notification)
{
    // A double click beside the rows passes a negative index, which DoDisplayProperties rejects.
    if (notification)
        DoDisplayProperties(true, notification->iItem);
}

void CServerDiffFoldersView::OnCommandPropertiesLcDiff()
{
    // GetNextItem gives -1 when nothing is selected, and DoDisplayProperties returns on that
    // value.
    DoDisplayProperties(true, GetList().GetNextItem(-1, LVNI_SELECTED));
}

// For the name Docs and the path D:\a.bak the title reads: Properties for 'Docs' in archive
// 'D:\a.bak'.
std::wstring CServerDiffFoldersView::ArchivePropertiesTitle(const std::wstring& name, const std::wstring& archivePath)
{
    return L"Properties for '" + name + L"' in archive '" + archivePath + L"'";
}

void CServerDiffFoldersView::DoDisplayProperties(bool forFolders, int index)
{
    CWaitCursor wait;
    CVListCtrl& list = GetList();
    if (index < 0 || list.GetSelectedCount() != 1)
        return;
    // The lookup takes the index by pointer, so it works on a copy; the row below is still fetched
    // with the caller's index.
    int selected = index;
    std::uint16_t handle = 0;
    if (!GetSelectedItemAndSides(false, &selected, &handle))
        return;
    const CRowForVListCtrl* row = list.GetRowAt(static_cast<std::uint64_t>(index));
    // The conversion returns a raw pointer; holding it here frees the object on each of the return
    // paths below. The checksum is not requested because neither display path here uses it.
    std::unique_ptr<CRowFiles> files(CreateRowFilesFromDiffRow(forFolders, handle, row, false));
    if (!files)
        return;
    const std::wstring name = files->GetName().GetText();
    if (!kez::serverdiff::IsServerSide(handle)) {
        const CKezArchives* archives = CKezArchives::PeekInstance();
        const auto archive = archives ? archives->FindArchive(handle) : std::nullopt;
        // An archive closed since the run has nothing to show.
        if (!archive)
            return;
        // The vector only borrows the pointer; files remains the owner and must outlive the
        // Display call.
        const std::vector<const CRowFiles*> rows{files.get()};
        CVPropSheetArchiveFile::Display(&archive->m_Archive, rows,
                                        ArchivePropertiesTitle(name, archive->m_Archive.GetFullPath()), this, 0);
        return;
    }
    // The main frame receives single values rather than the CRowFiles. For folders the size among
    // them is 0, as the conversion reads no size for them.
    if (auto* mainFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        mainFrame->ShowProperties(this, files->GetUUID(), name, files->GetType(), handle,
                                  files->GetSizeAndType().m_ui64Size);
}

CRowFiles* CServerDiffFoldersView::CreateRowFilesFromDiffRow(bool forFolders, std::uint16_t handle, const CRow* row,
                                                             bool withChecksum)
{
    if (!row)
        return nullptr;
    const std::uint32_t offset = GetColumnOffset();
    // One flag serves all reads, and each GetValue overwrites it, so it has to be tested before
    // the next call.
    bool isNull = true;
    const KezAD::ADBase* nameValue = row->GetValue(offset + kColName, &isNull);
    if (!nameValue || isNull)
        return nullptr;
    const KezAD::ADBase* typeValue = row->GetValue(offset + kColType, &isNull);
    if (!typeValue || isNull)
        return nullptr;
    // The key column is read without the offset, as DefineColumns defines it for both sides alike.
    const KezAD::ADBase* uuidValue = row->GetValue(kez::serverdiff::kKeyColumn, &isNull);
    if (!uuidValue || isNull)
        return nullptr;
    const AD<unsigned short>* type = KezAD::ADCast<unsigned short>(typeValue);
    const AD<CUUID>* uuid = KezAD::ADCast<CUUID>(uuidValue);
    // A successful cast proves only the holder's type; the holder can still be empty, so Get() is
    // tested before the values are dereferenced.
    if (!type || !uuid || !type->Get() || !uuid->Get())
        return nullptr;
    std::uint64_t size = 0;
    std::wstring name;
    if (forFolders) {
        const AD<CFileManagerFile>* path = KezAD::ADCast<CFileManagerFile>(nameValue);
        if (!path)
            return nullptr;
        // A path holder without an entry does not fail the conversion: the object is built with an
        // empty name. A path of another type does fail it.
        if (const CFileManagerFile* entry = path->Get())
            name = entry->GetName();
    } else {
        // Files carry their name as plain text and must also have a size, whereas folders keep the
        // size 0 set above.
        const AD<std::wstring>* text = KezAD::ADCast<std::wstring>(nameValue);
        const KezAD::ADBase* sizeValue = row->GetValue(offset + kColSize, &isNull);
        const AD<unsigned long>* sizeHolder = sizeValue && !isNull ? KezAD::ADCast<unsigned long>(sizeValue) : nullptr;
        if (!text || !text->Get() || !sizeHolder || !sizeHolder->Get())
            return nullptr;
        name = *text->Get();
        size = *sizeHolder->Get();
    }
    // From here on the object is held by a raw pointer, so an early return added below would have
    // to delete it.
    auto* files = new CRowFiles(handle, uuid->Get()->GetGUID(), name, *type->Get(), size, false);
    files->SetOrAddColumn<bool>(kColCopyFlag, true);
    // A missing checksum is tolerated, unlike a missing name, type or UUID: the object is returned
    // without one.
    if (withChecksum) {
        const KezAD::ADBase* checksumValue = row->GetValue(offset + kColChecksum, &isNull);
        const AD<CCRC64>* checksum = checksumValue && !isNull ? KezAD::ADCast<CCRC64>(checksumValue) : nullptr;
        if (checksum && checksum->Get())
            files->AddChecksum(*checksum->Get());
    }
    return files;
}
