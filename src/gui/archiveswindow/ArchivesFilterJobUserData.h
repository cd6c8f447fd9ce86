#pragma once

#include "base/abstractdata/VJobUserData.h"
#include "gui/platform/ui/TreeViewDefs.h"

// What a content job of the archive tree carries back: the tree item it lists and whether
// it fills only the tree. Deleted with the job's finished message.
class CVJobArchiveGetContentUserData : public CVJobUserData
{
public:
    CVJobArchiveGetContentUserData(HTREEITEM item, bool childrenOnly)
        : CVJobUserData(true), m_hItem(item), m_bChildrenOnly(childrenOnly)
    {
    }

    HTREEITEM m_hItem;
    bool m_bChildrenOnly;
};
