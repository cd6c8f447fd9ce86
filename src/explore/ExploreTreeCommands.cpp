// The servers-and-folders tree's commands: the context menu, the keys, label editing,
// delete, paste and the right-drop menu's commands.

#include "abstractdata/FilePathParts.h"
#include "abstractdata/RowExternalFile.h"
#include "controls/ClipboardObjects.h"
#include "controls/LabelEdit.h"
#include "explore/ExploreOperations.h"
#include "explore/ExploreViewServersAndFolders.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "platform/win/MessageBox.h"

#include <memory>

namespace {

using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

constexpr UINT ID_RDRAG_LINK = 32930;
constexpr UINT ID_RDRAG_CANCEL = 32934;

// Ids 1 to 254 pass; 0 and everything from 255 up fail, and a right drop on such a target is
// dropped without an import.
bool IsLoggedInServerId(std::uint16_t id)
{
    return id >= 1 && id <= 254;
}

std::wstring FullPathOf(const CRowExternalFile& row)
{
    // The row stores folder, name and extension apart; SFilePathParts does the joining, so no
    // separator is handled here.
    SFilePathParts parts;
    parts.m_Folder = row.GetDirectory();
    parts.m_Name = row.GetFileName();
    parts.m_Extension = row.GetExtension();
    return parts.GetFullPath();
}

} // namespace

// ---- Right drops ----

void CVExploreViewServersAndFolders::SetRightDragData(HTREEITEM target, const std::vector<CRowExternalFile*>& rows)
{
    // Releases what an earlier drag left, because the target and the rows are owned raw pointers
    // that would leak if overwritten. If the new target has no row, the drag data stays empty and
    // later menu commands do nothing.
    ClearRightDragData();
    const CRowFiles* targetRow = GetItemRow(target);
    if (!targetRow)
        return;
    // Target and rows are copied, since the menu command arrives later, when the tree item or the
    // caller's rows may be gone. ClearRightDragData deletes the copies.
    m_pRightDragTarget = new CRowFiles(*targetRow);
    for (const CRowExternalFile* row : rows)
        if (row)
            m_vecRightDragRows.push_back(new CRowExternalFile(*row));
}

void CVExploreViewServersAndFolders::ClearRightDragData()
{
    // Read before the rows are deleted: after clear() the vector is empty in both cases and could
    // no longer tell whether the drag had rows.
    const bool hadRows = !m_vecRightDragRows.empty();
    for (CRowExternalFile* row : m_vecRightDragRows)
        delete row;
    m_vecRightDragRows.clear();
    delete m_pRightDragTarget;
    m_pRightDragTarget = nullptr;
    // Without rows of its own the right drag left its object on the clipboard.
    if (!hadRows)
        ClipboardUtility::EmptyClipboard();
}

void CVExploreViewServersAndFolders::OnPopupTcServersAndFoldersRightDrag(UINT commandId)
{
    // A null target means that no right drag is waiting for a command.
    if (!m_pRightDragTarget)
        return;
    if (commandId == ID_RDRAG_CANCEL || !IsLoggedInServerId(m_pRightDragTarget->GetServerIndex())) {
        ClearRightDragData();
        return;
    }
    // Only the link command with rows starts an import. Any other command falls through to the
    // final clearing.
    if (commandId == ID_RDRAG_LINK && !m_vecRightDragRows.empty()) {
        // The target goes first, so that nothing started from here sees it again.
        const std::unique_ptr<CRowFiles> target(m_pRightDragTarget);
        m_pRightDragTarget = nullptr;
        SExploreOperationRequest request;
        request.operation = EExploreOperation::eImportExternalFiles;
        // Source and target server are the same, as the files come from outside and only the drop
        // target names a server.
        request.serverId = target->GetServerIndex();
        request.targetServerId = target->GetServerIndex();
        request.targetFolder = target->GetUUID();
        request.parent = AfxGetMainWnd();
        // rows and files run in parallel: entry i of files is the path of entry i of rows. The
        // request only borrows the row pointers; m_vecRightDragRows still owns them, so they must
        // not be cleared before OpenOrReport has returned.
        for (CRowExternalFile* row : m_vecRightDragRows) {
            request.rows.push_back(row);
            request.files.push_back(FullPathOf(*row));
        }
        kez::explore::OpenOrReport(request);
    }
    // After an import the target is already null and only the rows are deleted; as there were
    // rows, the clipboard is left alone.
    ClearRightDragData();
}

// ---- Context menu, commands, keys and label editing ----

void CVExploreViewServersAndFolders::OnBeginlabeleditTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 1;
}

void CVExploreViewServersAndFolders::OnEndlabeleditTcServersFolders(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

LRESULT CVExploreViewServersAndFolders::OnEditLabel(WPARAM, LPARAM)
{
    return 0;
}

bool CVExploreViewServersAndFolders::BuildPopupMenu(CMenu&)
{
    return false;
}

void CVExploreViewServersAndFolders::ShowPopupMenu(POINT) {}

void CVExploreViewServersAndFolders::OnPopupTcServersAndFolders(UINT) {}

void CVExploreViewServersAndFolders::OnPopupDelete(UINT) {}

void CVExploreViewServersAndFolders::PasteOnItem(HTREEITEM) {}

BOOL CVExploreViewServersAndFolders::PreTranslateMessage(MSG* pMsg)
{
    return CVViewWithNoScrollbarsWithMasterFrameBase::PreTranslateMessage(pMsg);
}

void CVExploreViewServersAndFolders::OnUpdateTreeCommand(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    // A menu item keeps the state the menu was built with.
    if (pCmdUI->m_pMenu) {
        // GetMenuState returns 0xFFFFFFFF for a position that does not exist. That value is tested
        // by itself, and such an item is disabled like a grayed one.
        const UINT state = pCmdUI->m_pMenu->GetMenuState(pCmdUI->m_nIndex, MF_BYPOSITION);
        pCmdUI->Enable(state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) == 0);
        return;
    }
    // Without a menu there is no built state to keep, so the command is disabled.
    pCmdUI->Enable(FALSE);
}
