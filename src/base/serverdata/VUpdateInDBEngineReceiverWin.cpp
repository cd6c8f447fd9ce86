#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"

#include <type_traits>
#include <utility>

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

namespace {

using SUpdateInDBEngine = CKezDbI::SUpdateInDBEngine;

// A record of the message's kind for the server; para, when given, is the change item.
template <class TRecord, class... TArgs> TRecord* NewRecord(const std::uint16_t& serverId, TArgs&&... args)
{
    auto* record = new TRecord(std::forward<TArgs>(args)...);
    record->serverId = serverId;
    return record;
}

template <class TRecord> TRecord* NewItemRecord(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    auto* record = NewRecord<TRecord>(serverId);
    record->para = item;
    return record;
}

template <class TRecord>
TRecord* NewTableRecord(const std::uint16_t& serverId, const CVDBTableDesc& table, const std::wstring& comment)
{
    auto* record = NewRecord<TRecord>(serverId);
    record->table = table;
    record->comment = comment;
    return record;
}

template <class TRecord>
TRecord* NewColumnRecord(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBColumnDesc& column,
                         const std::wstring& comment)
{
    auto* record = NewRecord<TRecord>(serverId);
    record->table = item.first;
    record->column = column;
    record->comment = comment;
    return record;
}

template <class TRecord>
TRecord* NewFileFolderRecord(const std::uint16_t& serverId, const SUpdateInDBEngine& item, std::uint32_t event,
                             const CRowFiles* row)
{
    TRecord* record = nullptr;
    if constexpr (std::is_constructible_v<TRecord, const CRowFiles&>)
        record = NewRecord<TRecord>(serverId, *row);
    else
        record = NewRecord<TRecord>(serverId);
    record->para = item;
    record->event = event;
    return record;
}

} // namespace

void IVUpdateInDBEngineReceiverWin::OnRowNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                             const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    auto* record = NewItemRecord<SMessageRowNew>(serverId, item);
    record->row = row;
    record->resultInfo = resultInfo;
    PostRecord(m_stcuiMessageIdRowNew, record);
}

void IVUpdateInDBEngineReceiverWin::OnRowUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                const CVDBField& field, const CVDBColumnInfo& columnInfo)
{
    auto* record = NewItemRecord<SMessageRowUpdate>(serverId, item);
    record->field = field;
    record->columnInfo = columnInfo;
    PostRecord(m_stcuiMessageIdRowUpdate, record);
}

void IVUpdateInDBEngineReceiverWin::OnRowDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    PostRecord(m_stcuiMessageIdRowDelete, NewItemRecord<SMessageBase2>(serverId, item));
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
    PostRecord(m_stcuiMessageIdTableNew, NewTableRecord<SMessageTableNew>(serverId, table, comment));
}

void IVUpdateInDBEngineReceiverWin::OnTableUpdate(const std::uint16_t& serverId, const CVDBTableDesc& table,
                                                  const std::wstring& comment)
{
    PostRecord(m_stcuiMessageIdTableUpdate, NewTableRecord<SMessageTableUpdate>(serverId, table, comment));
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
    PostRecord(m_stcuiMessageIdColumnNew, NewColumnRecord<SMessageColumnNew>(serverId, item, column, comment));
}

void IVUpdateInDBEngineReceiverWin::OnColumnUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                   const CVDBColumnDesc& column, const std::wstring& comment)
{
    PostRecord(m_stcuiMessageIdColumnUpdate, NewColumnRecord<SMessageColumnUpdate>(serverId, item, column, comment));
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
    PostRecord(m_stcuiNewMessageId,
               NewFileFolderRecord<SNewMessageFileFolderChanged>(serverId, item, SNewMessageBase::eNew, &row));
}

void IVUpdateInDBEngineReceiverWin::OnFileFolderChanged(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                        const CRowFiles& row)
{
    PostRecord(m_stcuiNewMessageId,
               NewFileFolderRecord<SNewMessageFileFolderChanged>(serverId, item, SNewMessageBase::eChanged, &row));
}

void IVUpdateInDBEngineReceiverWin::OnFileFolderRemoved(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    PostRecord(m_stcuiNewMessageId,
               NewFileFolderRecord<SNewMessageBase>(serverId, item, SNewMessageBase::eRemoved, nullptr));
}
