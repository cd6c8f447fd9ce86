/*
 * Carries announcements over to the window by copying the arguments of each handler into a heap
 * record and posting it to the owner. The copies are needed because the references and the parent
 * pointer may be gone when the window reads the message.
 */
#include "base/serverdata/VQZServerDataAddOnTemplateGroupsUpdateReceiverWin.h"

#include <new>

using CGroupsWin = CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin;

// One message id serves all five kinds, so the window must look at m_uiKind.
const UINT CGroupsWin::m_stcuiMessageId =
    IVReceiverWin::RegisterRecordMessage(L"CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin::m_stcuiMessageId");

void CGroupsWin::OnNameChanged(const std::uint16_t& serverId, const CKey& key, const std::string& name)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageNameChanged(serverId, key, name));
}

void CGroupsWin::OnSortIDChanged(const std::uint16_t& serverId, const CKey& key, const std::int32_t& sortId)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageSortIDChanged(serverId, key, sortId));
}

void CGroupsWin::OnParentIDChanged(const std::uint16_t& serverId, const CKey& key, const CUUID* parent)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageParentIDChanged(serverId, key, parent));
}

void CGroupsWin::OnDeleted(const std::uint16_t& serverId, const CKey& key)
{
    // The key says all about a deletion, so the plain key record is enough.
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageBasePK(eDeleted, serverId, key));
}

void CGroupsWin::OnAdded(const std::uint16_t& serverId, const CRowSysAddOnTemplateGroup& row)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageAdded(serverId, row));
}
