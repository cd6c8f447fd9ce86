#pragma once

// The drop targets of the archives window. Server files dropped on the content list go into
// the archive it shows; on the archive tree server files go into the archive under the
// pointer, one archive dragged onto a folder is moved or copied there, and archive files of
// the desktop are added to the view. A drag with the right mouse button asks with the drop
// menu first. The targets start the operations and answer no effect to the source, so it
// never deletes what it dragged. GUI thread only.

#include "base/abstractdata/FilePathParts.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/VTreeCtrlAutoAction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRow;
class CRowExternalFile;
class CVArchivesView;
class CVArchivesViewFilter;
class CVListCtrl;

namespace kez::archiveswindow {

// Opens the export of a server's rows into an archive, owned by parent; true when a window
// opened. The rows stay the caller's.
using ArchiveExportOpener = std::function<bool(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                               const SFilePathParts& archive, CWnd* parent)>;
// Replaces the opener (an empty one: the export worker's window); answers the one replaced.
ArchiveExportOpener SetArchiveExportOpener(ArchiveExportOpener opener);
// The export into the archive with the main window as parent.
bool OpenArchiveExport(std::uint16_t serverId, const std::vector<CRow*>& rows, const SFilePathParts& archive);

// Whether a files header names rows that can go into an archive: not rows of an archive, at
// least one, every one with its object identifier, from a connected server (its id into
// *serverId).
bool IsExportableFilesHeader(const ClipboardUtility::CClipboardKezFiles& header, std::uint16_t* serverId = nullptr);
// Reads the server rows on the clipboard and opens their export into the archive; true when
// it opened.
bool ExportClipboardIntoArchive(const SFilePathParts& archive);

// The volume of a folder: its first character, so one for every valid absolute folder here;
// empty for a path that is no valid absolute folder.
std::wstring GetVolumeOfFolder(const std::wstring& folder);
// The effect of dragging an archive out of one folder into another with the keys: within a
// volume a move (a copy with Ctrl), across volumes a copy (a move with Shift), into its own
// folder a copy. None when a folder has no volume.
DROPEFFECT EffectOfArchiveDrag(const std::wstring& sourceFolder, const std::wstring& targetFolder, DWORD keyState);

// "&Add archive 'a.kza' to this view" for one, "&Add 1,234 archives to this view" for more.
std::wstring FormatAddArchivesEntry(std::size_t count, const std::wstring& firstFileName);

} // namespace kez::archiveswindow

// The drop target of the content list: server files go into the shown archive.
class CVDropTargetLcContent : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles
{
public:
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    CKezDropTarget* Clone() const override { return new CVDropTargetLcContent(*this); }

    // The list's view: the list control's parent.
    static CVArchivesView* GetView(CWnd* list);

private:
    DROPEFFECT Refuse(CVListCtrl& list);
    DROPEFFECT EndDrop();
};

// The drop target of the archive tree. The tree scrolls while the pointer rests in its first
// or last visible row.
class CVDropTargetTcArchives : public NVDragAndDropOptimize::CKezDropTargetCachedKezFilesAndKezArchives,
                               public virtual CVTreeCtrlAutoScroll,
                               public virtual CVTreeCtrlAutoExpand
{
public:
    CVDropTargetTcArchives();
    // A copy takes the formats; its actions start without timer.
    CVDropTargetTcArchives(const CVDropTargetTcArchives& other);
    ~CVDropTargetTcArchives() override;

    using CVTreeCtrlAutoExpand::OnDragOver;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    CKezDropTarget* Clone() const override { return new CVDropTargetTcArchives(*this); }

    // The tree's view: the tree control's parent.
    static CVArchivesViewFilter* GetView(CWnd* tree);

private:
    DROPEFFECT DragOverShellFiles(CTreeCtrl& tree, COleDataObject* dataObject);
    DROPEFFECT DragOverArchive(CTreeCtrl& tree, HTREEITEM item, std::uint32_t kind, COleDataObject* dataObject,
                               DWORD keyState);
    DROPEFFECT DragOverFiles(CTreeCtrl& tree, HTREEITEM item, std::uint32_t kind, COleDataObject* dataObject);
    DROPEFFECT DropShellFiles(CVArchivesViewFilter& view, COleDataObject* dataObject);
    DROPEFFECT DropArchive(CVArchivesViewFilter& view, HTREEITEM item, std::uint32_t kind, COleDataObject* dataObject,
                           DROPEFFECT dropDefault);
    DROPEFFECT DropFiles(CVArchivesViewFilter& view, HTREEITEM item, std::uint32_t kind, COleDataObject* dataObject);
    // The one dragged archive row, or null when the data holds another count.
    const CRowExternalFile* SingleArchive(COleDataObject* dataObject);
    // Stops the expand action and takes the highlight and the insert mark away; none.
    DROPEFFECT Refuse(CTreeCtrl& tree);
    DROPEFFECT EndDrop();
};
