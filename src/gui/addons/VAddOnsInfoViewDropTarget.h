#pragma once

// The drop target of the add-on tree: inside one window's tree the user reorders groups, moves
// templates to another place or group and reorders the entries of a draft template. Drag-over
// decides and shows where the dragged object would land (drop highlight and insert mark); the
// drop computes the new order and sends the changed groups or templates to the server through
// the view. Only a single row dragged from a tree that shows the same server is taken. While
// the pointer rests near the tree's edges the tree scrolls; while a template is dragged, a
// collapsed group under it opens after the actions' wait. GUI thread only.

#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/VTreeCtrlAutoAction.h"

#include <cstdint>

class CRow;
class CRowAddOnTemplate;
class CVAddOnsViewInfo;
class CVQZTemplate;
class CVQZTemplateGroup;

class CVAddOnsInfoViewDropTargetTcInfo : public NVDragAndDropOptimize::CKezDropTargetCachedKezAddOnTemplates,
                                         public virtual CVTreeCtrlAutoScroll,
                                         public virtual CVTreeCtrlAutoExpand
{
public:
    enum EDraggedKind : std::uint32_t
    {
        eDraggedNone = 0,
        eDraggedGroup = 1,
        eDraggedTemplate = 2,
        eDraggedEntry = 3,
    };

    CVAddOnsInfoViewDropTargetTcInfo() = default;
    // A copy takes the formats, the drop state and the cache; its actions start without timer.
    CVAddOnsInfoViewDropTargetTcInfo(const CVAddOnsInfoViewDropTargetTcInfo& other);
    ~CVAddOnsInfoViewDropTargetTcInfo() override = default;

    using CVTreeCtrlAutoExpand::OnDragOver;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    CKezDropTarget* Clone() const override { return new CVAddOnsInfoViewDropTargetTcInfo(*this); }

    // Column 1 alone: a group; 1 and 2: a template; 1 and 3: an entry; anything else none.
    static std::uint32_t GetDraggedObjectKind(const CRow& row);
    // The tree's view: the tree control's parent.
    static CVAddOnsViewInfo* GetView(CWnd* tree);
    // Takes the drop highlight and the insert mark away.
    static void ClearDropFeedback(CTreeCtrl& tree);

private:
    struct SHovered
    {
        HTREEITEM item = nullptr;
        std::uint32_t kind = 0;
        const CVQZTemplate* templ = nullptr;
        const CVQZTemplateGroup* group = nullptr;
    };

    // The one dragged row of the view's server; null when the drag is not acceptable.
    const CRowAddOnTemplate* DraggedRow(CVAddOnsViewInfo& view, COleDataObject* dataObject);
    DROPEFFECT Refuse(CTreeCtrl& tree);
    static DROPEFFECT MarkAfter(CTreeCtrl& tree, HTREEITEM item, bool after = true);
    static DROPEFFECT HighlightOnly(CTreeCtrl& tree, HTREEITEM item);
    DROPEFFECT DragOverGroup(CTreeCtrl& tree, CVAddOnsViewInfo& view, const SHovered& hovered,
                             const CRowAddOnTemplate& row, CPoint point);
    DROPEFFECT DragOverTemplate(CTreeCtrl& tree, CVAddOnsViewInfo& view, const SHovered& hovered,
                                const CRowAddOnTemplate& row, CPoint point);
    DROPEFFECT DragOverEntry(CTreeCtrl& tree, CVAddOnsViewInfo& view, const SHovered& hovered,
                             const CRowAddOnTemplate& row);
    static DROPEFFECT DropTemplate(CTreeCtrl& tree, CVAddOnsViewInfo& view, const SHovered& target,
                                   HTREEITEM draggedItem, const CVQZTemplate& dragged, CPoint point);
    static DROPEFFECT DropGroup(CTreeCtrl& tree, CVAddOnsViewInfo& view, const SHovered& target, HTREEITEM draggedItem,
                                const CVQZTemplateGroup& dragged, CPoint point);
};
