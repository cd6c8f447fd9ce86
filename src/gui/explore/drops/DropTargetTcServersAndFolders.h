#pragma once

// The drop target of the servers-and-folders tree: server objects of this program, objects
// out of an archive, whole archives and files of the desktop dropped onto folders,
// projects and server roots; a server root dropped onto another root reorders the roots.
// While the pointer rests near the tree's edges the tree scrolls, and a collapsed item
// under it opens after the actions' wait. GUI thread only.

#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/VTreeCtrlAutoAction.h"

#include <cstdint>

class CRowFiles;
class CVExploreViewServersAndFolders;

class CVDropTargetTcServersAndFolders : public NVDragAndDropOptimize::CKezDropTargetCachedKezFiles,
                                        public virtual CVTreeCtrlAutoScroll,
                                        public virtual CVTreeCtrlAutoExpand
{
public:
    CVDropTargetTcServersAndFolders();
    // A copy takes the formats; its actions start without timer.
    CVDropTargetTcServersAndFolders(const CVDropTargetTcServersAndFolders& other);
    ~CVDropTargetTcServersAndFolders() override;

    using CVTreeCtrlAutoExpand::OnDragOver;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    CKezDropTarget* Clone() const override { return new CVDropTargetTcServersAndFolders(*this); }

    // The tree's view: the tree control's parent.
    static CVExploreViewServersAndFolders* GetView(CWnd* tree);

private:
    struct STarget
    {
        CTreeCtrl& tree;
        CVExploreViewServersAndFolders& view;
        HTREEITEM item;
        CRowFiles& row;
    };

    DROPEFFECT DragOverFiles(const STarget& target, COleDataObject* dataObject, DWORD keyState, CPoint point);
    DROPEFFECT DropFiles(const STarget& target, COleDataObject* dataObject, DROPEFFECT dropDefault);
    DROPEFFECT DropArchiveFiles(const STarget& target, COleDataObject* dataObject);
    DROPEFFECT DropArchives(const STarget& target, COleDataObject* dataObject);
    DROPEFFECT DropExternalFiles(const STarget& target, COleDataObject* dataObject);
    // Stops the expand action and takes the highlight and the insert mark away; none.
    DROPEFFECT Refuse(CTreeCtrl& tree);
    DROPEFFECT EndDrop();
};
