/*
 * Turns each handler call into one heap record and hands it to PostRecord under a single message
 * number. Everything the handler was given is copied into the record, so the record stays usable
 * after the caller's references are gone. Because the message is the same for all handlers, the
 * kind inside the record tells the window what happened, and it is the only difference where
 * several handlers share a record type.
 */
#include "base/serverdata/VQZServerDataAddOnTemplatesUpdateReceiverWin.h"

#include <new>

using CTemplatesWin = CVQZServerDataAddOnTemplatesUpdateReceiverWin;

// Set during static initialisation, not at compile time, so it cannot serve as a case label; a
// window procedure has to compare against it with an if.
const UINT CTemplatesWin::m_stcuiMessageId =
    IVReceiverWin::RegisterRecordMessage(L"CVQZServerDataAddOnTemplatesUpdateReceiverWin::m_stcuiMessageId");

void CTemplatesWin::OnNameChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                  const std::string& name)
{
    // The nothrow form yields null instead of throwing when the record's own storage cannot be
    // had; the constructor is then skipped and PostRecord receives the null.
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageStringChanged(eNameChanged, serverId, stage, key, name));
}

void CTemplatesWin::OnSortIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                    const std::int32_t& sortId)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageSortIDChanged(serverId, stage, key, sortId));
}

void CTemplatesWin::OnStageIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                     const std::int16_t& stageId)
{
    // Stage, type and modifying user share one record type with a 16-bit value, so passing the
    // wrong kind here would compile and mislead the window.
    PostRecord(m_stcuiMessageId,
               new (std::nothrow) SMessageShortChanged(eStageIDChanged, serverId, stage, key, stageId));
}

void CTemplatesWin::OnTypeIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                    const std::int16_t& typeId)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageShortChanged(eTypeIDChanged, serverId, stage, key, typeId));
}

void CTemplatesWin::OnModifiedByChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                        const std::int16_t& userId)
{
    PostRecord(m_stcuiMessageId,
               new (std::nothrow) SMessageShortChanged(eModifiedByChanged, serverId, stage, key, userId));
}

void CTemplatesWin::OnModifiedAtChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                        const CTimeVQZA& time)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageModifiedAtChanged(serverId, stage, key, time));
}

void CTemplatesWin::OnDataChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                  const std::string& xml)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageStringChanged(eDataChanged, serverId, stage, key, xml));
}

void CTemplatesWin::OnGroupIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                     const CUUID* group)
{
    // A null group is passed on as it is; the record's constructor tests it before copying.
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageGroupIDChanged(serverId, stage, key, group));
}

void CTemplatesWin::OnAdvancedInfoChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                          const std::string* text)
{
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageAdvancedInfoChanged(serverId, stage, key, text));
}

void CTemplatesWin::OnDeleted(const std::uint16_t& serverId, const Stage& stage, const CKey& key)
{
    // A deletion has nothing to add to the key, so the plain key record is used.
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageBasePK(eDeleted, serverId, stage, key));
}

void CTemplatesWin::OnAdded(const std::uint16_t& serverId, const Stage& stage, const CRowSysAddOnTemplate& row)
{
    // Copies the complete row into the record, as there is no key from which the window could look
    // it up.
    PostRecord(m_stcuiMessageId, new (std::nothrow) SMessageAdded(serverId, stage, row));
}
