#include "base/serverdata/VMessageReceiverWin.h"

const UINT IVMessageReceiverWin::m_stcuiMessageIdMessageReceived =
    IVReceiverWin::RegisterRecordMessage(L"IVMessageReceiverWin::m_stcuiMessageIdMessageReceived");

void IVMessageReceiverWin::OnMessageReceived(const std::uint16_t& serverId, const SPara& item)
{
    auto* record = new SMessageMessageReceived;
    record->serverId = serverId;
    record->para = item;
    PostRecord(m_stcuiMessageIdMessageReceived, record);
}
