/*
 * Hands a heap-allocated log message to a window through a registered window message, and deletes
 * the message itself when no attempt gets it queued.
 */
#include "utilities/VMyLogMessageDistributor.h"

#include "platform/win/Kernel.h"
#include "platform/win/Messages.h"
#include "utilities/LogMessageBase.h"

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
    const bool otherThread = GetWindowThreadProcessId(m_hWnd, nullptr) != GetCurrentThreadId();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (SendNotifyMessageW(m_hWnd, m_stcuiLogMessage, reinterpret_cast<WPARAM>(message), 0))
            return true;
        // Waiting helps only when another thread can empty its full queue meanwhile; with three
        // attempts that makes at most two pauses of one second.
        if (!otherThread || GetLastError() != ERROR_NOT_ENOUGH_QUOTA || attempt == kAttempts)
            break;
        Sleep(kPauseMs);
    }
    // No attempt handed the message over, so it is still owned here.
    delete message;
    return false;
}
