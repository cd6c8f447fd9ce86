#pragma once

// The folder trees of the search forms: the row behind a tree item, the order of an item's
// children, and the server a row names.

#include "base/abstractdata/RowFiles.h"
#include "base/servers/KezDbServers.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <cstdint>

namespace kez::search {

inline bool IsRealServer(std::uint16_t serverId)
{
    return serverId != 0 && serverId != CRowFiles::kNoServer;
}

// The connected server of that id; null for none.
inline CKezDbServer* FindServer(std::uint16_t serverId)
{
    return IsRealServer(serverId) ? CKezDbServers::Instance()->GetServer(serverId) : nullptr;
}

// The row an item of a folder tree holds; null for the root.
inline CRowFiles* ItemRow(const CTreeCtrl& tree, HTREEITEM item)
{
    if (!item || item == TVI_ROOT)
        return nullptr;
    return reinterpret_cast<CRowFiles*>(tree.GetItemData(item));
}

inline void SortChildrenByName(CTreeCtrl& tree, HTREEITEM parent)
{
    TVSORTCB sort;
    sort.hParent = parent;
    sort.lpfnCompare = &CVExploreViewServersAndFolders::CompareFolderRowsByName;
    tree.SortChildrenCB(&sort);
}

} // namespace kez::search
