#pragma once

// The drop target of the folders-and-files list: server objects of this program, objects
// out of an archive, whole archives, keywords and files of the desktop. While dragging it
// answers the effect for each position and highlights the folder or project a drop goes
// into; the drop hands the work to the operation it asks for. A drag with the right mouse
// button shows the right-drag menu first. GUI thread only.

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/DragAndDropOptimize.h"

#include <cstdint>
#include <string>
#include <vector>

class CRow;
class CRowFiles;
class CVExploreView;
class CVListCtrl;

namespace kez::explore {

// Imports a whole archive into the target folder: one placeholder row (null identifier,
// empty name, a project) standing for the archive's root goes to the archive import.
// False when nothing was opened.
bool ImportWholeArchive(std::uint16_t serverId, const std::wstring& archivePath, const CUUID& targetFolder,
                        CWnd* parent);

// Whether there are rows and every one is a server object (a file row with an identifier).
// The counts of a dragged header come from the other program and may not match its rows.
bool AreServerObjects(const std::vector<CRow*>& rows);

} // namespace kez::explore

class CVDropTargetLcFoldersAndFiles : public NVDragAndDropOptimize::CKezDropTargetCachedKezFilesAndKezKeywords
{
public:
    CVDropTargetLcFoldersAndFiles();
    CVDropTargetLcFoldersAndFiles(const CVDropTargetLcFoldersAndFiles&) = default;
    ~CVDropTargetLcFoldersAndFiles() override = default;

    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    CKezDropTarget* Clone() const override { return new CVDropTargetLcFoldersAndFiles(*this); }
    void ResetCache() override;

    // The five drops; each answers the effect for the source, always none.
    DROPEFFECT DropFiles(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject, DROPEFFECT dropDefault,
                         CPoint point);
    DROPEFFECT DropFilesFromArchive(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject, CPoint point);
    DROPEFFECT DropArchives(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject, CPoint point);
    DROPEFFECT DropExternalFiles(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject, CPoint point);
    DROPEFFECT DropKeywords(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject);

    // The position test of imports (archives and objects out of an archive).
    DROPEFFECT IsDropPositionValidForImport(CVListCtrl& list, CVExploreView& view, CPoint point);

    // The list's view: the list control's parent.
    static CVExploreView* GetView(CWnd* list);

private:
    DROPEFFECT DragOverFiles(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject, DWORD keyState,
                             CPoint point);
    DROPEFFECT DragOverKeywords(CVListCtrl& list, CVExploreView& view, COleDataObject* dataObject);
    DROPEFFECT Refuse(CVListCtrl& list);
    DROPEFFECT EndDrop();
    bool IsAcceptedFormat(CLIPFORMAT format) const;

    // Whether the keywords' header was decoded and their server is the list's.
    bool m_bKeywordsChecked = false;
    bool m_bKeywordsFromListServer = false;
};
