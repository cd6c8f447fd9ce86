#pragma once

#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/EditTyped.h"
#include "gui/controls/KezDragDrop.h"

// A UUID edit onto which a file object can be dropped: the first dropped file's UUID
// replaces the text.
class CEditUUIDDropable : public CEditUUID, public ClipboardUtility::CKezDropable
{
public:
    CEditUUIDDropable() = default;
    ~CEditUUIDDropable() override;

    NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly& GetEmbeddedDropTarget() { return m_dropTarget; }
    bool IsDropTargetRegistered() const { return m_registered; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void AttachToWindow() override;

private:
    NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly m_dropTarget;
    bool m_registered = false;
};
