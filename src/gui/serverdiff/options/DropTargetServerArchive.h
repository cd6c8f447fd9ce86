#pragma once

// The drop target of the options pane's two side combos: an archive dragged from the
// archives window becomes that side of the comparison. Only the first dropped archive is
// taken; a drop always answers the effect none, so the source keeps its archives.

#include "gui/controls/DragAndDropOptimize.h"

class CVDropTargetServerArchive : public NVDragAndDropOptimize::CKezDropTargetCachedKezFilesAndKezArchives
{
public:
    CVDropTargetServerArchive() = default;
    CVDropTargetServerArchive(const CVDropTargetServerArchive& other) = default;
    ~CVDropTargetServerArchive() override;

    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    CKezDropTarget* Clone() const override;

private:
    // Archives are dragged, and the target window has a parent.
    bool Accepts(CWnd* wnd, COleDataObject* dataObject) const;
};
