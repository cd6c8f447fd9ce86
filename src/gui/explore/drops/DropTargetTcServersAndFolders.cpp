/*
 * Turns a drag over the servers-and-folders tree into an effect and a highlight, and a drop into a
 * move, link, copy, import or a new place for a server root. OnDragOver tests the item under the
 * pointer and leaves an accepted one as the tree's drop highlight. OnDropEx takes its target from
 * that highlight, not from the point, so a position cleared by Refuse has nothing to drop on. It
 * then picks a drop method by the format found, and that method usually fills a request for
 * OpenOrReport. m_files reads the dragged objects in stages, header first and all rows last, and
 * EndDrop resets that cache on each way out of a drop.
 */
#include "gui/explore/drops/DropTargetTcServersAndFolders.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/drops/DropModes.h"
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/WinApp.h"

#include <memory>
#include <vector>

using ClipboardUtility::CClipboardExternalFiles;
using ClipboardUtility::CClipboardKezArchives;
using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

using kez::explore::AskRightDragArchiveImport;
using kez::explore::GetDropCursorPosition;

namespace {

// TPM_RETURNCMD makes Track answer the chosen id, which the code below compares with the menu's
// commands. Without it the choice would be posted to the owner and the answer would only say that
// the menu showed.
constexpr UINT kTreeTrackReturn = TPM_RETURNCMD | TPM_RIGHTBUTTON;

// A server the console knows. Asked per target: one drag passes over the roots of
// several servers.
bool IsKnownServer(std::uint16_t id)
{
    // A well-formed id is not enough: a server without a display name counts as unknown, and its
    // items take no drop.
    return IsValidServerId(id) && !KezAD::GetServerDisplayName(id).empty();
}

// A server root is the row with a null identifier; the same null identifier finds the source's
// root in DragOverFiles.
bool IsRoot(const CRowFiles& row)
{
    return row.GetUUID().IsNull();
}

// The mix is compared as a whole value, so folders or projects dragged together with anything else
// answer false.
bool IsOnlyFoldersOrProjects(DWORD mix)
{
    return mix == NVDragAndDropOptimize::eMixFolders || mix == NVDragAndDropOptimize::eMixProjects ||
           mix == NVDragAndDropOptimize::eMixFoldersAndProjects;
}

// Whether the target server takes objects of the source server.
bool AcceptsObjectsFrom(std::uint16_t target, std::uint16_t source)
{
    // The partner rule binds only a target that is a deploy replication server. Such a target
    // refuses a source that cannot be resolved or is not its partner; any other target takes
    // objects from everywhere.
    if (target == source)
        return true;
    CKezDbServer* targetServer = ServerOf(target);
    if (!targetServer || !targetServer->IsDeployReplicationServer())
        return true;
    CKezDbServer* sourceServer = ServerOf(source);
    return sourceServer && targetServer->IsDeployPartner(sourceServer);
}

} // namespace

CVDropTargetTcServersAndFolders::CVDropTargetTcServersAndFolders()
{
    // OnDragOver and OnDropEx both branch on the format. The last branch of OnDragOver takes
    // whatever is neither objects nor archives for desktop files, so a format added here needs a
    // branch of its own in both methods.
    AddFormat(ClipboardUtility::GetFormatKezArchives());
    AddFormat(CF_HDROP);
}

// The scroll and expand bases are virtual, so this most derived class constructs them. They start
// fresh instead of taking over an action running in the other target; only the cached-files base
// is copied.
CVDropTargetTcServersAndFolders::CVDropTargetTcServersAndFolders(const CVDropTargetTcServersAndFolders& other)
    : CVTreeCtrlAutoScroll(), CVTreeCtrlAutoExpand(), CKezDropTargetCachedKezFiles(other)
{
}

CVDropTargetTcServersAndFolders::~CVDropTargetTcServersAndFolders() = default;

CVExploreViewServersAndFolders* CVDropTargetTcServersAndFolders::GetView(CWnd* tree)
{
    return tree ? dynamic_cast<CVExploreViewServersAndFolders*>(tree->GetParent()) : nullptr;
}

// Serves accepted drops as well: the import paths call it before the import opens, so that no
// highlight or insert mark stays in the tree behind a dialog.
DROPEFFECT CVDropTargetTcServersAndFolders::Refuse(CTreeCtrl& tree)
{
    CVTreeCtrlAutoExpand::Stop();
    tree.SelectDropTarget(nullptr);
    tree.SetInsertMark(nullptr);
    return DROPEFFECT_NONE;
}

// Answers none after a successful drop too. An OLE source that is told DROPEFFECT_MOVE may delete
// its own data, while here the requested operation does the whole work.
DROPEFFECT CVDropTargetTcServersAndFolders::EndDrop()
{
    ResetCache();
    return DROPEFFECT_NONE;
}

// ---- Dragging over ----

DROPEFFECT CVDropTargetTcServersAndFolders::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState,
                                                       CPoint point)
{
    const CLIPFORMAT format = m_state.m_usFoundFormat;
    auto* tree = dynamic_cast<CTreeCtrl*>(wnd);
    CVExploreViewServersAndFolders* view = GetView(wnd);
    if (format == 0 || format == SDropState::kUndetermined || !m_formats.count(format) || !tree ||
        !tree->GetSafeHwnd() || !view || !dataObject)
        return DROPEFFECT_NONE;
    const HTREEITEM hit = tree->HitTest(point);
    if (!hit)
        return Refuse(*tree);
    DWORD scroll = DROPEFFECT_MOVE;
    // Scrolling comes first: while it answers, its effect is returned and this call neither tests
    // nor highlights the item.
    if (CVTreeCtrlAutoScroll::OnDragScroll(*tree, hit, scroll))
        return scroll;
    CRowFiles* row = view->GetItemRow(hit);
    if (!row || !IsKnownServer(row->GetServerIndex()))
        return Refuse(*tree);

    DROPEFFECT effect = DROPEFFECT_NONE;
    if (format == ClipboardUtility::GetFormatKezFiles()) {
        const STarget target{*tree, *view, hit, *row};
        // DragOverFiles has already cleared the tree when it refuses. An insert mark still set at
        // this point means a root over another root, because its other accepting paths remove the
        // mark.
        effect = DragOverFiles(target, dataObject, keyState, point);
        // A root dropped on a root shows its own feedback.
        if (effect == DROPEFFECT_NONE || tree->GetInsertMark())
            return effect;
    } else if (format == ClipboardUtility::GetFormatKezArchives()) {
        effect = DROPEFFECT_COPY;
    } else {
        // Desktop files need a folder or project to go into, whereas a whole archive may also be
        // dropped on a server root.
        if (IsRoot(*row))
            return Refuse(*tree);
        effect = DROPEFFECT_COPY;
    }
    // Reached only with an accepted effect, so both the delayed expand and the highlight belong to
    // a valid target.
    CVTreeCtrlAutoExpand::OnDragOver(*tree, hit);
    tree->SelectDropTarget(hit);
    return effect;
}

DROPEFFECT CVDropTargetTcServersAndFolders::DragOverFiles(const STarget& target, COleDataObject* dataObject,
                                                          DWORD keyState, CPoint point)
{
    CTreeCtrl& tree = target.tree;
    if (!m_files.LoadHeader(dataObject) || m_files.GetCount(dataObject) == 0)
        return Refuse(tree);
    // The flag marks objects out of an archive. They have no source server to compare, so they are
    // accepted as a copy before the server rules below.
    if (m_files.GetHeaderFlag(dataObject)) {
        tree.SetInsertMark(nullptr);
        return DROPEFFECT_COPY;
    }
    m_files.LoadContents(dataObject);
    if (!m_files.HasServer(dataObject))
        return Refuse(tree);
    const std::uint16_t source = m_files.GetSourceServerId();
    const std::uint16_t targetServer = target.row.GetServerIndex();
    const DWORD mix = m_files.GetMix(dataObject);
    const bool rootsDragged = m_files.GetCountWithoutUUID() != 0;

    // A root takes nothing from its own server. From another server it takes either roots, to
    // reorder them, or ordinary objects, which go on to the checks shared with folders.
    if (IsRoot(target.row)) {
        if (targetServer == source)
            return Refuse(tree);
        if (rootsDragged) {
            CVTreeCtrlAutoExpand::Stop();
            const HTREEITEM sourceRoot = target.view.GetItemOfServerAndUUID(source, CUUID());
            RECT label{};
            // The mark shows on which side the root would land, judged by the pointer against the
            // label of the dragged root. With that label's bottom at y 40, a pointer at 100 gives
            // a mark after the target and one at 20 a mark before it. A source root that is not in
            // the tree gives a mark before.
            const bool below = sourceRoot && tree.GetItemRect(sourceRoot, &label, TRUE) && point.y > label.bottom;
            tree.SetInsertMark(target.item, below ? TRUE : FALSE);
            tree.SelectDropTarget(target.item);
            return DROPEFFECT_MOVE;
        }
    } else {
        // A root has no place inside a folder or project, and a drag of nothing but projects does
        // not go into a plain folder of the same server.
        if (rootsDragged)
            return Refuse(tree);
        if (targetServer == source && mix == NVDragAndDropOptimize::eMixProjects &&
            target.row.GetType() == CRowFiles::kTypeFolder)
            return Refuse(tree);
    }
    // From here on the drop goes into the item. A mark left over from a root would make OnDragOver
    // return before it highlights the item.
    tree.SetInsertMark(nullptr);
    if (!AcceptsObjectsFrom(targetServer, source))
        return Refuse(tree);
    if (targetServer == source && IsOnlyFoldersOrProjects(mix)) {
        // Moving folders or projects into the folder they already lie in would change nothing, so
        // it is refused, as is a drag whose source folder is unknown.
        const std::optional<CUUID> from = m_files.GetFolderUUID(dataObject);
        if (!from || *from == target.row.GetUUID())
            return Refuse(tree);
    }
    // Another server can only get a copy, and folders and projects can only move. The keys decide
    // just for the remaining objects within one server.
    if (targetServer != source)
        return DROPEFFECT_COPY;
    if (IsOnlyFoldersOrProjects(mix))
        return DROPEFFECT_MOVE;
    return EffectOfKeys(keyState);
}

void CVDropTargetTcServersAndFolders::OnDragLeave(CWnd* wnd)
{
    CVTreeCtrlAutoScroll::Stop();
    CVTreeCtrlAutoExpand::Stop();
    if (auto* tree = dynamic_cast<CTreeCtrl*>(wnd); tree && tree->GetSafeHwnd()) {
        tree->SelectDropTarget(nullptr);
        tree->SetInsertMark(nullptr);
    }
    // Forgets the format found, so that the next drag starts undetermined.
    m_state = SDropState();
    CKezDropTargetCachedKezFiles::OnDragLeave(wnd);
}

// ---- Dropping ----

DROPEFFECT CVDropTargetTcServersAndFolders::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault,
                                                     DROPEFFECT, CPoint)
{
    // Both actions stop before a menu or dialog can open, since its message loop would otherwise
    // let them go on scrolling and expanding.
    CVTreeCtrlAutoScroll::Stop();
    CVTreeCtrlAutoExpand::Stop();
    auto* tree = dynamic_cast<CTreeCtrl*>(wnd);
    CVExploreViewServersAndFolders* view = GetView(wnd);
    const HTREEITEM item = tree && tree->GetSafeHwnd() ? tree->GetDropHilightItem() : nullptr;
    if (!view || !item || !dataObject) {
        if (tree && tree->GetSafeHwnd())
            tree->SetInsertMark(nullptr);
        return EndDrop();
    }
    CRowFiles* row = view->GetItemRow(item);
    if (!row || !IsKnownServer(row->GetServerIndex())) {
        Refuse(*tree);
        return EndDrop();
    }
    // A copy of the row: the tree may change while a menu shows.
    const std::unique_ptr<CRow> rowCopy(row->Clone());
    // rowCopy owns the row and the target holds only a reference to it, so the target must not be
    // kept beyond this call.
    auto* targetRow = dynamic_cast<CRowFiles*>(rowCopy.get());
    if (!targetRow) {
        Refuse(*tree);
        return EndDrop();
    }
    const STarget target{*tree, *view, item, *targetRow};
    const CLIPFORMAT format = m_state.m_usFoundFormat;
    if (format == CF_HDROP)
        return DropExternalFiles(target, dataObject);
    if (format == ClipboardUtility::GetFormatKezArchives())
        return DropArchives(target, dataObject);
    // The archive flag is tested before the count because DropArchiveFiles checks the count
    // itself. A header that does not load, or one without objects, falls through to the refusal.
    if (format == ClipboardUtility::GetFormatKezFiles() && m_files.LoadHeader(dataObject)) {
        if (m_files.GetHeaderFlag(dataObject))
            return DropArchiveFiles(target, dataObject);
        if (m_files.GetCount(dataObject) != 0)
            return DropFiles(target, dataObject, dropDefault);
    }
    Refuse(*tree);
    return EndDrop();
}

DROPEFFECT CVDropTargetTcServersAndFolders::DropExternalFiles(const STarget& target, COleDataObject* dataObject)
{
    CClipboardExternalFiles files;
    if (!ClipboardUtility::ReadFromDataObject(*dataObject, files, false) || files.GetRows().empty()) {
        Refuse(target.tree);
        return EndDrop();
    }
    if (IsRoot(target.row)) {
        Refuse(target.tree);
        return EndDrop();
    }
    if (m_state.m_bRightButtonDrag) {
        // The choice, or "&Cancel" for none, goes to the view's right-drop command at once,
        // so the files kept for it never outlive the drop.
        CMenuRightDrag menu;
        if (menu.LoadAsImportMenu(L"Import here...")) {
            target.view.SetRightDragData(target.item, files.GetRows());
            Refuse(target.tree);
            // Any answer other than the import entry, including 0 for a closed menu, is passed on
            // as cancel.
            const UINT chosen = menu.Track(kTreeTrackReturn, GetDropCursorPosition(), &target.view);
            target.view.OnPopupTcServersAndFoldersRightDrag(
                chosen == kez::explore::ID_RIGHTDRAG_LINK ? chosen : kez::explore::ID_RIGHTDRAG_CANCEL);
        } else {
            Refuse(target.tree);
        }
        return EndDrop();
    }
    Refuse(target.tree);
    SExploreOperationRequest request;
    request.operation = EExploreOperation::eImportExternalFiles;
    request.serverId = target.row.GetServerIndex();
    request.targetServerId = target.row.GetServerIndex();
    request.targetFolder = target.row.GetUUID();
    // A file whose full path cannot be built is left out of the paths, while the rows are passed
    // on complete.
    for (const CRowExternalFile* file : files.GetRows()) {
        std::wstring path;
        if (SFilePathParts::BuildFullPath(path, file->GetDirectory(), file->GetFileName(), file->GetExtension(), true))
            request.files.push_back(path);
    }
    request.rows.assign(files.GetRows().begin(), files.GetRows().end());
    request.parent = AfxGetMainWnd();
    kez::explore::OpenOrReport(request);
    return EndDrop();
}

DROPEFFECT CVDropTargetTcServersAndFolders::DropArchives(const STarget& target, COleDataObject* dataObject)
{
    CClipboardKezArchives archives;
    // The order of the tests matters: front() is reached only after a successful read with at
    // least one row. Only the first archive of a drag is imported.
    const auto* first =
        ClipboardUtility::ReadFromDataObject(*dataObject, archives, false) && !archives.GetRows().empty()
            ? dynamic_cast<const CRowExternalFile*>(archives.GetRows().front())
            : nullptr;
    std::wstring path;
    if (!first || !SFilePathParts::BuildFullPath(path, first->GetDirectory(), first->GetFileName(),
                                                 first->GetExtension(), true)) {
        Refuse(target.tree);
        return EndDrop();
    }
    SFilePathParts parts;
    parts.SetFullPath(path, true, nullptr);
    if (m_state.m_bRightButtonDrag && !AskRightDragArchiveImport(target.view, parts.GetFileName(), kTreeTrackReturn)) {
        Refuse(target.tree);
        return EndDrop();
    }
    Refuse(target.tree);
    kez::explore::ImportWholeArchive(target.row.GetServerIndex(), path, target.row.GetUUID(), &target.view);
    return EndDrop();
}

DROPEFFECT CVDropTargetTcServersAndFolders::DropArchiveFiles(const STarget& target, COleDataObject* dataObject)
{
    SFilePathParts archive;
    if (m_files.GetCount(dataObject) == 0 || !archive.SetFullPath(m_files.GetObject().GetSourceText(), true, nullptr)) {
        Refuse(target.tree);
        return EndDrop();
    }
    // The question comes before LoadAll, so a cancelled import never loads the full rows.
    if (m_state.m_bRightButtonDrag &&
        !AskRightDragArchiveImport(target.view, archive.GetFileName(), kTreeTrackReturn)) {
        Refuse(target.tree);
        return EndDrop();
    }
    const std::vector<CRow*>& rows = m_files.LoadAll(dataObject);
    Refuse(target.tree);
    if (!rows.empty()) {
        SExploreOperationRequest request;
        request.operation = EExploreOperation::eArchiveImport;
        request.serverId = target.row.GetServerIndex();
        request.targetServerId = target.row.GetServerIndex();
        request.rows = rows;
        request.archiveFile = archive.GetFullPath();
        request.targetFolder = target.row.GetUUID();
        request.parent = &target.view;
        // The rows were handed out by m_files, so the cache may be reset only after the request
        // has been opened.
        kez::explore::OpenOrReport(request);
    }
    return EndDrop();
}

DROPEFFECT CVDropTargetTcServersAndFolders::DropFiles(const STarget& target, COleDataObject* dataObject,
                                                      DROPEFFECT dropDefault)
{
    CTreeCtrl& tree = target.tree;
    const std::uint16_t targetServer = target.row.GetServerIndex();
    if (!m_files.ResolveSourceServer(dataObject) || !IsValidServerId(m_files.GetSourceServerId())) {
        Refuse(tree);
        return EndDrop();
    }
    const std::uint16_t source = m_files.GetSourceServerId();
    const bool sameServer = source == targetServer;
    // Copying to another server also needs the contents and a server known from them; within one
    // server the resolved source id is enough.
    if (!sameServer && (m_files.LoadContents(dataObject).empty() || !m_files.HasServer(dataObject))) {
        Refuse(tree);
        return EndDrop();
    }
    const DWORD mix = m_files.GetMix(dataObject);
    // The starting mode, which the menu or the keys may still change: files dragged within one
    // server start as a link, folders alone as a move, and anything from another server as a
    // duplicate.
    int mode = !sameServer ? kModeDuplicate : IsOnlyFoldersOrProjects(mix) ? kModeMove : kModeLink;
    // A reorder is exactly one object that is itself a root. Two roots, or a root among three
    // objects, fail this test and are refused next.
    const bool reorder = IsRoot(target.row) && m_files.GetCount(dataObject) == 1 && m_files.GetCountWithoutUUID() == 1;
    // Roots go nowhere but before or after another root, one at a time.
    if (m_files.GetCountWithoutUUID() != 0 && !reorder) {
        Refuse(tree);
        return EndDrop();
    }

    if (m_state.m_bRightButtonDrag && !reorder) {
        using namespace kez::explore;
        CMenuRightDrag menu;
        if (!menu.Load()) {
            Refuse(tree);
            return EndDrop();
        }
        // Only the link mode leaves the full choice, with the default entry following the proposed
        // effect. Folders and projects keep just the move, and another server just the copy.
        if (mode == kModeLink) {
            menu.SetDefaultItem(dropDefault == DROPEFFECT_COPY   ? ID_RIGHTDRAG_DUPLICATE
                                : dropDefault == DROPEFFECT_MOVE ? ID_RIGHTDRAG_MOVE
                                                                 : ID_RIGHTDRAG_LINK);
        } else if (mode == kModeMove) {
            menu.SetDefaultItem(ID_RIGHTDRAG_MOVE);
            for (UINT id : {ID_RIGHTDRAG_LINK, ID_RIGHTDRAG_DUPLICATE, ID_RIGHTDRAG_DUPLICATE_REFERENCES})
                menu.GrayItem(id);
        } else {
            menu.SetItemText(ID_RIGHTDRAG_DUPLICATE, L"Copy here (DDC!)...");
            menu.RemoveItem(ID_RIGHTDRAG_DUPLICATE_REFERENCES);
            menu.SetDefaultItem(ID_RIGHTDRAG_DUPLICATE);
            menu.GrayItem(ID_RIGHTDRAG_LINK);
            menu.GrayItem(ID_RIGHTDRAG_MOVE);
        }
        const UINT chosen = menu.Track(kTreeTrackReturn, GetDropCursorPosition(), &target.view);
        // The answer may come from an installed tracker instead of the user, so it is checked
        // against the menu: it must stand for a mode and be neither grayed nor removed. 0xFFFFFFFF
        // is the state of an id the menu does not have.
        if (ModeOfCommand(chosen) == 0 || menu.IsItemGrayed(chosen) ||
            menu.GetPopup()->GetMenuState(chosen, MF_BYCOMMAND) == 0xFFFFFFFF) {
            Refuse(tree);
            return EndDrop();
        }
        mode = ModeOfCommand(chosen);
    }
    tree.SelectDropTarget(nullptr);

    if (reorder) {
        target.view.MoveServerRoot(source, target.item);
        tree.SetInsertMark(nullptr);
        return EndDrop();
    }
    tree.SetInsertMark(nullptr);
    const std::vector<CRow*>& rows = m_files.LoadAll(dataObject);
    // The mode was chosen from what m_files reported before; the rows now loaded must bear it out.
    // An empty list or a row without identifier ends the drop with no request.
    if (!kez::explore::AreServerObjects(rows))
        return EndDrop();
    // Without a menu the proposed effect refines a link into a copy or a move. After a right drag
    // this is skipped, or it could override a link the user chose.
    if (mode == kModeLink && !m_state.m_bRightButtonDrag) {
        if (dropDefault == DROPEFFECT_COPY)
            mode = kModeDuplicate;
        else if (dropDefault == DROPEFFECT_MOVE)
            mode = kModeMove;
    }
    SExploreOperationRequest request;
    request.operation = OperationOfMode(mode, !sameServer);
    request.serverId = source;
    request.rows = rows;
    request.targetServerId = targetServer;
    request.targetFolder = target.row.GetUUID();
    request.parent = AfxGetMainWnd();
    kez::explore::OpenOrReport(request);
    return EndDrop();
}
