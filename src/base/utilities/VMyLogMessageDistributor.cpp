/*
 * Sends log message objects to a window under a registered message, handing over ownership only
 * when the send succeeds.
 */
#include "base/utilities/VMyLogMessageDistributor.h"

#include "base/platform/win/Messages.h"
#include "base/utilities/LogMessageBase.h"

namespace {

constexpr int kAttempts = 3;
constexpr DWORD kPauseMs = 1000;

} // namespace

const UINT CVMyLogMessageDistributor::m_stcuiLogMessage = kez::win::RegisterWindowMessageOwned<CVLogMessageBase>(
    L"CVMyLogMessageDistributor::m_stcuiLogMessage", kez::win::EParamOwner::WParam);

bool CVMyLogMessageDistributor::Distribute(CVLogMessageBase* message)
{
    if (message == nullptr)
        return false;
    if (kez::win::SendNotifyMessageRetrying(m_hWnd, m_stcuiLogMessage, reinterpret_cast<WPARAM>(message), 0, kAttempts,
                                            kPauseMs))
        return true;
    // Undelivered, the object still belongs to this method; callers must not use the message again
    // after either result.
    delete message;
    return false;
}
