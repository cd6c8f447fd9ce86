#include "serverdata/VUpdateInDBEngineReceiverWin.h"

#define KEZ_MESSAGE_ID(member)                                                                                         \
    const UINT IVUpdateInDBEngineReceiverWin::member =                                                                 \
        IVReceiverWin::RegisterRecordMessage(L"IVUpdateInDBEngineReceiverWin::" #member)

KEZ_MESSAGE_ID(m_stcuiMessageIdRowNew);
KEZ_MESSAGE_ID(m_stcuiMessageIdRowUpdate);
KEZ_MESSAGE_ID(m_stcuiMessageIdRowDelete);
KEZ_MESSAGE_ID(m_stcuiMessageIdTableUnLock);
KEZ_MESSAGE_ID(m_stcuiMessageIdTableNew);
KEZ_MESSAGE_ID(m_stcuiMessageIdTableUpdate);
KEZ_MESSAGE_ID(m_stcuiMessageIdTableDelete);
KEZ_MESSAGE_ID(m_stcuiMessageIdColumnNew);
KEZ_MESSAGE_ID(m_stcuiMessageIdColumnUpdate);
KEZ_MESSAGE_ID(m_stcuiMessageIdColumnDelete);
KEZ_MESSAGE_ID(m_stcuiNewMessageId);

#undef KEZ_MESSAGE_ID

void IVUpdateInDBEngineReceiverWin::OnRowNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                             const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    auto* record = new SMessageRowNew;
    record->serverId = serverId;
    record->para = item;
    record->row = row;
    record->resultInfo = resultInfo;
    PostRecord(m_stcuiMessageIdRowNew, record);
}

void IVUpdateInDBEngineReceiverWin::OnRowUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                const CVDBField& field, const CVDBColumnInfo& columnInfo)
{
    auto* record = new SMessageRowUpdate;
    record->serverId = serverId;
    record->para = item;
    record->field = field;
    record->columnInfo = columnInfo;
    PostRecord(m_stcuiMessageIdRowUpdate, record);
}

void IVUpdateInDBEngineReceiverWin::OnRowDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    auto* record = new SMessageBase2;
    record->serverId = serverId;
    record->para = item;
    PostRecord(m_stcuiMessageIdRowDelete, record);
}

void IVUpdateInDBEngineReceiverWin::OnTableUnLock(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                  const std::uint16_t& lockedBy)
{
    auto* record = new SMessageTableUnLock;
    record->serverId = serverId;
    record->table = item.first;
    record->lockedBy = lockedBy;
    PostRecord(m_stcuiMessageIdTableUnLock, record);
}

void IVUpdateInDBEngineReceiverWin::OnTableNew(const std::uint16_t& serverId, const CVDBTableDesc& table,
                                               const std::wstring& comment)
{
    auto* record = new SMessageTableNew;
    record->serverId = serverId;
    record->table = table;
    record->comment = comment;
    PostRecord(m_stcuiMessageIdTableNew, record);
}

void IVUpdateInDBEngineReceiverWin::OnTableUpdate(const std::uint16_t& serverId, const CVDBTableDesc& table,
                                                  const std::wstring& comment)
{
    auto* record = new SMessageTableUpdate;
    record->serverId = serverId;
    record->table = table;
    record->comment = comment;
    PostRecord(m_stcuiMessageIdTableUpdate, record);
}

void IVUpdateInDBEngineReceiverWin::OnTableDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    auto* record = new SMessageTableDelete;
    record->serverId = serverId;
    record->table = item.first;
    PostRecord(m_stcuiMessageIdTableDelete, record);
}

void IVUpdateInDBEngineReceiverWin::OnColumnNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                const CVDBColumnDesc& column, const std::wstring& comment)
{
    auto* record = new SMessageColumnNew;
    record->serverId = serverId;
    record->table = item.first;
    record->column = column;
    record->comment = comment;
    PostRecord(m_stcuiMessageIdColumnNew, record);
}

void IVUpdateInDBEngineReceiverWin::OnColumnUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                   const CVDBColumnDesc& column, const std::wstring& comment)
{
    auto* record = new SMessageColumnUpdate;
    record->serverId = serverId;
    record->table = item.first;
    record->column = column;
    record->comment = comment;
    PostRecord(m_stcuiMessageIdColumnUpdate, record);
}

void IVUpdateInDBEngineReceiverWin::OnColumnDelete(const std::uint16_t& serverId, const CUUID& table,
                                                   const CUUID& column)
{
    auto* record = new SMessageColumnDelete;
    record->serverId = serverId;
    record->table = table;
    record->column = column;
    PostRecord(m_stcuiMessageIdColumnDelete, record);
}

void IVUpdateInDBEngineReceiverWin::OnFileFolderNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                    const CRowFiles& row)
{
    auto* record = new SNewMessageFileFolderChanged(row);
    record->serverId = serverId;
    record->para = item;
    record->event = SNewMessageBase::eNew;
    PostRecord(m_stcuiNewMessageId, record);
}

void IVUpdateInDBEngineReceiverWin::OnFileFolderChanged(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                        const CRowFiles& row)
{
    auto* record = new SNewMessageFileFolderChanged(row);
    record->serverId = serverId;
    record->para = item;
    record->event = SNewMessageBase::eChanged;
    PostRecord(m_stcuiNewMessageId, record);
}

void IVUpdateInDBEngineReceiverWin::OnFileFolderRemoved(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    auto* record = new SNewMessageBase;
    record->serverId = serverId;
    record->para = item;
    record->event = SNewMessageBase::eRemoved;
    PostRecord(m_stcuiNewMessageId, record);
}
