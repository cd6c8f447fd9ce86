/*
 * Finds the handler for a message or command in static tables. Each class has a table ended by an
 * End entry and a function giving its base class's table, so a search runs from the most derived
 * class upwards and stops at the first match. This class's own table is empty and has no base,
 * which ends the chain.
 */
#include "gui/platform/ui/CmdTarget.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/WaitCursor.h"

using kez::ui::EMapEntryKind;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{EMapEntryKind::End, 0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const
{
    // The virtual GetMessageMap gives the starting table of the object's real class.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->kind != EMapEntryKind::End; ++entry) {
            if (entry->kind == EMapEntryKind::Message && entry->nMessage == message)
                return entry;
            // An id not registered yet is 0 and matches nothing.
            if (entry->kind == EMapEntryKind::Registered && *entry->pRegisteredId != 0 &&
                *entry->pRegisteredId == message)
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const bool update = nCode == CN_UPDATE_COMMAND_UI;
    const EMapEntryKind wanted = update ? EMapEntryKind::UpdateCommandUI : EMapEntryKind::Command;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->kind != EMapEntryKind::End; ++entry) {
            // An entry covers the ids from nID to nLastID, both included: a range of 100 to 105
            // takes 105 and not 106.
            if (entry->kind != wanted || nID < entry->nID || nID > entry->nLastID)
                continue;
            // Update requests skip this test, as their entry kind already tells them apart.
            if (!update && entry->nCode != static_cast<UINT>(nCode))
                continue;
            // A query stops here, before a handler runs or pExtra is read.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = entry;
                return TRUE;
            }
            if (update) {
                auto* cmdUI = static_cast<CCmdUI*>(pExtra);
                // Cleared first so that only this handler's ContinueRouting counts. FALSE then
                // tells the caller to try the next target; base class tables are not searched
                // further.
                cmdUI->m_bContinueRouting = FALSE;
                entry->thunk(this, nID, reinterpret_cast<LPARAM>(cmdUI));
                return cmdUI->m_bContinueRouting ? FALSE : TRUE;
            }
            entry->thunk(this, nID, 0);
            return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    CWaitCursor::BeginWait();
}

void CCmdTarget::EndWaitCursor()
{
    CWaitCursor::EndWait();
}

void CCmdTarget::RestoreWaitCursor()
{
    CWaitCursor::RestoreWait();
}
