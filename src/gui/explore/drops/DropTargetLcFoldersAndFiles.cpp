/*
 * Decides what a drag over the explorer's list may do and carries out the drop. Both OnDragOver
 * and OnDropEx branch on the format already found in m_state. While dragging, the row that would
 * receive the drop is highlighted, and the drop of files or archives later reads its target from
 * that highlight, so the target has to be read before Refuse clears it. A drop ends as a request
 * to the explore operations or as a call into the view, and then EndDrop empties the caches.
 */
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/drops/DropModes.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/platform/ui/WinApp.h"

#include <algorithm>
#include <memory>
#include <vector>

using ClipboardUtility::CClipboardExternalFiles;
using ClipboardUtility::CClipboardKezArchives;
using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;
using NVDragAndDropOptimize::eMixFolders;
using NVDragAndDropOptimize::eMixFoldersAndProjects;
using NVDragAndDropOptimize::eMixProjects;

using kez::explore::AskRightDragArchiveImport;
using kez::explore::GetDropCursorPosition;

namespace {

// The overwrite the list adds to the copy worker's modes.
constexpr int kModeOverwrite = 5;

// TPM_RETURNCMD makes the menu hand back the chosen command instead of sending it to the owner
// window, so the drop can go on with the answer at once. The quiet form also keeps the click's
// notification messages from the owner.
constexpr UINT kTrackReturn = TPM_RETURNCMD | TPM_RIGHTBUTTON;                     // 0x102
constexpr UINT kTrackReturnQuiet = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON; // 0x182

// Folders and projects, alone or together. Within one server such a drag can only be moved:
// DropFiles greys the link and duplicate entries for it.
bool IsOnlyContainers(DWORD mix)
{
    return mix == eMixFolders || mix == eMixProjects || mix == eMixFoldersAndProjects;
}

// Null for a negative index, which stands for no row, and for a row of another type. The test has
// to come before the cast, as -1 would turn into a huge unsigned index.
CRowFiles* RowAt(CVListCtrl& list, int index)
{
    return index >= 0 ? dynamic_cast<CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(index))) : nullptr;
}

// The list's folder for drops: the shown container unless it is a server's top level.
bool HasCurrentFolder(const CVExploreView& view)
{
    return view.IsAnythingLoaded() && !view.GetCurrentFolder().IsNull();
}

// Empty text means that no path could be built, and DropArchives refuses the drop on it. The
// clearing makes sure that no partial path is taken for a result.
std::wstring PathOf(const CRowExternalFile& row)
{
    std::wstring path;
    if (!SFilePathParts::BuildFullPath(path, row.GetDirectory(), row.GetFileName(), row.GetExtension(), true))
        path.clear();
    return path;
}

// The target folder of a drop: the highlighted folder or project, else the list's folder.
CUUID TargetFolderOf(CVListCtrl& list, const CVExploreView& view)
{
    // A highlighted file is no container, so the shown folder is the target then. Call this before
    // Refuse, which sets the highlight to -1 and would turn a drop on a folder row into one on the
    // shown folder.
    const CRowFiles* row = RowAt(list, list.GetDropHighlight());
    return row && IsContainerType(row->GetType()) ? row->GetUUID() : view.GetCurrentFolder();
}

} // namespace

namespace kez::explore {

bool ImportWholeArchive(std::uint16_t serverId, const std::wstring& archivePath, const CUUID& targetFolder,
                        CWnd* parent)
{
    // One project row with a null UUID and no name is sent as the root in place of single rows. It
    // lives on the stack, so the request may point to it only until OpenOrReport returns.
    CRowFiles root(0, CUUID(), std::wstring(), CRowFiles::kTypeProject, 0, false);
    SExploreOperationRequest request;
    request.operation = EExploreOperation::eArchiveImport;
    request.serverId = serverId;
    request.targetServerId = serverId;
    request.rows.push_back(&root);
    request.archiveFile = archivePath;
    request.targetFolder = targetFolder;
    request.parent = parent;
    return OpenOrReport(request);
}

bool AreServerObjects(const std::vector<CRow*>& rows)
{
    // The empty list is ruled out first because all_of is true for it. One unfit row refuses the
    // whole list: of three files, a single one with a null UUID gives false.
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const CRow* row) {
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        return file && !file->GetUUID().IsNull();
    });
}

} // namespace kez::explore

CVDropTargetLcFoldersAndFiles::CVDropTargetLcFoldersAndFiles()
{
    AddFormat(ClipboardUtility::GetFormatKezArchives());
    AddFormat(CF_HDROP);
}

// The list's direct parent is expected to be the view. With another parent the answer is null, and
// both OnDragOver and OnDropEx then turn the data down.
CVExploreView* CVDropTargetLcFoldersAndFiles::GetView(CWnd* list)
{
    return list ? dynamic_cast<CVExploreView*>(list->GetParent()) : nullptr;
}

void CVDropTargetLcFoldersAndFiles::ResetCache()
{
    // The two flags go together: m_bKeywordsFromListServer has a meaning only while
    // m_bKeywordsChecked is set.
    m_bKeywordsChecked = m_bKeywordsFromListServer = false;
    CKezDropTargetCachedKezFilesAndKezKeywords::ResetCache();
}

bool CVDropTargetLcFoldersAndFiles::IsAcceptedFormat(CLIPFORMAT format) const
{
    // Zero and kUndetermined say that no usable format was found, so they are ruled out before the
    // lookup.
    return format != 0 && format != SDropState::kUndetermined && m_formats.count(format) != 0;
}

// Clears the highlight and answers that nothing can be dropped. Other paths call it just for the
// clearing and ignore the result, among them drops that go on to succeed.
DROPEFFECT CVDropTargetLcFoldersAndFiles::Refuse(CVListCtrl& list)
{
    list.SetDropHighlight(-1, true);
    return DROPEFFECT_NONE;
}

// Reports no effect even after a successful drop. The operation that was opened does the work
// itself, and a drag source that deletes its data after a reported move has no reason to do so.
// The reset has to follow OpenOrReport, since the request's rows come from the cached data.
DROPEFFECT CVDropTargetLcFoldersAndFiles::EndDrop()
{
    ResetCache();
    return DROPEFFECT_NONE;
}

// ---- Dragging over ----

DROPEFFECT CVDropTargetLcFoldersAndFiles::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState,
                                                     CPoint point)
{
    const CLIPFORMAT format = m_state.m_usFoundFormat;
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    CVExploreView* view = GetView(wnd);
    if (!IsAcceptedFormat(format) || !dataObject || !list || !list->GetSafeHwnd() || !view)
        return DROPEFFECT_NONE;
    // Checked ahead of the formats, so that a list whose server cannot be a target refuses them
    // all alike.
    if (!m_targetServer.Get(view->GetCurrentServer()))
        return Refuse(*list);

    if (format == ClipboardUtility::GetFormatKezArchives())
        return IsDropPositionValidForImport(*list, *view, point);
    if (format == CF_HDROP) {
        const int index = list->HitTest(point);
        const CRowFiles* row = RowAt(*list, index);
        if (row && IsContainerType(row->GetType())) {
            list->SetDropHighlight(index, true);
            return DROPEFFECT_COPY;
        }
        // Called for the clearing only: over a file or empty space the files go to the shown
        // folder, so no row may stay highlighted. A server's top level has no such folder and
        // gives no effect.
        Refuse(*list);
        return HasCurrentFolder(*view) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    if (format == ClipboardUtility::GetFormatKezKeywords())
        return DragOverKeywords(*list, *view, dataObject);
    // Files are the remaining case here, while in OnDropEx it is the keywords. A format added to
    // m_formats therefore needs a branch of its own in both methods.
    return DragOverFiles(*list, *view, dataObject, keyState, point);
}

// Serves archives and also rows dragged out of an archive. A container under the mouse takes the
// import, and over a file or empty space the shown folder does. Unlike with external files, a row
// that is not a CRowFiles refuses the drop.
DROPEFFECT CVDropTargetLcFoldersAndFiles::IsDropPositionValidForImport(CVListCtrl& list, CVExploreView& view,
                                                                       CPoint point)
{
    const int index = list.HitTest(point);
    if (index >= 0) {
        const CRowFiles* row = RowAt(list, index);
        if (!row)
            return Refuse(list);
        if (IsContainerType(row->GetType())) {
            list.SetDropHighlight(index, true);
            return DROPEFFECT_COPY;
        }
    }
    Refuse(list);
    return HasCurrentFolder(view) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// Keywords go to the selected rows and not to the row under the mouse, so no point is needed and
// no row is highlighted.
DROPEFFECT CVDropTargetLcFoldersAndFiles::DragOverKeywords(CVListCtrl& list, CVExploreView& view,
                                                           COleDataObject* dataObject)
{
    if (list.GetSelectedCount() == 0)
        return DROPEFFECT_NONE;
    if (!m_bKeywordsChecked) {
        // Drag-over calls repeat while the mouse moves, so the data object is asked once per drag.
        // The flag is set before the question, which means that a failure is remembered too and
        // not tried again.
        m_bKeywordsChecked = true;
        m_bKeywordsFromListServer =
            m_keywords.ResolveSourceServer(dataObject) && m_keywords.GetSourceServerId() == view.GetCurrentServer();
    }
    return m_bKeywordsFromListServer ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CVDropTargetLcFoldersAndFiles::DragOverFiles(CVListCtrl& list, CVExploreView& view,
                                                        COleDataObject* dataObject, DWORD keyState, CPoint point)
{
    if (!m_files.LoadHeader(dataObject) || m_files.GetCount(dataObject) == 0)
        return Refuse(list);
    // The flag marks rows that come out of an archive. They are imported, not copied between
    // servers, so this has to branch off before the checks on server and UUID.
    if (m_files.GetHeaderFlag(dataObject))
        return IsDropPositionValidForImport(list, view, point);
    if (!m_files.HasServer(dataObject))
        return Refuse(list);
    const DWORD mix = m_files.GetMix(dataObject);
    // A single row without a UUID refuses the whole drag. DropFiles applies the same rule to the
    // loaded rows through AreServerObjects.
    if (m_files.GetCountWithoutUUID() != 0)
        return Refuse(list);

    const std::uint16_t source = m_files.GetSourceServerId();
    const std::uint16_t target = view.GetCurrentServer();
    const bool sameServer = source == target;
    if (!sameServer) {
        CKezDbServer* targetServer = ServerOf(target);
        CKezDbServer* sourceServer = ServerOf(source);
        // A deploy replication server takes files only from its partners. A source that is not
        // known counts as no partner: for id 0, outside 1 to 254, ServerOf gives null and the drag
        // is refused.
        if (targetServer && targetServer->IsDeployReplicationServer() &&
            !(sourceServer && targetServer->IsDeployPartner(sourceServer)))
            return Refuse(list);
    }

    const int index = list.HitTest(point);
    const CRowFiles* hit = RowAt(list, index);
    const bool onContainer = hit && IsContainerType(hit->GetType());
    // Over a file the target is the shown folder, just as over empty space.
    const CUUID targetFolder = onContainer ? hit->GetUUID() : view.GetCurrentFolder();
    const bool targetIsFolder = onContainer ? hit->GetType() == CRowFiles::kTypeFolder : view.IsFolderPlainFolder();

    if (sameServer) {
        // The top level has a null folder, so within one server a drop there needs a container
        // under the mouse. These tests do not apply to a drag from another server.
        if (!onContainer && !HasCurrentFolder(view))
            return Refuse(list);
        // One file held over another of the same type offers to overwrite it, and the highlight on
        // a row that is no container is what DropFiles recognises this by. It has to come before
        // the test of the source folder, or two files side by side in one folder could not
        // overwrite each other. The same UUID is left out, since a file cannot overwrite itself.
        if (hit && !onContainer && m_files.GetCount(dataObject) == 1 && m_files.GetCountOthers() == 1) {
            const std::vector<CRow*>& rows = m_files.LoadContents(dataObject);
            const auto* dragged = rows.empty() ? nullptr : dynamic_cast<const CRowFiles*>(rows.front());
            if (dragged && dragged->GetType() == hit->GetType() && dragged->GetUUID() != hit->GetUUID()) {
                list.SetDropHighlight(index, true);
                return DROPEFFECT_COPY;
            }
        }
        // Rows held over the folder they already lie in are refused. If the data object names no
        // folder, the comparison is skipped.
        const std::optional<CUUID> from = m_files.GetFolderUUID(dataObject);
        if (from && *from == targetFolder)
            return Refuse(list);
        if (targetIsFolder && mix == eMixProjects)
            return Refuse(list);
    }

    // A file under the mouse is not highlighted here, because DropFiles would take it for a
    // possible overwrite. With -1 the drop goes to the shown folder.
    list.SetDropHighlight(onContainer ? index : -1, true);
    // From another server the effect is a copy whatever keys are held, matching the duplicate mode
    // that DropFiles starts with. Within one server the keys count only if the drag is not made up
    // of containers alone.
    if (!sameServer)
        return DROPEFFECT_COPY;
    return IsOnlyContainers(mix) ? DROPEFFECT_MOVE : EffectOfKeys(keyState);
}

void CVDropTargetLcFoldersAndFiles::OnDragLeave(CWnd* wnd)
{
    if (auto* list = dynamic_cast<CVListCtrl*>(wnd); list && list->GetSafeHwnd())
        list->SetDropHighlight(-1, true);
    // The next drag may bring keywords from another server, so the remembered answer must end with
    // this one.
    m_bKeywordsChecked = m_bKeywordsFromListServer = false;
    CKezDropTargetCachedKezFilesAndKezKeywords::OnDragLeave(wnd);
}

// ---- Dropping ----

DROPEFFECT CVDropTargetLcFoldersAndFiles::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault,
                                                   DROPEFFECT, CPoint point)
{
    const CLIPFORMAT format = m_state.m_usFoundFormat;
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    CVExploreView* view = GetView(wnd);
    if (!IsAcceptedFormat(format) || !dataObject || !list || !list->GetSafeHwnd() || !view)
        return EndDrop();
    if (format == ClipboardUtility::GetFormatKezFiles())
        return DropFiles(*list, *view, dataObject, dropDefault, point);
    if (format == ClipboardUtility::GetFormatKezArchives())
        return DropArchives(*list, *view, dataObject, point);
    if (format == CF_HDROP)
        return DropExternalFiles(*list, *view, dataObject, point);
    return DropKeywords(*list, *view, dataObject);
}

// Settles the mode in steps: a first one from the servers and the mix, then the choice in the
// right-drag menu or, for a left drop, the effect of the keys. For a file dropped on a folder of
// its own server with the copy effect, the mode starts as link (1), becomes duplicate (3) and
// gives eDuplicate. The same file from another server starts as 3 and gives eDeployDirectCopy.
DROPEFFECT CVDropTargetLcFoldersAndFiles::DropFiles(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject,
                                                    DROPEFFECT dropDefault, CPoint point)
{
    const std::uint16_t target = view.GetCurrentServer();
    if (!m_targetServer.Get(target)) {
        Refuse(list);
        return EndDrop();
    }
    if (!m_files.LoadHeader(dataObject)) {
        Refuse(list);
        return EndDrop();
    }
    if (m_files.GetHeaderFlag(dataObject))
        return DropFilesFromArchive(list, view, dataObject, point);
    if (!m_files.HasServer(dataObject) || m_files.GetCount(dataObject) == 0) {
        Refuse(list);
        return EndDrop();
    }
    const std::uint16_t source = m_files.GetSourceServerId();
    const bool sameServer = source == target;
    // A copy: the list may load another folder while the menu shows.
    const CRowFiles* highlighted = RowAt(list, list.GetDropHighlight());
    const std::unique_ptr<CRow> targetCopy(highlighted ? highlighted->Clone() : nullptr);
    const auto* targetRow = dynamic_cast<const CRowFiles*>(targetCopy.get());
    // Taken now, while the highlight still stands; the menu and the Refuse below come later.
    const CUUID targetFolder = TargetFolderOf(list, view);

    const DWORD mix = m_files.GetMix(dataObject);
    // Points to a row held by m_files. In overwrite mode neither it nor targetRow is null, which
    // the menu text and the request below rely on.
    const CRowFiles* dragged = nullptr;
    int mode = kModeDuplicate;
    if (sameServer && IsOnlyContainers(mix)) {
        mode = kModeMove;
    } else if (sameServer) {
        // Provisional: a left drop with a copy or move effect replaces it further down.
        mode = kModeLink;
        if (targetRow && !IsContainerType(targetRow->GetType()) && m_files.GetCount(dataObject) == 1 &&
            m_files.GetCountOthers() == 1) {
            const std::vector<CRow*>& rows = m_files.LoadContents(dataObject);
            dragged = rows.empty() ? nullptr : dynamic_cast<const CRowFiles*>(rows.front());
            if (dragged && dragged->GetType() == targetRow->GetType() && dragged->GetUUID() != targetRow->GetUUID())
                mode = kModeOverwrite;
        }
    }

    if (m_state.m_bRightButtonDrag) {
        CVExploreView* owner = &view;
        CMenuRightDrag menu(owner->GetSafeHwnd());
        if (!menu.Load()) {
            menu.m_hWndNotify = nullptr;
            Refuse(list);
            return EndDrop();
        }
        using namespace kez::explore;
        switch (mode) {
        case kModeLink:
            // The drop's effect picks the default entry, so the menu proposes what a left drop
            // would have done.
            menu.SetDefaultItem(dropDefault == DROPEFFECT_COPY   ? ID_RIGHTDRAG_DUPLICATE
                                : dropDefault == DROPEFFECT_MOVE ? ID_RIGHTDRAG_MOVE
                                                                 : ID_RIGHTDRAG_LINK);
            break;
        case kModeMove:
            menu.SetDefaultItem(ID_RIGHTDRAG_MOVE);
            for (UINT id : {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_DUPLICATE, ID_RIGHTDRAG_DUPLICATE_REFERENCES})
                menu.GrayItem(id);
            break;
        default:
            // Two modes arrive here. A duplicate comes from another server and loses the entry for
            // references. An overwrite borrows the duplicate entry under a new text and keeps the
            // one for references, which can still be chosen and then gives mode 4.
            if (mode == kModeDuplicate) {
                menu.SetItemText(ID_RIGHTDRAG_DUPLICATE, L"Copy here (DDC!)...");
                menu.RemoveItem(ID_RIGHTDRAG_DUPLICATE_REFERENCES);
            } else {
                menu.SetItemText(ID_RIGHTDRAG_DUPLICATE, L"&Overwrite '" + targetRow->GetName().GetText() +
                                                             L"' with '" + dragged->GetName().GetText() + L"'...");
            }
            menu.SetDefaultItem(ID_RIGHTDRAG_DUPLICATE);
            menu.GrayItem(ID_RIGHTDRAG_LINK);
            menu.GrayItem(ID_RIGHTDRAG_MOVE);
            break;
        }
        // The command comes back as the result. A menu closed without a choice gives none that has
        // a mode, so the drop ends below.
        const UINT chosen = menu.Track(kTrackReturn, GetDropCursorPosition(), owner);
        // A greyed entry cannot be chosen; one that is not there (a stale command) ends the drop.
        if (ModeOfCommand(chosen) == 0 || menu.IsItemGrayed(chosen) ||
            menu.GetPopup()->GetMenuState(chosen, MF_BYCOMMAND) == 0xFFFFFFFF) {
            Refuse(list);
            return EndDrop();
        }
        // The overwrite entry stands where "&Duplicate here..." is.
        if (!(mode == kModeOverwrite && chosen == ID_RIGHTDRAG_DUPLICATE))
            mode = ModeOfCommand(chosen);
    }

    Refuse(list);
    // A choice from the right-drag menu is final. In a left drop only a link follows the keys, so
    // moved containers, overwrites and copies from another server keep their mode.
    if (mode == kModeLink && !m_state.m_bRightButtonDrag) {
        if (dropDefault == DROPEFFECT_COPY)
            mode = kModeDuplicate;
        else if (dropDefault == DROPEFFECT_MOVE)
            mode = kModeMove;
    }

    SExploreOperationRequest request;
    request.serverId = source;
    request.targetServerId = target;
    request.targetFolder = targetFolder;
    request.parent = AfxGetMainWnd();
    if (mode == kModeOverwrite) {
        request.operation = EExploreOperation::eOverwriteFile;
        // The request only borrows its rows: this one belongs to m_files and the target to
        // targetCopy, and both stay alive until OpenOrReport has returned.
        request.rows.push_back(const_cast<CRowFiles*>(dragged));
        request.targetRow = targetCopy.get();
        kez::explore::OpenOrReport(request);
        return EndDrop();
    }
    // The rows are loaded in full only now, so a drop cancelled in the menu does not have to wait
    // for them.
    const std::vector<CRow*>& rows = m_files.LoadAll(dataObject);
    if (!kez::explore::AreServerObjects(rows))
        return EndDrop();
    request.operation = OperationOfMode(mode, !sameServer);
    request.rows = rows;
    kez::explore::OpenOrReport(request);
    return EndDrop();
}

// Imports just the rows that were dragged out of an archive, whereas ImportWholeArchive sends a
// root for all of it. The shown server is entered both as source and as target.
DROPEFFECT CVDropTargetLcFoldersAndFiles::DropFilesFromArchive(CVListCtrl& list, CVExploreView& view,
                                                               COleDataObject* dataObject, CPoint)
{
    if (!m_files.LoadHeader(dataObject))
        return EndDrop();
    SFilePathParts archive;
    // The header's source text is taken as the archive's path. If it cannot be split, there is no
    // file to import from and the drop is refused.
    if (!archive.SetFullPath(m_files.GetObject().GetSourceText(), true, nullptr)) {
        Refuse(list);
        return EndDrop();
    }
    const CUUID targetFolder = TargetFolderOf(list, view);
    if (m_state.m_bRightButtonDrag && !AskRightDragArchiveImport(view, archive.GetFileName(), kTrackReturnQuiet)) {
        Refuse(list);
        return EndDrop();
    }
    Refuse(list);
    const std::vector<CRow*>& rows = m_files.LoadAll(dataObject);
    if (!rows.empty()) {
        SExploreOperationRequest request;
        request.operation = EExploreOperation::eArchiveImport;
        request.serverId = view.GetCurrentServer();
        request.targetServerId = view.GetCurrentServer();
        request.rows = rows;
        request.archiveFile = archive.GetFullPath();
        request.targetFolder = targetFolder;
        request.parent = &view;
        kez::explore::OpenOrReport(request);
    }
    return EndDrop();
}

DROPEFFECT CVDropTargetLcFoldersAndFiles::DropArchives(CVListCtrl& list, CVExploreView& view,
                                                       COleDataObject* dataObject, CPoint)
{
    if (!m_targetServer.Get(view.GetCurrentServer())) {
        Refuse(list);
        return EndDrop();
    }
    // Only the first row is used, so of several archives dropped together one is imported.
    // Unreadable data, an empty list and a row of another type all lead to an empty path and are
    // refused together.
    CClipboardKezArchives archives;
    const auto* first =
        ClipboardUtility::ReadFromDataObject(*dataObject, archives, false) && !archives.GetRows().empty()
            ? dynamic_cast<const CRowExternalFile*>(archives.GetRows().front())
            : nullptr;
    const std::wstring path = first ? PathOf(*first) : std::wstring();
    if (path.empty()) {
        Refuse(list);
        return EndDrop();
    }
    const CUUID targetFolder = TargetFolderOf(list, view);
    // Split only to show the file name in the right-drag question; the import receives the whole
    // path.
    SFilePathParts parts;
    parts.SetFullPath(path, true, nullptr);
    if (m_state.m_bRightButtonDrag && !AskRightDragArchiveImport(view, parts.GetFileName(), kTrackReturnQuiet)) {
        Refuse(list);
        return EndDrop();
    }
    Refuse(list);
    kez::explore::ImportWholeArchive(view.GetCurrentServer(), path, targetFolder, &view);
    return EndDrop();
}

DROPEFFECT CVDropTargetLcFoldersAndFiles::DropExternalFiles(CVListCtrl& list, CVExploreView& view,
                                                            COleDataObject* dataObject, CPoint point)
{
    CClipboardExternalFiles files;
    if (!ClipboardUtility::ReadFromDataObject(*dataObject, files, false) || files.GetRows().empty()) {
        Refuse(list);
        return EndDrop();
    }
    if (m_state.m_bRightButtonDrag) {
        CMenuRightDrag menu(view.GetSafeHwnd());
        if (!menu.LoadAsImportMenu(L"Import here...")) {
            menu.m_hWndNotify = nullptr;
            Refuse(list);
            return EndDrop();
        }
        // This menu is tracked without TPM_RETURNCMD, so the choice reaches the view as a command
        // and not as a result here. The view must therefore have the files and the highlighted row
        // before the menu opens, and the highlight may be cleared only afterwards.
        view.SetPendingExternalFiles(files.GetRows(), list.GetDropHighlight());
        menu.Track(TPM_RIGHTBUTTON, GetDropCursorPosition(), &view);
        Refuse(list);
        return EndDrop();
    }
    Refuse(list);
    // A left drop hands over the mouse point instead of a row, so clearing the highlight first
    // loses nothing.
    view.ImportExternalFilesAtPoint(files.GetRows(), point);
    return EndDrop();
}

DROPEFFECT CVDropTargetLcFoldersAndFiles::DropKeywords(CVListCtrl& list, CVExploreView& view,
                                                       COleDataObject* dataObject)
{
    if (list.GetSelectedCount() == 0) {
        ::MessageBoxW(list.GetSafeHwnd(),
                      L"Please,\nselect first the files that you want to assign the dropped keywords!", L"Information",
                      MB_ICONINFORMATION);
        return EndDrop();
    }
    // The source is asked again instead of relying on the flag from the drag, so the keywords are
    // compared with the server shown at the moment of the drop.
    if (!m_keywords.ResolveSourceServer(dataObject) || m_keywords.GetSourceServerId() != view.GetCurrentServer()) {
        ::MessageBoxW(list.GetSafeHwnd(), L"Sorry,\nbut you may not drop keywords from another server!", L"Information",
                      MB_ICONINFORMATION);
        return EndDrop();
    }
    const std::vector<CRow*>& rows = m_keywords.LoadAll(dataObject);
    // Every row must be a keyword, else nothing is assigned.
    for (const CRow* row : rows)
        if (!dynamic_cast<const CRowKeyword*>(row))
            return EndDrop();
    // The selection from its first row: the assignment refuses a negative item.
    const int first = list.GetNextItem(-1, LVNI_SELECTED);
    if (!rows.empty() && first >= 0)
        view.DoAssignKeywords(first, rows);
    return EndDrop();
}
