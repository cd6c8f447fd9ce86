/*
 * Decides what a drag over the archive windows may do and carries out the drop. The content list
 * takes file rows for export into the archive it shows; the tree also takes dragged archives, to
 * move or copy them between folders, and shell files, to add archives to the view. Drag-over
 * judges the data through cached headers and marks the target, and the drop checks again before
 * acting. In the tree the drop takes its item from the highlight that drag-over left. Cached rows
 * must be used before ResetCache, which ends a drop. Exports from drops and from the clipboard
 * meet in OpenArchiveExport.
 */
#include "gui/archiveswindow/ArchivesDropTargets.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/archives/VQZMArchive.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"
#include "gui/archiveswindow/ArchivesFilterTreeItems.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/platform/ui/WinApp.h"

#include <utility>

using ClipboardUtility::CClipboardExternalFiles;
using ClipboardUtility::CClipboardKezFiles;
using NVArchivesViewFilterTreeItems::CItemDataArchive;
using NVArchivesViewFilterTreeItems::CItemDataBase;
using NVArchivesViewFilterTreeItems::eKindArchive;
using NVArchivesViewFilterTreeItems::eKindDirectory;

namespace {

using kez::explore::ID_RIGHTDRAG_DUPLICATE;
using kez::explore::ID_RIGHTDRAG_DUPLICATE_REFERENCES;
using kez::explore::ID_RIGHTDRAG_LINK;
using kez::explore::ID_RIGHTDRAG_MOVE;

// Return the chosen command, send no notifications, track either button.
constexpr UINT kTrackFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;

bool IsConnectedServer(std::uint16_t id)
{
    // Ids 0 and 255 upwards are refused before any look-up; within the range, an empty display
    // name counts as not connected.
    return id >= 1 && id <= 254 && !KezAD::GetServerDisplayName(id).empty();
}

kez::archiveswindow::ArchiveExportOpener& Opener()
{
    static kez::archiveswindow::ArchiveExportOpener opener;
    return opener;
}

// The drop menu with one entry in place of "&Link here...", as its default; the chosen id.
UINT AskSingleEntry(const std::wstring& text, CWnd& owner)
{
    // The result is 0 when the menu does not load. Callers go on only with ID_RIGHTDRAG_LINK, the
    // id whose place the entry takes, so a failed load ends the drop like a dismissed menu.
    CMenuRightDrag menu;
    if (!menu.LoadAsImportMenu(text))
        return 0;
    return menu.Track(kTrackFlags, kez::explore::GetDropCursorPosition(), &owner);
}

// The dragged file rows, when they decoded and the first one is there.
const std::vector<CRow*>* DecodedRows(NVDragAndDropOptimize::CVCacheClipboardKezFiles& files,
                                      COleDataObject* dataObject)
{
    // The rows stay in the cache object and the caller gets a pointer to its vector, so they must
    // be used before the cache is reset.
    const std::vector<CRow*>& rows = files.LoadAll(dataObject);
    // After the whole object the header's answer is the decoding's.
    if (!files.LoadHeader(dataObject) || rows.empty() || !dynamic_cast<const CRowFiles*>(rows.front()))
        return nullptr;
    return &rows;
}

std::uint16_t ServerOfFirstRow(const std::vector<CRow*>& rows)
{
    // The unchecked cast relies on DecodedRows, which has already found a CRowFiles at the front
    // of a non-empty vector.
    return static_cast<const CRowFiles*>(rows.front())->GetServerIndex();
}

// Whether the dragged file rows can go into an archive: decoded, not rows of an archive, at
// least one, none without identifier, from a connected server. Asked once per drag.
bool AreExportable(NVDragAndDropOptimize::CVCacheClipboardKezFiles& files, COleDataObject* dataObject)
{
    // The header tests come first, so rows of an archive or an empty drag are refused without
    // loading the object mix.
    if (!files.LoadHeader(dataObject) || files.GetHeaderFlag(dataObject) || files.GetCount(dataObject) == 0)
        return false;
    // Called for its effect on the cache: GetCountWithoutUUID takes no data object and can answer
    // only from what has been loaded before.
    files.GetObjectMix(dataObject);
    return files.GetCountWithoutUUID() == 0 && files.HasServer(dataObject);
}

SFilePathParts PartsOf(const std::wstring& folder, const CRowExternalFile& row)
{
    SFilePathParts parts;
    parts.m_Folder = folder;
    parts.m_Name = row.GetFileName();
    parts.m_Extension = row.GetExtension();
    return parts;
}

} // namespace

namespace kez::archiveswindow {

ArchiveExportOpener SetArchiveExportOpener(ArchiveExportOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}

bool OpenArchiveExport(std::uint16_t serverId, const std::vector<CRow*>& rows, const SFilePathParts& archive)
{
    if (rows.empty())
        return false;
    // A function that was set replaces the worker completely, and its answer is passed on as it
    // is.
    if (const ArchiveExportOpener& opener = Opener())
        return opener(serverId, rows, archive, AfxGetMainWnd());
    // The worker reports its own failures; an idle export window is used again.
    return CActionLogWorkerArchiveExportRowFiles::OpenActionLog(serverId, rows, archive, AfxGetMainWnd(), nullptr, true,
                                                                nullptr) != nullptr;
}

bool IsExportableFilesHeader(const CClipboardKezFiles& header, std::uint16_t* serverId)
{
    // A single object without identifier refuses the whole set; nothing is exported in part.
    if (header.IsArchive() || header.GetCount() == 0 || header.GetCountWithoutUUID() != 0)
        return false;
    const std::uint16_t id = KezAD::GetServerIdByName(header.GetSourceText());
    if (!IsConnectedServer(id))
        return false;
    // The id is written on success only, and callers that need just the verdict pass no pointer.
    if (serverId)
        *serverId = id;
    return true;
}

bool ExportClipboardIntoArchive(const SFilePathParts& archive)
{
    COleDataObject data;
    if (!data.AttachClipboard() || !data.IsDataAvailable(ClipboardUtility::GetFormatKezFiles()))
        return false;
    CClipboardKezFiles files;
    // The header alone settles whether an export is possible, so the rows are decoded only for
    // data that can be used.
    if (!ClipboardUtility::ReadKezObjectHeaderFromClipboard(data, files, true) || !IsExportableFilesHeader(files))
        return false;
    CClipboardKezFiles rows;
    if (!ClipboardUtility::ReadFromDataObject(data, rows, true) || rows.GetRows().empty())
        return false;
    // The server comes from the first row, as in a drop. A first row of another type gives false
    // and opens nothing.
    const auto* first = dynamic_cast<const CRowFiles*>(rows.GetRows().front());
    return first && OpenArchiveExport(first->GetServerIndex(), rows.GetRows(), archive);
}

std::wstring GetVolumeOfFolder(const std::wstring& folder)
{
    // The volume is the first character of the folder, so "C:\Data" gives "C"; an invalid folder
    // gives an empty string, which EffectOfArchiveDrag answers with no effect.
    return SFilePathParts::IsValidFolder(folder) ? folder.substr(0, 1) : std::wstring();
}

DROPEFFECT EffectOfArchiveDrag(const std::wstring& sourceFolder, const std::wstring& targetFolder, DWORD keyState)
{
    const std::wstring source = GetVolumeOfFolder(sourceFolder);
    const std::wstring target = GetVolumeOfFolder(targetFolder);
    if (source.empty() || target.empty())
        return DROPEFFECT_NONE;
    // Between volumes a copy is the default and Shift asks for a move: from "C:\A" to "D:\B" the
    // volumes "C" and "D" differ, so without Shift the archive is copied.
    if (source != target)
        return (keyState & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    // Tested before the Ctrl key, since a move into the same folder would change nothing; the drop
    // duplicates the archive there.
    if (sourceFolder == targetFolder)
        return DROPEFFECT_COPY;
    // Within a volume the default turns round: "C:\A" to "C:\B" moves, and Ctrl makes it a copy.
    // Shift has no say here.
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

std::wstring FormatAddArchivesEntry(std::size_t count, const std::wstring& firstFileName)
{
    // The file name is used for a count of 1 only. A count of 3 gives "&Add 3 archives to this
    // view".
    if (count == 1)
        return L"&Add archive '" + firstFileName + L"' to this view";
    return L"&Add " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(count)) + L" archives to this view";
}

} // namespace kez::archiveswindow

// ---- The content list ----

CVArchivesView* CVDropTargetLcContent::GetView(CWnd* list)
{
    // The view is found as the direct parent of the list; under another parent the result is null
    // and the drag is refused.
    return list ? dynamic_cast<CVArchivesView*>(list->GetParent()) : nullptr;
}

DROPEFFECT CVDropTargetLcContent::Refuse(CVListCtrl& list)
{
    // Runs for each refused drag-over, so the highlight is touched only when one is set.
    if (list.GetDropHighlight() >= 0)
        list.SetDropHighlight(-1, true);
    return DROPEFFECT_NONE;
}

// Ends successful drops as well. With DROPEFFECT_NONE the drag source has no move to complete,
// which matters because the export only reads the rows; the reset keeps this drag's data from the
// next one.
DROPEFFECT CVDropTargetLcContent::EndDrop()
{
    ResetCache();
    return DROPEFFECT_NONE;
}

DROPEFFECT CVDropTargetLcContent::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD, CPoint)
{
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    if (!dataObject || !list || !list->GetSafeHwnd())
        return DROPEFFECT_NONE;
    // m_files is read only when the found format is the one it decodes.
    if (m_state.m_usFoundFormat != ClipboardUtility::GetFormatKezFiles() || !AreExportable(m_files, dataObject))
        return Refuse(*list);
    // The whole list is the target: the archive it shows.
    const CVArchivesView* view = GetView(wnd);
    // A shown tree item is enough while dragging; its archive path is worked out at the drop.
    if (view && view->GetShownTreeItem())
        return DROPEFFECT_COPY;
    return Refuse(*list);
}

void CVDropTargetLcContent::OnDragLeave(CWnd* wnd)
{
    if (auto* list = dynamic_cast<CVListCtrl*>(wnd); list && list->GetSafeHwnd())
        Refuse(*list);
    // The base class is told even when the window is no longer a usable list.
    CKezDropTargetCachedKezFiles::OnDragLeave(wnd);
}

DROPEFFECT CVDropTargetLcContent::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT, DROPEFFECT, CPoint)
{
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    if (!list || !list->GetSafeHwnd() || !dataObject ||
        m_state.m_usFoundFormat != ClipboardUtility::GetFormatKezFiles())
        return EndDrop();
    // Drag-over made the same test, but its verdict is not stored, so the drop asks again.
    if (!AreExportable(m_files, dataObject)) {
        Refuse(*list);
        return EndDrop();
    }
    CVArchivesView* view = GetView(wnd);
    CVArchivesViewFilter* filter = view ? view->GetFilterView() : nullptr;
    SFilePathParts archive;
    // Without a filter view or an archive path for the shown item there is no target, and the drop
    // ends before a menu appears.
    if (!filter || !filter->GetArchivePathOf(view->GetShownTreeItem(), &archive))
        return EndDrop();
    if (m_state.m_bRightButtonDrag &&
        AskSingleEntry(L"&Export to archive '" + archive.GetFileName() + L"'", *view) != ID_RIGHTDRAG_LINK)
        return EndDrop();
    // The rows belong to m_files, so the export has to be started before EndDrop resets the cache.
    if (const std::vector<CRow*>* rows = DecodedRows(m_files, dataObject))
        kez::archiveswindow::OpenArchiveExport(ServerOfFirstRow(*rows), *rows, archive);
    return EndDrop();
}

// ---- The archive tree ----

CVDropTargetTcArchives::CVDropTargetTcArchives()
{
    // Adds shell file drops to the formats that the base class accepts.
    AddFormat(CF_HDROP);
}

// Only the cached-data base is copied; the scroll and expand helpers start fresh, so a copy does
// not take over a scroll or expansion in progress.
CVDropTargetTcArchives::CVDropTargetTcArchives(const CVDropTargetTcArchives& other)
    : CVTreeCtrlAutoScroll(), CVTreeCtrlAutoExpand(), CKezDropTargetCachedKezFilesAndKezArchives(other)
{
}

CVDropTargetTcArchives::~CVDropTargetTcArchives() = default;

CVArchivesViewFilter* CVDropTargetTcArchives::GetView(CWnd* tree)
{
    return tree ? dynamic_cast<CVArchivesViewFilter*>(tree->GetParent()) : nullptr;
}

DROPEFFECT CVDropTargetTcArchives::Refuse(CTreeCtrl& tree)
{
    // A refused position must not go on to expand an item, so the pending expansion is stopped
    // along with the marks.
    CVTreeCtrlAutoExpand::Stop();
    tree.SelectDropTarget(nullptr);
    tree.SetInsertMark(nullptr);
    return DROPEFFECT_NONE;
}

DROPEFFECT CVDropTargetTcArchives::EndDrop()
{
    ResetCache();
    return DROPEFFECT_NONE;
}

const CRowExternalFile* CVDropTargetTcArchives::SingleArchive(COleDataObject* dataObject)
{
    // None or several archives give null, as the tree handles one at a time. The header is asked
    // again after the contents are loaded, because decoding them may have failed. The row belongs
    // to the cache and must not be used after ResetCache.
    if (!m_archives.LoadHeader(dataObject) || m_archives.GetCount(dataObject) != 1)
        return nullptr;
    const std::vector<CRow*>& rows = m_archives.LoadContents(dataObject);
    if (!m_archives.LoadHeader(dataObject) || rows.size() != 1)
        return nullptr;
    return dynamic_cast<const CRowExternalFile*>(rows.front());
}

DROPEFFECT CVDropTargetTcArchives::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point)
{
    auto* tree = dynamic_cast<CTreeCtrl*>(wnd);
    if (!tree || !tree->GetSafeHwnd())
        return DROPEFFECT_NONE;
    if (!dataObject)
        return Refuse(*tree);
    const CLIPFORMAT format = m_state.m_usFoundFormat;
    // Handled before the hit test, because shell files go to the view as a whole and may be
    // dropped on empty space too.
    if (format == CF_HDROP)
        return GetView(wnd) ? DragOverShellFiles(*tree, dataObject) : Refuse(*tree);
    if (format != ClipboardUtility::GetFormatKezFiles() && format != ClipboardUtility::GetFormatKezArchives())
        return Refuse(*tree);
    const HTREEITEM hit = tree->HitTest(point);
    if (!hit)
        return Refuse(*tree);
    DWORD scroll = DROPEFFECT_MOVE;
    // While this call handles the drag, the value in scroll is the answer and the item under the
    // cursor is neither judged nor highlighted.
    if (CVTreeCtrlAutoScroll::OnDragScroll(*tree, hit, scroll))
        return scroll;
    CVArchivesViewFilter* view = GetView(wnd);
    const CItemDataBase* data = view ? view->GetItemData(hit) : nullptr;
    if (!data)
        return Refuse(*tree);
    if (format == ClipboardUtility::GetFormatKezArchives())
        return DragOverArchive(*tree, hit, data->m_uiKind, dataObject, keyState);
    return DragOverFiles(*tree, hit, data->m_uiKind, dataObject);
}

DROPEFFECT CVDropTargetTcArchives::DragOverShellFiles(CTreeCtrl& tree, COleDataObject* dataObject)
{
    CClipboardExternalFiles files;
    if (!ClipboardUtility::ReadFromDataObject(*dataObject, files, false))
        return Refuse(tree);
    for (const CRowExternalFile* file : files.GetRows()) {
        if (file && file->GetExtension() == g_strArchiveExtension) {
            // The archives go into the view, not into an item.
            tree.SelectDropTarget(nullptr);
            // One archive among the files is enough, and the rest are not looked at. The link
            // effect fits a drop that adds the archives to the view and leaves the files where
            // they are.
            return DROPEFFECT_LINK;
        }
    }
    return Refuse(tree);
}

DROPEFFECT CVDropTargetTcArchives::DragOverArchive(CTreeCtrl& tree, HTREEITEM item, std::uint32_t kind,
                                                   COleDataObject* dataObject, DWORD keyState)
{
    // Archives can be dropped on folder items only; DragOverFiles has the opposite rule.
    const CRowExternalFile* archive = kind == eKindDirectory ? SingleArchive(dataObject) : nullptr;
    if (!archive)
        return Refuse(tree);
    // The text of a folder item is used as its path, so a change to how these items are labelled
    // would change the target of the drop.
    const DROPEFFECT effect =
        kez::archiveswindow::EffectOfArchiveDrag(archive->GetDirectory(), tree.GetItemText(item), keyState);
    if (effect == DROPEFFECT_NONE)
        return Refuse(tree);
    tree.SelectDropTarget(item);
    return effect;
}

DROPEFFECT CVDropTargetTcArchives::DragOverFiles(CTreeCtrl& tree, HTREEITEM item, std::uint32_t kind,
                                                 COleDataObject* dataObject)
{
    if (kind == eKindDirectory || !AreExportable(m_files, dataObject))
        return Refuse(tree);
    // This highlight is more than display: OnDropEx reads it back as the target item.
    tree.SelectDropTarget(item);
    return DROPEFFECT_COPY;
}

void CVDropTargetTcArchives::OnDragLeave(CWnd* wnd)
{
    CVTreeCtrlAutoScroll::Stop();
    CVTreeCtrlAutoExpand::Stop();
    if (auto* tree = dynamic_cast<CTreeCtrl*>(wnd); tree && tree->GetSafeHwnd()) {
        tree->SelectDropTarget(nullptr);
        tree->SetInsertMark(nullptr);
    }
    CKezDropTargetCachedKezFilesAndKezArchives::OnDragLeave(wnd);
}

DROPEFFECT CVDropTargetTcArchives::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT,
                                            CPoint)
{
    CVTreeCtrlAutoScroll::Stop();
    CVTreeCtrlAutoExpand::Stop();
    auto* tree = dynamic_cast<CTreeCtrl*>(wnd);
    if (!tree || !tree->GetSafeHwnd())
        return EndDrop();
    const CLIPFORMAT format = m_state.m_usFoundFormat;
    // DragOverShellFiles clears the highlight, so this format has to be let through below without
    // an item.
    const bool shellFiles = format == CF_HDROP;
    if (!dataObject || (!shellFiles && format != ClipboardUtility::GetFormatKezFiles() &&
                        format != ClipboardUtility::GetFormatKezArchives())) {
        Refuse(*tree);
        return EndDrop();
    }
    // The item the last drag-over accepted.
    const HTREEITEM item = tree->GetDropHilightItem();
    // Has to follow the read of the highlighted item, since Refuse clears the highlight.
    Refuse(*tree);
    CVArchivesViewFilter* view = GetView(wnd);
    if ((!item && !shellFiles) || !view)
        return EndDrop();
    if (shellFiles)
        return DropShellFiles(*view, dataObject);
    const CItemDataBase* data = view->GetItemData(item);
    if (!data)
        return EndDrop();
    if (format == ClipboardUtility::GetFormatKezArchives())
        return DropArchive(*view, item, data->m_uiKind, dataObject, dropDefault);
    return DropFiles(*view, item, data->m_uiKind, dataObject);
}

DROPEFFECT CVDropTargetTcArchives::DropShellFiles(CVArchivesViewFilter& view, COleDataObject* dataObject)
{
    CClipboardExternalFiles files;
    if (!ClipboardUtility::ReadFromDataObject(*dataObject, files, false))
        return EndDrop();
    // Counts the archives for the menu text and keeps the name of the first. Of three files with
    // two archives, the count is 2 and the entry gives the number; with one archive it gives the
    // name.
    std::size_t archives = 0;
    std::wstring first;
    for (const CRowExternalFile* file : files.GetRows()) {
        if (!file || file->GetExtension() != g_strArchiveExtension)
            continue;
        if (archives++ == 0)
            first = file->GetFileName() + L"." + file->GetExtension();
    }
    if (m_state.m_bRightButtonDrag &&
        AskSingleEntry(kez::archiveswindow::FormatAddArchivesEntry(archives, first), view) != ID_RIGHTDRAG_LINK)
        return EndDrop();
    // The view skips what is no archive and selects an archive it shows already.
    std::vector<SFilePathParts> paths;
    for (const CRowExternalFile* file : files.GetRows())
        if (file)
            paths.push_back(PartsOf(file->GetDirectory(), *file));
    ResetCache();
    for (const SFilePathParts& path : paths)
        view.AddArchive(path, true);
    return DROPEFFECT_NONE;
}

DROPEFFECT CVDropTargetTcArchives::DropArchive(CVArchivesViewFilter& view, HTREEITEM item, std::uint32_t kind,
                                               COleDataObject* dataObject, DROPEFFECT dropDefault)
{
    // SingleArchive reads from the cache again, so the row has to be finished with before
    // ResetCache below.
    const CRowExternalFile* archive = kind == eKindDirectory ? SingleArchive(dataObject) : nullptr;
    if (!archive)
        return EndDrop();
    const std::wstring sourceFolder = archive->GetDirectory();
    const std::wstring targetFolder = view.GetTree().GetItemText(item);
    if (targetFolder.empty())
        return EndDrop();
    const bool different = sourceFolder != targetFolder;
    // With the left button the effect from drag-over decides: copy copies, anything else moves.
    // With the right button this value only picks the menu's default entry.
    bool copy = dropDefault == DROPEFFECT_COPY;
    if (m_state.m_bRightButtonDrag) {
        CMenuRightDrag menu;
        if (!menu.Load())
            return EndDrop();
        menu.RemoveItem(ID_RIGHTDRAG_LINK);
        if (different) {
            menu.SetItemText(ID_RIGHTDRAG_MOVE, L"&Move to '" + targetFolder + L"'");
            menu.SetItemText(ID_RIGHTDRAG_DUPLICATE, L"&Copy to '" + targetFolder + L"'");
        } else {
            // In its own folder the archive can only be duplicated, so the move is grayed and the
            // copy becomes the default.
            menu.GrayItem(ID_RIGHTDRAG_MOVE);
            copy = true;
            menu.SetItemText(ID_RIGHTDRAG_DUPLICATE, L"&Duplicate in '" + targetFolder + L"'");
            menu.RemoveItem(ID_RIGHTDRAG_DUPLICATE_REFERENCES);
        }
        menu.SetDefaultItem(copy ? ID_RIGHTDRAG_DUPLICATE : ID_RIGHTDRAG_MOVE);
        const UINT chosen = menu.Track(kTrackFlags, kez::explore::GetDropCursorPosition(), &view);
        // The folder test is repeated here, so a move or duplicate-references answer within the
        // same folder ends the drop even if the menu returned it.
        if (chosen == ID_RIGHTDRAG_MOVE && different)
            copy = false;
        else if (chosen == ID_RIGHTDRAG_DUPLICATE || (chosen == ID_RIGHTDRAG_DUPLICATE_REFERENCES && different))
            copy = true;
        else
            return EndDrop();
    }
    // A move into its own folder leaves the archive where it is.
    if (!copy && !different)
        return EndDrop();
    // Source and target differ in the folder only; for a duplicate in the same folder they are
    // equal, and StartFileOperation has to cope with that. Both are built before ResetCache
    // because the archive row comes from the cache.
    const SFilePathParts source = PartsOf(sourceFolder, *archive);
    const SFilePathParts target = PartsOf(targetFolder, *archive);
    ResetCache();
    view.StartFileOperation(source, target, copy);
    return DROPEFFECT_NONE;
}

DROPEFFECT CVDropTargetTcArchives::DropFiles(CVArchivesViewFilter& view, HTREEITEM item, std::uint32_t kind,
                                             COleDataObject* dataObject)
{
    if (kind == eKindDirectory || !AreExportable(m_files, dataObject))
        return EndDrop();
    // The drop may land on an item below the archive. The root item's text supplies the folder,
    // and the archive item found from the same position supplies the file name.
    const HTREEITEM root = view.GetRootItemOf(item);
    const std::wstring folder = root ? view.GetTree().GetItemText(root) : std::wstring();
    const HTREEITEM archiveItem = view.GetArchiveItemOf(item);
    const CItemDataBase* data = archiveItem ? view.GetItemData(archiveItem) : nullptr;
    // The kind must be confirmed here, as the cast to CItemDataArchive below is unchecked.
    if (folder.empty() || !data || data->m_uiKind != eKindArchive)
        return EndDrop();
    const std::wstring fileName = static_cast<const CItemDataArchive*>(data)->m_strName;
    if (m_state.m_bRightButtonDrag &&
        AskSingleEntry(L"&Export to archive '" + fileName + L"'", view) != ID_RIGHTDRAG_LINK)
        return EndDrop();
    // A failed decode skips the export, and the drop still ends normally with the cache reset.
    if (const std::vector<CRow*>* rows = DecodedRows(m_files, dataObject))
        kez::archiveswindow::OpenArchiveExport(ServerOfFirstRow(*rows), *rows, SFilePathParts(folder, fileName, true));
    return EndDrop();
}
