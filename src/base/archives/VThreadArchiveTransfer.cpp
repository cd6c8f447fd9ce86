/*
 * Carries messages from the worker thread to the window and keeps a pause in step between two
 * threads. The worker notes the release count when it starts to wait and gives its session back;
 * the releasing thread posts eMsgContinued, raises the count and wakes the worker. IsAborted joins
 * this to the borrowing of a session and repeats until one is held or a stop is set. m_postMutex
 * guards the flags and counts and keeps eMsgContinued from following eMsgFinished.
 */
#include "base/archives/VThreadArchiveTransfer.h"

#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSessionBase.h"
#include "base/utilities/TextConversion.h"

namespace {

// At most so many progress notifications of one kind a second reach the window.
constexpr std::chrono::milliseconds kNotifyInterval{40};

} // namespace

CVThreadArchiveTransfer::CVThreadArchiveTransfer(IVQZMArchiveUpdateReceiverWin& window, const std::string& name,
                                                 UINT messageId)
    : CVThread(nullptr, 3, 0, name, false, false),
      IVQZMArchiveUpdateReceiverWinDistributor(window, true, kNotifyInterval), m_phWnd(window.GetWnd()),
      m_uiMessageId(messageId)
{
}

bool CVThreadArchiveTransfer::SessionErrorText(std::uint32_t state, std::uint16_t serverId, const wchar_t* action,
                                               std::wstring& text, bool continued)
{
    // Cleared first, so that the early return for eStateNone leaves no old text behind.
    text.clear();
    if (state == CVAcquireExecuteSessionBase::eStateNone)
        return false;
    std::wstring reason;
    switch (state) {
    case CVAcquireExecuteSessionBase::eStateServerGone: {
        CKezDbServers* servers = CKezDbServers::PeekInstance();
        // The name may be missing, with no server list or no entry for the id; the sentence then
        // goes without it.
        const std::wstring* name = servers != nullptr ? servers->GetServerName(serverId) : nullptr;
        reason = name != nullptr && !name->empty()
                     ? L"You are not anymore logged into the Kez QZ Server '" + *name + L"'."
                     : std::wstring(L"You are not anymore logged into the Kez QZ Server.");
        break;
    }
    case CVAcquireExecuteSessionBase::eStateNoFreeSession:
        reason = L"There is no additional worker session available right now.\n\nPlease try again after some other "
                 L"actions have finished.";
        break;
    case CVAcquireExecuteSessionBase::eStateOutOfMemory:
        reason = L"There is no free memory available on the system anymore.";
        break;
    case CVAcquireExecuteSessionBase::eStateUnknown:
        reason = L"An unknown error occurred while trying to acquire a worker session.";
        break;
    // Any state not listed still gives a text, so false is returned for eStateNone alone.
    default:
        reason = L"A severe error occurred while trying to acquire a worker session.";
        break;
    }
    text = FailureText(action, continued, reason);
    return true;
}

std::wstring CVThreadArchiveTransfer::FailureText(const wchar_t* action, bool continued, const std::wstring& reason)
{
    return std::wstring(L"Sorry,\nthe ") + action + L" cannot be " + (continued ? L"continued" : L"done") +
           L"!\n\nReason:\n" + reason;
}

std::wstring CVThreadArchiveTransfer::LibraryErrorText(const CVDBArchive* archive)
{
    const std::string text = archive != nullptr ? archive->GetLastErrorStr() : std::string();
    return text.empty() ? std::wstring(L"N/A") : kez::utils::FromUtf8(text);
}

std::wstring CVThreadArchiveTransfer::LibraryExceptionText(const std::exception& error)
{
    const std::string text = error.what() != nullptr ? error.what() : "";
    return text.empty() ? std::wstring(L"N/A") : kez::utils::FromUtf8(text);
}

// Takes over the message: a successful post hands it to the window, otherwise it is deleted here.
// It must not lock m_postMutex, which callers such as PostFinishedResult already hold and which is
// not recursive.
void CVThreadArchiveTransfer::PostMessageObject(SMessageBase* message)
{
    const HWND hwnd = m_phWnd != nullptr ? *m_phWnd : nullptr;
    // The receiver turns WPARAM back into a CDynamicCastEnabler*, so the pointer has to be
    // converted to that base before the reinterpret_cast.
    CDynamicCastEnabler* object = message;
    if (hwnd == nullptr || !PostMessageW(hwnd, m_uiMessageId, reinterpret_cast<WPARAM>(object), 0))
        delete message;
}

void CVThreadArchiveTransfer::PostFinishedResult(std::uint32_t result)
{
    const std::lock_guard lock(m_postMutex);
    PostMessageObject(new SMessageFinished(result));
    m_bFinishedPosted = true;
}

void CVThreadArchiveTransfer::OnPaused(BYTE)
{
    PostType(eMsgPauseRequested);
}

void CVThreadArchiveTransfer::OnWaitingInPause()
{
    // Only the worker itself notes the count, since it is the one that later waits for it to
    // change.
    if (GetCurrentThreadId() == GetThreadIdValue()) {
        const std::lock_guard lock(m_postMutex);
        m_uiReleasesAtWait = m_uiReleases;
        m_bWaitedInPause = true;
    }
    // The session goes back before eMsgPaused is posted, so a window that reads the message finds
    // it already returned.
    ReturnSessionForPause();
    PostType(eMsgPaused);
}

void CVThreadArchiveTransfer::OnBeforeContinue()
{
    // Posted before the gate opens, so that it comes ahead of what the thread posts next.
    const std::lock_guard lock(m_postMutex);
    if (!m_bFinishedPosted)
        PostType(eMsgContinued);
    m_bContinuePosted = true;
}

void CVThreadArchiveTransfer::OnContinued()
{
    const std::lock_guard lock(m_postMutex);
    // A thread let go before it reached a pause point may have ended meanwhile: after the last
    // message nothing follows.
    if (!m_bContinuePosted && !m_bFinishedPosted)
        PostType(eMsgContinued);
    // Reset for the next pause; the raised count tells the waiting worker that this release is
    // complete.
    m_bContinuePosted = false;
    ++m_uiReleases;
    m_released.notify_all();
}

void CVThreadArchiveTransfer::PausePointAndWaitForRelease()
{
    PausePoint();
    // The thread that let this one go is done with it only after OnContinued: a pause
    // requested before would meet that thread still releasing the last one.
    std::unique_lock lock(m_postMutex);
    // With a count of 0 noted at the wait, the release makes it 1 and the worker goes on. If that
    // happened before this line, the condition already holds and nothing blocks. Without a pause
    // the wait is skipped.
    if (m_bWaitedInPause)
        m_released.wait(lock, [this] { return m_uiReleases != m_uiReleasesAtWait; });
    m_bWaitedInPause = false;
}

bool CVThreadArchiveTransfer::IsAborted()
{
    for (;;) {
        PausePointAndWaitForRelease();
        // Asked before borrowing, so a stopped run takes no session from the pool.
        if (m_stopper.IsSet())
            return true;
        Sleep(0);
        // A session the run cannot go on with stops it.
        if (AcquireWorkerSession())
            return m_stopper.IsSet();
        // Requests a pause unless one is pending; the next round then waits at the pause point,
        // and a release leads to another attempt.
        ReportWorkerSessionFailure(false);
    }
}
