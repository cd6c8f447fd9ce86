#pragma once

// The folder trees of the search forms: the row behind a tree item, the order of an item's
// children, and the server a row names.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServers.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <cstdint>
#include <memory>
#include <string>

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

// Appends the row of a folder or project record below parent, with folderImage or
// otherImage (and the image after it when selected); the item then owns the row. Null when
// the tree refused the item.
inline HTREEITEM InsertFolderRecordItem(CTreeCtrl& tree, HTREEITEM parent, std::uint16_t serverId, const VDBFD& record,
                                        int folderImage, int otherImage)
{
    auto row = std::make_unique<CRowFiles>(serverId, record.uuid, kez::win::Utf8ToWide(record.name), record.type,
                                           record.size, false);
    const int image = record.type == CRowFiles::kTypeFolder ? folderImage : otherImage;
    std::wstring text = row->GetName().GetText();
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = text.data();
    insert.item.iImage = image;
    insert.item.iSelectedImage = image + 1;
    insert.item.cChildren = record.size != 0 ? 1 : 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(row.get());
    HTREEITEM item = tree.InsertItem(&insert);
    if (item)
        row.release();
    return item;
}

} // namespace kez::search
