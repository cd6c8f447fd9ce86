/*
 * Turns user and group change notices into window messages. Each handler copies the server id and
 * the row or key into a new record, picks the message id of its own class and hands both to
 * PostRecord. Changes that leave a full row travel in a row record, deletions and logouts in a key
 * record, so the id also tells which type of record comes with the message. The ids are filled in
 * during static initialisation, before any handler can use them in normal running.
 */
#include "base/serverdata/VUsersEtcChangedReceiverWin.h"

// The empty wide literal makes the joined text wide, as in
// L"IVUserChangedReceiverWin::m_stcuiMessageIdAdded". Renaming a class or member therefore changes
// the text that is registered.
#define KEZ_MESSAGE_ID(cls, member) const UINT cls::member = IVReceiverWin::RegisterRecordMessage(L"" #cls "::" #member)

KEZ_MESSAGE_ID(IVUserChangedReceiverWin, m_stcuiMessageIdAdded);
KEZ_MESSAGE_ID(IVUserChangedReceiverWin, m_stcuiMessageIdModified);
KEZ_MESSAGE_ID(IVUserChangedReceiverWin, m_stcuiMessageIdDeleted);
KEZ_MESSAGE_ID(IVUserChangedReceiverWin, m_stcuiMessageIdLoggedIn);
KEZ_MESSAGE_ID(IVUserChangedReceiverWin, m_stcuiMessageIdLoggedOut);
KEZ_MESSAGE_ID(IVGroupChangedReceiverWin, m_stcuiMessageIdAdded);
KEZ_MESSAGE_ID(IVGroupChangedReceiverWin, m_stcuiMessageIdModified);
KEZ_MESSAGE_ID(IVGroupChangedReceiverWin, m_stcuiMessageIdDeleted);
KEZ_MESSAGE_ID(IVKeywChangedReceiverWin, m_stcuiMessageIdAdded);
KEZ_MESSAGE_ID(IVKeywChangedReceiverWin, m_stcuiMessageIdModified);
KEZ_MESSAGE_ID(IVKeywChangedReceiverWin, m_stcuiMessageIdDeleted);
KEZ_MESSAGE_ID(IVTypeChangedReceiverWin, m_stcuiMessageIdAdded);
KEZ_MESSAGE_ID(IVTypeChangedReceiverWin, m_stcuiMessageIdModified);
KEZ_MESSAGE_ID(IVTypeChangedReceiverWin, m_stcuiMessageIdDeleted);

#undef KEZ_MESSAGE_ID

namespace {

// Needs a record that can be built without arguments, since the row is assigned afterwards. The
// caller receives a raw pointer to a new record.
template <class TRecord, class TRow> TRecord* MakeRowRecord(const std::uint16_t& serverId, const TRow& row)
{
    auto* record = new TRecord;
    record->serverId = serverId;
    record->row = row;
    return record;
}

// The key goes through the constructor because the key records have no default one.
template <class TRecord, class TKey> TRecord* MakeKeyRecord(const std::uint16_t& serverId, const TKey& key)
{
    auto* record = new TRecord(key);
    record->serverId = serverId;
    return record;
}

} // namespace

void IVUserChangedReceiverWin::OnAdded(const std::uint16_t& serverId, const CRowDbUser& row)
{
    PostRecord(m_stcuiMessageIdAdded, MakeRowRecord<SMessageUser>(serverId, row));
}

void IVUserChangedReceiverWin::OnModified(const std::uint16_t& serverId, const CRowDbUser& row)
{
    PostRecord(m_stcuiMessageIdModified, MakeRowRecord<SMessageUser>(serverId, row));
}

void IVUserChangedReceiverWin::OnDeleted(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key)
{
    PostRecord(m_stcuiMessageIdDeleted, MakeKeyRecord<SMessageUserPK>(serverId, key));
}

void IVUserChangedReceiverWin::OnLoggedIn(const std::uint16_t& serverId, const CRowDbUser& row)
{
    PostRecord(m_stcuiMessageIdLoggedIn, MakeRowRecord<SMessageUser>(serverId, row));
}

// Unlike a login, a logout brings only the key, so its message carries SMessageUserPK.
void IVUserChangedReceiverWin::OnLoggedOut(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key)
{
    PostRecord(m_stcuiMessageIdLoggedOut, MakeKeyRecord<SMessageUserPK>(serverId, key));
}

void IVGroupChangedReceiverWin::OnAdded(const std::uint16_t& serverId, const CRowDbGroup& row)
{
    PostRecord(m_stcuiMessageIdAdded, MakeRowRecord<SMessageGroup>(serverId, row));
}

void IVGroupChangedReceiverWin::OnModified(const std::uint16_t& serverId, const CRowDbGroup& row)
{
    PostRecord(m_stcuiMessageIdModified, MakeRowRecord<SMessageGroup>(serverId, row));
}

void IVGroupChangedReceiverWin::OnDeleted(const std::uint16_t& serverId, const CVRowDbGroupPrimaryKey& key)
{
    PostRecord(m_stcuiMessageIdDeleted, MakeKeyRecord<SMessageGroupPK>(serverId, key));
}
