/*
 * Moves a server's root, with its subtree, next to another root. The move gives the items new
 * handles, so whatever refers to the old ones is first saved as server id and UUID or dropped,
 * then the subtree is filed again and context item and selection are looked up anew. That lookup
 * has to come after the filing.
 */
#include "gui/explore/tree/ExploreViewServersAndFolders.h"

#include <vector>

bool CVExploreViewServersAndFolders::MoveServerRoot(std::uint16_t serverId, HTREEITEM targetRoot)
{
    CVTreeCtrlEx& tree = m_TcServersAndFolders;
    const CRowFiles* targetRow = GetItemRow(targetRoot);
    // The target must itself be a root: a row with a null UUID and no parent.
    if (!targetRow || !targetRow->GetUUID().IsNull() || tree.GetParentItem(targetRoot))
        return false;
    HTREEITEM sourceRoot = nullptr;
    for (HTREEITEM item = tree.GetRootItem(); item && !sourceRoot; item = tree.GetNextSiblingItem(item)) {
        const CRowFiles* row = GetItemRow(item);
        if (row && row->GetServerIndex() == serverId && row->GetUUID().IsNull())
            sourceRoot = item;
    }
    if (!sourceRoot || sourceRoot == targetRoot)
        return false;

    tree.SetRedraw(FALSE);
    SetMovingItems(true);
    RECT sourceRect{};
    RECT targetRect{};
    tree.GetItemRect(sourceRoot, &sourceRect, TRUE);
    // With roots A, B, C, dropping C on B inserts after A and gives A, C, B; dropping A on B
    // inserts after B and gives B, A, C.
    tree.GetItemRect(targetRoot, &targetRect, TRUE);
    // Below the target: before it (after its predecessor, or first); else after it.
    const HTREEITEM insertAfter = sourceRect.top > targetRect.top ? tree.GetPrevSiblingItem(targetRoot) : targetRoot;
    {
        std::lock_guard<std::mutex> guard(m_indexLock);
        m_mapIndex.erase(serverId);
    }
    tree.SelectDropTarget(nullptr);
    tree.SetInsertMark(nullptr);
    tree.SetItemState(targetRoot, 0, TVIS_DROPHILITED);

    std::uint16_t selectedServer = 0;
    CUUID selectedUuid;
    if (const CRowFiles* selected = GetItemRow(tree.GetSelectedItem())) {
        selectedServer = selected->GetServerIndex();
        selectedUuid = selected->GetUUID();
    }
    const CRowFiles* context = GetItemRow(m_hContextItem);
    // A context item of another server keeps its handle and is left alone.
    const bool contextMoves = context && context->GetServerIndex() == serverId;
    const CUUID contextUuid = contextMoves ? context->GetUUID() : CUUID();
    tree.SelectItem(nullptr);

    const HTREEITEM moved = CVTreeCtrlEx::MoveItem(tree, sourceRoot, insertAfter);
    // The items of the subtree are new; a failed move leaves the old ones, filed again.
    const HTREEITEM root = moved ? moved : sourceRoot;
    // The list grows while it is walked, parents before children; the index stays valid when
    // push_back reallocates, where an iterator would not.
    std::vector<HTREEITEM> items{root};
    for (std::size_t i = 0; i < items.size(); ++i) {
        HTREEITEM item = items[i];
        if (const CRowFiles* row = GetItemRow(item))
            FileItem(serverId, item == root ? CUUID() : row->GetUUID(), item);
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            items.push_back(child);
    }
    if (contextMoves)
        m_hContextItem = GetItemOfServerAndUUID(serverId, contextUuid);
    // Server id 0 means that no row was selected before the move.
    if (selectedServer != 0)
        if (HTREEITEM again = GetItemOfServerAndUUID(selectedServer, selectedUuid))
            tree.SelectItem(again);

    tree.SetRedraw(TRUE);
    tree.Invalidate(TRUE);
    SetMovingItems(false);
    return moved != nullptr;
}
